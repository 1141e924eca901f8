// The process's handle table and the thread's last error.
#include "kobject.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace winport {

namespace {
thread_local DWORD t_last_error = 0;

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100;  // multiples of 4, as Windows hands them out
};

HandleTable& table()
{
    static HandleTable* t = new HandleTable;  // never destroyed: handles may be closed during exit
    return *t;
}

std::atomic<DeviceOpener> g_device_opener{nullptr};
}  // namespace

BOOL fail(DWORD code)
{
    t_last_error = code;
    return FALSE;
}

BOOL KernelObject::read(void*, DWORD, DWORD*, OVERLAPPED*) { return fail(ERROR_INVALID_HANDLE); }
BOOL KernelObject::write(const void*, DWORD, DWORD*, OVERLAPPED*) { return fail(ERROR_INVALID_HANDLE); }
BOOL KernelObject::overlapped_result(OVERLAPPED*, DWORD*, BOOL) { return fail(ERROR_INVALID_HANDLE); }
BOOL KernelObject::cancel_io() { return fail(ERROR_INVALID_HANDLE); }
BOOL KernelObject::cancel_io_ex(OVERLAPPED*) { return cancel_io(); }
DWORD KernelObject::wait(DWORD)
{
    fail(ERROR_INVALID_HANDLE);
    return 0xFFFFFFFF;  // WAIT_FAILED
}

HANDLE handle_insert(std::shared_ptr<KernelObject> obj)
{
    HandleTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(obj));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> handle_lookup(HANDLE h)
{
    HandleTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

void set_device_opener(DeviceOpener opener) { g_device_opener.store(opener); }
DeviceOpener device_opener() { return g_device_opener.load(); }

}  // namespace winport

DWORD WINAPI GetLastError() { return winport::t_last_error; }
void WINAPI SetLastError(DWORD code) { winport::t_last_error = code; }

BOOL WINAPI CloseHandle(HANDLE h)
{
    std::shared_ptr<winport::KernelObject> obj;
    {
        winport::HandleTable& t = winport::table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
        if (it == t.objects.end())
            return winport::fail(ERROR_INVALID_HANDLE);
        obj = std::move(it->second);
        t.objects.erase(it);
    }
    obj->on_close();
    return TRUE;
}
