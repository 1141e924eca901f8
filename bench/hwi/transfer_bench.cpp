// Writes all 216 key slots to the simulated keyboard and reads them back, with the keyboard taking 1 ms per
// report as a full-speed HID interrupt endpoint does. Prints the median time of a round trip against the
// floor of (reports exchanged x 1 ms) and their ratio.
#include "../../tests/support/private_hid_roots.h"

#include <kbsim/kbsim.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

#include "CQL60HWI.h"

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // The simulated endpoint paces itself with a sleep per report; Linux's default timer slack (50 us) would add
    // to each of them, which a USB frame clock does not. Threads inherit the slack, the simulator's included.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    const std::string root = make_private_hid_roots("hwi-bench");
    if (root.empty()) {
        std::perror("mkdtemp");
        return 1;
    }

    kbsim::Options options;
    options.dir = root + "/sim";
    options.report_delay = std::chrono::milliseconds(1);
    kbsim::Keyboard keyboard(options);
    std::string error;
    if (!keyboard.start(&error)) {
        std::fprintf(stderr, "simulated keyboard: %s\n", error.c_str());
        return 1;
    }

    int status = 0;
    {
        CQL60HWI hwi;
        if (!hwi.__createDev()) {
            std::fprintf(stderr, "no keyboard found\n");
            return 1;
        }
        hwi.prepare();
        for (int level = 0; level < 2; ++level)
            for (int key = 1; key <= 108; ++key) {
                const int record[] = {0, 1, (key + level * 7) % 200 + 1};
                hwi.setKeyConfiguration(level, key, record, 3);
            }

        std::vector<double> ms;
        size_t exchanged = 0;
        for (int run = 0; run < runs; ++run) {
            keyboard.clear_log();
            const auto start = std::chrono::steady_clock::now();
            const bool wrote = hwi.writeKeyConfigurationToDev(nullptr, 108, 2);
            const bool read = hwi.readKeyDefinationFromDev(nullptr);
            const auto end = std::chrono::steady_clock::now();
            if (!wrote || !read) {
                std::fprintf(stderr, "transfer failed (write %d, read %d)\n", wrote, read);
                status = 1;
                break;
            }
            // Received by the keyboard, plus what it sent: one record per slot and the end marker.
            exchanged = keyboard.log().size() + keyboard.memory().key_records.size() + 1;
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        if (!ms.empty()) {
            // What the simulator's pacing alone costs here: one 1 ms sleep per report, back to back.
            const auto sleepStart = std::chrono::steady_clock::now();
            for (size_t i = 0; i < exchanged; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const double pacing =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sleepStart).count();
            std::sort(ms.begin(), ms.end());
            const double median = ms[ms.size() / 2];
            const double floor = static_cast<double>(exchanged);
            std::printf("write 216 slots + read back, %d runs\n", runs);
            std::printf("reports exchanged: %zu (floor %.0f ms at 1 ms per report)\n", exchanged, floor);
            std::printf("median %.1f ms, min %.1f ms, max %.1f ms\n", median, ms.front(), ms.back());
            std::printf("ratio median/floor: %.3f\n", median / floor);
            std::printf("simulator pacing alone: %.1f ms (%.3f of the floor); ratio median/pacing: %.3f\n", pacing,
                        pacing / floor, median / pacing);
        }
    }
    keyboard.stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
