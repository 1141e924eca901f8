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
    bool present = false;
    bool unplug_requested = false;

    std::thread thread;
    int wake = -1;
    int listener = -1;
    int lock_fd = -1;
    std::vector<Connection> conns;  // the keyboard's own thread only
    int open_io = 0;                // open connections that may read or write, for open_count()

    explicit Impl(Options o)
        : opt(std::move(o)), engine(opt.version_text.empty() ? Engine::default_version_text() : opt.version_text)
    {
    }

    std::string sock_path() const { return dir + "/" + name + ".sock"; }
    std::string lock_path() const { return dir + "/" + name + ".lock"; }

    void delay() const
    {
        std::chrono::microseconds d;
        {
            std::lock_guard<std::mutex> g(lock);
            d = opt.report_delay;
        }
        if (d.count() > 0) std::this_thread::sleep_for(d);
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
    void send_all(const Report& r)
    {
        delay();
        for (Connection& c : conns)
            if (c.open && (c.access & kGenericRead)) send_one(c.fd, r);
    }

    void send_one(int fd, const Report& r)
    {
        constexpr int kStallMs = 2000;
        for (;;) {
            if (send(fd, r.data(), r.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return;
            if (errno != EAGAIN && errno != EINTR) return;  // the host has gone: its hang-up is seen later
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
            if (poll(fds, 2, kStallMs) <= 0) return;
            if (fds[1].revents) {
                std::lock_guard<std::mutex> g(lock);
                if (unplug_requested) return;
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
        {
            std::lock_guard<std::mutex> g(lock);
            log.push_back(in);
            ++received;
            out = engine.handle(in);
            dirty = engine.take_dirty();
            silent = opt.silent;
            junk = opt.junk_before_reply;
            gone = opt.unplug_after > 0 && received >= static_cast<size_t>(opt.unplug_after);
        }
        changed.notify_all();
        save_if(dirty);
        if (gone) return false;
        if (silent || out.empty()) return true;
        for (int i = 0; i < junk; ++i) send_all(junk_report());
        for (const Report& r : out) send_all(r);
        return true;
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
            {
                std::lock_guard<std::mutex> g(lock);
                if (unplug_requested) break;
            }
            fds.clear();
            fds.push_back({wake, POLLIN, 0});
            fds.push_back({listener, POLLIN, 0});
            for (const Connection& c : conns) fds.push_back({c.fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[0].revents) {
                uint64_t v;
                (void)!read(wake, &v, sizeof v);
                continue;
            }
            if (fds[1].revents & POLLIN) accept_one();
            bool gone = false;
            for (size_t i = 2; i < fds.size() && !gone; ++i) {
                if (!fds[i].revents) continue;
                Connection& c = conns[i - 2];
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
            conns.erase(std::remove_if(conns.begin(), conns.end(), [](const Connection& c) { return c.fd < 0; }),
                        conns.end());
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
        m->listener = m->lock_fd = m->wake = -1;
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
    if (m->sock_path().size() >= sizeof addr.sun_path || tmp.size() >= sizeof addr.sun_path)
        return failed("runtime directory path too long: " + m->dir);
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
        m->received = 0;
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

std::string Keyboard::interface_name() const { return m->name; }

}  // namespace kbsim
