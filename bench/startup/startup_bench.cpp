// Start-up of the real program against a minimal Qt 6 Widgets program (qt_minimal, built beside it), whole
// processes, side by side in one run on a 1920x1080 screen:
//
//     build/bin/startup_bench [runs] [device type]      (default 15 runs, device type 11)
//
// Without $DISPLAY it runs itself again under xvfb-run with a 1920x1080 screen that does not reset when its
// last client goes (a reset races the next program's connection, as no desktop's X server does). A simulated
// keyboard of the device type is present. Each run starts a program (alternating which goes first) and times
// it from fork to the moment its GUI thread is about to sleep with the painted window on screen (the program
// writes a byte to a pipe then: WINPORT_READY_FD for Tarvik, READY_FD for qt_minimal); the program is then
// killed and its peak resident memory (ru_maxrss) taken. The minimal program shows the same main picture, decoded from
// PNG and scaled smoothly by the same factor. Prints the medians and the ratios against their targets.
#include "../../tests/support/median.h"
#include "../../tests/support/private_keyboard.h"

#include "gdi_internal.h"
#include "SkinTables.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

struct Sample {
    double ms = -1;
    double peak_mib = -1;
};

// Starts argv with the pipe's write end in `fd_var`, waits up to 30 s for its byte, kills it.
Sample run_once(const std::vector<std::string>& argv, const char* fd_var)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv(fd_var, std::to_string(fds[1]).c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        std::_Exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    const bool got = poll(&p, 1, 30000) == 1 && read(fds[0], &byte, 1) == 1;
    const auto t1 = Clock::now();
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!got) return {};
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(), usage.ru_maxrss / 1024.0};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (!std::getenv("DISPLAY")) {
        std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24 -noreset", self};
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        std::vector<char*> c;
        for (std::string& a : args) c.push_back(a.data());
        c.push_back(nullptr);
        execvp("xvfb-run", c.data());
        std::perror("startup_bench: xvfb-run");
        return 1;
    }
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const int type = argc > 2 ? std::atoi(argv[2]) : 11;
    const std::string bin = std::filesystem::path(self).parent_path().string();

    // A keyboard of the device type in a runtime directory of our own, which the programs get too.
    const PrivateKeyboard keyboard("startup_bench", type);
    if (!keyboard.started()) return 1;
    const std::string& root = keyboard.root();
    for (const char* sub : {"/home", "/run"}) std::filesystem::create_directories(root + sub);
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");

    // The main picture of the device type, as the minimal program will decode it.
    const std::string png = root + "/main.png";
    {
        HMODULE res = LoadLibraryW(u"TarvikRES.dll");
        HBITMAP main = res ? LoadBitmapW(res, MAKEINTRESOURCEW(skinIdsFor(type).main.base)) : nullptr;
        if (!main || !winport::gdi::save_png(main, png)) {
            std::fprintf(stderr, "startup_bench: no main picture for device type %d\n", type);
            return 1;
        }
        DeleteObject(main);
        FreeLibrary(res);
    }

    const std::vector<std::string> tarvik = {bin + "/Tarvik"};
    const std::vector<std::string> minimal = {bin + "/qt_minimal", png, "1.5"};
    std::vector<double> ours_ms, theirs_ms, ours_mib, theirs_mib;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool ours = (i + k) % 2 == 0;
            const Sample s = ours ? run_once(tarvik, "WINPORT_READY_FD") : run_once(minimal, "READY_FD");
            if (s.ms < 0) {
                std::fprintf(stderr, "startup_bench: %s did not show its window\n", ours ? "Tarvik" : "qt_minimal");
                return 1;
            }
            (ours ? ours_ms : theirs_ms).push_back(s.ms);
            (ours ? ours_mib : theirs_mib).push_back(s.peak_mib);
        }
    }

    const double om = median(ours_ms), tm = median(theirs_ms), om_mib = median(ours_mib), tm_mib = median(theirs_mib);
    std::printf("start-up, whole process, device type %d (simulated keyboard), Xvfb 1920x1080, scale 1.5; "
                "medians of %d runs each\n", type, runs);
    std::printf("%-36s %10s %12s %8s %8s\n", "", "Tarvik", "qt_minimal", "ratio", "target");
    std::printf("%-36s %7.1f ms %9.1f ms %7.2fx %7s %s\n", "start to first paint on screen", om, tm, om / tm,
                "1.3x", om / tm <= 1.3 ? "met" : "MISSED");
    std::printf("%-36s %6.1f MiB %8.1f MiB %7.2fx %7s %s\n", "peak resident memory (ru_maxrss)", om_mib, tm_mib, om_mib / tm_mib,
                "1.3x", om_mib / tm_mib <= 1.3 ? "met" : "MISSED");
    return 0;
}
