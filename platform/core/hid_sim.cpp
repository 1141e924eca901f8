// Simulated HID interfaces: each is a SOCK_SEQPACKET socket "<vid..&pid..&mi..>#<instance>.sock" in the
// simulator directory, with "<same>.lock" held (flock) by the simulator while it lives, so that the socket of
// a killed simulator is recognised as stale. One message is one report, report ID first.
// The simulator's side of the exchange is sim/ (kbsim); the hello below must match it.
#include "hid_backend.h"
#include "kernel_internal.h"

#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace winport {
namespace hid {

namespace {

// First message on a connection: magic, desired access, share mode (little-endian). The answer: magic and the
// Win32 error of the open (0 when granted). Access 0 opens only watch the device: the simulator never refuses
// them and sends them nothing.
const char kHelloMagic[4] = {'T', 'K', 'H', '1'};
constexpr size_t kHelloSize = 12;
constexpr size_t kAnswerSize = 8;
constexpr DWORD kReportSize = 65;
constexpr int kAnswerTimeoutMs = 5000;
const char kInstancePrefix[] = "kbsim_";
const char kSocketSuffix[] = ".sock";

void put_le32(BYTE* b, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[i] = static_cast<BYTE>(v >> (8 * i));
}
DWORD get_le32(const BYTE* b) { return DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24; }

bool make_dirs(const std::string& dir)
{
    std::string part;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if ((i == dir.size() || dir[i] == '/') && !part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (i < dir.size()) part += dir[i];
    }
    return true;
}

// "vid_0483&pid_5031&mi_01#kbsim_..." to an interface; the same rules as a device path's middle parts.
bool parse_stem(const std::string& stem, Interface* out)
{
    std::string path = "\\\\?\\hid#" + stem + "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    std::u16string wide(path.begin(), path.end());
    return parse_interface_path(wide.c_str(), out) && out->instance.compare(0, 6, kInstancePrefix) == 0;
}

std::string stem_of(const Interface& i)
{
    char id[48];
    if (i.interface_number >= 0)
        snprintf(id, sizeof id, "vid_%04x&pid_%04x&mi_%02x#", i.vendor, i.product, i.interface_number & 0xff);
    else
        snprintf(id, sizeof id, "vid_%04x&pid_%04x#", i.vendor, i.product);
    return id + i.instance;
}

// A simulator holds its lock file while it lives; a lock we can take belongs to a dead one.
bool alive(const std::string& dir, const std::string& stem)
{
    int fd = ::open((dir + "/" + stem + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Connects and says hello; the socket (non-blocking) or -1 with *error set.
int connect_device(const std::string& dir, const Interface& i, DWORD access, DWORD share, DWORD* error)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir + "/" + stem_of(i) + kSocketSuffix;
    if (path.size() >= sizeof addr.sun_path) {
        *error = ERROR_FILE_NOT_FOUND;
        return -1;
    }
    std::strcpy(addr.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = error_from_errno(errno);
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // No such socket, or nobody listening on it any more: the device is not there.
        *error = (errno == ENOENT || errno == ECONNREFUSED) ? ERROR_FILE_NOT_FOUND : error_from_errno(errno);
        ::close(fd);
        return -1;
    }
    BYTE hello[kHelloSize];
    std::memcpy(hello, kHelloMagic, 4);
    put_le32(hello + 4, access);
    put_le32(hello + 8, share);
    BYTE answer[kAnswerSize + 1];
    pollfd p{fd, POLLIN, 0};
    ssize_t n = -1;
    if (send(fd, hello, sizeof hello, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof hello) &&
        poll(&p, 1, kAnswerTimeoutMs) == 1)
        n = recv(fd, answer, sizeof answer, 0);
    if (n != static_cast<ssize_t>(kAnswerSize) || std::memcmp(answer, kHelloMagic, 4) != 0) {
        *error = n == 0 ? ERROR_FILE_NOT_FOUND : ERROR_GEN_FAILURE;
        ::close(fd);
        return -1;
    }
    if (DWORD refused = get_le32(answer + 4)) {
        *error = refused;
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A USB endpoint holds a report or two, not a socket buffer's worth: with the smallest send buffer a
    // keyboard that stops taking reports makes the host's writes wait after a few, as a real one does.
    int smallest = 1;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    return fd;
}

bool gone_errno(int err) { return err == ECONNRESET || err == EPIPE || err == ENOTCONN || err == ESHUTDOWN; }

class SimChannel : public Channel {
public:
    explicit SimChannel(int fd) : m_fd(fd) {}
    ~SimChannel() override { ::close(m_fd); }

    int fd() const override { return m_fd; }
    DWORD input_report_length() const override { return kReportSize; }

    DWORD read_report(std::vector<BYTE>& out) override
    {
        std::lock_guard<std::mutex> g(m_read_lock);
        if (m_next == m_taken) {
            if (m_gone) return ERROR_DEVICE_NOT_CONNECTED;
            if (DWORD error = take_waiting()) return error;
        }
        const Taken& t = m_batch[m_next++];
        out.assign(t.bytes, t.bytes + t.length);
        return 0;
    }

    DWORD write_report(const BYTE* data, DWORD len) override
    {
        if (m_gone) return ERROR_DEVICE_NOT_CONNECTED;
        // The HID stack takes exactly one output report, and only report ID 0 from a device that numbers none.
        if (len != kReportSize) return ERROR_INVALID_USER_BUFFER;
        if (data[0] != 0) return ERROR_INVALID_PARAMETER;
        ssize_t n = send(m_fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return ERROR_IO_PENDING;
        if (n < 0 && gone_errno(errno)) {
            m_gone = true;
            return ERROR_DEVICE_NOT_CONNECTED;
        }
        if (n < 0) return error_from_errno(errno);
        return 0;
    }

private:
    // Reports of any length come over as they are (the handle fits them to the report length); a message
    // longer than a slot is cut by the kernel. An empty message reads as the hang-up: the simulator never sends
    // one. All the reports already waiting, up to a batch, are taken in one call: a reply of many reports then
    // costs a system call per batch instead of one per report. Those taken are delivered before anything else,
    // so they count as waiting exactly as those still in the socket do.
    DWORD take_waiting()
    {
        mmsghdr msgs[kBatch];
        iovec iov[kBatch];
        for (int i = 0; i < kBatch; ++i) {
            iov[i] = iovec{m_batch[i].bytes, sizeof m_batch[i].bytes};
            msgs[i] = mmsghdr{};
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        m_next = m_taken = 0;
        const int n = recvmmsg(m_fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) return ERROR_IO_PENDING;
            if (!gone_errno(errno)) return error_from_errno(errno);
            m_gone = true;
            return ERROR_DEVICE_NOT_CONNECTED;
        }
        while (m_taken < n && msgs[m_taken].msg_len > 0) {
            m_batch[m_taken].length = msgs[m_taken].msg_len;
            ++m_taken;
        }
        if (m_taken < n || n == 0) m_gone = true;  // the hang-up, after the reports that came before it
        return m_taken ? 0 : ERROR_DEVICE_NOT_CONNECTED;
    }

    static constexpr int kBatch = 32;
    struct Taken {
        BYTE bytes[4 * kReportSize];
        size_t length;
    };

    int m_fd;
    std::atomic<bool> m_gone{false};  // reads and writes may run on two threads
    std::mutex m_read_lock;  // the reports taken and not yet delivered
    Taken m_batch[kBatch];
    int m_next = 0, m_taken = 0;
};

class SimBackend : public HidBackend {
public:
    void enumerate(std::vector<Interface>& out) override
    {
        std::string dir = sim_dir();
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        std::vector<std::string> stems;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            size_t n = strlen(kSocketSuffix);
            if (name.size() > n && name[0] != '.' && name.compare(name.size() - n, n, kSocketSuffix) == 0)
                stems.push_back(name.substr(0, name.size() - n));
        }
        closedir(d);
        std::sort(stems.begin(), stems.end());
        for (const std::string& stem : stems) {
            Interface i;
            if (!parse_stem(stem, &i)) continue;
            if (!alive(dir, stem)) {
                // Left behind by a simulator that was killed: nobody else will remove it.
                unlink((dir + "/" + stem + kSocketSuffix).c_str());
                unlink((dir + "/" + stem + ".lock").c_str());
                continue;
            }
            out.push_back(i);
        }
    }

    bool owns(const std::string& instance) const override { return instance.compare(0, 6, kInstancePrefix) == 0; }

    std::unique_ptr<Channel> open(const Interface& i, DWORD access, DWORD share, DWORD* error) override
    {
        int fd = connect_device(sim_dir(), i, access, share, error);
        if (fd < 0) return nullptr;
        return std::make_unique<SimChannel>(fd);
    }

    // The directory tells of arrivals (a socket renamed in) and clean departures; a watch connection to each
    // device tells of a simulator that died without cleaning up.
    void watch_fds(std::vector<int>& out) override
    {
        if (m_inotify >= 0) out.push_back(m_inotify);
        for (const auto& w : m_watches) out.push_back(w.second);
    }

    bool on_ready(int fd) override
    {
        if (fd == m_inotify) {
            alignas(inotify_event) char buf[4096];
            while (::read(m_inotify, buf, sizeof buf) > 0) {
            }
            return true;
        }
        for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
            if (it->second != fd) continue;
            BYTE buf[kReportSize + 1];
            ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
            if (n > 0) return false;  // the hello's answer
            // The simulator hangs up its connections only when it goes away. When it was killed its socket
            // stays behind, and its lock may still be held for a moment while the process ends: remove the
            // socket now so that no enumeration lists it any more.
            unlink((m_dir + "/" + it->first + kSocketSuffix).c_str());
            ::close(fd);
            m_watches.erase(it);
            return true;
        }
        return false;
    }

    void watch(bool on) override
    {
        if (m_inotify >= 0) ::close(m_inotify);
        m_inotify = -1;
        for (const auto& w : m_watches) ::close(w.second);
        m_watches.clear();
        if (!on) return;
        m_dir = sim_dir();
        make_dirs(m_dir);  // so that the first simulator to come is seen
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify >= 0 &&
            inotify_add_watch(m_inotify, m_dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVE | IN_DELETE_SELF) < 0) {
            ::close(m_inotify);
            m_inotify = -1;
        }
    }

    void watched(const std::vector<Interface>& present) override
    {
        std::set<std::string> now;
        for (const Interface& i : present)
            if (owns(i.instance)) now.insert(stem_of(i));
        for (auto it = m_watches.begin(); it != m_watches.end();) {
            if (now.count(it->first)) {
                ++it;
                continue;
            }
            ::close(it->second);
            it = m_watches.erase(it);
        }
        for (const Interface& i : present) {
            std::string stem = stem_of(i);
            if (!owns(i.instance) || m_watches.count(stem)) continue;
            DWORD error;
            int fd = connect_device(m_dir, i, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, &error);
            if (fd >= 0) m_watches.emplace(stem, fd);
        }
    }

private:
    std::string m_dir;
    int m_inotify = -1;
    std::map<std::string, int> m_watches;  // by stem
};

}  // namespace

HidBackend& sim_backend()
{
    static SimBackend* b = new SimBackend;  // never destroyed: the watcher may use it during exit
    return *b;
}

}  // namespace hid
}  // namespace winport
