// SetupAPI enumeration over simulated keyboards and a fake sysfs tree, and its error paths.
#include "hid_backend.h"
#include "hid_test_util.h"

#include <cstddef>
#include <fstream>
#include <functional>

#include <sys/stat.h>

using namespace hidtest;

namespace {

class SetupDi : public ::testing::Test {
protected:
    HidRoots roots;

    kbsim::Options sim_options(int type = 21)
    {
        kbsim::Options o;
        o.type = type;
        o.dir = roots.sim;
        return o;
    }

    // A hidraw node as the kernel describes it: class/hidraw/NODE/device -> the HID device below its USB
    // interface; dev/NODE exists unless told otherwise.
    void add_hidraw(const std::string& node, const std::string& hid_id, int interface_number, int interfaces = 2,
                    bool dev_node = true)
    {
        std::string usb = roots.sys + "/devices/usb1/1-1." + node;
        std::string iface = usb + "/1-1:1." + std::to_string(interface_number);
        std::string hid = iface + "/0003:" + node;
        for (const std::string& d : {roots.sys + "/devices", roots.sys + "/devices/usb1", usb, iface, hid,
                                     roots.sys + "/class", roots.sys + "/class/hidraw",
                                     roots.sys + "/class/hidraw/" + node})
            mkdir(d.c_str(), 0755);
        if (!hid_id.empty()) std::ofstream(hid + "/uevent") << "DRIVER=hid-generic\nHID_ID=" << hid_id << "\nHID_NAME=x\n";
        char number[8];
        snprintf(number, sizeof number, "%02x", interface_number);
        std::ofstream(iface + "/bInterfaceNumber") << number << "\n";
        std::ofstream(usb + "/bNumInterfaces") << " " << interfaces << "\n";
        ASSERT_EQ(symlink(hid.c_str(), (roots.sys + "/class/hidraw/" + node + "/device").c_str()), 0);
        if (dev_node) std::ofstream(roots.dev + "/" + node);
    }
};

const char kGuid[] = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

}  // namespace

TEST_F(SetupDi, FindsTheRunningSimulatedKeyboardAndNothingOnceItStops)
{
    EXPECT_TRUE(walk().empty());
    kbsim::Keyboard k(sim_options(21));
    ASSERT_TRUE(k.start());
    std::vector<std::string> paths = walk();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(containing(paths, "vid_0483&pid_5031&mi_01").size(), 1u);
    EXPECT_EQ(paths[0], path_of(k));
    k.stop();
    EXPECT_TRUE(walk().empty());
}

TEST_F(SetupDi, MacModeKeyboardAppearsOnInterfaceTwo)
{
    kbsim::Options o = sim_options();
    o.mac = true;
    kbsim::Keyboard k(o);
    ASSERT_TRUE(k.start());
    std::vector<std::string> paths = walk();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NE(paths[0].find("vid_05ac&pid_0220&mi_02#"), std::string::npos) << paths[0];
}

TEST_F(SetupDi, EveryDeviceTypeAppearsWithItsProductId)
{
    for (const kbsim::DeviceType& t : kbsim::kDeviceTypes) {
        SCOPED_TRACE(t.type);
        kbsim::Keyboard k(sim_options(t.type));
        ASSERT_TRUE(k.start());
        char id[32];
        snprintf(id, sizeof id, "vid_0483&pid_%04x&mi_01#", t.product_id);
        std::vector<std::string> paths = walk();
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_NE(paths[0].find(id), std::string::npos) << paths[0];
    }
    kbsim::Options bad = sim_options(27);
    std::string error;
    EXPECT_FALSE(kbsim::Keyboard(bad).start(&error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SetupDi, SocketOfAKilledSimulatorIsNotListed)
{
    // What a simulator leaves when killed: its socket and an unlocked lock file.
    std::string stem = roots.sim + "/vid_0483&pid_5031&mi_01#kbsim_99999_1";
    std::ofstream(stem + ".lock");
    std::ofstream(stem + ".sock");
    kbsim::Keyboard live(sim_options(22));
    ASSERT_TRUE(live.start());
    std::vector<std::string> paths = walk();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NE(paths[0].find("pid_5131"), std::string::npos);
    struct stat st;
    EXPECT_NE(stat((stem + ".sock").c_str(), &st), 0) << "stale socket removed";
}

TEST_F(SetupDi, HidrawTreeGivesWindowsPathsPerInterface)
{
    add_hidraw("hidraw0", "0003:00000483:00005031", 0);   // the typing interface
    add_hidraw("hidraw1", "0003:00000483:00005031", 1);   // the configuration interface
    add_hidraw("hidraw2", "0003:000005AC:00000220", 2);   // upper-case in sysfs, lower-case in the path
    add_hidraw("hidraw3", "0003:00000483:0000ABCD", 1);   // unknown product: listed as it is
    add_hidraw("hidraw4", "0003:0000046D:0000C52B", 0, 1);  // a single-interface device: no "mi_"
    add_hidraw("hidraw5", "", 1);                         // no HID_ID: skipped
    add_hidraw("hidraw6", "0003:00000483:00005031", 1, 2, false);  // no /dev node: skipped
    add_hidraw("hidraw10", "0005:00000483:0000502F", 3);  // numeric order, not text order
    std::vector<std::string> paths = walk();
    const std::vector<std::string> expected = {
        std::string("\\\\?\\hid#vid_0483&pid_5031&mi_00#hidraw0") + kGuid,
        std::string("\\\\?\\hid#vid_0483&pid_5031&mi_01#hidraw1") + kGuid,
        std::string("\\\\?\\hid#vid_05ac&pid_0220&mi_02#hidraw2") + kGuid,
        std::string("\\\\?\\hid#vid_0483&pid_abcd&mi_01#hidraw3") + kGuid,
        std::string("\\\\?\\hid#vid_046d&pid_c52b#hidraw4") + kGuid,
        std::string("\\\\?\\hid#vid_0483&pid_502f&mi_03#hidraw10") + kGuid,
    };
    EXPECT_EQ(paths, expected);
    for (const std::string& p : paths)
        for (char c : p) EXPECT_FALSE(c >= 'A' && c <= 'Z') << p;
}

TEST_F(SetupDi, HidrawAndSimulatedDevicesAreListedTogether)
{
    add_hidraw("hidraw0", "0003:00000483:00005031", 0);
    kbsim::Keyboard k(sim_options(21));
    ASSERT_TRUE(k.start());
    std::vector<std::string> paths = walk();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(containing(paths, "mi_01").size(), 1u);
    EXPECT_EQ(containing(paths, "mi_00#hidraw0").size(), 1u);
}

TEST_F(SetupDi, DetailSizeQueryAndFill)
{
    kbsim::Keyboard k(sim_options());
    ASSERT_TRUE(k.start());
    GUID hid;
    HidD_GetHidGuid(&hid);
    HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &info));
    SP_DEVICE_INTERFACE_DATA iface{};
    iface.cbSize = sizeof iface;
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &hid, 0, &iface));
    EXPECT_EQ(iface.InterfaceClassGuid, hid);
    EXPECT_EQ(iface.Flags, static_cast<DWORD>(SPINT_ACTIVE));

    const std::string path = path_of(k);
    const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                            (path.size() + 1) * sizeof(WCHAR));
    DWORD size = 0;
    SetLastError(0);
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &size, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, needed);

    std::vector<BYTE> buf(needed + 16, 0xCC);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buf.data());
    struct Case {
        const char* name;
        DWORD cb;
        DWORD size;
        DWORD error;  // 0: succeeds
    };
    const Case cases[] = {
        {"cbSize of the whole buffer", needed, needed, ERROR_INVALID_USER_BUFFER},
        {"cbSize of a 32-bit build", 6, needed, ERROR_INVALID_USER_BUFFER},
        {"one byte short", sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W), needed - 1, ERROR_INSUFFICIENT_BUFFER},
        {"exact size", sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W), needed, 0},
    };
    static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 8, "fixed part as on 64-bit Windows");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail->cbSize = c.cb;
        SetLastError(0xdeadbeef);
        DWORD required = 0;
        BOOL ok = SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, c.size, &required, nullptr);
        EXPECT_EQ(ok, c.error == 0);
        EXPECT_EQ(GetLastError(), c.error ? c.error : 0xdeadbeef);
        if (ok) {
            EXPECT_EQ(narrow(detail->DevicePath), path);
            EXPECT_EQ(buf[needed], 0xCC) << "nothing written past the required size";
        }
    }
    // The device-information data of the interface comes back too.
    SP_DEVINFO_DATA back{};
    back.cbSize = sizeof back;
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, needed, nullptr, &back));
    EXPECT_EQ(back.DevInst, info.DevInst);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
}

TEST_F(SetupDi, EnumerationErrors)
{
    kbsim::Keyboard k(sim_options());
    ASSERT_TRUE(k.start());
    GUID hid;
    HidD_GetHidGuid(&hid);
    const GUID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA info{};
    SP_DEVICE_INTERFACE_DATA iface{};
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"info: bad cbSize", [&] { info.cbSize = 4; return SetupDiEnumDeviceInfo(set, 0, &info); },
         ERROR_INVALID_USER_BUFFER},
        {"info: past the end", [&] { info.cbSize = sizeof info; return SetupDiEnumDeviceInfo(set, 1, &info); },
         ERROR_NO_MORE_ITEMS},
        {"info: not a set", [&] { info.cbSize = sizeof info; return SetupDiEnumDeviceInfo(&info, 0, &info); },
         ERROR_INVALID_HANDLE},
        {"interface: bad cbSize",
         [&] { iface.cbSize = 0; return SetupDiEnumDeviceInterfaces(set, nullptr, &hid, 0, &iface); },
         ERROR_INVALID_USER_BUFFER},
        {"interface: past the end",
         [&] { iface.cbSize = sizeof iface; return SetupDiEnumDeviceInterfaces(set, nullptr, &hid, 1, &iface); },
         ERROR_NO_MORE_ITEMS},
        {"interface: other class",
         [&] { iface.cbSize = sizeof iface; return SetupDiEnumDeviceInterfaces(set, nullptr, &other, 0, &iface); },
         ERROR_NO_MORE_ITEMS},
        {"interface: no class",
         [&] { iface.cbSize = sizeof iface; return SetupDiEnumDeviceInterfaces(set, nullptr, nullptr, 0, &iface); },
         ERROR_INVALID_PARAMETER},
        {"detail: no interface",
         [&] { return SetupDiGetDeviceInterfaceDetailW(set, nullptr, nullptr, 0, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"detail: size without buffer",
         [&] {
             iface.cbSize = sizeof iface;
             SetupDiEnumDeviceInterfaces(set, nullptr, &hid, 0, &iface);
             return SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 100, nullptr, nullptr);
         },
         ERROR_INVALID_USER_BUFFER},
        {"destroy: not a set", [&] { return SetupDiDestroyDeviceInfoList(&iface); }, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    // One interface per device-information entry.
    info.cbSize = sizeof info;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &info));
    iface.cbSize = sizeof iface;
    EXPECT_TRUE(SetupDiEnumDeviceInterfaces(set, &info, &hid, 0, &iface));
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, &info, &hid, 1, &iface));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Another class: an empty set, not a failure.
    HDEVINFO empty = SetupDiGetClassDevsW(&other, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    info.cbSize = sizeof info;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(empty, 0, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(empty));
}

TEST(HidPath, ParsesWhatItFormatsAndRefusesTheRest)
{
    using winport::hid::Interface;
    Interface i;
    i.vendor = 0x0483;
    i.product = 0x503b;
    i.interface_number = 1;
    i.instance = "kbsim_1_2";
    std::u16string path = winport::hid::interface_path(i);
    EXPECT_EQ(path, u"\\\\?\\hid#vid_0483&pid_503b&mi_01#kbsim_1_2#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    Interface back;
    ASSERT_TRUE(winport::hid::parse_interface_path(path.c_str(), &back));
    EXPECT_EQ(back.vendor, i.vendor);
    EXPECT_EQ(back.product, i.product);
    EXPECT_EQ(back.interface_number, 1);
    EXPECT_EQ(back.instance, i.instance);
    // Windows paths are case-insensitive: an upper-case spelling names the same interface.
    ASSERT_TRUE(winport::hid::parse_interface_path(
        u"\\\\?\\HID#VID_0483&PID_503B&MI_01#KBSIM_1_2#{4D1E55B2-F16F-11CF-88CB-001111000030}", &back));
    EXPECT_EQ(back.product, 0x503b);
    EXPECT_EQ(back.instance, "kbsim_1_2");
    for (const char16_t* bad : {u"", u"\\\\?\\hid#vid_0483&pid_5031&mi_01#x",
                                u"\\\\?\\usb#vid_0483&pid_5031&mi_01#x#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                                u"\\\\?\\hid#vid_04&pid_5031&mi_01#x#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                                u"\\\\?\\hid#vid_0483&pid_5031&mi_1#x#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                                u"\\\\?\\hid#vid_0483&pid_5031&mi_01##{4d1e55b2-f16f-11cf-88cb-001111000030}"})
        EXPECT_FALSE(winport::hid::parse_interface_path(bad, &back)) << narrow(bad);
}
