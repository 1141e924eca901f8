// The key assignment panel's cells (frame, pages 1 to 7, the function page by device type) and the on-screen
// keyboard's key table.
#include "KeyMapCells.h"
#include "VirtualKeyTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Built {
    KeyMapCellRow rows[kKeyMapCellCount]{};
    int count = 0;
    explicit Built(int deviceType) { count = buildKeyMapCells(deviceType, rows); }
    const KeyMapCellRow* find(int id) const
    {
        for (int i = 0; i < count; ++i)
            if (rows[i].id == id) return &rows[i];
        return nullptr;
    }
};

bool overlap(const CellRect& x, const CellRect& y)
{
    return !(x.right <= y.left || y.right <= x.left || x.bottom <= y.top || y.bottom <= x.top);
}

bool clickable(const KeyMapCellRow& r) { return r.kind != KeyMapCellKind::Label; }

// The function page's cells: id and hardware code.
std::vector<std::pair<int, int>> page6(const Built& b)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < b.count; ++i)
        if (b.rows[i].id > 600 && b.rows[i].id < 650) out.push_back({b.rows[i].id, b.rows[i].hwCode});
    return out;
}

using Cells = std::vector<std::pair<int, int>>;

// Page 6 by the device-type rules: wireless 1, 2, 5, 11, 12, 15, 21, 22, 25, 26, 31, 32, 41, 42; lighting 1, 4,
// 11, 14, 21, 24, 31, 34, 41, 44.
const Cells kWireless = {{601, 170}, {602, 169}, {603, 168}, {604, 167}};
const Cells kLighting = {{620, 148}, {621, 138}, {622, 137}, {630, 135}, {631, 139}, {632, 136},
                         {633, 143}, {634, 142}, {635, 146}, {636, 147}};
const Cells kBrightness = {{623, 144}, {624, 145}};

Cells join(std::initializer_list<Cells> parts)
{
    Cells out;
    for (const Cells& p : parts) out.insert(out.end(), p.begin(), p.end());
    std::sort(out.begin(), out.end());
    return out;
}

struct Page6Case {
    int deviceType;
    Cells cells;
};

const Page6Case kPage6Cases[] = {
    {1, join({kWireless, {{605, 149}, {606, 155}, {607, 171}, {610, 153}, {611, 150}, {612, 156}, {615, 152},
                          {616, 172}, {617, 159}}, kBrightness, kLighting})},
    {3, join({{{605, 149}, {606, 155}, {610, 153}, {611, 150}, {612, 156}, {615, 152}, {617, 159}}, kBrightness})},
    {5, join({kWireless, {{606, 155}, {607, 171}, {610, 153}, {611, 150}, {612, 156}, {615, 152}, {616, 172},
                          {617, 159}}, kBrightness})},
    {11, join({kWireless, {{605, 151}, {607, 171}, {608, 172}, {609, 155}, {610, 153}, {611, 154}, {612, 150},
                           {613, 174}, {614, 175}, {616, 156}, {617, 159}, {618, 152}}, kBrightness, kLighting})},
    {12, join({kWireless, {{605, 151}, {607, 171}, {608, 172}, {609, 155}, {610, 153}, {611, 154}, {612, 150},
                           {613, 174}, {614, 175}, {616, 156}, {617, 159}, {618, 152}}, kBrightness})},
    {15, join({kWireless, {{605, 151}, {607, 171}, {608, 172}, {609, 155}, {610, 153}, {611, 154}, {612, 150},
                           {613, 174}, {614, 175}, {616, 156}, {617, 159}, {618, 152}}, kBrightness})},
    {13, join({{{605, 151}, {609, 155}, {610, 153}, {611, 154}, {613, 174}, {614, 175}, {616, 156}, {617, 159},
                {618, 152}}, kBrightness})},
    {21, join({kWireless, {{605, 151}, {607, 171}, {608, 172}, {609, 155}, {610, 153}, {611, 154}, {612, 150},
                           {613, 174}, {614, 175}, {616, 156}, {617, 159}, {618, 152}}, kBrightness, kLighting})},
    // 25 and 26 have no trigger point.
    {25, join({kWireless, {{607, 171}, {608, 172}, {609, 155}, {610, 153}, {611, 154}, {612, 150}, {613, 174},
                           {614, 175}, {616, 156}, {617, 159}, {618, 152}}, kBrightness})},
    // Above 30 the trigger point is coded 149.
    {31, join({kWireless, {{605, 149}, {607, 171}, {608, 172}, {609, 155}, {610, 153}, {611, 154}, {612, 150},
                           {613, 174}, {614, 175}, {616, 156}, {617, 159}, {618, 152}}, kBrightness, kLighting})},
    {34, join({{{605, 149}, {609, 155}, {610, 153}, {611, 154}, {613, 174}, {614, 175}, {616, 156}, {617, 159},
                {618, 152}}, kBrightness, kLighting})},
    {41, join({kWireless, {{605, 151}, {607, 171}, {608, 172}, {609, 155}, {610, 153}, {611, 149}, {612, 150},
                           {613, 176}, {614, 207}, {616, 156}, {617, 159}, {618, 152}, {619, 178}}, kBrightness,
               kLighting})},
    {44, join({{{605, 151}, {609, 155}, {610, 153}, {611, 149}, {612, 150}, {613, 176}, {614, 207}, {616, 156},
                {617, 159}, {618, 152}, {619, 178}}, kBrightness, kLighting})},
    // No keyboard and the unknown types of a family take the set of 3, of 13 with the keyboard lock, of 43.
    {0, join({{{605, 149}, {606, 155}, {610, 153}, {611, 150}, {612, 156}, {615, 152}, {617, 159}}, kBrightness})},
    {-7, join({{{605, 149}, {606, 155}, {610, 153}, {611, 150}, {612, 156}, {615, 152}, {617, 159}}, kBrightness})},
    {17, join({{{605, 151}, {609, 155}, {610, 153}, {611, 154}, {612, 150}, {613, 174}, {614, 175}, {616, 156},
                {617, 159}, {618, 152}}, kBrightness})},
    {50, join({{{605, 149}, {609, 155}, {610, 153}, {611, 154}, {612, 150}, {613, 174}, {614, 175}, {616, 156},
                {617, 159}, {618, 152}}, kBrightness})},
    {47, join({{{605, 151}, {609, 155}, {610, 153}, {611, 149}, {612, 150}, {613, 176}, {614, 207}, {616, 156},
                {617, 159}, {618, 152}, {619, 178}}, kBrightness})},
};

TEST(KeyMapCells, FunctionPageByDeviceType)
{
    for (const Page6Case& c : kPage6Cases) {
        SCOPED_TRACE(c.deviceType);
        Cells got = page6(Built(c.deviceType));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.cells);
    }
}

// Where a column moves with the device type.
TEST(KeyMapCells, FunctionPageColumns)
{
    struct Case {
        int deviceType;
        int id;
        int left;
        int top;
    };
    const Case cases[] = {
        {1, 604, 195, 112}, {11, 604, 195, 112}, {41, 604, 197, 112},
        {1, 607, 354, 112}, {11, 607, 301, 112}, {41, 607, 302, 112},
        {11, 609, 407, 112}, {42, 609, 408, 112},
        {11, 613, 195, 155}, {41, 613, 197, 155},
        {1, 616, 354, 155}, {11, 616, 301, 155},
        {1, 617, 407, 155}, {11, 617, 354, 155}, {41, 617, 354, 155},
        {14, 618, 407, 155}, {44, 618, 408, 155}, {41, 619, 460, 155},
        {1, 623, 197, 220}, {1, 633, 195, 265},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceType) + " " + std::to_string(c.id));
        const Built b(c.deviceType);
        const KeyMapCellRow* r = b.find(c.id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->rect, (CellRect{c.left, c.top, c.left + 36, c.top + 36}));
    }
}

// The Fn function has two wordings: "level" below 10 (on 612), "layer" from 10 (on 616).
TEST(KeyMapCells, FnTips)
{
    const Built low(3), high(21);
    const KeyMapCellRow* below = low.find(612);
    const KeyMapCellRow* above = high.find(616);
    ASSERT_TRUE(below && above);
    EXPECT_EQ(below->hwCode, 156);
    EXPECT_EQ(above->hwCode, 156);
    EXPECT_EQ(std::u16string(below->english), u"FN key,Key's 2 level must be set to FN");
    EXPECT_EQ(std::u16string(above->english), u"FN key,Key's 2 layer must be set to FN");
    EXPECT_EQ(std::u16string(below->korea), u"Fn 키");
    EXPECT_EQ(std::u16string(above->korea), u"FN 키");
}

// What must hold for every device type: order, pages, kinds, texts, no ambiguous clicks.
TEST(KeyMapCells, EveryDeviceType)
{
    for (int type = -12; type <= 60; ++type) {
        SCOPED_TRACE(type);
        const Built b(type);
        ASSERT_GT(b.count, 0);
        ASSERT_LE(b.count, kKeyMapCellCount);
        std::map<int, int> ids;
        int lastPage = 0;
        for (int i = 0; i < b.count; ++i) {
            const KeyMapCellRow& r = b.rows[i];
            SCOPED_TRACE(r.id);
            ++ids[r.id];
            // The frame first, then the pages in order.
            EXPECT_GE(keyMapPageOf(r.id), lastPage);
            lastPage = keyMapPageOf(r.id);
            EXPECT_LT(r.rect.left, r.rect.right);
            EXPECT_LT(r.rect.top, r.rect.bottom);
            if (clickable(r)) {
                EXPECT_GE(r.rect.left, 0);
                EXPECT_GE(r.rect.top, 0);
                EXPECT_LE(r.rect.right, kKeyMapPictureWidth);
                EXPECT_LE(r.rect.bottom, kKeyMapPictureHeight);
            }
            if (r.kind == KeyMapCellKind::Label) {
                ASSERT_TRUE(r.korea && r.chinese && r.english);
                EXPECT_FALSE(std::u16string(r.english).empty());
            }
            if (r.kind == KeyMapCellKind::Row) {
                EXPECT_EQ(r.fontSize, 11);
                EXPECT_EQ(r.korea, nullptr);
            }
            // The function cells: a code on pages 4 to 7, a tip on 4, 6 and 7.
            const int page = keyMapPageOf(r.id);
            const bool function = r.kind == KeyMapCellKind::Button && page >= 4;
            EXPECT_EQ(r.hwCode > 0, function);
            if (function) {
                EXPECT_EQ(r.isTip(), page != 5);
            }
        }
        // Only 262 and 351 name two cells.
        for (const auto& [id, n] : ids) EXPECT_EQ(n, (id == 262 || id == 351) ? 2 : 1) << id;
        // One click, one cell: clickable cells of a page (and the frame) do not overlap, and a page offers a
        // hardware code once.
        for (int i = 0; i < b.count; ++i) {
            for (int j = i + 1; j < b.count; ++j) {
                const KeyMapCellRow &x = b.rows[i], &y = b.rows[j];
                if (!clickable(x) || !clickable(y)) continue;
                const int px = keyMapPageOf(x.id), py = keyMapPageOf(y.id);
                if (px != py && px != 0 && py != 0) continue;
                EXPECT_FALSE(overlap(x.rect, y.rect)) << x.id << " overlaps " << y.id;
                if (px == py && x.hwCode > 0) {
                    EXPECT_NE(x.hwCode, y.hwCode) << x.id << " and " << y.id;
                }
            }
        }
    }
}

// A few rows held against their table, the rest follow from the invariants above.
TEST(KeyMapCells, FixedRows)
{
    const Built b(1);
    struct Case {
        int index;
        int id;
        KeyMapCellKind kind;
        CellRect rect;
        uint32_t format;
        int font;
    };
    const Case cases[] = {
        {0, 87, KeyMapCellKind::Button, {33, 320, 117, 353}, kFormatCenter, 13},
        {4, 90, KeyMapCellKind::Button, {18, 48, 95, 82}, kFormatCenter, 13},
        {10, 96, KeyMapCellKind::Button, {486, 48, 563, 82}, kFormatCenter, 13},
        {11, 97, KeyMapCellKind::Button, {547, 14, 565, 30}, kFormatCenter, 13},
        {12, 40, KeyMapCellKind::Label, {1, 14, 573, 35}, kFormatCenter, 17},
        {23, 36, KeyMapCellKind::Label, {486, 56, 563, 80}, kFormatCenter, 13},
        {24, 101, KeyMapCellKind::Button, {50, 100, 110, 125}, kFormatCenter, 13},
        {33, 121, KeyMapCellKind::Row, {214, 136, 355, 151}, kFormatLeft, 11},
        {38, 126, KeyMapCellKind::Row, {214, 216, 355, 231}, kFormatLeft, 11},
        {41, 143, KeyMapCellKind::Row, {378, 168, 522, 183}, kFormatCenter, 11},
        {42, 151, KeyMapCellKind::Label, {72, 104, 137, 125}, kFormatLeft, 13},
        {56, 201, KeyMapCellKind::Button, {390, 115, 405, 130}, kFormatCenter, 13},
        {64, 221, KeyMapCellKind::Row, {37, 114, 178, 127}, kFormatLeft, 11},
        {81, 249, KeyMapCellKind::Row, {213, 226, 355, 239}, kFormatLeft, 11},
        {95, 262, KeyMapCellKind::Label, {522, 174, 580, 192}, kFormatLeft, 13},
        {96, 301, KeyMapCellKind::Button, {383, 110, 467, 140}, kFormatCenter, 13},
        {121, 351, KeyMapCellKind::Label, {510, 112, 550, 130}, kFormatCenter, 13},
        {126, 401, KeyMapCellKind::Button, {46, 152, 81, 188}, kFormatCenter, 13},
        {144, 451, KeyMapCellKind::Label, {46, 127, 167, 150}, kFormatLeft, 13},
        {146, 502, KeyMapCellKind::Button, {37, 114, 140, 130}, kFormatCenter, 13},
        {159, 552, KeyMapCellKind::Label, {37, 114, 140, 130}, kFormatCenter, 13},
        {172, 601, KeyMapCellKind::Button, {36, 112, 72, 148}, kFormatCenter, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_LT(c.index, b.count);
        const KeyMapCellRow& r = b.rows[c.index];
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.rect, c.rect);
        EXPECT_EQ(r.textFormat, c.format);
        EXPECT_EQ(r.fontSize, c.font);
    }
    // Only the single-key button starts selected; the "Stop Rec" twins start hidden and green.
    for (int i = 0; i < b.count; ++i) {
        const KeyMapCellRow& r = b.rows[i];
        EXPECT_EQ(r.selected, r.id == 101) << r.id;
        const bool stop = r.id == 155 || r.id == 160 || r.id == 268 || r.id == 353;
        EXPECT_EQ(r.visible, !stop) << r.id;
        EXPECT_EQ(r.textColor, stop ? 0x00FF00u : kCaptionColor) << r.id;
        EXPECT_EQ(r.selectedTextColor, (r.id == 151 || r.id == 152) ? 0x00FF00u : kCaptionColor) << r.id;
    }
    // The last cells: page 7 and its labels 8 pixels lower.
    const KeyMapCellRow& last = b.rows[b.count - 1];
    EXPECT_EQ(last.id, 753);
    EXPECT_EQ(last.rect, (CellRect{340, 168, 420, 190}));
    EXPECT_EQ(b.find(703)->hwCode, 77);
}

// Each mouse label lies on its cell and carries the cell's name; the cell itself has no tip.
TEST(KeyMapCells, MouseLabels)
{
    const Built b(11);
    for (int id = 502; id <= 514; ++id) {
        SCOPED_TRACE(id);
        const KeyMapCellRow* cell = b.find(id);
        const KeyMapCellRow* label = b.find(id + 50);
        ASSERT_TRUE(cell && label);
        EXPECT_EQ(cell->rect, label->rect);
        EXPECT_FALSE(cell->isTip());
        EXPECT_LT(cell - b.rows, label - b.rows);  // a click in the shared rectangle finds the cell
    }
    EXPECT_EQ(std::u16string(b.find(562)->english), u"Uint Time");
    EXPECT_EQ(std::u16string(b.find(563)->english), u"Uint Pixel");
}

TEST(VirtualKeyTable, Keys)
{
    std::map<int, int> byCode;
    for (int i = 0; i < kVirtualCellCount; ++i) {
        const VirtualCellRow& r = kVirtualCells[i];
        SCOPED_TRACE(r.id);
        EXPECT_LT(r.rect.left, r.rect.right);
        EXPECT_LT(r.rect.top, r.rect.bottom);
        EXPECT_LE(r.rect.right, kVirtualPictureWidth);
        EXPECT_LE(r.rect.bottom, kVirtualPictureHeight);
        if (i < kVirtualFirstKeyIndex) {
            EXPECT_LT(r.id, 100);
            EXPECT_EQ(r.keyId, -1);
            EXPECT_EQ(r.isLabel, i >= 3);
            continue;
        }
        EXPECT_EQ(i, r.id - 94);
        EXPECT_FALSE(r.isLabel);
        EXPECT_EQ(r.keyId, r.id <= 173 ? r.id - 99 : r.id - 96);
        EXPECT_EQ(std::u16string(r.korea), u"");
        EXPECT_EQ(std::u16string(r.chinese), std::u16string(r.english));
        byCode[r.keyId]++;
    }
    for (int code = 1; code <= 107; ++code) {
        const bool power = code >= 75 && code <= 77;
        EXPECT_EQ(byCode.count(code), power ? 0u : 1u) << code;
    }
    // Keys do not overlap one another, nor the buttons; the status edit stays clear of them.
    for (int a = 0; a < kVirtualCellCount; ++a) {
        if (kVirtualCells[a].isLabel) continue;
        EXPECT_FALSE(overlap(kVirtualCells[a].rect, kVirtualStatusEdit)) << kVirtualCells[a].id;
        for (int b = a + 1; b < kVirtualCellCount; ++b)
            if (!kVirtualCells[b].isLabel) {
                EXPECT_FALSE(overlap(kVirtualCells[a].rect, kVirtualCells[b].rect))
                    << kVirtualCells[a].id << " overlaps " << kVirtualCells[b].id;
            }
    }
    EXPECT_EQ(kVirtualCells[6].rect, (CellRect{30, 65, 63, 98}));
    EXPECT_EQ(kVirtualCells[47].rect, (CellRect{30, 179, 93, 211}));  // Caps Lock starts a pixel lower
    EXPECT_EQ(std::u16string(kVirtualCells[46].english), u"\\");
}

}  // namespace
