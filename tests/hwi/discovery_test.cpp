// Which HID interface paths are the keyboard, which device type they are, and the Mac mode.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DeviceDiscovery.h"

namespace {

std::u16string path(const std::u16string& ids)
{
    return u"\\\\?\\hid#" + ids + u"#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
}

// Each row as the product ID family rule gives it: "5" + digit + suffix, code 10 x tens + digit + 1.
TEST(HwiDeviceTypeTable, FollowsTheFamilyRuleInTableOrder)
{
    const std::u16string suffixes[] = {u"2f", u"30", u"31", u"32", u"3b"};
    std::set<int> codes;
    int previous = 0;
    for (const DeviceTypeRow& row : kDeviceTypes) {
        const std::u16string pid = row.productId;
        SCOPED_TRACE(std::string(pid.begin(), pid.end()));
        ASSERT_EQ(pid.size(), 4u);
        EXPECT_EQ(pid[0], u'5');
        const int digit = pid[1] - u'0';
        int tens = -1;
        for (int t = 0; t < 5; ++t)
            if (pid.substr(2) == suffixes[t])
                tens = t;
        ASSERT_GE(tens, 0);
        EXPECT_EQ(row.deviceType, 10 * tens + digit + 1);
        EXPECT_GT(row.deviceType, previous);
        previous = row.deviceType;
        codes.insert(row.deviceType);
    }
    EXPECT_EQ(codes.size(), 24u);
}

TEST(HwiDeviceMatch, EveryListedProductId)
{
    for (const DeviceTypeRow& row : kDeviceTypes) {
        const std::u16string p = path(u"vid_0483&pid_" + std::u16string(row.productId) + u"&mi_01");
        EXPECT_EQ(deviceTypeOfPath(p), row.deviceType);
        EXPECT_TRUE(isKeyboardPath(p));
        EXPECT_FALSE(isMacModePath(p));
    }
}

struct PathCase {
    const char* name;
    std::u16string path;
};
const PathCase kNotTheKeyboard[] = {
    {"typing interface", path(u"vid_0483&pid_5031&mi_00")},
    {"no interface part", path(u"vid_0483&pid_5031")},
    {"other vendor", path(u"vid_0484&pid_5031&mi_01")},
    {"unlisted product", path(u"vid_0483&pid_5532&mi_01")},
    {"product of the rule but not listed", path(u"vid_0483&pid_5432&mi_01")},
    {"upper-case product", path(u"vid_0483&pid_502F&mi_01")},
    {"upper-case VID", path(u"VID_0483&pid_5031&mi_01")},
    {"upper-case PID", path(u"vid_0483&PID_5031&mi_01")},
    {"upper-case MI", path(u"vid_0483&pid_5031&MI_01")},
    {"interface at position 0", u"mi_01&vid_0483&pid_5031"},
    {"path ends inside the product", u"\\\\?\\hid#mi_01&vid_0483&pid_50"},
    {"path ends inside the vendor", u"\\\\?\\hid#mi_01&pid_5031&vid_04"},
    {"mac keyboard", path(u"vid_05ac&pid_0220&mi_02")},
    {"empty", u""},
};

TEST(HwiDeviceMatch, OtherPathsAreNotTheKeyboard)
{
    for (const PathCase& c : kNotTheKeyboard) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deviceTypeOfPath(c.path), 0);
        EXPECT_FALSE(isKeyboardPath(c.path));
    }
}

TEST(HwiDeviceMatch, OnlyTheFirstVidAndPidCount)
{
    EXPECT_EQ(deviceTypeOfPath(path(u"vid_0483&pid_5031&mi_01&vid_05ac&pid_502f")), 21);
    EXPECT_EQ(deviceTypeOfPath(path(u"vid_05ac&pid_5031&mi_01&vid_0483")), 0);
}

TEST(HwiMacModeMatch, Rules)
{
    for (const char16_t* pid : {u"0220", u"022c", u"0252"})
        EXPECT_TRUE(isMacModePath(path(u"vid_05ac&pid_" + std::u16string(pid) + u"&mi_02")));
    EXPECT_FALSE(isMacModePath(path(u"vid_05ac&pid_0221&mi_02")));
    EXPECT_FALSE(isMacModePath(path(u"vid_05ac&pid_0220&mi_01")));
    EXPECT_FALSE(isMacModePath(path(u"vid_05AC&pid_0220&mi_02")));
    EXPECT_FALSE(isMacModePath(path(u"vid_0483&pid_0220&mi_02")));
    EXPECT_FALSE(isMacModePath(path(u"vid_0483&pid_5031&mi_01")));
}

}  // namespace
