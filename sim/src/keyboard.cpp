// The simulated keyboard as a device: a SOCK_SEQPACKET socket in the runtime directory, one report per message.
// Files: "<name>.lock" (held with flock while the keyboard is present, so a killed keyboard is seen as gone)
// and "<name>.sock", made by binding a temporary name and renaming it once it listens.
#include "internal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kbsim {

std::string runtime_dir()
{
    if (const char* d = getenv("WINPORT_HID_SIM_DIR"); d && *d) return d;
    if (const char* x = getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/tarvik-hid-sim";
    return "/tmp/tarvik-hid-sim-" + std::to_string(getuid());
}

namespace {

std::atomic<int> g_instances{0};

uint32_t get_le32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }
void put_le32(uint8_t* b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool make_dirs(const std::string& dir)
{
    std::string part;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (i < dir.size()) part += dir[i];
    }
    return true;
}

// Windows share rules between two opens of one file; opens without read or write access are never checked.
bool share_conflict(uint32_t a_access, uint32_t a_share, uint32_t b_access, uint32_t b_share)
{
    if (!(a_access & (kGenericRead | kGenericWrite)) || !(b_access & (kGenericRead | kGenericWrite))) return false;
    if ((b_access & kGenericRead) && !(a_share & kShareRead)) return true;
    if ((b_access & kGenericWrite) && !(a_share & kShareWrite)) return true;
    if ((a_access & kGenericRead) && !(b_share & kShareRead)) return true;
    if ((a_access & kGenericWrite) && !(b_share & kShareWrite)) return true;
    return false;
}

struct Connection {
    int fd = -1;
    bool open = false;  // hello answered
    uint32_t access = 0;
    uint32_t share = 0;
};

}  // namespace

struct Keyboard::Impl {
    Options opt;
    Engine engine;
    std::string name;
    std::string dir;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Report> log;
    size_t received = 0;
    size_t sent = 0;
    size_t held_back = 0;
    int unasked = 0;  // junk reports still to send unasked
    std::chrono::steady_clock::time_point take_from;  // no report is taken before it (take_after)
    bool present = false;
    bool unplug_requested = false;

    std::thread thread;
    int wake = -1;
    int listener = -1;
    int control_listener = -1;
    int lock_fd = -1;
    std::vector<Connection> conns;     // the keyboard's own thread only
    std::vector<int> control_conns;    // the keyboard's own thread only
    int open_io = 0;                   // open connections that may read or write, for open_count()

    explicit Impl(Options o)
        : opt(std::move(o)), engine(opt.version_text.empty() ? Engine::default_version_text() : opt.version_text)
    {
    }

    std::string sock_path() const { return dir + "/" + name + ".sock"; }
    std::string lock_path() const { return dir + "/" + name + ".lock"; }
    std::string control_path() const { return dir + "/" + name + ".ctl"; }

    void delay() const
    {
        std::chrono::microseconds d;
        {
            std::lock_guard<std::mutex> g(lock);
            d = opt.report_delay;
        }
        if (d.count() > 0) std::this_thread::sleep_for(d);
    }

    // Wakes the keyboard's thread: a fault changed or it must go.
    void poke() const
    {
        uint64_t one = 1;
        if (wake >= 0) (void)!write(wake, &one, sizeof one);
    }

    // Waits as an answer that comes late; false when the keyboard must go meanwhile.
    bool wait_late(std::chrono::milliseconds d)
    {
        const auto until = std::chrono::steady_clock::now() + d;
        for (;;) {
            {
                std::lock_guard<std::mutex> g(lock);
                if (unplug_requested) return false;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            pollfd p{wake, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count()) + 1) > 0) {
                uint64_t v;
                (void)!read(wake, &v, sizeof v);
            }
        }
    }

    void save_if(bool dirty)
    {
        if (!dirty || opt.state_file.empty()) return;
        Memory copy;
        {
            std::lock_guard<std::mutex> g(lock);
            copy = engine.memory();
        }
        save_state(opt.state_file, copy);
    }

    // Input reports go to every handle open for reading, as a HID device's do. A host that reads slowly holds
    // the keyboard back instead of losing reports; one that stops reading for kStallMs loses that report.
    // Returns false when the keyboard goes away after it (unplug after N sent).
    bool send_all(const Report& r)
    {
        delay();
        int length;
        {
            std::lock_guard<std::mutex> g(lock);
            length = opt.sent_length > 0 ? std::min(opt.sent_length, kMaxSentLength) : static_cast<int>(kReportSize);
        }
        uint8_t bytes[kMaxSentLength];
        std::memset(bytes, kFillByte, sizeof bytes);
        std::memcpy(bytes, r.data(), std::min<size_t>(r.size(), static_cast<size_t>(length)));
        for (Connection& c : conns)
            if (c.open && (c.access & kGenericRead)) send_one(c.fd, bytes, static_cast<size_t>(length));
        bool gone;
        {
            std::lock_guard<std::mutex> g(lock);
            ++sent;
            gone = opt.unplug_after_sent > 0 && sent >= static_cast<size_t>(opt.unplug_after_sent);
        }
        changed.notify_all();
        return !gone;
    }

    void send_one(int fd, const uint8_t* bytes, size_t length)
    {
        constexpr int kStallMs = 2000;
        bool waited = false;
        for (;;) {
            if (send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return;
            if (errno != EAGAIN && errno != EINTR) return;  // the host has gone: its hang-up is seen later
            if (errno == EAGAIN && !waited) {
                waited = true;
                {
                    std::lock_guard<std::mutex> g(lock);
                    ++held_back;  // counted at once, so that a test can wait for it while the report waits
                }
                changed.notify_all();
            }
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
            if (poll(fds, 2, kStallMs) <= 0) return;
            if (fds[1].revents) {
                std::lock_guard<std::mutex> g(lock);
                if (unplug_requested) return;
                uint64_t v;  // a fault changed: the main loop looks at it after this report
                (void)!read(wake, &v, sizeof v);
            }
        }
    }

    void accept_one()
    {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) conns.push_back(Connection{fd});
    }

    void hello(Connection& c, const uint8_t* b, ssize_t n)
    {
        uint8_t answer[kAnswerSize];
        std::memcpy(answer, kHelloMagic, 4);
        uint32_t error = 0;
        if (n != static_cast<ssize_t>(kHelloSize) || std::memcmp(b, kHelloMagic, 4) != 0) {
            close(c.fd);
            c.fd = -1;
            return;
        }
        uint32_t access = get_le32(b + 4), share = get_le32(b + 8);
        bool wants_io = access & (kGenericRead | kGenericWrite);
        {
            std::lock_guard<std::mutex> g(lock);
            if (wants_io && opt.busy) error = kErrorSharingViolation;
        }
        for (const Connection& o : conns)
            if (o.open && &o != &c && share_conflict(o.access, o.share, access, share))
                error = kErrorSharingViolation;
        put_le32(answer + 4, error);
        send(c.fd, answer, sizeof answer, MSG_NOSIGNAL);
        if (error) {
            close(c.fd);
            c.fd = -1;
            return;
        }
        c.open = true;
        c.access = access;
        c.share = share;
    }

    // Returns false when the keyboard has gone away because of it.
    bool report(const uint8_t* b, ssize_t n)
    {
        if (n != static_cast<ssize_t>(kReportSize)) return true;  // not a report of this device: dropped
        Report in;
        std::memcpy(in.data(), b, kReportSize);
        delay();
        std::vector<Report> out;
        bool silent, gone;
        int junk;
        bool dirty;
        std::chrono::milliseconds late;
        {
            std::lock_guard<std::mutex> g(lock);
            log.push_back(in);
            ++received;
            out = engine.handle(in);
            dirty = engine.take_dirty();
            silent = opt.silent;
            junk = opt.junk_before_reply;
            late = opt.reply_delay;
            gone = opt.unplug_after > 0 && received >= static_cast<size_t>(opt.unplug_after);
        }
        changed.notify_all();
        save_if(dirty);
        if (gone) return false;
        if (silent || out.empty()) return true;
        // A late answer holds the keyboard: it takes no report meanwhile, as a busy device's firmware does.
        if (late.count() > 0 && !wait_late(late)) return false;
        for (int i = 0; i < junk; ++i)
            if (!send_all(junk_report())) return false;
        for (const Report& r : out)
            if (!send_all(r)) return false;
        return true;
    }

    // A control command on the keyboard's own thread or any other.
    std::string control(const std::string& line)
    {
        std::string command, value, extra;
        {
            size_t a = line.find_first_not_of(" \t\r\n");
            size_t b = line.find_first_of(" \t\r\n", a);
            if (a != std::string::npos) command = line.substr(a, b == std::string::npos ? b : b - a);
            size_t c = b == std::string::npos ? b : line.find_first_not_of(" \t\r\n", b);
            size_t d = c == std::string::npos ? c : line.find_first_of(" \t\r\n", c);
            if (c != std::string::npos) value = line.substr(c, d == std::string::npos ? d : d - c);
            if (d != std::string::npos && line.find_first_not_of(" \t\r\n", d) != std::string::npos) extra = "x";
        }
        if (!extra.empty()) return "error: one value only";
        auto flag = [&](bool* out) {
            if (value == "on") *out = true;
            else if (value == "off") *out = false;
            else return false;
            return true;
        };
        long number = -1;
        if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 9)
            number = std::stol(value);
        std::string answer = "ok";
        {
            std::lock_guard<std::mutex> g(lock);
            bool on = false;
            if (command == "silent" && flag(&on)) opt.silent = on;
            else if (command == "stall" && flag(&on)) opt.stall = on;
            else if (command == "busy" && flag(&on)) opt.busy = on;
            else if (command == "junk" && number >= 0 && number <= 1000) opt.junk_before_reply = static_cast<int>(number);
            else if (command == "delay-us" && number >= 0 && number <= 10000000) opt.report_delay = std::chrono::microseconds(number);
            else if (command == "reply-delay-ms" && number >= 0 && number <= 600000) opt.reply_delay = std::chrono::milliseconds(number);
            else if (command == "take-after-ms" && number >= 0 && number <= 600000) take_after(std::chrono::milliseconds(number));
            else if (command == "sent-length" && number >= 0 && number <= kMaxSentLength) opt.sent_length = static_cast<int>(number);
            else if (command == "unplug-after" && number >= 0) opt.unplug_after = static_cast<int>(number);
            else if (command == "unplug-after-sent" && number >= 0) opt.unplug_after_sent = static_cast<int>(number);
            else if (command == "unplug" && value.empty()) unplug_requested = true;
            else if (command == "send-junk" && number >= 1 && number <= 1000) unasked += static_cast<int>(number);
            else if (command == "status" && value.empty())
                answer = "ok received=" + std::to_string(received) + " sent=" + std::to_string(sent) +
                         " held-back=" + std::to_string(held_back);
            else
                return "error: unknown command or bad value: " + line;
        }
        poke();
        return answer;
    }

    // Lock held.
    void take_after(std::chrono::milliseconds d)
    {
        opt.take_after = d;
        take_from = std::chrono::steady_clock::now() + d;
    }

    void accept_control()
    {
        int fd = accept4(control_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) control_conns.push_back(fd);
    }

    // One command per message, one answer per command.
    void serve_control(int& fd)
    {
        char buf[256];
        ssize_t n = recv(fd, buf, sizeof buf - 1, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) {
            close(fd);
            fd = -1;
            return;
        }
        std::string answer = control(std::string(buf, static_cast<size_t>(n)));
        send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    void count_open()
    {
        int n = 0;
        for (const Connection& c : conns)
            if (c.open && (c.access & (kGenericRead | kGenericWrite))) ++n;
        std::lock_guard<std::mutex> g(lock);
        open_io = n;
    }

    void disappear()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            present = false;
        }
        unlink(sock_path().c_str());
        if (listener >= 0) close(listener);
        listener = -1;
        for (Connection& c : conns) {
            shutdown(c.fd, SHUT_RDWR);
            close(c.fd);
        }
        conns.clear();
        unlink(control_path().c_str());
        if (control_listener >= 0) close(control_listener);
        control_listener = -1;
        for (int fd : control_conns) close(fd);
        control_conns.clear();
        unlink(lock_path().c_str());
        if (lock_fd >= 0) close(lock_fd);
        lock_fd = -1;
        {
            std::lock_guard<std::mutex> g(lock);
            present = false;
            open_io = 0;
        }
        changed.notify_all();
    }

    void run()
    {
        std::vector<pollfd> fds;
        uint8_t buf[512];
        for (;;) {
            bool stall;
            int wait_ms = -1;
            {
                std::lock_guard<std::mutex> g(lock);
                if (unplug_requested) break;
                stall = opt.stall;
                const auto now = std::chrono::steady_clock::now();
                if (!stall && now < take_from) {
                    // Stalled until then: the poll below wakes at that moment to take reports again.
                    stall = true;
                    wait_ms = static_cast<int>(
                        std::chrono::ceil<std::chrono::milliseconds>(take_from - now).count());
                }
            }
            fds.clear();
            fds.push_back({wake, POLLIN, 0});
            fds.push_back({listener, POLLIN, 0});
            fds.push_back({control_listener, POLLIN, 0});
            // A stalled keyboard takes no report: the host's writes back up in the socket until they wait. It
            // still answers opens, and sees hang-ups.
            for (const Connection& c : conns)
                fds.push_back({c.fd, static_cast<short>(stall && c.open ? 0 : POLLIN), 0});
            for (int fd : control_conns) fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), wait_ms) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[0].revents) {
                uint64_t v;
                (void)!read(wake, &v, sizeof v);
                int junk;
                {
                    std::lock_guard<std::mutex> g(lock);
                    junk = unasked;
                    unasked = 0;
                }
                bool gone = false;
                for (int i = 0; i < junk && !gone; ++i) gone = !send_all(junk_report());
                if (gone) break;
                continue;
            }
            // The polled connections are those there before these accepts: the new ones come next time.
            const size_t first_conn = 3, first_control = first_conn + conns.size();
            if (fds[1].revents & POLLIN) accept_one();
            if (fds[2].revents & POLLIN) accept_control();
            bool gone = false;
            for (size_t i = first_conn; i < first_control && !gone; ++i) {
                if (!fds[i].revents) continue;
                Connection& c = conns[i - first_conn];
                if (!(fds[i].revents & POLLIN)) {  // hung up while stalled
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (n <= 0) {
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                if (!c.open)
                    hello(c, buf, n);
                else if (!(c.access & kGenericWrite))
                    continue;  // a handle without write access cannot send reports
                else if (!report(buf, n))
                    gone = true;
            }
            for (size_t i = first_control; i < fds.size() && !gone; ++i)
                if (fds[i].revents) serve_control(control_conns[i - first_control]);
            conns.erase(std::remove_if(conns.begin(), conns.end(), [](const Connection& c) { return c.fd < 0; }),
                        conns.end());
            control_conns.erase(std::remove(control_conns.begin(), control_conns.end(), -1), control_conns.end());
            count_open();
            if (gone) break;
        }
        disappear();
    }
};

Keyboard::Keyboard(Options options) : m(std::make_unique<Impl>(std::move(options))) {}

Keyboard::~Keyboard() { stop(); }

bool Keyboard::start(std::string* error)
{
    auto failed = [&](const std::string& why) {
        if (error) *error = why;
        if (m->listener >= 0) close(m->listener);
        if (m->lock_fd >= 0) {
            unlink(m->lock_path().c_str());
            close(m->lock_fd);
        }
        if (m->wake >= 0) close(m->wake);
        if (m->control_listener >= 0) {
            unlink(m->control_path().c_str());
            close(m->control_listener);
        }
        m->listener = m->lock_fd = m->wake = m->control_listener = -1;
        return false;
    };
    if (m->thread.joinable()) {
        if (present()) return failed("already running");
        m->thread.join();
    }
    if (m->wake >= 0) close(m->wake);
    m->wake = -1;
    Options& o = m->opt;
    uint16_t vid = kVendorId, pid = product_id_of(o.type);
    int iface = kConfigInterface;
    if (o.mac) {
        vid = kMacVendorId;
        pid = kMacProductId;
        iface = kMacInterface;
    } else if (!pid) {
        return failed("unknown device type " + std::to_string(o.type));
    }
    if (!o.state_file.empty() && access(o.state_file.c_str(), F_OK) == 0) {
        std::string why;
        Memory loaded;
        if (!load_state(o.state_file, &loaded, &why)) return failed(why);
        std::lock_guard<std::mutex> g(m->lock);
        m->engine.memory() = loaded;
    }
    if (!o.counters.empty()) {
        std::lock_guard<std::mutex> g(m->lock);
        for (size_t k = 0; k < o.counters.size() && k < 108; ++k)
            m->engine.memory().set_counter(static_cast<int>(k + 1), o.counters[k]);
        o.counters.clear();  // seeded once, not again at a later start
    }

    m->dir = o.dir.empty() ? runtime_dir() : o.dir;
    if (!make_dirs(m->dir)) return failed("cannot create " + m->dir + ": " + strerror(errno));
    char name[128];
    snprintf(name, sizeof name, "vid_%04x&pid_%04x&mi_%02d#kbsim_%d_%d", vid, pid, iface, static_cast<int>(getpid()),
             ++g_instances);
    m->name = name;

    m->lock_fd = open(m->lock_path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m->lock_fd < 0 || flock(m->lock_fd, LOCK_EX | LOCK_NB) != 0)
        return failed("cannot lock " + m->lock_path() + ": " + strerror(errno));

    std::string tmp = m->dir + "/." + std::to_string(getpid()) + "-" + std::to_string(g_instances.load()) + ".tmp";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (m->sock_path().size() >= sizeof addr.sun_path || tmp.size() >= sizeof addr.sun_path ||
        m->control_path().size() >= sizeof addr.sun_path)
        return failed("runtime directory path too long: " + m->dir);

    // The control socket is there before the device appears, so that whoever sees the device can steer it.
    std::strcpy(addr.sun_path, m->control_path().c_str());
    unlink(addr.sun_path);
    m->control_listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (m->control_listener < 0 || bind(m->control_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m->control_listener, 4) != 0)
        return failed(std::string("cannot listen on ") + m->control_path() + ": " + strerror(errno));
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, tmp.c_str());
    unlink(tmp.c_str());
    m->listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (m->listener < 0 || bind(m->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m->listener, 8) != 0 || rename(tmp.c_str(), m->sock_path().c_str()) != 0) {
        std::string why = std::string("cannot listen on ") + m->sock_path() + ": " + strerror(errno);
        unlink(tmp.c_str());
        return failed(why);
    }
    m->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m->wake < 0) return failed(std::string("eventfd: ") + strerror(errno));
    {
        std::lock_guard<std::mutex> g(m->lock);
        m->present = true;
        m->unplug_requested = false;
        m->take_after(o.take_after);
        m->received = 0;
        m->sent = 0;
        m->held_back = 0;
    }
    m->thread = std::thread([this] { m->run(); });
    return true;
}

void Keyboard::unplug()
{
    if (!m->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> g(m->lock);
        m->unplug_requested = true;
    }
    uint64_t one = 1;
    (void)!write(m->wake, &one, sizeof one);
    m->thread.join();
    close(m->wake);
    m->wake = -1;
}

void Keyboard::stop()
{
    bool was = m->thread.joinable();
    unplug();
    if (was) m->save_if(true);
}

bool Keyboard::present() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->present;
}

std::vector<Report> Keyboard::log() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->log;
}

void Keyboard::clear_log()
{
    std::lock_guard<std::mutex> g(m->lock);
    m->log.clear();
}

bool Keyboard::wait_for_reports(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> g(m->lock);
    return m->changed.wait_for(g, timeout, [&] { return m->log.size() >= n; });
}

Memory Keyboard::memory() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->engine.memory();
}

void Keyboard::set_memory(const Memory& memory)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->engine.memory() = memory;
}

int Keyboard::open_count() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->open_io;
}

void Keyboard::set_silent(bool silent)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.silent = silent;
}

void Keyboard::set_busy(bool busy)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.busy = busy;
}

void Keyboard::set_junk_before_reply(int count)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.junk_before_reply = count;
}

void Keyboard::set_report_delay(std::chrono::microseconds delay)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.report_delay = delay;
}

void Keyboard::set_unplug_after(int reports)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.unplug_after = reports;
}

void Keyboard::set_unplug_after_sent(int reports)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.unplug_after_sent = reports;
}

void Keyboard::set_stall(bool stall)
{
    {
        std::lock_guard<std::mutex> g(m->lock);
        m->opt.stall = stall;
    }
    m->poke();  // the keyboard's thread polls for reports again, or stops
}

void Keyboard::set_reply_delay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.reply_delay = delay;
}

void Keyboard::set_take_after(std::chrono::milliseconds delay)
{
    {
        std::lock_guard<std::mutex> g(m->lock);
        m->take_after(delay);
    }
    m->poke();  // the keyboard's thread stops taking reports, or takes them again
}

void Keyboard::set_sent_length(int bytes)
{
    std::lock_guard<std::mutex> g(m->lock);
    m->opt.sent_length = bytes;
}

void Keyboard::send_junk(int count)
{
    {
        std::lock_guard<std::mutex> g(m->lock);
        m->unasked += count;
    }
    m->poke();
}

std::string Keyboard::control(const std::string& command) { return m->control(command); }

std::string Keyboard::control_path() const { return m->control_path(); }

size_t Keyboard::sent_count() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->sent;
}

bool Keyboard::wait_for_sent(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> g(m->lock);
    return m->changed.wait_for(g, timeout, [&] { return m->sent >= n; });
}

size_t Keyboard::held_back_count() const
{
    std::lock_guard<std::mutex> g(m->lock);
    return m->held_back;
}

bool Keyboard::wait_for_held_back(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> g(m->lock);
    return m->changed.wait_for(g, timeout, [&] { return m->held_back >= n; });
}

std::string Keyboard::interface_name() const { return m->name; }

}  // namespace kbsim
