// hidraw I/O on a fake tree: the node is a FIFO (reads) or a plain file (writes). hidraw hands over the 64
// bytes of a report without report ID; Windows callers still get report ID 0 first and 65 bytes.
#include "hid_backend.h"
#include "hid_test_util.h"

#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

using namespace hidtest;

namespace {

class HidrawIo : public ::testing::Test {
protected:
    HidRoots roots;

    std::string add_node(const std::string& node, bool fifo)
    {
        std::string iface = roots.sys + "/devices/1-1:1.1";
        std::string hid = iface + "/0003:0483:5031." + node;
        for (const std::string& d : {roots.sys + "/devices", iface, hid, roots.sys + "/class",
                                     roots.sys + "/class/hidraw", roots.sys + "/class/hidraw/" + node})
            mkdir(d.c_str(), 0755);
        std::ofstream(hid + "/uevent") << "HID_ID=0003:00000483:00005031\n";
        std::ofstream(iface + "/bInterfaceNumber") << "01\n";
        EXPECT_EQ(symlink(hid.c_str(), (roots.sys + "/class/hidraw/" + node + "/device").c_str()), 0);
        std::string dev = roots.dev + "/" + node;
        if (fifo)
            EXPECT_EQ(mkfifo(dev.c_str(), 0600), 0);
        else
            std::ofstream{dev};
        return "\\\\?\\hid#vid_0483&pid_5031&mi_01#" + node + "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    }
};

}  // namespace

TEST_F(HidrawIo, ReadGivesReportIdZeroAndSixtyFiveBytes)
{
    std::string path = add_node("hidraw1", true);
    HANDLE h = open_device(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    int fifo = open((roots.dev + "/hidraw1").c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    BYTE report[64];
    for (int i = 0; i < 64; ++i) report[i] = static_cast<BYTE>(0xA0 + i);
    ASSERT_EQ(write(fifo, report, 64), 64);
    BYTE buf[65] = {0xFF};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, buf, 65, &got, nullptr)) << GetLastError();
    EXPECT_EQ(got, 65u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(memcmp(buf + 1, report, 64), 0);
    close(fifo);
    CloseHandle(h);
}

TEST_F(HidrawIo, WriteHandsTheWholeReportToTheNode)
{
    std::string path = add_node("hidraw2", false);
    HANDLE h = open_device(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    kbsim::Report r = request(0xF9);
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(h, r.data(), 65, &put, nullptr));
    EXPECT_EQ(put, 65u);
    CloseHandle(h);
    std::ifstream in(roots.dev + "/hidraw2", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 65u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 0xF9);
}

TEST_F(HidrawIo, ShareRulesInThisProcessAndAcross)
{
    std::string path = add_node("hidraw3", false);
    HANDLE first = open_device(path);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_device(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    HANDLE reader = open_device(path, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    CloseHandle(first);
    // Another program holding the node (its lock, taken through a descriptor of its own) keeps us out.
    int other = open((roots.dev + "/hidraw3").c_str(), O_RDWR);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_EQ(open_device(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    close(other);
    HANDLE again = open_device(path);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(HidrawIo, PathMustStillNameTheSameDevice)
{
    add_node("hidraw4", false);
    // Same node, another product: the node number was reused by another device.
    HANDLE h = open_device("\\\\?\\hid#vid_0483&pid_5131&mi_01#hidraw4#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    h = open_device("\\\\?\\hid#vid_0483&pid_5031&mi_01#hidraw9#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The input report length a hidraw node's reports are fitted to, read from its report descriptor.
TEST(HidrawDescriptor, InputReportLength)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> descriptor;
        bool numbered;
        DWORD length;
    };
    const Case kCases[] = {
        // Vendor page, 64 bytes in and 64 out: the keyboard's configuration interface.
        {"64 bytes in, 64 out",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0x95, 0x40, 0x91, 0x02,
          0xC0},
         false, 65},
        // Report 1 of 8 bytes and report 2 of 2 x 12 bits: the longest, with its ID byte.
        {"numbered reports",
         {0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02, 0x75, 0x0C, 0x95, 0x02, 0x81, 0x02}, true, 9},
        // Two input items of one report add up; a pushed size comes back with Pop.
        {"push and pop",
         {0x75, 0x08, 0xA4, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xB4, 0x95, 0x03, 0x81, 0x02}, false, 5},
        // A long item is skipped whole; a two-byte count.
        {"long item",
         {0xFE, 0x02, 0x10, 0x81, 0x02, 0x75, 0x08, 0x96, 0x00, 0x01, 0x81, 0x02}, false, 257},
        {"output only", {0x75, 0x08, 0x95, 0x40, 0x91, 0x02}, false, 0},
        {"empty", {}, false, 0},
        {"cut inside an item", {0x75, 0x08, 0x96, 0x40}, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        winport::hid::InputReports r = winport::hid::input_reports_of(c.descriptor.data(), c.descriptor.size());
        EXPECT_EQ(r.numbered, c.numbered);
        EXPECT_EQ(r.length, c.length);
    }
}
