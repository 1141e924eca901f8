// Start-up to the first paint of the main window, whole process, with the (simulated) keyboard present; and
// a full repaint of the main window at scale 1.5. Prints medians against their targets.
//
//     build/bin/main_bench [runs]
//
// The start-up figure runs this program again as a child that is the program itself (theApp, the real
// InitInstance), offscreen under the test driver: the time runs from before fork to the moment the child's
// GUI thread has painted the window and gone idle.
#include "CQL60App.h"
#include "CQL60Dlg.h"

#include <kbsim/kbsim.h>
#include <winport_driver.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace driver = winport::driver;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The child: the program, with a step that reports the first idle moment after the window showed.
int run_child(int writeFd)
{
    driver::init();
    driver::step([writeFd] {
        const char ok = AfxGetMainWnd() && AfxGetMainWnd()->IsWindowVisible() ? '1' : '0';
        if (write(writeFd, &ok, 1) != 1) std::_Exit(3);
        driver::key(VK_ESCAPE);
    });
    return AfxWinMain();
}

double start_once(const char* self)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execl(self, self, "--child", fd.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    close(fds[1]);
    char ok = 0;
    const bool got = read(fds[0], &ok, 1) == 1;
    const auto t1 = Clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got || ok != '1') return -1;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double repaint_median(int runs)
{
    driver::init();
    theModel.m_deviceType = 21;
    if (!theApp.LoadSkins(21)) return -1;
    theApp.CreateBrushAndFonts();
    theModel.initTables();
    CQL60Dlg dlg;
    theApp.m_pMainWnd = &dlg;
    std::vector<double> times;
    driver::step([&] {
        // Some keys carry bars, the mouse rests on a key.
        for (int key = 1; key <= 87; key += 3) theModel.m_keyMode[key * 2] = 2 + key % 7;
        driver::move_to(dlg.m_hWnd, 700, 360);
    });
    // One repaint per step, as the window sees them: each after the loop went idle.
    for (int i = 0; i < runs; ++i)
        driver::step([&] {
            dlg.Invalidate(FALSE);
            const auto t0 = Clock::now();
            dlg.UpdateWindow();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        });
    driver::step([] { driver::key(VK_ESCAPE); });
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    std::printf("scale %.1f, picture of device type 21\n", theModel.m_uiScale);
    return median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return run_child(std::atoi(argv[2]));
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;

    // One keyboard for the whole run, in a runtime directory of our own; real devices stay out.
    char pattern[] = "/tmp/main-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string root = pattern;
    for (const char* sub : {"/sim", "/sys", "/dev"}) std::filesystem::create_directories(root + sub);
    setenv("WINPORT_HID_SIM_DIR", (root + "/sim").c_str(), 1);
    setenv("WINPORT_HID_SYSFS", (root + "/sys").c_str(), 1);
    setenv("WINPORT_HID_DEV", (root + "/dev").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kbsim::Options o;
    o.type = 21;
    o.dir = root + "/sim";
    kbsim::Keyboard keyboard(o);
    std::string error;
    if (!keyboard.start(&error)) {
        std::fprintf(stderr, "main_bench: simulated keyboard: %s\n", error.c_str());
        return 1;
    }

    std::vector<double> starts;
    for (int i = 0; i < runs; ++i) {
        double ms = start_once("/proc/self/exe");
        if (ms < 0) {
            std::fprintf(stderr, "main_bench: the program did not show its window\n");
            return 1;
        }
        starts.push_back(ms);
    }
    const double start = median(starts);
    std::printf("start-up to first paint (whole process, keyboard present): median %.1f ms over %d runs, "
                "target 400 ms: %s\n", start, runs, start < 400 ? "met" : "MISSED");

    const double paint = repaint_median(200);
    std::printf("full repaint of the main window: median %.2f ms over 200, target 5 ms: %s\n", paint,
                paint >= 0 && paint < 5 ? "met" : "MISSED");
    keyboard.stop();
    std::filesystem::remove_all(root);
    return 0;
}
