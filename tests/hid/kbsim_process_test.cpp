// The tarvik-kbsim program in its own process, and WM_DEVICECHANGE as keyboards come and go.
#include "hid_backend.h"
#include "hid_test_util.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace hidtest;

namespace {

// tarvik-kbsim with arguments; its first line of output (the device path) tells that it is present.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        args.insert(args.begin(), KBSIM_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&m_pid, KBSIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = out[0];
    }
    ~SimProcess()
    {
        stop(SIGKILL);
        if (m_out >= 0) close(m_out);
    }

    // The path it printed, or "" when it did not start within the time.
    std::string wait_ready()
    {
        std::string line;
        pollfd p{m_out, POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) == 1 && read(m_out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Its exit status once it has ended on its own; -1 when it is still running after the time.
    int wait_exit(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Sends the signal and returns the exit status.
    int stop(int sig)
    {
        if (m_pid <= 0) return -1;
        kill(m_pid, sig);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// Counts the watcher's announcements.
struct Changes {
    static std::mutex lock;
    static std::condition_variable cv;
    static int count;
    static void on_change()
    {
        std::lock_guard<std::mutex> g(lock);
        ++count;
        cv.notify_all();
    }
    static bool wait_beyond(int seen, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, timeout, [&] { return count > seen; });
    }
    static int now()
    {
        std::lock_guard<std::mutex> g(lock);
        return count;
    }
};
std::mutex Changes::lock;
std::condition_variable Changes::cv;
int Changes::count = 0;

class KbsimProcess : public ::testing::Test {
protected:
    HidRoots roots;
    void SetUp() override { winport::hid::set_change_listener(&Changes::on_change); }
    void TearDown() override { winport::hid::set_change_listener(nullptr); }
};

}  // namespace

TEST_F(KbsimProcess, ProgramAppearsWhileRunningAndGoesOnSigterm)
{
    SimProcess sim({"--type", "21"});
    std::string path = sim.wait_ready();
    ASSERT_FALSE(path.empty());
    std::vector<std::string> paths = walk();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(containing(paths, "vid_0483&pid_5031&mi_01").size(), 1u);
    EXPECT_EQ(paths[0], path);
    int status = sim.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(walk().empty());
}

// tarvik-kbsim --control: the exit status and what it printed.
static std::pair<int, std::string> run_control(const std::vector<std::string>& words)
{
    std::vector<std::string> args = {KBSIM_PROGRAM, "--control"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, KBSIM_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char c;
    while (spawned == 0 && read(out[0], &c, 1) == 1) text += c;
    close(out[0]);
    int status = -1;
    if (spawned == 0) waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// The program's faults change while it runs, through its control socket.
TEST_F(KbsimProcess, ControlSocketSteersTheProgram)
{
    SimProcess sim({"--type", "21"});
    const std::string path = sim.wait_ready();
    const std::string control = sim.wait_ready();  // the second line
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(control.size() > 4 ? control.substr(control.size() - 4) : control, ".ctl");
    HANDLE h = open_device(path, FILE_FLAG_OVERLAPPED);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    kbsim::Report r = request(0xF9), reply{};
    auto ask = [&](DWORD wait) {
        DWORD n = 0;
        if (!WriteFile(h, r.data(), 65, nullptr, &ov)) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
        EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
        if (!ReadFile(h, reply.data(), 65, nullptr, &ov)) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
        bool answered = WaitForSingleObject(ov.hEvent, wait) == WAIT_OBJECT_0;
        if (!answered) CancelIo(h);
        GetOverlappedResult(h, &ov, &n, TRUE);
        return answered;
    };

    EXPECT_EQ(run_control({control, "silent", "on"}), std::make_pair(0, std::string("ok\n")));
    EXPECT_FALSE(ask(200));
    EXPECT_EQ(run_control({control, "silent", "off"}), std::make_pair(0, std::string("ok\n")));
    EXPECT_TRUE(ask(5000));
    EXPECT_EQ(reply[2], 0xF9);
    EXPECT_EQ(run_control({control, "status"}), std::make_pair(0, std::string("ok received=2 sent=1 held-back=0\n")));
    EXPECT_EQ(run_control({control, "junk", "many"}).first, 1);
    EXPECT_EQ(run_control({roots.sim + "/nothing.ctl", "status"}).first, 1);

    // "unplug" ends the program on its own, as a pulled cable.
    EXPECT_EQ(run_control({control, "unplug"}).first, 0);
    int status = sim.wait_exit(std::chrono::seconds(10));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(walk().empty());
    CloseHandle(ov.hEvent);
    CloseHandle(h);
}

TEST_F(KbsimProcess, MacModeProgram)
{
    SimProcess sim({"--mac"});
    ASSERT_FALSE(sim.wait_ready().empty());
    std::vector<std::string> paths = walk();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NE(paths[0].find("vid_05ac&pid_0220&mi_02"), std::string::npos);
    int status = sim.stop(SIGINT);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(KbsimProcess, KilledProgramIsNotListed)
{
    SimProcess sim({"--type", "44"});
    ASSERT_FALSE(sim.wait_ready().empty());
    EXPECT_EQ(walk().size(), 1u);
    sim.stop(SIGKILL);
    EXPECT_TRUE(walk().empty());
}

TEST_F(KbsimProcess, SecondWriterIsRefusedAcrossProcesses)
{
    SimProcess sim({"--type", "11"});
    std::string path = sim.wait_ready();
    ASSERT_FALSE(path.empty());
    HANDLE first = open_device(path);
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(open_device(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The version query against the program.
    kbsim::Report r = request(0xF9), reply{};
    DWORD n;
    ASSERT_TRUE(WriteFile(first, r.data(), 65, &n, nullptr));
    ASSERT_TRUE(ReadFile(first, reply.data(), 65, &n, nullptr));
    EXPECT_NE(std::string(reinterpret_cast<char*>(&reply[3]), 62).find(";V1.0.0;"), std::string::npos);
    CloseHandle(first);
}

TEST_F(KbsimProcess, StateSurvivesARestart)
{
    std::string state = roots.root + "/kb.state";
    {
        SimProcess sim({"--type", "21", "--state", state, "--counters", "7,8,9"});
        std::string path = sim.wait_ready();
        ASSERT_FALSE(path.empty());
        HANDLE h = open_device(path);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        kbsim::Report light = request(0xE1), chunk = request(0xE0), end{};
        end.fill(0xE6);
        end[0] = 0;
        chunk[3] = 3;
        chunk[4] = 0x11;
        chunk[5] = 0x22;
        chunk[6] = 0x33;
        DWORD n;
        for (const kbsim::Report& r : {light, chunk, end}) ASSERT_TRUE(WriteFile(h, r.data(), 65, &n, nullptr));
        // Reports are handled in order: once the version has come back, the light write has been taken.
        kbsim::Report version = request(0xF9), reply{};
        ASSERT_TRUE(WriteFile(h, version.data(), 65, &n, nullptr));
        ASSERT_TRUE(ReadFile(h, reply.data(), 65, &n, nullptr));
        CloseHandle(h);
        ASSERT_EQ(WEXITSTATUS(sim.stop(SIGTERM)), 0);
    }
    kbsim::Memory m;
    ASSERT_TRUE(kbsim::load_state(state, &m));
    EXPECT_EQ(m.lights[0], 0x11);
    EXPECT_EQ(m.lights[2], 0x33);
    EXPECT_EQ(m.counter(3), 9);
}

TEST_F(KbsimProcess, DeviceChangeIsAnnouncedWhenKeyboardsComeAndGo)
{
    walk();  // starts the watcher
    int seen = Changes::now();
    kbsim::Options o;
    o.dir = roots.sim;
    kbsim::Keyboard k(o);
    ASSERT_TRUE(k.start());
    ASSERT_TRUE(Changes::wait_beyond(seen)) << "arrival";
    seen = Changes::now();
    k.stop();
    ASSERT_TRUE(Changes::wait_beyond(seen)) << "clean removal";

    // Counted before the program starts: it may be announced before its constructor returns.
    seen = Changes::now();
    SimProcess sim({"--type", "31"});
    ASSERT_FALSE(sim.wait_ready().empty());
    ASSERT_TRUE(Changes::wait_beyond(seen)) << "program arrival";
    seen = Changes::now();
    sim.stop(SIGKILL);
    ASSERT_TRUE(Changes::wait_beyond(seen)) << "killed program";
}

namespace {
int g_device_changes = 0;
WPARAM g_device_change_kind = 0;
LRESULT CALLBACK device_wnd_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DEVICECHANGE) {
        ++g_device_changes;
        g_device_change_kind = wp;
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace

TEST_F(KbsimProcess, TopLevelWindowReceivesWmDeviceChange)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = device_wnd_proc;
    wc.lpszClassName = u"HidChangeTest";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hwnd = CreateWindowExW(0, u"HidChangeTest", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    walk();
    kbsim::Options o;
    o.dir = roots.sim;
    kbsim::Keyboard k(o);
    ASSERT_TRUE(k.start());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG msg;
    while (!g_device_changes && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(g_device_changes, 1);
    EXPECT_EQ(g_device_change_kind, static_cast<WPARAM>(DBT_DEVNODES_CHANGED));
    DestroyWindow(hwnd);
}
