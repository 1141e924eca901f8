// tarvik-hidlist: lists every HID interface path the Windows layer finds, with the calls the program makes.
#include <windows.h>
#include <hidsdi.h>
#include <setupapi.h>

#include <cstdio>
#include <string>
#include <vector>

int main()
{
    GUID hid;
    HidD_GetHidGuid(&hid);
    HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "tarvik-hidlist: SetupDiGetClassDevsW failed (%u)\n", GetLastError());
        return 1;
    }
    int count = 0;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hid, i, &iface)) break;
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &size, nullptr);
        std::vector<BYTE> buf(size);
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buf.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, size, nullptr, nullptr)) continue;
        std::string path;
        for (const WCHAR* p = detail->DevicePath; *p; ++p) path += *p < 0x80 ? static_cast<char>(*p) : '?';
        std::printf("%s\n", path.c_str());
        ++count;
    }
    SetupDiDestroyDeviceInfoList(set);
    if (!count) std::printf("(no HID interfaces)\n");
    return 0;
}
