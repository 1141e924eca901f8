// HID interfaces of the machine: hidraw nodes, described by sysfs. A node is listed when sysfs knows it and
// its /dev node exists. Vendor and product come from the HID device's uevent (HID_ID), the interface number
// from the USB interface above it (bInterfaceNumber), as Windows builds "vid_...&pid_...&mi_..".
#include "hid_backend.h"
#include "kernel_internal.h"

#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef WINPORT_HAVE_UDEV
#include <libudev.h>
#endif

namespace winport {
namespace hid {

namespace {

bool read_line(const std::string& file, std::string* out)
{
    std::ifstream in(file);
    return static_cast<bool>(std::getline(in, *out));
}

bool read_number(const std::string& file, int base, long* out)
{
    std::string s;
    if (!read_line(file, &s)) return false;
    char* end = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &end, base);
    if (errno || end == s.c_str()) return false;
    *out = v;
    return true;
}

std::string parent_dir(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The interface of hidrawN as sysfs describes it; false when sysfs has no usable HID_ID for it.
bool describe(const std::string& sysfs, const std::string& node, Interface* out)
{
    std::string device = sysfs + "/class/hidraw/" + node + "/device";
    std::ifstream uevent(device + "/uevent");
    std::string line;
    bool found = false;
    unsigned bus = 0, vendor = 0, product = 0;
    while (std::getline(uevent, line))
        if (line.compare(0, 7, "HID_ID=") == 0 && sscanf(line.c_str() + 7, "%x:%x:%x", &bus, &vendor, &product) == 3)
            found = true;
    if (!found) return false;
    out->vendor = static_cast<uint16_t>(vendor);
    out->product = static_cast<uint16_t>(product);
    out->interface_number = -1;
    out->instance = node;
    // The HID device sits below its USB interface; only a composite USB device gets "mi_NN", as on Windows.
    char resolved[PATH_MAX];
    if (realpath(device.c_str(), resolved)) {
        std::string usb_interface = parent_dir(resolved);
        long number = 0, interfaces = 0;
        if (read_number(usb_interface + "/bInterfaceNumber", 16, &number)) {
            bool single = read_number(parent_dir(usb_interface) + "/bNumInterfaces", 10, &interfaces) && interfaces == 1;
            if (!single) out->interface_number = static_cast<int>(number);
        }
    }
    return true;
}

bool node_name(const char* name)
{
    if (strncmp(name, "hidraw", 6) != 0 || !name[6]) return false;
    for (const char* p = name + 6; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// The descriptor of an open node; nothing is known when it cannot be read (a fake node in the tests).
InputReports input_reports(int fd)
{
    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0) return InputReports{};
    hidraw_report_descriptor desc{};
    desc.size = static_cast<uint32_t>(std::min(size, HID_MAX_DESCRIPTOR_SIZE));
    if (ioctl(fd, HIDIOCGRDESC, &desc) < 0) return InputReports{};
    return input_reports_of(desc.value, desc.size);
}

// Opens of each node by this process, for the share rules; other processes are kept out by flock.
struct Opens {
    std::mutex lock;
    std::multimap<std::string, std::pair<DWORD, DWORD>> by_node;
};
Opens& opens()
{
    static Opens* o = new Opens;
    return *o;
}

class HidrawChannel : public Channel {
public:
    HidrawChannel(std::string node, int fd, DWORD access, DWORD share, InputReports input)
        : m_node(std::move(node)), m_fd(fd), m_access(access), m_share(share), m_numbered(input.numbered),
          m_input_length(input.length)
    {
    }
    ~HidrawChannel() override
    {
        ::close(m_fd);
        Opens& o = opens();
        std::lock_guard<std::mutex> g(o.lock);
        auto range = o.by_node.equal_range(m_node);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == std::make_pair(m_access, m_share)) {
                o.by_node.erase(it);
                break;
            }
    }

    int fd() const override { return m_fd; }
    DWORD input_report_length() const override { return m_input_length; }

    DWORD read_report(std::vector<BYTE>& out) override
    {
        if (m_gone) return ERROR_DEVICE_NOT_CONNECTED;
        BYTE buf[HID_MAX_DESCRIPTOR_SIZE * 2 + 1];
        BYTE* at = m_numbered ? buf : buf + 1;
        ssize_t n = ::read(m_fd, at, sizeof buf - 1);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return ERROR_IO_PENDING;
        // hidraw says EIO once the device has gone (and a node that reads nothing at all has too).
        if (n == 0 || (n < 0 && (errno == EIO || errno == ENODEV))) {
            m_gone = true;
            return ERROR_DEVICE_NOT_CONNECTED;
        }
        if (n < 0) return error_from_errno(errno);
        buf[0] = 0;  // no report IDs: Windows still hands the caller report ID 0 first
        out.assign(buf, at + n);
        return 0;
    }

    DWORD write_report(const BYTE* data, DWORD len) override
    {
        if (m_gone) return ERROR_DEVICE_NOT_CONNECTED;
        if (!len) return ERROR_INVALID_USER_BUFFER;
        // hidraw takes the report ID first, 0 for a device without report IDs: Windows' layout exactly.
        ssize_t n = ::write(m_fd, data, len);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return ERROR_IO_PENDING;
        if (n < 0 && (errno == EIO || errno == ENODEV)) {
            m_gone = true;
            return ERROR_DEVICE_NOT_CONNECTED;
        }
        if (n < 0) return error_from_errno(errno);
        if (static_cast<DWORD>(n) != len) return ERROR_GEN_FAILURE;
        return 0;
    }

private:
    std::string m_node;
    int m_fd;
    DWORD m_access, m_share;
    bool m_numbered;
    DWORD m_input_length;
    std::atomic<bool> m_gone{false};  // reads and writes may run on two threads
};

class HidrawBackend : public HidBackend {
public:
    void enumerate(std::vector<Interface>& out) override
    {
        std::string sysfs = sysfs_root(), dev = dev_root();
        DIR* d = opendir((sysfs + "/class/hidraw").c_str());
        if (!d) return;
        std::vector<std::pair<long, Interface>> found;
        while (dirent* e = readdir(d)) {
            if (!node_name(e->d_name)) continue;
            Interface i;
            struct stat st;
            if (!describe(sysfs, e->d_name, &i) || stat((dev + "/" + e->d_name).c_str(), &st) != 0) continue;
            found.emplace_back(strtol(e->d_name + 6, nullptr, 10), i);
        }
        closedir(d);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& f : found) out.push_back(std::move(f.second));
    }

    bool owns(const std::string& instance) const override { return node_name(instance.c_str()); }

    std::unique_ptr<Channel> open(const Interface& want, DWORD access, DWORD share, DWORD* error) override
    {
        // The path must still name the same device: hidraw numbers are reused after an unplug.
        Interface now;
        if (!describe(sysfs_root(), want.instance, &now) || now.vendor != want.vendor ||
            now.product != want.product || now.interface_number != want.interface_number) {
            *error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        Opens& o = opens();
        std::lock_guard<std::mutex> g(o.lock);
        auto range = o.by_node.equal_range(want.instance);
        for (auto it = range.first; it != range.second; ++it)
            if (share_conflict(it->second.first, it->second.second, access, share)) {
                *error = ERROR_SHARING_VIOLATION;
                return nullptr;
            }
        int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
        std::string path = dev_root() + "/" + want.instance;
        int fd = ::open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            *error = error_from_errno(errno);
            return nullptr;
        }
        // Across processes: a writer that shares no writing holds the node exclusively, other writers and
        // readers that share no writing hold it shared.
        int lock = 0;
        if ((access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE))
            lock = LOCK_EX;
        else if ((access & GENERIC_WRITE) || ((access & GENERIC_READ) && !(share & FILE_SHARE_WRITE)))
            lock = LOCK_SH;
        if (lock && flock(fd, lock | LOCK_NB) != 0) {
            *error = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : error_from_errno(errno);
            ::close(fd);
            return nullptr;
        }
        InputReports input = input_reports(fd);
        o.by_node.emplace(want.instance, std::make_pair(access, share));
        return std::make_unique<HidrawChannel>(want.instance, fd, access, share, input);
    }

    void watch_fds(std::vector<int>& out) override
    {
        if (m_inotify >= 0) out.push_back(m_inotify);
#ifdef WINPORT_HAVE_UDEV
        if (m_monitor) out.push_back(udev_monitor_get_fd(m_monitor));
#endif
    }

    bool on_ready(int fd) override
    {
        if (fd == m_inotify) {
            alignas(inotify_event) char buf[4096];
            bool ours = false;
            ssize_t n;
            while ((n = ::read(m_inotify, buf, sizeof buf)) > 0)
                for (char* p = buf; p < buf + n;) {
                    auto* e = reinterpret_cast<inotify_event*>(p);
                    if (e->len && strncmp(e->name, "hidraw", 6) == 0) ours = true;
                    if (e->mask & (IN_IGNORED | IN_Q_OVERFLOW)) ours = true;
                    p += sizeof(inotify_event) + e->len;
                }
            return ours;
        }
#ifdef WINPORT_HAVE_UDEV
        if (m_monitor && fd == udev_monitor_get_fd(m_monitor)) {
            while (udev_device* d = udev_monitor_receive_device(m_monitor)) udev_device_unref(d);
            return true;
        }
#endif
        return false;
    }

    // Nodes appear and go in the /dev root (inotify); udev tells the same, and also when sysfs changes.
    void watch(bool on) override
    {
        if (m_inotify >= 0) ::close(m_inotify);
        m_inotify = -1;
#ifdef WINPORT_HAVE_UDEV
        if (m_monitor) udev_monitor_unref(m_monitor);
        if (m_udev) udev_unref(m_udev);
        m_monitor = nullptr;
        m_udev = nullptr;
#endif
        if (!on) return;
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify >= 0 && inotify_add_watch(m_inotify, dev_root().c_str(), IN_CREATE | IN_DELETE | IN_MOVE) < 0) {
            ::close(m_inotify);
            m_inotify = -1;
        }
#ifdef WINPORT_HAVE_UDEV
        m_udev = udev_new();
        if (m_udev) m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (m_monitor && (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
                          udev_monitor_enable_receiving(m_monitor) < 0)) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
#endif
    }

private:
    int m_inotify = -1;
#ifdef WINPORT_HAVE_UDEV
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
#endif
};

}  // namespace

InputReports input_reports_of(const uint8_t* value, size_t size)
{
    InputReports out;
    struct Globals {
        uint32_t size = 0, count = 0, id = 0;
    } globals;
    std::vector<Globals> pushed;
    std::map<uint32_t, uint64_t> bits;  // input bits by report ID
    for (size_t i = 0; i < size;) {
        uint8_t prefix = value[i];
        if (prefix == 0xFE) {  // long item: data size in the next byte
            if (i + 1 >= size) break;
            i += 3 + value[i + 1];
            continue;
        }
        uint32_t data = prefix & 3;
        if (data == 3) data = 4;
        uint32_t item = 0;
        for (uint32_t b = 0; b < data && i + 1 + b < size; ++b) item |= uint32_t(value[i + 1 + b]) << (8 * b);
        switch (prefix & 0xFC) {
        case 0x74: globals.size = item; break;   // Report Size
        case 0x94: globals.count = item; break;  // Report Count
        case 0x84:                               // Report ID
            globals.id = item;
            out.numbered = true;
            break;
        case 0xA4: pushed.push_back(globals); break;  // Push
        case 0xB4:                                    // Pop
            if (!pushed.empty()) {
                globals = pushed.back();
                pushed.pop_back();
            }
            break;
        case 0x80: bits[globals.id] += uint64_t(globals.size) * globals.count; break;  // Input
        default: break;
        }
        i += 1 + data;
    }
    uint64_t longest = 0;
    for (const auto& b : bits) longest = std::max(longest, b.second);
    if (longest) out.length = static_cast<DWORD>(std::min<uint64_t>((longest + 7) / 8, HID_MAX_DESCRIPTOR_SIZE) + 1);
    return out;
}

HidBackend& hidraw_backend()
{
    static HidrawBackend* b = new HidrawBackend;  // never destroyed: the watcher may use it during exit
    return *b;
}

}  // namespace hid
}  // namespace winport
