#include "DeviceDiscovery.h"

#include <cstring>
#include <vector>

#include "CQL60Util.h"
#include "hidsdi.h"
#include "setupapi.h"

const DeviceTypeRow kDeviceTypes[24] = {
    {u"502f", 1},  {u"512f", 2},  {u"522f", 3},  {u"532f", 4},  {u"542f", 5},
    {u"5030", 11}, {u"5130", 12}, {u"5230", 13}, {u"5330", 14}, {u"5430", 15},
    {u"5031", 21}, {u"5131", 22}, {u"5231", 23}, {u"5331", 24}, {u"5431", 25}, {u"5531", 26},
    {u"5032", 31}, {u"5132", 32}, {u"5232", 33}, {u"5332", 34},
    {u"503b", 41}, {u"513b", 42}, {u"523b", 43}, {u"533b", 44},
};

static const char16_t* const kMacProductIds[] = {u"0220", u"022c", u"0252"};

// The four characters after the first occurrence of tag; empty when the path ends early or has no tag.
static std::u16string four_after(const std::u16string& path, const char16_t* tag)
{
    const size_t at = path.find(tag);
    if (at == std::u16string::npos)
        return {};
    const size_t from = at + std::char_traits<char16_t>::length(tag);
    if (path.size() < from + 4)
        return {};
    return path.substr(from, 4);
}

// Windows spells interface paths in lower case; the tests are case-sensitive on purpose.
static bool has_interface(const std::u16string& path, const char16_t* mi)
{
    const size_t at = path.find(mi);
    return at != std::u16string::npos && at > 0;
}

int deviceTypeOfPath(const std::u16string& path)
{
    if (!has_interface(path, u"mi_01") || four_after(path, u"vid_") != u"0483")
        return 0;
    const std::u16string pid = four_after(path, u"pid_");
    for (const DeviceTypeRow& row : kDeviceTypes)
        if (pid == row.productId)
            return row.deviceType;
    return 0;
}

bool isKeyboardPath(const std::u16string& path)
{
    return deviceTypeOfPath(path) != 0;
}

bool isMacModePath(const std::u16string& path)
{
    if (!has_interface(path, u"mi_02") || four_after(path, u"vid_") != u"05ac")
        return false;
    const std::u16string pid = four_after(path, u"pid_");
    for (const char16_t* id : kMacProductIds)
        if (pid == id)
            return true;
    return false;
}

// Interface and device-information indices advance together; the walk ends when either runs out.
bool walkHidInterfaces(const std::function<bool(const std::u16string& path)>& visit)
{
    GUID hid;
    HidD_GetHidGuid(&hid);
    HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return false;

    bool found = false;
    SP_DEVINFO_DATA info;
    std::memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        SP_DEVICE_INTERFACE_DATA iface;
        std::memset(&iface, 0, sizeof(iface));
        iface.cbSize = sizeof(iface);
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hid, i, &iface))
            break;
        DWORD required = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &required, nullptr);
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            break;
        // DWORD-aligned storage for the variable-length detail.
        std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(storage.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, required, nullptr, nullptr))
            break;
        // The path ends at its null or at the end of the buffer the system sized, whichever comes first.
        const size_t maxChars = (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
        size_t length = 0;
        while (length < maxChars && detail->DevicePath[length] != 0)
            ++length;
        const std::u16string path(detail->DevicePath, length);
        if (visit(path)) {
            found = true;
            break;
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

CQL60Util* findAndOpenDevice()
{
    CQL60Util* util = nullptr;
    walkHidInterfaces([&](const std::u16string& path) {
        if (!isKeyboardPath(path))
            return false;
        util = new CQL60Util(path.c_str());
        return true;
    });
    return util;
}
