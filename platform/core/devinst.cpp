// SetupAPI over the HID backends: a device information set is a snapshot of the present HID interfaces,
// one device-information entry per interface, each with its one interface.
#include "hid_backend.h"

#include <hidsdi.h>
#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace winport {
namespace hid {
namespace {

struct DeviceSet {
    std::vector<std::u16string> paths;  // index = device-information index = interface index
};

struct Sets {
    std::mutex lock;
    std::set<DeviceSet*> live;
};
Sets& sets()
{
    static Sets* s = new Sets;
    return *s;
}

// Sets ERROR_INVALID_HANDLE itself. The set stays valid until SetupDiDestroyDeviceInfoList, which callers
// do not run beside other calls on the same set.
DeviceSet* device_set_from(HDEVINFO h)
{
    Sets& s = sets();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.live.find(static_cast<DeviceSet*>(h));
    if (it == s.live.end()) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return *it;
}

void fill_devinfo(PSP_DEVINFO_DATA out, DWORD index)
{
    out->ClassGuid = kHidClassGuid;
    out->DevInst = index + 1;
    out->Reserved = index;
}

bool equals_nocase(LPCWSTR a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char16_t x = *a >= u'a' && *a <= u'z' ? static_cast<char16_t>(*a - 32) : *a;
        char16_t y = *b >= 'a' && *b <= 'z' ? static_cast<char16_t>(*b - 32) : static_cast<char16_t>(*b);
        if (x != y) return false;
    }
    return !*a && !*b;
}

}  // namespace
}  // namespace hid
}  // namespace winport

using namespace winport;
using namespace winport::hid;

// Linux: a snapshot of the hidraw nodes and simulated devices present now. Only the HID interface class has
// members here; any other class gives an empty set, as on a machine without such devices.
HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND, DWORD flags)
{
    if (!(flags & DIGCF_ALLCLASSES) && !classGuid) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    try {
        auto set = std::make_unique<DeviceSet>();
        bool hid_interfaces = (flags & DIGCF_DEVICEINTERFACE) && classGuid && *classGuid == kHidInterfaceGuid &&
                              (!enumerator || equals_nocase(enumerator, "HID"));
        if (hid_interfaces) {
            ensure_watcher();
            std::vector<Interface> found;
            for (HidBackend* b : {&hidraw_backend(), &sim_backend()}) b->enumerate(found);
            for (const Interface& i : found) set->paths.push_back(interface_path(i));
        }
        Sets& s = sets();
        std::lock_guard<std::mutex> g(s.lock);
        s.live.insert(set.get());
        return set.release();
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data)
{
    DeviceSet* s = device_set_from(set);
    if (!s) return FALSE;
    if (!data) return fail(ERROR_INVALID_PARAMETER);
    if (data->cbSize != sizeof(SP_DEVINFO_DATA)) return fail(ERROR_INVALID_USER_BUFFER);
    if (index >= s->paths.size()) return fail(ERROR_NO_MORE_ITEMS);
    fill_devinfo(data, index);
    return TRUE;
}

// Linux: enumerates the snapshot taken by SetupDiGetClassDevsW; with a device, that device's one interface.
BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* classGuid, DWORD index,
                                        PSP_DEVICE_INTERFACE_DATA data)
{
    DeviceSet* s = device_set_from(set);
    if (!s) return FALSE;
    if (!classGuid || !data) return fail(ERROR_INVALID_PARAMETER);
    if (data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return fail(ERROR_INVALID_USER_BUFFER);
    DWORD entry = index;
    if (device) {
        if (device->cbSize != sizeof(SP_DEVINFO_DATA)) return fail(ERROR_INVALID_USER_BUFFER);
        if (device->Reserved >= s->paths.size()) return fail(ERROR_INVALID_PARAMETER);
        if (index > 0) return fail(ERROR_NO_MORE_ITEMS);
        entry = static_cast<DWORD>(device->Reserved);
    }
    if (*classGuid != kHidInterfaceGuid || entry >= s->paths.size()) return fail(ERROR_NO_MORE_ITEMS);
    data->InterfaceClassGuid = kHidInterfaceGuid;
    data->Flags = SPINT_ACTIVE;
    data->Reserved = entry;
    return TRUE;
}

// The required size is the fixed part's offset plus the path with its terminating null, as Windows counts it.
BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA iface,
                                             PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                             PDWORD requiredSize, PSP_DEVINFO_DATA device)
{
    DeviceSet* s = device_set_from(set);
    if (!s) return FALSE;
    if (!iface) return fail(ERROR_INVALID_PARAMETER);
    if (iface->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return fail(ERROR_INVALID_USER_BUFFER);
    if (iface->Reserved >= s->paths.size()) return fail(ERROR_INVALID_PARAMETER);
    if (!detail && detailSize) return fail(ERROR_INVALID_USER_BUFFER);
    if (detail && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return fail(ERROR_INVALID_USER_BUFFER);
    if (device && device->cbSize != sizeof(SP_DEVINFO_DATA)) return fail(ERROR_INVALID_USER_BUFFER);
    const std::u16string& path = s->paths[iface->Reserved];
    const DWORD needed =
        static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * sizeof(WCHAR));
    if (requiredSize) *requiredSize = needed;
    if (!detail || detailSize < needed) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    if (device) fill_devinfo(device, static_cast<DWORD>(iface->Reserved));
    return TRUE;
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    DeviceSet* s;
    {
        Sets& all = sets();
        std::lock_guard<std::mutex> g(all.lock);
        auto it = all.live.find(static_cast<DeviceSet*>(set));
        if (it == all.live.end()) return fail(ERROR_INVALID_HANDLE);
        s = *it;
        all.live.erase(it);
    }
    delete s;
    return TRUE;
}
