// The dialogs' layout rows, the firmware model table and the version rules of firmware files.
#include "DevopsLayout.h"
#include "FirmwareModelTable.h"
#include "FirmwareVersion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool inside(const CellRect& inner, const CellRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool valid(const CellRect& r)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= kDevopsPictureWidth &&
           r.bottom <= kDevopsPictureHeight;
}

template <size_t N> void check_rows(const DialogCellRow (&rows)[N])
{
    std::set<int> ids;
    for (size_t i = 0; i < N; ++i) {
        const DialogCellRow& r = rows[i];
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.index, int(i));  // written in array order from index 0
        EXPECT_TRUE(ids.insert(r.id).second);
        EXPECT_TRUE(valid(r.rect));
        // Labels draw their captions in all three languages; buttons draw none.
        if (r.isLabel) {
            ASSERT_TRUE(r.korea && r.chinese && r.english);
            EXPECT_FALSE(std::u16string(r.english).empty());
        }
    }
    // Clickable cells do not overlap: a click has one meaning.
    for (size_t a = 0; a < N; ++a)
        for (size_t b = a + 1; b < N; ++b) {
            if (rows[a].isLabel || rows[b].isLabel) continue;
            const CellRect &x = rows[a].rect, &y = rows[b].rect;
            EXPECT_TRUE(x.right <= y.left || y.right <= x.left || x.bottom <= y.top || y.bottom <= x.top)
                << rows[a].id << " overlaps " << rows[b].id;
        }
}

TEST(DevopsLayout, ProgressRows)
{
    check_rows(kProgressCells);
    // The cancel text lies on the cancel button, so a click on it is a click on the button.
    EXPECT_TRUE(inside(kProgressCells[4].rect, kProgressCells[1].rect));
    EXPECT_TRUE(valid(kProgressTrack));
    EXPECT_EQ(kProgressTrack.left, kProgressBarLeft);
    EXPECT_EQ(kProgressTrack.top, kProgressBarTop);
    EXPECT_EQ(kProgressTrack.bottom - kProgressTrack.top, kProgressBarHeight);
}

TEST(DevopsLayout, FirmwareRows)
{
    check_rows(kFirmwareCells);
    // Each button's text lies on its button.
    const struct {
        int label;
        int button;
    } kTexts[] = {{7, 1}, {8, 2}, {9, 3}, {10, 4}};
    for (const auto& t : kTexts) {
        SCOPED_TRACE(kFirmwareCells[t.label].id);
        EXPECT_TRUE(inside(kFirmwareCells[t.label].rect, kFirmwareCells[t.button].rect));
        EXPECT_EQ(kFirmwareCells[t.label].id, kFirmwareCells[t.button].id + 100);
    }
    for (const CellRect& r : {kFirmwareVersionEdit, kFirmwarePathEdit, kFirmwareBar}) EXPECT_TRUE(valid(r));
    EXPECT_EQ(kFirmwareBar.right - kFirmwareBar.left, 290);
}

TEST(FirmwareModelTable, EveryRowFollowsTheNamingRule)
{
    std::set<std::u16string> prefixes;
    int previousType = 0;
    for (const FirmwareModelRow& row : kFirmwareModelTable) {
        SCOPED_TRACE(row.firstType);
        EXPECT_GT(row.firstType, previousType);  // ascending, one row per type
        EXPECT_LE(row.firstType, row.lastType);
        previousType = row.lastType;
        ASSERT_NE(row.prefixes[0], nullptr);
        for (const char16_t* p : row.prefixes) {
            if (!p) continue;
            std::u16string s(p);
            ASSERT_GE(s.size(), 2u);
            // A model name and one blank, or a firmware identifier and "_".
            EXPECT_TRUE(s.back() == u' ' || s.back() == u'_');
            EXPECT_EQ(s.find(u' '), s.back() == u' ' ? s.size() - 1 : std::u16string::npos);
            EXPECT_TRUE(prefixes.insert(s).second) << "shared prefix";
        }
        EXPECT_EQ(firmwareDisplayName(row), std::u16string(row.prefixes[0]).substr(0, std::u16string(row.prefixes[0]).size() - 1));
    }
}

TEST(FirmwareModelTable, RowsByDeviceType)
{
    // Which device types have a row, and with how many prefixes.
    const struct {
        int type;
        int prefixes;  // 0: no row
    } kTypes[] = {{1, 1},  {2, 2},  {3, 1},  {4, 1},  {5, 1},  {11, 1}, {12, 2}, {13, 1}, {14, 1}, {15, 0},
                  {21, 1}, {22, 2}, {23, 1}, {24, 1}, {25, 1}, {26, 1}, {31, 2}, {32, 2}, {33, 1}, {34, 1},
                  {41, 0}, {42, 1}, {43, 0}, {44, 0}, {0, 0},  {6, 0},  {50, 0}, {-1, 0}};
    for (const auto& t : kTypes) {
        SCOPED_TRACE(t.type);
        const FirmwareModelRow* row = findFirmwareModel(t.type);
        if (t.prefixes == 0) {
            EXPECT_EQ(row, nullptr);
            EXPECT_FALSE(firmwareTitleMatches(row, u"FW8721_V1.0.0_"));
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->prefixes[1] != nullptr ? 2 : 1, t.prefixes);
        // Either prefix is accepted; the match is exact and letter case counts.
        for (const char16_t* p : row->prefixes) {
            if (!p) continue;
            std::u16string title = std::u16string(p) + u"V1.0.0_x";
            EXPECT_TRUE(firmwareTitleMatches(row, title));
            for (char16_t& c : title) c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
            EXPECT_FALSE(firmwareTitleMatches(row, title));
            std::u16string shorter(p);
            shorter.pop_back();
            EXPECT_FALSE(firmwareTitleMatches(row, shorter));
        }
    }
    // Types 25 and 26 share one row.
    EXPECT_EQ(findFirmwareModel(25), findFirmwareModel(26));
    EXPECT_FALSE(firmwareTitleMatches(findFirmwareModel(21), u""));
}

TEST(FirmwareVersion, KeyboardVersionText)
{
    struct Case {
        const char16_t* text;
        bool parsed;
        uint32_t major, minor, patch;
    };
    const Case kCases[] = {
        {u"QL60;V1.2.3;", true, 1, 2, 3},
        {u"x;V12.3.45;tail", true, 12, 3, 45},
        {u";v1.02.3;", true, 1, 2, 3},
        {u"a;b;V7.8.9;", true, 7, 8, 9},   // the first ";" followed by V
        {u"QL60 V1.2.3;", false, 0, 0, 0},  // no marker
        {u";V1.2", false, 0, 0, 0},         // the separators run out
        {u";V1.2.3", false, 0, 0, 0},
        {u";V", false, 0, 0, 0},
        {u"", false, 0, 0, 0},
        // Each part keeps its first character, whatever it is; the fold wraps in 32 bits.
        {u";V..;..;", true, uint32_t(u'.' - u'0'), uint32_t(u';' - u'0'), uint32_t(u'.' - u'0')},
        {u";V99999999999.0.0;", true, uint32_t(99999999999ull % 4294967296ull), 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        FirmwareVersion v;
        v.major = 77;
        EXPECT_EQ(parseKeyboardVersion(c.text, std::char_traits<char16_t>::length(c.text), &v), c.parsed);
        if (c.parsed) {
            EXPECT_EQ(v.major, c.major);
            EXPECT_EQ(v.minor, c.minor);
            EXPECT_EQ(v.patch, c.patch);
        } else {
            EXPECT_EQ(v.major, 77u);  // untouched
        }
    }
    // The text ends at its first NUL or at the length given.
    const char16_t withNul[] = u";V1.2.3\0;";
    FirmwareVersion v;
    EXPECT_FALSE(parseKeyboardVersion(withNul, 9, &v));
    EXPECT_FALSE(parseKeyboardVersion(u";V1.2.3;", 7, &v));
    EXPECT_TRUE(parseKeyboardVersion(u";V1.2.3;", 8, &v));
}

TEST(FirmwareVersion, TitleAgainstTheKeyboard)
{
    FirmwareVersion keyboard;
    keyboard.major = 1;
    keyboard.minor = 2;
    keyboard.patch = 3;
    struct Case {
        const char16_t* title;
        bool lower;
    };
    const Case kCases[] = {
        {u"FW8721_V1.2.3_", false},
        {u"FW8721_V1.3.0_", false},
        {u"FW8721_V1.2", false},     // no separator after the minor part: no version
        {u"FW8721_V2.0", false},     // higher at the major part; the rest is never read
        {u"FW8721_V1.2.2_", true},
        {u"FW8721_V0.9.9_", true},
        {u"FW8721_build7", false},   // no "_" or " " before a "V"
        {u"FW8721_V1.2.2", false},   // patch without its "_"
        {u"KB87-22 v1.1.9_x", true},
        {u"FW8721_x_v1.2.2_y", true},   // "_x" is no marker, "_v1.2.2_" is
        {u"FW8721_Vx_V1.2.2_", false},  // the first marker's parts run out
        {u"FW8721_V0_", false},
        {u"FW8721_V99999999999.0.0_", false},  // wraps to a large number, no overflow
        {u"FW8721_V4294967295.0.0_", false},
        {u"", false},
    };
    for (const Case& c : kCases) {
        std::u16string title(c.title);
        SCOPED_TRACE(std::string(title.begin(), title.end()));
        EXPECT_EQ(titleVersionIsLower(title, keyboard), c.lower);
    }
    // A keyboard whose version could not be read is 0.0.0: nothing is lower.
    EXPECT_FALSE(titleVersionIsLower(u"FW8721_V0.0.0_", FirmwareVersion()));
}

}  // namespace
