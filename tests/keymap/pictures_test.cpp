// The page pictures of TarvikRES agree with the panel's cells: every clickable cell lies on the picture's
// body and shows a look of its own when hovered and when chosen.
#include "KeyMapCells.h"
#include "SkinTables.h"
#include "VirtualKeyTable.h"
#include "keymap_test_app.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The pixels of one picture, read once.
struct Pixels {
    int width = 0, height = 0;
    std::vector<COLORREF> rgb;
    explicit Pixels(int id)
    {
        CBitmap bitmap;
        bitmap.Attach(::LoadBitmapW(theApp.m_resModule, MAKEINTRESOURCEW(id)));
        BITMAP bm{};
        if (!bitmap.m_hObject || !bitmap.GetBitmap(&bm)) return;
        width = bm.bmWidth;
        height = bm.bmHeight;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        rgb.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) rgb[size_t(y) * width + x] = dc.GetPixel(x, y);
        dc.SelectObject(old);
    }
    COLORREF at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

// Device types share most pictures: each is read once.
const Pixels& picture(int id)
{
    static std::map<int, Pixels> read;
    auto it = read.find(id);
    if (it == read.end()) it = read.emplace(id, Pixels(id)).first;
    return it->second;
}

bool differs(const Pixels& a, const Pixels& b, const CellRect& r)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.at(x, y) != b.at(x, y)) return true;
    return false;
}

bool anyKey(const Pixels& p, const CellRect& r)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (p.at(x, y) == RGB(0, 0, 255)) return true;
    return false;
}

class KeyMapPictures : public KeymapTest {};

TEST_F(KeyMapPictures, CellsHaveTheirLooks)
{
    for (int type : {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 21, 25, 31, 41, 42, 43, 44}) {
        KeyMapCellRow cells[kKeyMapCellCount]{};
        const int n = buildKeyMapCells(type, cells);
        const SkinIds ids = skinIdsFor(type);
        for (int page = 1; page <= 7; ++page) {
            const SkinSetIds& set = ids.keyMapPages[page - 1];
            SCOPED_TRACE("type " + std::to_string(type) + " page " + std::to_string(page));
            const Pixels &base = picture(set.base), &hover = picture(set.hover), &selected = picture(set.selected);
            ASSERT_EQ(base.width, kKeyMapPictureWidth);
            ASSERT_EQ(base.height, kKeyMapPictureHeight);
            ASSERT_EQ(hover.width, base.width);
            ASSERT_EQ(selected.width, base.width);
            for (int i = 0; i < n; ++i) {
                const KeyMapCellRow& c = cells[i];
                const int cellPage = keyMapPageOf(c.id);
                if (c.kind == KeyMapCellKind::Label || (cellPage != 0 && cellPage != page)) continue;
                // Areas without an action of their own have no look.
                if (c.id == 103 || c.id == 301) continue;
                SCOPED_TRACE(c.id);
                EXPECT_FALSE(anyKey(base, c.rect));
                EXPECT_TRUE(differs(base, hover, c.rect));
                // The page's own tab is drawn chosen already.
                if (c.id != 89 + page) {
                    EXPECT_TRUE(differs(base, selected, c.rect));
                }
            }
        }
    }
}

TEST_F(KeyMapPictures, OnScreenKeyboard)
{
    const Pixels &base = picture(244), &hover = picture(245), &selected = picture(243);
    ASSERT_EQ(base.width, kVirtualPictureWidth);
    ASSERT_EQ(base.height, kVirtualPictureHeight);
    for (const VirtualCellRow& c : kVirtualCells) {
        if (c.isLabel) continue;
        SCOPED_TRACE(c.id);
        EXPECT_FALSE(anyKey(base, c.rect));
        EXPECT_TRUE(differs(base, hover, c.rect));
        EXPECT_TRUE(differs(base, selected, c.rect));
    }
}

}  // namespace
