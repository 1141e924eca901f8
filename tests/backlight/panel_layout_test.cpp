// The backlight and multi-key layouts of the five families: the panel key rows against the main window's key
// rows, the cells both builders write, the frames' room between keys, and the cells' place on the pictures.
#include "MultiKeyLayout.h"
#include "PanelLayout.h"
#include "../support/language_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool overlap(const CellRect& a, const CellRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

CellRect grown(const CellRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

struct FamilyCase {
    LayoutFamily family;
    int deviceType;
    int keys;
    int backlightCells;  // cells in use
    int lastKeyCellId;
    CellRect readButton;  // the family's own rectangles, as a check that the right table was taken
    CellRect multiKeyClose;
};

const FamilyCase kFamilies[] = {
    {LayoutFamily::Layout82, 3, 82, 98, 181, {388, 420, 473, 454}, {815, 9, 848, 45}},
    {LayoutFamily::Layout108, 15, 108, 124, 207, {516, 420, 601, 454}, {1205, 9, 1238, 45}},
    {LayoutFamily::Layout87, 29, 87, 103, 186, {516, 420, 601, 454}, {1205, 9, 1238, 45}},
    {LayoutFamily::Layout68, 30, 68, 84, 167, {388, 420, 473, 454}, {1205, 9, 1238, 45}},
    {LayoutFamily::Layout99, 49, 99, 115, 198, {359, 420, 444, 454}, {1205, 9, 1238, 45}},
};

std::string name(const FamilyCase& c) { return std::to_string(c.keys) + " keys"; }

TEST(PanelKeyRows, SameKeysAsTheMainWindowAndRoomForTheFrames)
{
    for (const FamilyCase& c : kFamilies) {
        SCOPED_TRACE(name(c));
        const PanelKeyTable panel = panelKeyRowsOf(c.family);
        ASSERT_EQ(panel.count, c.keys);
        ASSERT_EQ(keyRowsOf(c.family).count, c.keys);
        for (int i = 0; i < panel.count; ++i) {
            const CellRect& r = panel.rows[i].rect;
            SCOPED_TRACE("key " + std::to_string(i + 1));
            EXPECT_EQ(panel.rows[i].keyId, i + 1);
            EXPECT_EQ(keyRowsOf(c.family).rows[i].keyId, i + 1);
            EXPECT_TRUE(r.left >= 2 && r.top >= 2 && r.left < r.right && r.top < r.bottom);
            // The 2-pixel frames of two keys may touch but never cover each other.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(overlap(grown(r, 2), grown(panel.rows[j].rect, 2))) << "with key " << j + 1;
        }
    }
    EXPECT_EQ(panelKeyRowsOf(LayoutFamily::None).count, 0);
}

TEST(BacklightPanel, CellsOfEveryFamily)
{
    for (const FamilyCase& c : kFamilies) {
        SCOPED_TRACE(name(c));
        BacklightCells cells;
        ASSERT_TRUE(buildBacklightPanel(c.deviceType, cells));
        const int ids[kBacklightUiCellCount] = {88, 89, 90, 91, 92, 94, 95, 97, 88, 89, 90, 91, 92, 94, 95, 97};
        int inUse = 0;
        for (int i = 0; i < kBacklightCellCount; ++i) {
            const MainCell& cell = cells[i];
            SCOPED_TRACE("cell " + std::to_string(i));
            if (cell.id > 0) ++inUse;
            if (i < kBacklightUiCellCount) {
                EXPECT_EQ(cell.id, ids[i]);
                EXPECT_EQ(cell.isLabel, i >= 8);
                EXPECT_EQ(cell.keyId, -1);
                EXPECT_EQ(cell.fontSize, 13);
            } else if (i < kBacklightUiCellCount + c.keys) {
                const int k = i - 15;
                EXPECT_EQ(cell.id, 99 + k);
                EXPECT_EQ(cell.keyId, k);
                EXPECT_FALSE(cell.isLabel);
                EXPECT_EQ(cell.rect, panelKeyRowsOf(c.family).rows[k - 1].rect);
            } else {
                EXPECT_EQ(cell.id, -1);
                EXPECT_EQ(cell.keyId, -1);
                EXPECT_EQ(cell.rect, (CellRect{-1, -1, -1, -1}));
            }
        }
        EXPECT_EQ(inUse, c.backlightCells);
        EXPECT_EQ(cells[15 + c.keys].id, c.lastKeyCellId);
        EXPECT_EQ(cells[1].rect, c.readButton);

        for (int b = 0; b < 8; ++b) {
            SCOPED_TRACE("button " + std::to_string(ids[b]));
            // No key under a button or a label; a button overlaps only its own label.
            for (int k = kBacklightUiCellCount; k < kBacklightUiCellCount + c.keys; ++k) {
                EXPECT_FALSE(overlap(cells[b].rect, cells[k].rect));
                EXPECT_FALSE(overlap(cells[b + 8].rect, cells[k].rect));
            }
            // The title carries the close button's id but lies apart from it.
            for (int o = 0; o < kBacklightUiCellCount; ++o) {
                if (o == b) continue;
                EXPECT_EQ(overlap(cells[b].rect, cells[o].rect), b > 0 && o == b + 8) << "with cell " << o;
            }
            if (b > 0) {
                // Each label: its button moved 5 right and 8 down, 2 wider on the right, the same bottom.
                const CellRect& button = cells[b].rect;
                EXPECT_EQ(cells[b + 8].rect, (CellRect{button.left + 5, button.top + 8, button.right + 2, button.bottom}));
                EXPECT_TRUE(overlap(button, cells[b + 8].rect));
                EXPECT_EQ(button.right - button.left, 85);
                EXPECT_EQ(button.bottom - button.top, 34);
            }
        }
    }
}

std::u16string text(const char16_t* caption) { return caption ? std::u16string(caption) : u"(none)"; }

// Every label speaks its language in its own script; it carries its button's text where the button has one
// (the Chinese captions agree, the buttons' Korean ones repeat the English ones); a few captions as the user
// reads them.
TEST(BacklightPanel, CaptionsOfTheLabelsInThreeLanguages)
{
    for (const FamilyCase& c : kFamilies) {
        SCOPED_TRACE(name(c));
        BacklightCells cells;
        ASSERT_TRUE(buildBacklightPanel(c.deviceType, cells));
        for (int i = 8; i < kBacklightUiCellCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(written_in(text(cells[i].captionKorea), "KOREA"));
            EXPECT_TRUE(written_in(text(cells[i].captionChinese), "zh-CN"));
            EXPECT_TRUE(written_in(text(cells[i].captionEnglish), "en-US"));
            // The title's button is the close button, without text; the 87-, 68- and 99-key families give
            // the buttons no captions at all.
            if (i == 8 || !cells[i - 8].captionChinese) continue;
            EXPECT_EQ(text(cells[i].captionChinese), text(cells[i - 8].captionChinese));
            EXPECT_EQ(text(cells[i - 8].captionKorea), text(cells[i - 8].captionEnglish));
        }
        EXPECT_EQ(text(cells[8].captionEnglish), u"BackLight Settings");
        EXPECT_EQ(text(cells[9].captionKorea), u"불러오기");
        EXPECT_EQ(text(cells[9].captionChinese), u"读取背光");
        EXPECT_EQ(text(cells[9].captionEnglish), u"Read");
        EXPECT_EQ(text(cells[11].captionEnglish), u"Write");
        EXPECT_EQ(text(cells[15].captionKorea), u"멀티키 설정");
    }
    // The 82-key family writes the close button's empty captions and a key's name in every language.
    BacklightCells cells;
    ASSERT_TRUE(buildBacklightPanel(1, cells));
    EXPECT_EQ(std::u16string(cells[0].captionEnglish), u"");
    EXPECT_EQ(std::u16string(cells[15 + 43].captionKorea), u"\\");
}

TEST(BacklightPanel, FamilyByDeviceType)
{
    struct TypeCase {
        int type;
        int cells;
    };
    const TypeCase kTypes[] = {{-5, 98}, {0, 98}, {9, 98}, {10, 124}, {14, 124}, {19, 124}, {20, 103},
                               {39, 84}, {40, 115}, {49, 115}, {50, 0}, {51, 0}};
    for (const TypeCase& t : kTypes) {
        SCOPED_TRACE(t.type);
        BacklightCells cells;
        EXPECT_EQ(buildBacklightPanel(t.type, cells), t.cells > 0);
        int inUse = 0;
        for (const MainCell& c : cells) inUse += c.id > 0;
        EXPECT_EQ(inUse, t.cells);
        MultiKeyCells multi;
        EXPECT_EQ(buildMultiKeyPanel(t.type, multi), t.cells > 0);
        inUse = 0;
        for (const MainCell& c : multi) inUse += c.id > 0;
        EXPECT_EQ(inUse, t.cells ? t.cells - 12 : 0);
    }
}

TEST(MultiKeyPanel, CellsOfEveryFamily)
{
    for (const FamilyCase& c : kFamilies) {
        SCOPED_TRACE(name(c));
        MultiKeyCells cells;
        ASSERT_TRUE(buildMultiKeyPanel(c.deviceType, cells));
        EXPECT_EQ(cells[0].id, 88);
        EXPECT_EQ(cells[0].rect, c.multiKeyClose);
        EXPECT_EQ(cells[1].id, 97);
        EXPECT_EQ(cells[2].id, 88);
        EXPECT_EQ(cells[3].id, 97);
        EXPECT_FALSE(cells[0].isLabel || cells[1].isLabel);
        EXPECT_TRUE(cells[2].isLabel && cells[3].isLabel);
        // Both labels in every language, each in its own script; a few as the user reads them.
        for (int i : {2, 3}) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(written_in(text(cells[i].captionKorea), "KOREA"));
            EXPECT_TRUE(written_in(text(cells[i].captionChinese), "zh-CN"));
            EXPECT_TRUE(written_in(text(cells[i].captionEnglish), "en-US"));
        }
        EXPECT_EQ(text(cells[2].captionEnglish), u"Set Multi Key");
        EXPECT_EQ(text(cells[3].captionKorea), u"색상선택");
        EXPECT_EQ(text(cells[3].captionChinese), u"设置");
        EXPECT_EQ(cells[0].captionEnglish, nullptr);
        // The colour button's text lies on the button; the title lies on no button and no key.
        EXPECT_TRUE(overlap(cells[1].rect, cells[3].rect));
        EXPECT_FALSE(overlap(cells[2].rect, cells[0].rect));
        EXPECT_FALSE(overlap(cells[2].rect, cells[1].rect));
        for (int k = 1; k <= c.keys; ++k) {
            const MainCell& key = cells[3 + k];
            SCOPED_TRACE("key " + std::to_string(k));
            EXPECT_EQ(key.id, 99 + k);
            EXPECT_EQ(key.keyId, k);
            EXPECT_EQ(key.rect, panelKeyRowsOf(c.family).rows[k - 1].rect);
            for (int ui = 0; ui < 4; ++ui) EXPECT_FALSE(overlap(key.rect, cells[ui].rect)) << "with cell " << ui;
        }
        for (int i = 4 + c.keys; i < kMultiKeyCellCount; ++i) EXPECT_EQ(cells[i].id, -1);
    }
}

}  // namespace
