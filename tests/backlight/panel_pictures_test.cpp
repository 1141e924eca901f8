// The backlight and multi-key pictures as the program loads them from TarvikRES.dll: every family's pictures
// hold its cells, nothing a dialog hit-tests or marks is see-through, the buttons have their hover look, and
// the multi-key dialog's keys their marked look in the second picture.
#include "MultiKeyLayout.h"
#include "PanelLayout.h"
#include "SkinTables.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kKeyPanel = RGB(1, 3, 255);

// One loaded picture with its pixels read through a memory device context.
class Picture {
public:
    Picture(HMODULE module, int id)
    {
        m_bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
        BITMAP bm{};
        if (m_bitmap && GetObjectW(m_bitmap, sizeof(bm), &bm) == int(sizeof(bm))) {
            m_width = bm.bmWidth;
            m_height = bm.bmHeight;
        }
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Picture()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// Pixels of a rectangle on a grid of every other pixel, edges included.
std::vector<POINT> samples(const CellRect& r)
{
    std::vector<POINT> out;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) out.push_back({x, y});
    out.push_back({r.right - 1, r.bottom - 1});
    return out;
}

int differing(const Picture& a, const Picture& b, const CellRect& r)
{
    int n = 0;
    for (const POINT& p : samples(r)) n += a.at(p.x, p.y) != b.at(p.x, p.y);
    return n;
}

struct TypeCase {
    int type;
    int width;
    int multiKeyWidth;  // the 68-key family's multi-key buttons lie as far right as the wide families'
};

// One device type of every set of pictures: each family, and the variants with pictures of their own.
const TypeCase kTypes[] = {{1, 1034, 1034},  {11, 1250, 1250}, {14, 1250, 1250},
                           {21, 1250, 1250}, {24, 1250, 1250}, {31, 1034, 1250},
                           {34, 1034, 1250}, {41, 1250, 1250}, {44, 1250, 1250}};

class PanelPictures : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_module = LoadLibraryW(u"TarvikRES.dll");
        ASSERT_NE(s_module, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (s_module) FreeLibrary(s_module);
        s_module = nullptr;
    }
    static HMODULE s_module;
};

HMODULE PanelPictures::s_module = nullptr;

TEST_F(PanelPictures, BacklightPicturesHoldTheCells)
{
    for (const TypeCase& t : kTypes) {
        SCOPED_TRACE("device type " + std::to_string(t.type));
        const SkinIds ids = skinIdsFor(t.type);
        Picture base(s_module, ids.backlight.base), hover(s_module, ids.backlight.hover);
        ASSERT_EQ(base.width(), t.width);
        ASSERT_EQ(base.height(), 470);
        ASSERT_EQ(hover.width(), base.width());
        ASSERT_EQ(hover.height(), base.height());
        BacklightCells cells;
        ASSERT_TRUE(buildBacklightPanel(t.type, cells));
        for (int i = 0; i < kBacklightCellCount; ++i) {
            const MainCell& c = cells[i];
            if (c.id <= 0) continue;
            SCOPED_TRACE("cell " + std::to_string(i));
            ASSERT_LE(c.rect.right, base.width());
            ASSERT_LE(c.rect.bottom, base.height());
            int keyed = 0;
            for (const POINT& p : samples(c.rect)) keyed += base.at(p.x, p.y) == kKeyPanel || hover.at(p.x, p.y) == kKeyPanel;
            EXPECT_EQ(keyed, 0);
            // A button shows its hover look; keys never hover and look the same in both.
            if (c.isLabel) continue;
            if (c.keyId > 0) {
                EXPECT_EQ(differing(base, hover, c.rect), 0);
            } else {
                EXPECT_GT(differing(base, hover, c.rect), 0);
            }
        }
    }
}

TEST_F(PanelPictures, MultiKeyPicturesHoldTheCellsAndTheMarkedLook)
{
    for (const TypeCase& t : kTypes) {
        SCOPED_TRACE("device type " + std::to_string(t.type));
        const SkinIds ids = skinIdsFor(t.type);
        Picture base(s_module, ids.multiKey.base), highlight(s_module, ids.multiKey.hover);
        ASSERT_EQ(base.width(), t.multiKeyWidth);
        ASSERT_EQ(base.height(), 470);
        ASSERT_EQ(highlight.width(), base.width());
        MultiKeyCells cells;
        ASSERT_TRUE(buildMultiKeyPanel(t.type, cells));
        for (int i = 0; i < kMultiKeyCellCount; ++i) {
            const MainCell& c = cells[i];
            if (c.id <= 0) continue;
            SCOPED_TRACE("cell " + std::to_string(i));
            ASSERT_LE(c.rect.right, base.width());
            int keyed = 0;
            for (const POINT& p : samples(c.rect))
                keyed += base.at(p.x, p.y) == kKeyPanel || highlight.at(p.x, p.y) == kKeyPanel;
            EXPECT_EQ(keyed, 0);
            if (c.isLabel) continue;
            EXPECT_GT(differing(base, highlight, c.rect), 0);
        }
    }
}

}  // namespace
