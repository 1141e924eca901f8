// The skinned scroll bar in a dialog that moves the position as the key assignment dialog does, through the
// test driver with the fake clock: auto-repeat, drags, capture loss, missing pictures.
#include "CSkinScrollBar.h"
#include "keymap_test_app.h"

#include <user_internal.h>
#include <winport_driver.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace drv = winport::driver;

namespace {

constexpr UINT kHostTemplate = 9301;
constexpr UINT kBarId = 1006;
constexpr int kBarLength = 126;

const AFX_DLGITEM kItems[] = {
    {u"SCROLLBAR", nullptr, kBarId, WS_VISIBLE | SBS_VERT, 0, 20, 10, 17, kBarLength},
};
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 300, u"bar", kItems, 1};

using Scrolls = std::vector<std::pair<UINT, int>>;

// Holds one bar and, like the key assignment dialog, moves its position by each code it reports.
class CBarHost : public CDialog {
public:
    CBarHost() : CDialog(kHostTemplate, nullptr) { AfxRegisterDialogTemplate(kHostTemplate, &kTemplate); }
    ~CBarHost() override { AfxRegisterDialogTemplate(kHostTemplate, nullptr); }

    HBITMAP m_skin = nullptr;
    SCROLLINFO m_start{sizeof(SCROLLINFO), SIF_ALL, 0, 28, 9, 0, 0};  // 20 rows, 9 visible
    CSkinScrollBar m_bar;
    Scrolls m_scrolls;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kBarId, m_bar); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_bar.setSkinBitmap(m_skin);
        m_bar.SetScrollInfo(&m_start, TRUE);
        return TRUE;
    }
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        m_scrolls.push_back({code, static_cast<int>(pos)});
        SCROLLINFO si{};
        bar->GetScrollInfo(&si, SIF_ALL);
        int p = si.nPos;
        switch (code) {
        case SB_LINEUP: p -= 1; break;
        case SB_LINEDOWN: p += 1; break;
        case SB_PAGEUP: p -= static_cast<int>(si.nPage); break;
        case SB_PAGEDOWN: p += static_cast<int>(si.nPage); break;
        case SB_THUMBTRACK: p = static_cast<int>(pos); break;
        default: break;
        }
        p = std::min(p, si.nMax - si.nMin - static_cast<int>(si.nPage) + 1);
        p = std::max(p, si.nMin);
        SCROLLINFO set{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, p, 0};
        bar->SetScrollInfo(&set, TRUE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarHost, CDialog)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

class SkinScrollBarTest : public KeymapTest {
protected:
    void SetUp() override
    {
        KeymapTest::SetUp();
        winport::use_fake_clock(100000);
        host.m_skin = theApp.m_scrollBarSkin;
    }
    void TearDown() override
    {
        winport::use_real_clock();
        KeymapTest::TearDown();
    }
    // Lets the fake clock run and handles what falls due.
    static void after(int ms)
    {
        winport::advance_fake_clock(ms);
        drv::run_until_idle();
    }
    size_t count() const { return host.m_scrolls.size(); }
    void run() {
        drv::step([] { drv::key(VK_ESCAPE); });
        EXPECT_EQ(host.DoModal(), IDCANCEL);
    }

    CBarHost host;
};

TEST_F(SkinScrollBarTest, TakesTheSkinsThickness)
{
    drv::step([&] {
        EXPECT_EQ(host.m_bar.m_cell, 13);
        EXPECT_TRUE(host.m_bar.canDraw());
        CRect r;
        host.m_bar.GetClientRect(&r);
        EXPECT_EQ(r.Width(), 13);
        EXPECT_EQ(host.m_bar.m_length, kBarLength);
        EXPECT_EQ(host.m_bar.partRect(kPartLineDown), CRect(0, 113, 13, 126));
        // Outside a drag the track position reads -1.
        SCROLLINFO si{};
        host.m_bar.GetScrollInfo(&si, SIF_TRACKPOS);
        EXPECT_EQ(si.nTrackPos, -1);
    });
    run();
}

// A skin whose every cell is one flat colour, so the pixels tell which cell a part shows.
COLORREF CellColour(int column, int row) { return RGB(20 + column * 25, 40 + row * 60, 90); }

void MakeFlatSkin(CBitmap& skin)
{
    CClientDC screen(nullptr);
    skin.CreateCompatibleBitmap(&screen, 9 * 13, 3 * 13);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&skin);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 9; ++column)
            dc.FillSolidRect(column * 13, row * 13, 13, 13, CellColour(column, row));
    dc.SelectObject(old);
}

// Each part shows its cell: arrows, thumb and track at rest; the hovered thumb until the pointer leaves; the
// pressed arrow.
TEST_F(SkinScrollBarTest, DrawsItsCells)
{
    CBitmap skin;
    drv::step([&] {
        MakeFlatSkin(skin);
        host.m_bar.setSkinBitmap(skin);
        host.m_bar.Invalidate();
    });
    drv::step([&] {
        HWND bar = host.m_bar.m_hWnd;
        // 20 rows, 9 visible, at the top: thumb 13..44, track below it.
        EXPECT_EQ(drv::pixel(bar, 6, 6), CellColour(0, 0));
        EXPECT_EQ(drv::pixel(bar, 6, 120), CellColour(1, 0));
        EXPECT_EQ(drv::pixel(bar, 6, 28), CellColour(2, 0));
        EXPECT_EQ(drv::pixel(bar, 6, 80), CellColour(3, 0));
        drv::move_to(bar, 6, 28);
        drv::run_until_idle();
        EXPECT_EQ(drv::pixel(bar, 6, 28), CellColour(2, 1));
        // Leaving the bar takes the hover look away.
        drv::move_to(host.m_hWnd, 150, 150);
        drv::run_until_idle();
        EXPECT_EQ(drv::pixel(bar, 6, 28), CellColour(2, 0));
        EXPECT_EQ(host.m_bar.m_hoverPart, kPartNone);
        drv::move_to(bar, 6, 28);
        drv::run_until_idle();
        EXPECT_EQ(drv::pixel(bar, 6, 28), CellColour(2, 1));
        drv::move_to(bar, 6, 6);
        drv::run_until_idle();
        EXPECT_EQ(drv::pixel(bar, 6, 28), CellColour(2, 0));
        EXPECT_EQ(drv::pixel(bar, 6, 6), CellColour(0, 1));
        drv::mouse_down(bar, 6, 6);
        drv::run_until_idle();
        EXPECT_EQ(drv::pixel(bar, 6, 6), CellColour(0, 2));
        drv::mouse_up(bar, 6, 6);
        drv::run_until_idle();
        EXPECT_EQ(drv::pixel(bar, 6, 6), CellColour(0, 0));
    });
    run();
}

// Held: the code at the press, again at 500 ms, then every 100 ms, until the release.
TEST_F(SkinScrollBarTest, HeldArrowRepeats)
{
    drv::step([&] {
        drv::mouse_down(host.m_bar.m_hWnd, 6, 120);
        drv::run_until_idle();
        EXPECT_EQ(count(), 1u);
        after(499);
        EXPECT_EQ(count(), 1u);
        after(1);
        EXPECT_EQ(count(), 2u);
        after(99);
        EXPECT_EQ(count(), 2u);
        after(1);
        EXPECT_EQ(count(), 3u);
        after(100);
        EXPECT_EQ(count(), 4u);
        drv::mouse_up(host.m_bar.m_hWnd, 6, 120);
        drv::run_until_idle();
        after(1000);
        EXPECT_EQ(host.m_scrolls, Scrolls(4, {SB_LINEDOWN, 0}));
        EXPECT_EQ(host.m_bar.GetScrollPos(), 4);
        EXPECT_EQ(host.m_bar.m_pressedPart, kPartNone);
        EXPECT_EQ(::GetCapture(), nullptr);
    });
    run();
}

TEST_F(SkinScrollBarTest, RepeatEnds)
{
    struct Case {
        const char* name;
        int pos;
        int y;           // pressed here and held for a second
        size_t scrolls;  // sent meanwhile
        int endPos;
    };
    const Case cases[] = {
        // The line-up arrow stops at the minimum.
        {"line up at the top", 0, 5, 1, 0},
        // The line-down arrow looks at the maximum itself, which a position never reaches: it keeps going.
        {"line down at the end", 20, 120, 7, 20},
        // A page area stops once the thumb has come under the pointer.
        {"page down to the pointer", 0, 110, 3, 20},
    };
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            host.m_scrolls.clear();
            host.m_bar.SetScrollPos(c.pos);
            drv::mouse_down(host.m_bar.m_hWnd, 6, c.y);
            drv::run_until_idle();
            after(500);
            for (int i = 0; i < 5; ++i) after(100);
            drv::mouse_up(host.m_bar.m_hWnd, 6, c.y);
            drv::run_until_idle();
            EXPECT_EQ(count(), c.scrolls);
            EXPECT_EQ(host.m_bar.GetScrollPos(), c.endPos);
        }
    });
    run();
}

// Losing the mouse capture ends the press: no repeat survives it and later moves do not drag.
TEST_F(SkinScrollBarTest, CaptureLossEndsThePress)
{
    drv::step([&] {
        HWND bar = host.m_bar.m_hWnd;
        drv::mouse_down(bar, 6, 120);
        drv::run_until_idle();
        ::SetCapture(host.m_hWnd);  // another window takes the mouse
        after(2000);
        EXPECT_EQ(count(), 1u);
        EXPECT_EQ(host.m_bar.m_pressedPart, kPartNone);
        ::ReleaseCapture();
        drv::mouse_up(bar, 6, 120);
        drv::run_until_idle();

        drv::mouse_down(bar, 6, 120);
        drv::run_until_idle();
        ::SendMessageW(bar, WM_CANCELMODE, 0, 0);
        EXPECT_EQ(::GetCapture(), nullptr);
        drv::mouse_up(bar, 6, 120);
        drv::run_until_idle();
        after(2000);
        EXPECT_EQ(count(), 2u);

        // A drag: the thumb is at the top after two line steps (pos 2, thumb 19..50).
        drv::mouse_down(bar, 6, 30);
        drv::run_until_idle();
        EXPECT_TRUE(host.m_bar.m_dragging);
        ::SetCapture(host.m_hWnd);
        EXPECT_FALSE(host.m_bar.m_dragging);
        ::ReleaseCapture();
        drv::move_to(bar, 6, 100);
        drv::run_until_idle();
        EXPECT_EQ(count(), 2u);
        SCROLLINFO si{};
        host.m_bar.GetScrollInfo(&si, SIF_ALL | SIF_TRACKPOS);
        EXPECT_EQ(si.nTrackPos, -1);
        EXPECT_EQ(si.nPos, 2);
        drv::mouse_up(bar, 6, 100);
    });
    run();
}

// Dragging past either end stops at the minimum and at the largest position, and reports each position once.
TEST_F(SkinScrollBarTest, DragIsClamped)
{
    drv::step([&] { drv::drag(host.m_bar.m_hWnd, 6, 28, 6, 400); });
    drv::step([&] {
        EXPECT_EQ(host.m_scrolls, (Scrolls{{SB_THUMBTRACK, 20}, {SB_THUMBPOSITION, 20}}));
        EXPECT_EQ(host.m_bar.GetScrollPos(), 20);
        host.m_scrolls.clear();
        drv::drag(host.m_bar.m_hWnd, 6, 97, 6, -300);
    });
    drv::step([&] {
        EXPECT_EQ(host.m_scrolls, (Scrolls{{SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 0}}));
        EXPECT_EQ(host.m_bar.GetScrollPos(), 0);
        host.m_scrolls.clear();
        // A small drag reports the positions it passes.
        drv::drag(host.m_bar.m_hWnd, 6, 28, 6, 48);
    });
    drv::step([&] {
        ASSERT_FALSE(host.m_scrolls.empty());
        EXPECT_EQ(host.m_scrolls.back(), (std::pair<UINT, int>{SB_THUMBPOSITION, 5}));
        for (size_t i = 1; i + 1 < host.m_scrolls.size(); ++i)
            EXPECT_GT(host.m_scrolls[i].second, host.m_scrolls[i - 1].second);
        // The second press of a double-click does nothing.
        host.m_scrolls.clear();
        drv::double_click(host.m_bar.m_hWnd, 6, 5);
        drv::run_until_idle();
        EXPECT_EQ(host.m_scrolls, (Scrolls(1, {SB_LINEUP, 0})));
    });
    run();
}

// An empty list (a view of 0 rows), no picture, a picture too small: nothing crashes, hangs or moves.
TEST_F(SkinScrollBarTest, EmptyListAndMissingPictures)
{
    CBitmap small;  // cells of 5 pixels: too small to draw a thumb from
    struct Case {
        const char* name;
        HBITMAP skin;
        SCROLLINFO info;
    };
    drv::step([&] {
        CClientDC screen(nullptr);
        small.CreateCompatibleBitmap(&screen, 45, 15);
        const Case cases[] = {
            {"empty list, view of 0 rows", theApp.m_scrollBarSkin, {sizeof(SCROLLINFO), SIF_ALL, 0, -1, 0, 0, 0}},
            {"empty list", theApp.m_scrollBarSkin, {sizeof(SCROLLINFO), SIF_ALL, 0, 8, 9, 0, 0}},
            {"no picture", nullptr, {sizeof(SCROLLINFO), SIF_ALL, 0, 28, 9, 0, 0}},
            {"picture too small", small, {sizeof(SCROLLINFO), SIF_ALL, 0, 28, 9, 0, 0}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            host.m_scrolls.clear();
            host.m_bar.setSkinBitmap(c.skin);
            SCROLLINFO si = c.info;
            host.m_bar.SetScrollInfo(&si, TRUE);
            host.m_bar.Invalidate();
            HWND bar = host.m_bar.m_hWnd;
            drv::move_to(bar, 6, 60);
            drv::run_until_idle();
            drv::drag(bar, 6, 60, 6, 100);
            drv::run_until_idle();
            drv::mouse_down(bar, 6, 120);
            drv::run_until_idle();
            after(700);
            drv::mouse_up(bar, 6, 120);
            drv::run_until_idle();
            SCROLLINFO out{};
            host.m_bar.GetScrollInfo(&out, SIF_ALL);
            for (const auto& s : host.m_scrolls) EXPECT_NE(s.first, UINT(SB_THUMBTRACK));
            EXPECT_LE(out.nPos, std::max(0, out.nMax - out.nMin - static_cast<int>(out.nPage) + 1));
            EXPECT_GE(out.nPos, 0);
        }
        EXPECT_FALSE(host.m_bar.canDraw());
    });
    run();
}

// The helper with which the dialog grows and shrinks a bar's range as rows come and go.
TEST_F(SkinScrollBarTest, AdjustScrollRange)
{
    struct Case {
        const char* name;
        int max, page, pos, delta;
        int wantMax, wantPos;
    };
    const Case cases[] = {
        {"an emptied list falls back to one page", 10, 9, 2, -20000, 8, 0},
        {"a row past one page", 8, 9, 0, 1, 9, 0},
        {"shrinking pulls the position back", 20, 9, 12, -5, 15, 7},
        {"growing keeps the position", 20, 9, 12, 3, 23, 12},
    };
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, c.max, static_cast<UINT>(c.page), c.pos, 0};
            host.m_bar.SetScrollInfo(&si, FALSE);
            adjustScrollRange(&host.m_bar, c.delta);
            SCROLLINFO out{};
            host.m_bar.GetScrollInfo(&out, SIF_ALL);
            EXPECT_EQ(out.nMax, c.wantMax);
            EXPECT_EQ(out.nPos, c.wantPos);
            EXPECT_EQ(out.nPage, static_cast<UINT>(c.page));
        }
    });
    run();
}

}  // namespace
