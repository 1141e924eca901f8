// HID device handles: CreateFileW on "\\?\hid#..." paths, reports through ReadFile/WriteFile, overlapped reads
// and writes with completion events and CancelIo, and the shared pieces of the two HID backends.
#include "hid_backend.h"
#include "kernel_internal.h"

#include <hidsdi.h>
#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace winport {

namespace {
// Overlapped requests queued to a handle's thread and not yet tried on the device.
std::atomic<int> g_untried{0};
}  // namespace

int hid_requests_on_the_way() { return g_untried.load(); }

namespace hid {

const GUID kHidInterfaceGuid = {0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const GUID kHidClassGuid = {0x745a17a0, 0x74d3, 0x11d0, {0xb6, 0xfe, 0x00, 0xa0, 0xc9, 0x0f, 0x57, 0xda}};

namespace {

const char kGuidText[] = "{4d1e55b2-f16f-11cf-88cb-001111000030}";

struct Roots {
    std::mutex lock;
    std::string sysfs, dev, sim;
};
Roots& roots()
{
    static Roots* r = new Roots;  // never destroyed: the watcher may read it during exit
    return *r;
}

std::string setting(std::string Roots::*field, const char* env, std::string (*fallback)())
{
    {
        Roots& r = roots();
        std::lock_guard<std::mutex> g(r.lock);
        if (!(r.*field).empty()) return r.*field;
    }
    const char* v = getenv(env);
    return v && *v ? std::string(v) : fallback();
}

void set_setting(std::string Roots::*field, const std::string& dir)
{
    {
        Roots& r = roots();
        std::lock_guard<std::mutex> g(r.lock);
        r.*field = dir;
    }
    rewatch();
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Four (or two) lower-case hex digits after a prefix such as "vid_" at s[pos]; -1 when not there.
long field(const std::string& s, size_t pos, const char* prefix, int digits)
{
    size_t n = strlen(prefix);
    if (s.compare(pos, n, prefix) != 0 || pos + n + digits > s.size()) return -1;
    long v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = hex_value(s[pos + n + i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

std::string sysfs_root() { return setting(&Roots::sysfs, "WINPORT_HID_SYSFS", [] { return std::string("/sys"); }); }
std::string dev_root() { return setting(&Roots::dev, "WINPORT_HID_DEV", [] { return std::string("/dev"); }); }
std::string sim_dir()
{
    return setting(&Roots::sim, "WINPORT_HID_SIM_DIR", [] {
        if (const char* x = getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/tarvik-hid-sim";
        return "/tmp/tarvik-hid-sim-" + std::to_string(getuid());
    });
}
void set_sysfs_root(const std::string& dir) { set_setting(&Roots::sysfs, dir); }
void set_dev_root(const std::string& dir) { set_setting(&Roots::dev, dir); }
void set_sim_dir(const std::string& dir) { set_setting(&Roots::sim, dir); }

std::u16string interface_path(const Interface& i)
{
    char id[64];
    if (i.interface_number >= 0)
        snprintf(id, sizeof id, "vid_%04x&pid_%04x&mi_%02x", i.vendor, i.product, i.interface_number & 0xff);
    else
        snprintf(id, sizeof id, "vid_%04x&pid_%04x", i.vendor, i.product);
    std::string path = std::string("\\\\?\\hid#") + id + "#" + i.instance + "#" + kGuidText;
    std::u16string out;
    for (char c : path) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

bool parse_interface_path(const char16_t* path, Interface* out)
{
    if (!path) return false;
    std::string s;
    for (const char16_t* p = path; *p; ++p) {
        if (*p >= 0x80) return false;
        char c = static_cast<char>(*p);
        s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string prefix = "\\\\?\\hid#";
    if (s.compare(0, prefix.size(), prefix) != 0) return false;
    size_t a = prefix.size();
    size_t b = s.find('#', a);
    if (b == std::string::npos) return false;
    size_t c = s.find('#', b + 1);
    if (c == std::string::npos || s.compare(c + 1, std::string::npos, kGuidText) != 0) return false;
    std::string id = s.substr(a, b - a);
    Interface i;
    long vid = field(id, 0, "vid_", 4), pid = field(id, 8, "&pid_", 4);
    if (vid < 0 || pid < 0) return false;
    if (id.size() == 17) {
        i.interface_number = -1;
    } else {
        long mi = field(id, 17, "&mi_", 2);
        if (mi < 0 || id.size() != 23) return false;
        i.interface_number = static_cast<int>(mi);
    }
    i.vendor = static_cast<uint16_t>(vid);
    i.product = static_cast<uint16_t>(pid);
    i.instance = s.substr(b + 1, c - b - 1);
    if (i.instance.empty()) return false;
    *out = i;
    return true;
}

bool share_conflict(DWORD a_access, DWORD a_share, DWORD b_access, DWORD b_share)
{
    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    if (!(a_access & rw) || !(b_access & rw)) return false;
    if ((b_access & GENERIC_READ) && !(a_share & FILE_SHARE_READ)) return true;
    if ((b_access & GENERIC_WRITE) && !(a_share & FILE_SHARE_WRITE)) return true;
    if ((a_access & GENERIC_READ) && !(b_share & FILE_SHARE_READ)) return true;
    if ((a_access & GENERIC_WRITE) && !(b_share & FILE_SHARE_WRITE)) return true;
    return false;
}

namespace {

// What OVERLAPPED::Internal holds, as on Windows: the NTSTATUS of the request.
constexpr ULONG_PTR kStatusSuccess = 0;
constexpr ULONG_PTR kStatusPending = 0x103;

struct StatusRow {
    ULONG_PTR status;
    DWORD error;
};
const StatusRow kStatusTable[] = {
    {0xC0000120, ERROR_OPERATION_ABORTED},      // STATUS_CANCELLED
    {0xC000009D, ERROR_DEVICE_NOT_CONNECTED},   // STATUS_DEVICE_NOT_CONNECTED
    {0xC0000206, ERROR_INVALID_USER_BUFFER},    // STATUS_INVALID_BUFFER_SIZE
    {0xC0000022, ERROR_ACCESS_DENIED},          // STATUS_ACCESS_DENIED
    {0xC000000D, ERROR_INVALID_PARAMETER},      // STATUS_INVALID_PARAMETER
    {0xC0000001, ERROR_GEN_FAILURE},            // STATUS_UNSUCCESSFUL: everything else
};

ULONG_PTR status_from_error(DWORD error)
{
    if (!error) return kStatusSuccess;
    for (const StatusRow& r : kStatusTable)
        if (r.error == error) return r.status;
    return 0xC0000001;
}

DWORD error_from_status(ULONG_PTR status)
{
    for (const StatusRow& r : kStatusTable)
        if (r.status == status) return r.error;
    return ERROR_GEN_FAILURE;
}

DWORD normalize_access(DWORD access)
{
    if (access & GENERIC_ALL) access |= GENERIC_READ | GENERIC_WRITE;
    if (access & FILE_READ_DATA) access |= GENERIC_READ;
    if (access & (FILE_WRITE_DATA | FILE_APPEND_DATA)) access |= GENERIC_WRITE;
    return access & (GENERIC_READ | GENERIC_WRITE);
}

// A report as the caller gets it. Windows' HID class driver hands over every input report at the length the
// report descriptor gives it, whatever the device sent: a short report is padded with zeros to that length and
// a long one is cut to it (its tail is lost; its head, where the command bytes are, is kept). A report of no
// known length goes over as it came.
void fit_report(std::vector<BYTE>& report, DWORD length)
{
    if (length) report.resize(length, 0);
}

// An open HID interface. Synchronous handles block the caller in poll(). On overlapped handles a read that
// finds a report waiting completes at once (ReadFile returns TRUE, as Windows may); every other read and
// every write is queued (ERROR_IO_PENDING) to a thread of the handle's own, started by the first one, which
// completes reads in order and writes in order, so that the caller's wait, time-out and CancelIo hold for
// writes to a keyboard that takes no more reports as much as for reads from one that sends none.
class HidHandle : public KernelObject {
public:
    HidHandle(std::unique_ptr<Channel> channel, DWORD access, bool overlapped)
        : m_channel(std::move(channel)), m_access(access), m_overlapped(overlapped)
    {
        m_close_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_work_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }

    ~HidHandle() override
    {
        on_close();
        if (m_close_fd >= 0) ::close(m_close_fd);
        if (m_work_fd >= 0) ::close(m_work_fd);
    }

    bool ok() const { return m_close_fd >= 0 && m_work_fd >= 0; }

    // No exception leaves ReadFile/WriteFile: allocation failure is ERROR_NOT_ENOUGH_MEMORY.
    BOOL read(void* buf, DWORD len, DWORD* got, OVERLAPPED* ov) override
    {
        try {
            return read_impl(buf, len, got, ov);
        } catch (const std::bad_alloc&) {
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    }

    BOOL write(const void* buf, DWORD len, DWORD* put, OVERLAPPED* ov) override
    {
        try {
            return write_impl(buf, len, put, ov);
        } catch (const std::bad_alloc&) {
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    }

    BOOL read_impl(void* buf, DWORD len, DWORD* got, OVERLAPPED* ov)
    {
        if (!(m_access & GENERIC_READ)) return fail(ERROR_ACCESS_DENIED);
        if (!buf) return fail(ERROR_NOACCESS);
        if (DWORD need = m_channel->input_report_length(); need && len < need)
            return fail(ERROR_INVALID_USER_BUFFER);
        if (m_overlapped) {
            if (!ov) return fail(ERROR_INVALID_PARAMETER);
            std::lock_guard<std::mutex> g(m_lock);
            if (m_closed) return fail(ERROR_OPERATION_ABORTED);
            if (ov->hEvent) ResetEvent(ov->hEvent);
            m_signaled = false;
            if (m_reads.empty()) {
                // Nothing queued, so nothing reads meanwhile: a report already waiting is this read's.
                DWORD error = m_channel->read_report(m_report);
                if (error != ERROR_IO_PENDING) {
                    DWORD n = 0;
                    if (!error) error = deliver(m_report, static_cast<BYTE*>(buf), len, &n);
                    finish(ov, error, n);
                    if (error) return fail(error);
                    if (got) *got = n;
                    return TRUE;
                }
            }
            return queue(m_reads, Op{ov, static_cast<BYTE*>(buf), len, {}, false});
        }
        std::vector<BYTE> report;
        DWORD error = wait_report(report);
        DWORD n = 0;
        if (!error) error = deliver(report, static_cast<BYTE*>(buf), len, &n);
        if (ov) {
            std::lock_guard<std::mutex> g(m_lock);
            finish(ov, error, n);
        }
        if (error) return fail(error);
        if (got) *got = n;
        return TRUE;
    }

    BOOL write_impl(const void* buf, DWORD len, DWORD* put, OVERLAPPED* ov)
    {
        if (!(m_access & GENERIC_WRITE)) return fail(ERROR_ACCESS_DENIED);
        if (!buf) return fail(ERROR_NOACCESS);
        if (m_overlapped) {
            if (!ov) return fail(ERROR_INVALID_PARAMETER);
            // The bytes are taken now: the caller may reuse its buffer once WriteFile has returned.
            const BYTE* bytes = static_cast<const BYTE*>(buf);
            Op op{ov, nullptr, len, std::vector<BYTE>(bytes, bytes + len), false};
            std::lock_guard<std::mutex> g(m_lock);
            if (m_closed) return fail(ERROR_OPERATION_ABORTED);
            if (ov->hEvent) ResetEvent(ov->hEvent);
            m_signaled = false;
            return queue(m_writes, std::move(op));
        }
        DWORD error;
        for (;;) {
            error = m_channel->write_report(static_cast<const BYTE*>(buf), len);
            if (error != ERROR_IO_PENDING) break;
            pollfd fds[2] = {{m_channel->fd(), POLLOUT, 0}, {m_close_fd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                error = error_from_errno(errno);
                break;
            }
            if (fds[1].revents) {
                error = ERROR_OPERATION_ABORTED;
                break;
            }
        }
        if (ov) {
            std::lock_guard<std::mutex> g(m_lock);
            finish(ov, error, error ? 0 : len);
        }
        if (error) return fail(error);
        if (put) *put = len;
        return TRUE;
    }

    BOOL overlapped_result(OVERLAPPED* ov, DWORD* transferred, BOOL wait) override
    {
        if (!ov) return fail(ERROR_INVALID_PARAMETER);
        std::unique_lock<std::mutex> g(m_lock);
        if (ov->Internal == kStatusPending) {
            if (!wait) return fail(ERROR_IO_INCOMPLETE);
            m_done.wait(g, [&] { return ov->Internal != kStatusPending; });
        }
        if (transferred) *transferred = static_cast<DWORD>(ov->InternalHigh);
        if (ov->Internal != kStatusSuccess) return fail(error_from_status(ov->Internal));
        return TRUE;
    }

    // Cancelled requests are completed (ERROR_OPERATION_ABORTED) before this returns, so a caller that forgets
    // to wait for them cannot have its buffer written later; a write that hidraw is carrying out at that moment
    // is let finish first (the kernel bounds it). Windows cancels all of the handle's requests made by the
    // calling thread; this cancels all of the handle's requests.
    BOOL cancel_io() override { return cancel(nullptr); }
    BOOL cancel_io_ex(OVERLAPPED* ov) override { return cancel(ov) ? TRUE : fail(ERROR_NOT_FOUND); }

    // A file handle is signalled when its last overlapped request has completed.
    DWORD wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> g(m_lock);
        auto ready = [&] { return m_signaled; };
        if (ms == INFINITE)
            m_done.wait(g, ready);
        else if (!m_done.wait_for(g, std::chrono::milliseconds(ms), ready))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }

    // Closing the handle ends its pending requests, as the cleanup of a Windows file object cancels them.
    void on_close() override
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_closed) return;
            m_closed = true;
        }
        poke(m_close_fd);
        m_done.notify_all();
        if (m_worker.joinable()) m_worker.join();
    }

private:
    struct Op {
        OVERLAPPED* ov;
        BYTE* buf;               // reads: the caller's buffer
        DWORD len;
        std::vector<BYTE> data;  // writes: a copy of the report
        bool cancelled;
        bool tried = false;      // the device was asked once: from then on the request waits on it
    };

    // Lock held: a request leaves the untried ones once the device was asked (it waits on the device) or once
    // it completed, after its event was set.
    static void mark_tried(Op& op)
    {
        if (op.tried) return;
        op.tried = true;
        --g_untried;
    }

    static void poke(int fd)
    {
        uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    }

    // Lock held.
    BOOL queue(std::deque<Op>& q, Op op)
    {
        op.ov->Internal = kStatusPending;
        op.ov->InternalHigh = 0;
        if (!m_worker.joinable()) {
            try {
                m_worker = std::thread([this] { worker(); });
            } catch (const std::system_error&) {
                return fail(ERROR_NOT_ENOUGH_MEMORY);
            }
        }
        q.push_back(std::move(op));
        ++g_untried;
        poke(m_work_fd);
        return fail(ERROR_IO_PENDING);
    }

    bool any_cancelled() const
    {
        for (const std::deque<Op>* q : {&m_reads, &m_writes})
            for (const Op& op : *q)
                if (op.cancelled) return true;
        return false;
    }

    BOOL cancel(OVERLAPPED* which)
    {
        std::unique_lock<std::mutex> g(m_lock);
        bool any = false;
        for (std::deque<Op>* q : {&m_reads, &m_writes})
            for (Op& op : *q)
                if (!which || op.ov == which) op.cancelled = any = true;
        if (!any) return which ? FALSE : TRUE;
        poke(m_work_fd);
        m_done.wait(g, [&] { return !any_cancelled(); });
        return TRUE;
    }

    // Lock held (or the OVERLAPPED not yet visible to another thread).
    void finish(OVERLAPPED* ov, DWORD error, DWORD n)
    {
        ov->InternalHigh = n;
        ov->Internal = status_from_error(error);
        if (ov->hEvent) SetEvent(ov->hEvent);
        m_signaled = true;
        m_done.notify_all();
    }

    // A report into the caller's buffer: the whole report or nothing.
    DWORD deliver(std::vector<BYTE>& report, BYTE* buf, DWORD len, DWORD* n)
    {
        fit_report(report, m_channel->input_report_length());
        if (report.size() > len) return ERROR_INVALID_USER_BUFFER;
        std::memcpy(buf, report.data(), report.size());
        *n = static_cast<DWORD>(report.size());
        return 0;
    }

    // Blocks until a report, the device's departure or the handle's closing.
    DWORD wait_report(std::vector<BYTE>& report)
    {
        for (;;) {
            DWORD error = m_channel->read_report(report);
            if (error != ERROR_IO_PENDING) return error;
            pollfd fds[2] = {{m_channel->fd(), POLLIN, 0}, {m_close_fd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return error_from_errno(errno);
            if (fds[1].revents) return ERROR_OPERATION_ABORTED;
        }
    }

    // Lock held: completes the cancelled requests at the front of a queue; true when it completed any.
    bool drop_cancelled(std::deque<Op>& q)
    {
        bool any = false;
        while (!q.empty() && q.front().cancelled) {
            finish(q.front().ov, ERROR_OPERATION_ABORTED, 0);
            mark_tried(q.front());
            q.pop_front();
            any = true;
        }
        return any;
    }

    void worker()
    {
        std::vector<BYTE> report, out;  // their room is kept from one request to the next
        std::unique_lock<std::mutex> g(m_lock);
        for (;;) {
            if (m_closed) {
                for (std::deque<Op>* q : {&m_reads, &m_writes}) {
                    for (Op& op : *q) {
                        finish(op.ov, ERROR_OPERATION_ABORTED, 0);
                        mark_tried(op);
                    }
                    q->clear();
                }
                return;
            }
            // Cancelled requests further back are completed once they reach the front, in order.
            const bool dropped_reads = drop_cancelled(m_reads);
            if (drop_cancelled(m_writes) || dropped_reads) continue;
            const bool reading = !m_reads.empty(), writing = !m_writes.empty();
            if (writing) out = m_writes.front().data;
            g.unlock();

            bool done = false;
            if (writing) {
                DWORD error;
                try {
                    error = m_channel->write_report(out.data(), static_cast<DWORD>(out.size()));
                } catch (const std::bad_alloc&) {
                    error = ERROR_NOT_ENOUGH_MEMORY;
                }
                g.lock();
                if (error != ERROR_IO_PENDING) {
                    // A write that went out wins over a cancel that came meanwhile, as a report that arrived does.
                    Op op = std::move(m_writes.front());
                    m_writes.pop_front();
                    finish(op.ov, error, error ? 0 : op.len);
                    mark_tried(op);
                    done = true;
                } else {
                    mark_tried(m_writes.front());  // the device takes no more for now
                }
                g.unlock();
            }
            if (reading) {
                DWORD error;
                try {
                    error = m_channel->read_report(report);
                } catch (const std::bad_alloc&) {
                    error = ERROR_NOT_ENOUGH_MEMORY;
                }
                g.lock();
                if (error != ERROR_IO_PENDING) {
                    Op op = std::move(m_reads.front());
                    m_reads.pop_front();
                    DWORD n = 0;
                    if (!error) error = deliver(report, op.buf, op.len, &n);
                    finish(op.ov, error, n);
                    mark_tried(op);
                    done = true;
                } else {
                    mark_tried(m_reads.front());  // nothing has come yet
                }
                g.unlock();
            }
            if (!done) {
                short events = static_cast<short>((reading ? POLLIN : 0) | (writing ? POLLOUT : 0));
                pollfd fds[3] = {{m_channel->fd(), events, 0}, {m_work_fd, POLLIN, 0}, {m_close_fd, POLLIN, 0}};
                poll(fds, 3, -1);
                drain(m_work_fd);
            }
            g.lock();
        }
    }

    static void drain(int fd)
    {
        uint64_t v;
        (void)!::read(fd, &v, sizeof v);
    }

    std::unique_ptr<Channel> m_channel;
    const DWORD m_access;
    const bool m_overlapped;
    int m_close_fd = -1;  // readable for good once the handle is closed
    int m_work_fd = -1;   // wakes the worker: a request was queued or cancelled

    std::mutex m_lock;
    std::condition_variable m_done;
    std::deque<Op> m_reads, m_writes;
    std::vector<BYTE> m_report;  // a read that completes at once: lock held
    std::thread m_worker;
    bool m_closed = false;
    bool m_signaled = true;
};

std::shared_ptr<KernelObject> open_device(LPCWSTR path, DWORD access, DWORD share, DWORD flags, DWORD* error)
{
    Interface i;
    if (!parse_interface_path(path, &i)) {
        *error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    ensure_watcher();
    access = normalize_access(access);
    for (HidBackend* b : {&hidraw_backend(), &sim_backend()}) {
        if (!b->owns(i.instance)) continue;
        try {
            std::unique_ptr<Channel> channel = b->open(i, access, share, error);
            if (!channel) return nullptr;
            auto handle = std::make_shared<HidHandle>(std::move(channel), access, (flags & FILE_FLAG_OVERLAPPED) != 0);
            if (!handle->ok()) {
                *error = ERROR_TOO_MANY_OPEN_FILES;
                return nullptr;
            }
            return handle;
        } catch (const std::bad_alloc&) {
            *error = ERROR_NOT_ENOUGH_MEMORY;
            return nullptr;
        } catch (const std::system_error&) {
            *error = ERROR_NOT_ENOUGH_MEMORY;  // no thread could be started
            return nullptr;
        }
    }
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
}

// CreateFileW finds this backend from the moment the library is loaded.
[[maybe_unused]] const bool g_registered = (set_device_opener(&open_device), true);

}  // namespace
}  // namespace hid
}  // namespace winport

void WINAPI HidD_GetHidGuid(LPGUID hidGuid)
{
    if (hidGuid) *hidGuid = winport::hid::kHidInterfaceGuid;
}
