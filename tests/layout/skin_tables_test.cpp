#include "SkinTables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Case {
    int type;
    SkinSetIds main;
    SkinSetIds page6;
    SkinSetIds backlight;
    SkinSetIds multiKey;
};

const Case kCases[] = {
    {0, {0, 0, 0}, {122, 123, 124}, {131, 132, 133}, {142, 143, 144}},
    {1, {101, 102, 103}, {122, 123, 124}, {131, 132, 133}, {142, 143, 144}},
    {5, {241, 242, 240}, {151, 123, 124}, {131, 132, 133}, {142, 143, 144}},
    {14, {160, 168, 164}, {181, 182, 177}, {171, 175, 136}, {172, 176, 137}},
    {15, {238, 239, 237}, {179, 182, 177}, {169, 173, 134}, {170, 174, 135}},
    {24, {190, 194, 186}, {181, 182, 177}, {201, 205, 197}, {202, 206, 198}},
    {25, {232, 233, 231}, {179, 182, 177}, {199, 203, 195}, {200, 204, 196}},
    {34, {210, 218, 214}, {181, 182, 177}, {221, 229, 225}, {222, 230, 226}},
    {41, {250, 254, 246}, {178, 272, 270}, {263, 267, 259}, {264, 268, 260}},
    {42, {251, 255, 247}, {271, 272, 270}, {263, 267, 259}, {264, 268, 260}},
    {44, {253, 257, 249}, {181, 272, 270}, {265, 269, 261}, {262, 266, 258}},
    {9, {0, 0, 0}, {122, 123, 124}, {131, 132, 133}, {142, 143, 144}},
    {50, {0, 0, 0}, {178, 182, 177}, {0, 0, 0}, {0, 0, 0}},
};

std::string show(const SkinSetIds& s)
{
    return std::to_string(s.base) + "," + std::to_string(s.hover) + "," + std::to_string(s.selected);
}

TEST(SkinIds, ByDeviceType)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE("device type " + std::to_string(c.type));
        const SkinIds ids = skinIdsFor(c.type);
        EXPECT_EQ(show(ids.main), show(c.main));
        EXPECT_EQ(show(ids.keyMapPages[5]), show(c.page6));
        EXPECT_EQ(show(ids.backlight), show(c.backlight));
        EXPECT_EQ(show(ids.multiKey), show(c.multiKey));
        EXPECT_EQ(show(ids.keyMapPages[0]), "107,108,109");
        EXPECT_EQ(show(ids.keyMapPages[6]), "125,126,127");
        EXPECT_EQ(show(ids.firmware), "128,129,130");
        EXPECT_EQ(ids.scrollBar, 138);
        EXPECT_EQ(show(ids.progress), "139,140,141");
        EXPECT_EQ(show(ids.virtualKeyboard), "244,245,243");
    }
}

// Over all device types the tables name every picture of the library, each in one kind of role only.
TEST(SkinIds, CoverTheLibrary)
{
    std::map<int, std::string> role;
    auto note = [&](int id, const std::string& what) {
        if (id == 0) return;
        EXPECT_TRUE(isSkinId(id)) << id;
        auto found = role.emplace(id, what);
        EXPECT_EQ(found.first->second, what) << id;
    };
    auto noteSet = [&](const SkinSetIds& s, const std::string& what) {
        note(s.base, what);
        note(s.hover, what);
        note(s.selected, what);
    };
    for (int type = -1; type <= 60; ++type) {
        const SkinIds ids = skinIdsFor(type);
        noteSet(ids.main, "main");
        for (int p = 0; p < kKeyMapPageCount; ++p) noteSet(ids.keyMapPages[p], "page");
        noteSet(ids.firmware, "firmware");
        noteSet(ids.backlight, "backlight");
        note(ids.scrollBar, "scroll bar");
        noteSet(ids.progress, "progress");
        noteSet(ids.multiKey, "multi-key");
        noteSet(ids.virtualKeyboard, "virtual");
    }
    int count = 0;
    for (int id = kFirstSkinId; id <= kLastSkinId; ++id) {
        if (!isSkinId(id)) continue;
        ++count;
        EXPECT_EQ(role.count(id), 1u) << "no device type uses " << id;
    }
    EXPECT_EQ(count, 169);
    EXPECT_EQ(role.size(), 169u);
}

}  // namespace
