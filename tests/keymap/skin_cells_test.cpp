// The panel's cell table written into CSkinCell records: kinds, texts under the language keys, tips.
#include "KeyMapSkinCells.h"
#include "keymap_test_app.h"

#include <gtest/gtest.h>

namespace {

const CSkinCell* Find(const CSkinCell (&cells)[kKeyMapCellCount], int id)
{
    for (const CSkinCell& c : cells)
        if (c.m_id == id) return &c;
    return nullptr;
}

TEST(KeyMapSkinCells, WrittenIntoTheRecords)
{
    CSkinCell cells[kKeyMapCellCount];
    const int n = fillKeyMapCells(cells, 41);
    EXPECT_EQ(n, 209);
    // Slots the type leaves unbuilt keep the record's defaults and take part in nothing.
    for (int i = n; i < kKeyMapCellCount; ++i) EXPECT_FALSE(cells[i].inUse());

    const CSkinCell* title = Find(cells, 40);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->m_isLabel);
    EXPECT_EQ(title->m_fontSize, 17);
    EXPECT_EQ(title->caption("KOREA"), CString(u"키 기능설정"));
    EXPECT_EQ(title->caption("zh-CN"), CString(u"按键设置面板"));
    EXPECT_EQ(title->caption("en-US"), CString(u"Key Settings"));

    const CSkinCell* row = Find(cells, 221);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->m_drawText);
    EXPECT_FALSE(row->m_isLabel);
    EXPECT_EQ(row->m_textFormat, 0u);
    EXPECT_EQ(row->m_fontSize, 11);
    EXPECT_EQ(row->caption("en-US"), CString());

    // A function cell carries its code and its name as tip, not as caption.
    const CSkinCell* usb = Find(cells, 611);
    ASSERT_NE(usb, nullptr);
    EXPECT_EQ(usb->m_hwCode, 149);
    EXPECT_FALSE(usb->m_isLabel);
    EXPECT_EQ(usb->tip("en-US"), CString(u"USB report rate"));
    EXPECT_EQ(usb->caption("en-US"), CString());
    EXPECT_EQ(usb->m_rect, CRect(89, 155, 125, 191));

    const CSkinCell* stop = Find(cells, 268);
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->m_visible);
    EXPECT_EQ(stop->m_textColor, COLORREF(0x00FF00));
    EXPECT_TRUE(Find(cells, 101)->m_selected);
    // A mouse cell has no tip: its label names it.
    EXPECT_EQ(Find(cells, 506)->tip("en-US"), CString());
    EXPECT_EQ(Find(cells, 556)->caption("en-US"), CString(u"Left Click"));
}

}  // namespace
