#pragma once
// Kernel objects behind HANDLEs: files, devices, events, threads. Internal to winport.
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace winport {

// SetLastError(code) and FALSE, for the common failure return.
BOOL fail(DWORD code);

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // ReadFile/WriteFile on the handle; the default is a handle that cannot do it. The count pointer may be
    // NULL when ov is given (as on Windows); ReadFile/WriteFile have already set *got / *put to 0.
    virtual BOOL read(void* buf, DWORD len, DWORD* got, OVERLAPPED* ov);
    virtual BOOL write(const void* buf, DWORD len, DWORD* put, OVERLAPPED* ov);
    // GetOverlappedResult's part for objects that run overlapped I/O.
    virtual BOOL overlapped_result(OVERLAPPED* ov, DWORD* transferred, BOOL wait);
    virtual BOOL cancel_io();
    // CancelIoEx: ov NULL cancels every request of the handle; the default does what cancel_io does.
    virtual BOOL cancel_io_ex(OVERLAPPED* ov);
    // WaitForSingleObject: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (with the last error set).
    virtual DWORD wait(DWORD ms);
    // The handle is being closed (the object may live on while another thread still uses it).
    virtual void on_close() {}
};

// Objects that WaitForMultipleObjects can wait on (events, threads, files). Their signal state changes only
// under sync_mutex(), followed by sync_cv().notify_all(), so that a wait on several objects sees one
// consistent picture and can take all of them at once.
class WaitableObject : public KernelObject {
public:
    // Both are called with sync_mutex() held.
    virtual bool signaled_locked() const = 0;
    virtual void acquire_locked() {}  // what a satisfied wait does to the object (an auto-reset event resets)
    DWORD wait(DWORD ms) override;
};
std::mutex& sync_mutex();
std::condition_variable& sync_cv();

// For tests: how many waits are asleep right now, and how many times a sleeping wait has woken to look again.
struct WaitCounts {
    size_t asleep;
    uint64_t woken;
};
WaitCounts wait_counts();

// Handle values are never reused within a process, so a stale handle fails instead of naming another object.
HANDLE handle_insert(std::shared_ptr<KernelObject> obj);
std::shared_ptr<KernelObject> handle_lookup(HANDLE h);  // sets ERROR_INVALID_HANDLE when absent
template <class T> std::shared_ptr<T> handle_lookup_as(HANDLE h)
{
    auto obj = std::dynamic_pointer_cast<T>(handle_lookup(h));
    if (!obj) fail(ERROR_INVALID_HANDLE);
    return obj;
}

// CreateFileW hands device interface paths ("\\?\hid#...") to the device backend registered here.
using DeviceOpener = std::shared_ptr<KernelObject> (*)(LPCWSTR path, DWORD access, DWORD share, DWORD flags,
                                                         DWORD* error);
void set_device_opener(DeviceOpener opener);
DeviceOpener device_opener();

}  // namespace winport
