// tarvik-kbsim: a simulated keyboard that runs until SIGINT or SIGTERM.
#include <kbsim/kbsim.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: tarvik-kbsim [--type N | --mac] [--version-text TEXT] [--state FILE] [--counters V1,V2,...]\n"
                 "                    [--silent] [--busy] [--unplug-after N] [--junk N] [--delay-us N]\n"
                 "  Appears as a keyboard of device type N (default 21) in $WINPORT_HID_SIM_DIR\n"
                 "  (default $XDG_RUNTIME_DIR/tarvik-hid-sim or /tmp/tarvik-hid-sim-$UID) until stopped.\n");
}

bool parse_int(const char* s, long lo, long hi, long* out)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || end == s || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    kbsim::Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        auto need = [&](long lo, long hi) {
            if (!value || !parse_int(value, lo, hi, &n)) {
                std::fprintf(stderr, "tarvik-kbsim: %s needs a number from %ld to %ld\n", a.c_str(), lo, hi);
                std::exit(2);
            }
            ++i;
        };
        if (a == "--type") {
            need(0, 99);
            o.type = static_cast<int>(n);
            if (!kbsim::product_id_of(o.type)) {
                std::fprintf(stderr, "tarvik-kbsim: no device type %d (1-5, 11-15, 21-26, 31-34, 41-44)\n", o.type);
                return 2;
            }
        } else if (a == "--mac") {
            o.mac = true;
        } else if (a == "--version-text" && value) {
            o.version_text = value;
            ++i;
        } else if (a == "--state" && value) {
            o.state_file = value;
            ++i;
        } else if (a == "--counters" && value) {
            std::string list = value;
            ++i;
            size_t pos = 0;
            while (pos <= list.size()) {
                size_t comma = list.find(',', pos);
                std::string item = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
                long v;
                if (!parse_int(item.c_str(), INT32_MIN, INT32_MAX, &v) || o.counters.size() >= 108) {
                    std::fprintf(stderr, "tarvik-kbsim: --counters takes up to 108 integers, key 1 first\n");
                    return 2;
                }
                o.counters.push_back(static_cast<int32_t>(v));
                if (comma == std::string::npos) break;
                pos = comma + 1;
            }
        } else if (a == "--silent") {
            o.silent = true;
        } else if (a == "--busy") {
            o.busy = true;
        } else if (a == "--unplug-after") {
            need(1, 1000000000);
            o.unplug_after = static_cast<int>(n);
        } else if (a == "--junk") {
            need(0, 1000);
            o.junk_before_reply = static_cast<int>(n);
        } else if (a == "--delay-us") {
            need(0, 10000000);
            o.report_delay = std::chrono::microseconds(n);
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }

    // Signals are taken by sigtimedwait below, not by whichever thread they land on.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    kbsim::Keyboard keyboard(o);
    std::string error;
    if (!keyboard.start(&error)) {
        std::fprintf(stderr, "tarvik-kbsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("\\\\?\\hid#%s#{4d1e55b2-f16f-11cf-88cb-001111000030}\n", keyboard.interface_name().c_str());
    std::fflush(stdout);

    // An unplug-after fault ends the device on its own; check for it between signals.
    const timespec tick{0, 200 * 1000 * 1000};
    while (keyboard.present()) {
        if (sigtimedwait(&stop_signals, nullptr, &tick) > 0) break;
    }
    keyboard.stop();
    return 0;
}
