#pragma once
// Shared pieces of the HID tests: a private runtime tree per test, the program's enumeration walk, reports.
#include <windows.h>
#include <hidsdi.h>
#include <setupapi.h>

#include <kbsim/kbsim.h>

#include "../support/private_hid_roots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace hidtest {

// A fresh directory tree for one test: sim/ (simulator runtime directory), sys/ (sysfs root), dev/. The layer
// and the simulator find them through the environment, so nothing of the machine's own devices shows.
struct HidRoots {
    std::string root = make_private_hid_roots("hid-test");
    std::string sim = root + "/sim", sys = root + "/sys", dev = root + "/dev";
    HidRoots()
    {
        EXPECT_FALSE(root.empty()) << "cannot make the private device roots";
        // Without them the test would make its nodes in the machine's own /sys and /dev: it must not run.
        if (root.empty()) throw std::runtime_error("no private device roots");
    }
    ~HidRoots()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

inline std::string narrow(const WCHAR* s)
{
    std::string out;
    for (; *s; ++s) out += static_cast<char>(*s);
    return out;
}

inline std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The walk the program makes: HidD_GetHidGuid, SetupDiGetClassDevsW, SetupDiEnumDeviceInterfaces,
// SetupDiGetDeviceInterfaceDetailW (size query, then fill), SetupDiDestroyDeviceInfoList.
inline std::vector<std::string> walk()
{
    GUID hid;
    HidD_GetHidGuid(&hid);
    HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    std::vector<std::string> paths;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hid, i, &iface)) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
            break;
        }
        DWORD size = 0;
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &size, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buf(size);
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buf.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, size, nullptr, nullptr));
        paths.push_back(narrow(detail->DevicePath));
    }
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return paths;
}

inline std::vector<std::string> containing(const std::vector<std::string>& paths, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& p : paths)
        if (p.find(part) != std::string::npos) out.push_back(p);
    return out;
}

inline std::string path_of(const kbsim::Keyboard& k)
{
    return "\\\\?\\hid#" + k.interface_name() + "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
}

inline HANDLE open_device(const std::string& path, DWORD flags = 0, DWORD access = GENERIC_READ | GENERIC_WRITE,
                          DWORD share = FILE_SHARE_READ)
{
    std::u16string wide = widen(path);
    return CreateFileW(wide.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

// A request of the protocol: report ID 0, p[0] = 0, p[1] = command.
inline kbsim::Report request(uint8_t command)
{
    kbsim::Report r{};
    r[2] = command;
    return r;
}

}  // namespace hidtest
