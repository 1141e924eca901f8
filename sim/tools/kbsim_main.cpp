// tarvik-kbsim: a simulated keyboard that runs until SIGINT or SIGTERM (or an "unplug" on its control socket);
// with --control, a one-shot client of a running one's control socket.
#include <kbsim/kbsim.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: tarvik-kbsim [--type N | --mac] [--version-text TEXT] [--state FILE] [--counters V1,V2,...]\n"
                 "                    [--silent] [--busy] [--stall] [--unplug-after N] [--unplug-after-sent N]\n"
                 "                    [--junk N] [--delay-us N] [--reply-delay-ms N] [--sent-length N]\n"
                 "       tarvik-kbsim --control SOCKET COMMAND...\n"
                 "  Appears as a keyboard of device type N (default 21) in $WINPORT_HID_SIM_DIR\n"
                 "  (default $XDG_RUNTIME_DIR/tarvik-hid-sim or /tmp/tarvik-hid-sim-$UID) until stopped, and prints\n"
                 "  its device path, then its control socket. --control sends a running keyboard one command\n"
                 "  (silent on|off, stall on|off, busy on|off, junk N, delay-us N, reply-delay-ms N, sent-length N,\n"
                 "  take-after-ms N, unplug-after N, unplug-after-sent N, send-junk N, unplug, status) and prints\n"
                 "  the answer.\n");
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

// Sends one command to a running keyboard's control socket and prints the answer; 0 when it was "ok...".
int send_control(const char* path, const std::string& command)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof addr.sun_path) {
        std::fprintf(stderr, "tarvik-kbsim: control socket path too long\n");
        return 2;
    }
    std::strcpy(addr.sun_path, path);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    char answer[256];
    ssize_t n = -1;
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, command.data(), command.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(command.size())) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) == 1) n = recv(fd, answer, sizeof answer - 1, 0);
    }
    int err = errno;
    if (fd >= 0) close(fd);
    if (n <= 0) {
        std::fprintf(stderr, "tarvik-kbsim: no answer from %s: %s\n", path, n < 0 ? std::strerror(err) : "closed");
        return 1;
    }
    answer[n] = 0;
    std::printf("%s\n", answer);
    return std::strncmp(answer, "ok", 2) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--control") {
        if (argc < 4) {
            usage();
            return 2;
        }
        std::string command;
        for (int i = 3; i < argc; ++i) command += (i > 3 ? " " : "") + std::string(argv[i]);
        return send_control(argv[2], command);
    }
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
        } else if (a == "--stall") {
            o.stall = true;
        } else if (a == "--unplug-after-sent") {
            need(1, 1000000000);
            o.unplug_after_sent = static_cast<int>(n);
        } else if (a == "--reply-delay-ms") {
            need(0, 600000);
            o.reply_delay = std::chrono::milliseconds(n);
        } else if (a == "--sent-length") {
            need(1, kbsim::kMaxSentLength);
            o.sent_length = static_cast<int>(n);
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
    std::printf("%s\n", keyboard.control_path().c_str());
    std::fflush(stdout);

    // An unplug-after fault ends the device on its own; check for it between signals.
    const timespec tick{0, 200 * 1000 * 1000};
    while (keyboard.present()) {
        if (sigtimedwait(&stop_signals, nullptr, &tick) > 0) break;
    }
    keyboard.stop();
    return 0;
}
