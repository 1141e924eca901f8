// Start-up of the real program against two Qt 6 Widgets programs (qt_minimal, built beside it), whole
// processes, side by side in one run on a 1920x1080 screen:
//
//     build/bin/startup_bench [runs] [device type]      (default 15 runs, device type 11)
//
// Without $DISPLAY it runs itself again under xvfb-run with a 1920x1080 screen that does not reset when its
// last client goes (a reset races the next program's connection, as no desktop's X server does). A simulated
// keyboard of the device type is present. Each round starts the three programs (the order turning round by
// round) and times each from fork to the moment its GUI thread is about to sleep with the painted window on
// screen (the program writes a byte to a pipe then: WINPORT_READY_FD for Tarvik, READY_FD for qt_minimal);
// the program is then killed and its peak resident memory (ru_maxrss) taken. The references show the same
// main picture, decoded from PNG and scaled smoothly by the same factor:
//  - minimal: the picture alone;
//  - like for like: also what else Tarvik's first paint shows, the captions in the same faces and sizes
//    (which loads fontconfig and the fonts), the info text in a read-only text edit, and the window shaped
//    to the pixels that are not the colour key.
// Prints the medians and the ratios (medians of the rounds' ratios) against their targets.
#include "../../tests/support/median.h"
#include "../../tests/support/private_keyboard.h"

#include "CKeyboardModel.h"
#include "CSkinCell.h"
#include "MainInfoText.h"
#include "MainLayout.h"
#include "SkinDialog.h"
#include "SkinTables.h"
#include "gdi_internal.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

std::string utf8(const CString& s)
{
    std::string out;
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), nullptr, 0, nullptr, nullptr);
    out.resize(size_t(n));
    if (n) WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), &out[0], n, nullptr, nullptr);
    std::string escaped;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r') continue;
        if (out[i] == '\n') escaped += "\\n";
        else escaped += out[i];
    }
    return escaped;
}

std::string hex_rgb(COLORREF c)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02x%02x%02x", unsigned(GetRValue(c)), unsigned(GetGValue(c)), unsigned(GetBValue(c)));
    return b;
}

// What Tarvik's first paint shows besides the picture, for the like-for-like reference (see qt_minimal.cpp):
// the main window's labels in Korean, scaled as the window scales them, and the info text with its font.
bool write_texts(int type, float scale, const std::string& path)
{
    MainLayout layout;
    if (!buildMainLayout(type, layout)) return false;
    CSkinCell cells[kMainCellCount];
    SkinCellsFromLayout(layout.cells, cells, kMainCellCount);
    SkinScaleCells(cells, kMainCellCount, scale, SkinCaptionScaling::LabelsPlusOne, SkinRectScaling::All);
    theModel.m_deviceType = type;
    theModel.initTables();
    std::ofstream out(path);
    out << "key\t" << hex_rgb(RGB(0, 0, 255)) << "\n";
    for (const CSkinCell& c : cells) {
        if (!c.inUse() || !c.m_isLabel) continue;
        const CString text = c.caption("KOREA");
        if (text.IsEmpty()) continue;
        out << "text\t" << c.m_rect.left << "\t" << c.m_rect.top << "\t" << c.m_rect.Width() << "\t"
            << c.m_rect.Height() << "\t" << c.m_fontSize << "\t" << hex_rgb(c.m_textColor) << "\t"
            << ((c.m_textFormat & DT_CENTER) ? 1 : 0) << "\t" << utf8(text) << "\n";
    }
    const long double s = scale;
    auto truncate = [](long double v) { return static_cast<int>(v); };
    const int x = truncate(layout.infoEdit.left * s), y = truncate(layout.infoEdit.top * s);
    const int x2 = truncate(layout.infoEdit.right * s), y2 = truncate(layout.infoEdit.bottom * s);
    const CString info = infoText(cells, kMainCellCount, keyCountOf(layout.family), theModel, CPoint(-1, -1));
    out << "edit\t" << x << "\t" << y + layout.editShiftAfterScale << "\t" << x2 - x << "\t" << y2 - y << "\t"
        << truncate(13 * s) << "\t" << hex_rgb(RGB(255, 111, 0)) << "\t" << utf8(info) << "\n";
    return bool(out);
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

    const std::string texts = root + "/texts.txt";
    if (!write_texts(type, 1.5f, texts)) {
        std::fprintf(stderr, "startup_bench: no layout for device type %d\n", type);
        return 1;
    }

    struct Side {
        const char* name;
        std::vector<std::string> argv;
        const char* fd_var;
        std::vector<double> ms, mib;
    };
    Side sides[] = {
        {"Tarvik", {bin + "/Tarvik"}, "WINPORT_READY_FD", {}, {}},
        {"qt_minimal", {bin + "/qt_minimal", png, "1.5"}, "READY_FD", {}, {}},
        {"qt_minimal with texts", {bin + "/qt_minimal", png, "1.5", texts}, "READY_FD", {}, {}},
    };
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            Side& side = sides[(i + k) % 3];
            const Sample s = run_once(side.argv, side.fd_var);
            if (s.ms < 0) {
                std::fprintf(stderr, "startup_bench: %s did not show its window\n", side.name);
                return 1;
            }
            side.ms.push_back(s.ms);
            side.mib.push_back(s.peak_mib);
        }
    }

    // Each round's ratio, Tarvik's figure over the reference's; their median.
    auto ratio = [](const std::vector<double>& ours, const std::vector<double>& theirs) {
        std::vector<double> r;
        for (size_t i = 0; i < ours.size(); ++i) r.push_back(ours[i] / theirs[i]);
        return median(r);
    };
    const Side& t = sides[0];
    std::printf("start-up, whole process, device type %d (simulated keyboard), Xvfb 1920x1080, scale 1.5; "
                "%d rounds, the three programs in turn\n", type, runs);
    std::printf("%-36s %10s %12s %10s %12s %10s\n", "", "Tarvik", "qt_minimal", "ratio", "with texts", "ratio");
    const double rm = ratio(t.ms, sides[1].ms), rl = ratio(t.ms, sides[2].ms);
    std::printf("%-36s %7.1f ms %9.1f ms %9.2fx %9.1f ms %9.2fx   target 1.3x (like for like): %s\n",
                "start to first paint on screen", median(t.ms), median(sides[1].ms), rm, median(sides[2].ms), rl,
                rl <= 1.3 ? "met" : "MISSED");
    const double mm = ratio(t.mib, sides[1].mib), ml = ratio(t.mib, sides[2].mib);
    std::printf("%-36s %6.1f MiB %8.1f MiB %9.2fx %8.1f MiB %9.2fx   target 1.3x (like for like): %s\n",
                "peak resident memory (ru_maxrss)", median(t.mib), median(sides[1].mib), mm, median(sides[2].mib),
                ml, ml <= 1.3 ? "met" : "MISSED");
    return 0;
}
