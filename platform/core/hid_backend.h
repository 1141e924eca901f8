#pragma once
// The one seam below the HID calls: SetupDi*, CreateFileW and the device watcher see devices only through
// HidBackend, which has two implementations, hidraw nodes (hid_hidraw.cpp) and simulated keyboards
// (hid_sim.cpp). Internal to winport.
#include "kobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace winport {
namespace hid {

// "{4d1e55b2-f16f-11cf-88cb-001111000030}", the HID device interface class.
extern const GUID kHidInterfaceGuid;
// "{745a17a0-74d3-11d0-b6fe-00a0c90f57da}", the HIDClass setup class of every HID device.
extern const GUID kHidClassGuid;

// One HID interface, as SetupDi* lists it.
struct Interface {
    uint16_t vendor = 0;
    uint16_t product = 0;
    int interface_number = -1;  // -1: not part of a composite USB device, no "mi_" in the path
    std::string instance;       // the backend's own name for it, lower case, without '#'
};

// The Windows device path: \\?\hid#vid_0483&pid_5031&mi_01#<instance>#{4d1e55b2-f16f-11cf-88cb-001111000030}.
std::u16string interface_path(const Interface& i);
// The inverse, case-insensitive as Windows paths are; false when the path is not a HID interface path.
bool parse_interface_path(const char16_t* path, Interface* out);

// An open connection to one device. fd() turns readable when a report or a hang-up is waiting; a channel may
// hold reports it has already taken from fd(), so read_report comes first and fd() is waited on only after it
// found nothing.
class Channel {
public:
    virtual ~Channel() = default;
    virtual int fd() const = 0;
    // One input report, report ID first (a 0 is put in front where the device sends none), into out.
    // 0, ERROR_IO_PENDING when nothing was waiting after all, or the Win32 error
    // (ERROR_DEVICE_NOT_CONNECTED once the device is gone).
    virtual DWORD read_report(std::vector<BYTE>& out) = 0;
    // One output report, report ID first. 0, ERROR_IO_PENDING when it would block, or the Win32 error.
    virtual DWORD write_report(const BYTE* data, DWORD len) = 0;
    // Input report length with the report ID byte when known (the smallest buffer ReadFile accepts), else 0.
    virtual DWORD input_report_length() const { return 0; }
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // Appends the present interfaces.
    virtual void enumerate(std::vector<Interface>& out) = 0;
    // Whether an instance name is one of this backend's.
    virtual bool owns(const std::string& instance) const = 0;
    // Opens an interface with CreateFileW's access and share mode; nullptr with *error set on failure.
    virtual std::unique_ptr<Channel> open(const Interface& i, DWORD access, DWORD share, DWORD* error) = 0;

    // The device watcher: descriptors to poll for arrivals and removals, and what to do when one is ready.
    // on_ready returns true when the set of present devices may have changed.
    virtual void watch_fds(std::vector<int>& out) = 0;
    virtual bool on_ready(int fd) = 0;
    // Starts (or moves) the watch to the current configuration; stops it with false.
    virtual void watch(bool on) = 0;
    // After every enumeration on the watcher thread: the interfaces now present (all backends').
    virtual void watched(const std::vector<Interface>& present) { (void)present; }
};

// What a report descriptor says of the input reports: whether they carry report IDs (a Report ID item) and
// the longest one's length with its report ID byte (0 when it has none), as Windows' InputReportByteLength.
// The handle fits every input report to that length: a short one padded with zeros, a long one cut.
struct InputReports {
    bool numbered = false;
    DWORD length = 0;
};
InputReports input_reports_of(const uint8_t* descriptor, size_t size);

HidBackend& hidraw_backend();
HidBackend& sim_backend();

// Where the backends look. Each is read from the environment on every use unless a test set it here:
// WINPORT_HID_SYSFS (default "/sys"), WINPORT_HID_DEV (default "/dev"), WINPORT_HID_SIM_DIR (default
// $XDG_RUNTIME_DIR/tarvik-hid-sim or /tmp/tarvik-hid-sim-$UID). An empty string goes back to the environment.
void set_sysfs_root(const std::string& dir);
void set_dev_root(const std::string& dir);
void set_sim_dir(const std::string& dir);
std::string sysfs_root();
std::string dev_root();
std::string sim_dir();

// Windows share rules between an existing open (a) and a new one (b); opens with neither read nor write
// access are never checked, as Windows skips them.
bool share_conflict(DWORD a_access, DWORD a_share, DWORD b_access, DWORD b_share);

// The watcher thread: started on first use (SetupDiGetClassDevsW or opening a HID path); posts
// WM_DEVICECHANGE (DBT_DEVNODES_CHANGED) to every top-level window when a device appears or goes.
void ensure_watcher();
// Re-reads the configuration (roots and simulator directory), as after set_sim_dir.
void rewatch();
// For tests: called on the watcher thread after each broadcast; nullptr removes it.
void set_change_listener(void (*listener)());

}  // namespace hid
}  // namespace winport
