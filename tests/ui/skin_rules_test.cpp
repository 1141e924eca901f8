// The skinned-dialog rules that need no window: scale factor, cell scaling, hit testing, click lookup,
// picture areas and the font limit.
#include "SkinDialog.h"
#include "skin_test_app.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinScaleFactor, ScreenHeights)
{
    struct Case {
        int height;
        float scale;
    };
    const Case kCases[] = {
        {720, 1.0f}, {1079, 1.0f}, {1080, 1.5f}, {1440, 1.5f}, {1620, 1.5f}, {1621, 2.0f},
        {2160, 2.0f}, {2400, 2.5f}, {4320, 4.0f}, {5400, 5.0f}, {0, 1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.height);
        EXPECT_FLOAT_EQ(SkinScaleFactor(c.height), c.scale);
    }
    // Above 5 the ratio itself.
    EXPECT_FLOAT_EQ(SkinScaleFactor(5401), static_cast<float>(5401.0 / 1080.0));
    EXPECT_GT(SkinScaleFactor(5401), 5.0f);
}

CSkinCell cell(int id, CRect r, bool label = false, int font = 13)
{
    CSkinCell c;
    c.m_id = id;
    c.m_rect = r;
    c.m_isLabel = label;
    c.m_fontSize = font;
    return c;
}

TEST(SkinScaleCells, RulesOfTheDialogs)
{
    struct Case {
        const char* name;
        SkinCaptionScaling captions;
        SkinRectScaling rects;
        float scale;
        CRect button, label;        // after scaling
        int buttonFont, labelFont;  // after scaling
    };
    const Case kCases[] = {
        {"main window", SkinCaptionScaling::LabelsPlusOne, SkinRectScaling::All, 1.5f, CRect(15, 31, 46, 46),
         CRect(3, 4, 154, 31), 13, 20},
        {"common", SkinCaptionScaling::Labels, SkinRectScaling::All, 1.5f, CRect(15, 31, 46, 46),
         CRect(3, 4, 154, 31), 13, 19},
        {"key assignment", SkinCaptionScaling::LabelsAndDrawText, SkinRectScaling::All, 1.5f, CRect(15, 31, 46, 46),
         CRect(3, 4, 154, 31), 19, 19},
        {"progress", SkinCaptionScaling::None, SkinRectScaling::WidenButLabels, 1.5f, CRect(15, 31, 47, 47),
         CRect(2, 3, 103, 21), 13, 13},
        {"main window at 4", SkinCaptionScaling::LabelsPlusOne, SkinRectScaling::All, 4.0f, CRect(40, 84, 124, 124),
         CRect(8, 12, 412, 84), 13, 53},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CSkinCell cells[3] = {cell(1, CRect(10, 21, 31, 31)), cell(2, CRect(2, 3, 103, 21), true), CSkinCell()};
        cells[0].m_drawText = true;
        SkinScaleCells(cells, 3, c.scale, c.captions, c.rects);
        EXPECT_EQ(cells[0].m_rect, c.button);
        EXPECT_EQ(cells[1].m_rect, c.label);
        EXPECT_EQ(cells[0].m_fontSize, c.buttonFont);
        EXPECT_EQ(cells[1].m_fontSize, c.labelFont);
    }
}

TEST(SkinScaleCells, TruncatesTowardZero)
{
    // 7 * 1.5 = 10.5 → 10; the unused defaults (-1) become -1 (-1.5 truncated), and stay unused.
    CSkinCell cells[2] = {cell(1, CRect(7, 7, 9, 9)), CSkinCell()};
    SkinScaleCells(cells, 2, 1.5f, SkinCaptionScaling::Labels, SkinRectScaling::All);
    EXPECT_EQ(cells[0].m_rect, CRect(10, 10, 13, 13));
    EXPECT_EQ(cells[1].m_rect, CRect(-1, -1, -1, -1));
}

struct HitCase {
    const char* name;
    CPoint point;
    LRESULT hit;
};

TEST(SkinHitTest, CodesAndHover)
{
    // A 200 x 100 client area: a button, a label over nothing, a label over the button, an unused cell.
    CSkinCell cells[4] = {cell(1, CRect(10, 10, 50, 40)), cell(2, CRect(60, 10, 120, 40), true),
                          cell(3, CRect(20, 20, 30, 30), true), cell(0, CRect(0, 0, 200, 100))};
    const HitCase kCases[] = {
        {"on the button", CPoint(10, 10), HTCLIENT},
        {"right edge excluded", CPoint(50, 20), HTCAPTION},
        {"label over the button", CPoint(25, 25), HTCLIENT},
        {"label over nothing drags", CPoint(70, 20), HTCAPTION},
        {"3 from right and bottom", CPoint(197, 97), HTBOTTOMRIGHT},
        {"3 from the right", CPoint(197, 50), HTRIGHT},
        {"3 from the bottom", CPoint(100, 97), HTBOTTOM},
        {"6 from the right", CPoint(194, 50), HTCAPTION},
        {"5 from the right", CPoint(195, 50), HTRIGHT},
    };
    for (const HitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SkinHitTest(cells, 4, c.point, CSize(200, 100), nullptr), c.hit);
        EXPECT_FALSE(cells[1].m_hover);  // labels are never hovered
        EXPECT_FALSE(cells[3].m_hover);  // nor cells not in use
    }
}

TEST(SkinHitTest, ReportsOnlyCellsWhoseHoverChanged)
{
    CSkinCell cells[2] = {cell(1, CRect(0, 0, 10, 10)), cell(2, CRect(20, 0, 30, 10))};
    std::vector<int> changed;
    SkinHitTest(cells, 2, CPoint(5, 5), CSize(100, 100), &changed);
    EXPECT_EQ(changed, std::vector<int>({0}));
    changed.clear();
    SkinHitTest(cells, 2, CPoint(6, 5), CSize(100, 100), &changed);
    EXPECT_TRUE(changed.empty());
    SkinHitTest(cells, 2, CPoint(25, 5), CSize(100, 100), &changed);
    EXPECT_EQ(changed, std::vector<int>({0, 1}));
    EXPECT_FALSE(cells[0].m_hover);
    EXPECT_TRUE(cells[1].m_hover);
}

TEST(SkinFindCell, FirstInArrayOrderWins)
{
    CSkinCell cells[4] = {cell(7, CRect(0, 0, 10, 10), true), cell(0, CRect(0, 0, 50, 50)),
                          cell(3, CRect(0, 0, 40, 40)), cell(2, CRect(0, 0, 20, 20))};
    EXPECT_EQ(SkinFindCell(cells, 4, CPoint(5, 5)), 2);   // not the label, not the unused cell
    EXPECT_EQ(SkinFindCell(cells, 4, CPoint(45, 45)), -1);
    auto onlyTwo = [](const CSkinCell& c) { return c.m_id == 2; };
    EXPECT_EQ(SkinFindCell(cells, 4, CPoint(5, 5), onlyTwo), 3);
}

TEST(SkinPictureRect, DividesAndTruncates)
{
    EXPECT_EQ(SkinPictureRect(CRect(15, 15, 60, 45), 1.5f), CRect(10, 10, 40, 30));
    // 31 / 1.5 = 20.67 → 20; width 14 / 1.5 = 9.33 → 9.
    EXPECT_EQ(SkinPictureRect(CRect(31, 31, 45, 45), 1.5f), CRect(20, 20, 29, 29));
}

TEST(SkinFont, ClampsTheIndex)
{
    CFont fonts[50];
    SkinSetFonts(fonts, 50);
    EXPECT_EQ(SkinFont(13), &fonts[13]);
    EXPECT_EQ(SkinFont(53), &fonts[49]);  // 13 x 4 + 1 at scale 4
    EXPECT_EQ(SkinFont(-2), &fonts[0]);
    SkinSetFonts(nullptr, 0);
    EXPECT_EQ(SkinFont(13), nullptr);
}

TEST(CSkinCell, Defaults)
{
    CSkinCell c;
    EXPECT_EQ(c.m_id, -1);
    EXPECT_FALSE(c.inUse());
    EXPECT_EQ(c.m_rect, CRect(-1, -1, -1, -1));
    EXPECT_EQ(c.m_textColor, 0xC8C8C8u);
    EXPECT_EQ(c.m_textFormat, 1u);
    EXPECT_EQ(c.m_fontSize, 13);
    EXPECT_TRUE(c.m_visible);
    // "Unused" under "en" matches no language key.
    for (const char* lang : {"KOREA", "zh-CN", "en-US"}) EXPECT_TRUE(c.caption(lang).IsEmpty());
}

}  // namespace
