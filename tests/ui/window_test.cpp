// Top-level windows through the test driver: the shape of colour-keyed windows, window state, mouse capture
// and leave tracking, the notification-area fallback, and keyboard input from X keycodes to hooks and windows.
#include "ui_test_dialog.h"

#include "gdi_internal.h"
#include "window_internal.h"

#include <shellapi.h>
#include <winport_driver.h>

#include <QBackingStore>
#include <QWidget>

#include <gtest/gtest.h>

namespace drv = winport::driver;

namespace {

class UiWindowTest : public ::testing::Test {
protected:
    void SetUp() override { start_ui_test(); }
    void TearDown() override { finish_ui_test(); }
};

const AFX_DLGTEMPLATE kPlain = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"plain", nullptr, 0};

constexpr COLORREF kKey = RGB(0, 0, 255);
constexpr int kPicW = 40, kPicH = 30, kShownW = 60, kShownH = 45;  // stretched at 1.5

// A keyed picture without any blue outside the key: body, a band in a second colour, a hole, a staircase.
HBITMAP make_keyed_picture()
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kPicW, kPicH);
    HGDIOBJ old = SelectObject(dc, bmp);
    auto fill = [&](int l, int t, int r, int b, COLORREF c) {
        HBRUSH br = CreateSolidBrush(c);
        RECT rc{l, t, r, b};
        FillRect(dc, &rc, br);
        DeleteObject(br);
    };
    fill(0, 0, kPicW, kPicH, kKey);
    fill(3, 3, kPicW - 3, kPicH - 3, RGB(200, 60, 0));
    fill(3, 14, kPicW - 3, 20, RGB(40, 180, 0));
    fill(12, 9, 19, 16, kKey);
    for (int i = 0; i < 8; ++i) fill(25 + i, 5, 26 + i, 6 + i, kKey);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

void stretch(HDC to, HBITMAP picture, int mode)
{
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(from, picture);
    SetStretchBltMode(to, mode);
    StretchBlt(to, 0, 0, kShownW, kShownH, from, 0, 0, kPicW, kPicH, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
}

// The shape of a colour-keyed window is the nearest-scaled key region of its picture, and what shows inside
// it carries no blend of the key (the picture has no blue, so any blue is a key fringe).
TEST_F(UiWindowTest, KeyedShapeIsTheNearestScaledKeyRegion)
{
    static const AFX_DLGTEMPLATE kLayered = {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, 100, 100, kShownW, kShownH,
                                             u"layered", nullptr, 0};
    HBITMAP picture = make_keyed_picture();
    // The reference: the picture stretched nearest.
    HDC ref = CreateCompatibleDC(nullptr);
    HBITMAP ref_bmp = CreateCompatibleBitmap(ref, kShownW, kShownH);
    HGDIOBJ ref_old = SelectObject(ref, ref_bmp);
    stretch(ref, picture, COLORONCOLOR);

    struct Case {
        const char* name;
        bool key_after_paint;  // the key arrives after the window was painted without it
    };
    const Case cases[] = {{"key before the first paint", false}, {"key set after painting", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDialog dlg(kLayered);
        dlg.m_onInit = [&](CTestDialog& d) {
            if (!c.key_after_paint) SetLayeredWindowAttributes(d.m_hWnd, kKey, 0, LWA_COLORKEY);
        };
        dlg.m_onPaint = [&](CDC& dc) { stretch(dc.m_hDC, picture, HALFTONE); };
        if (c.key_after_paint) drv::step([&] { SetLayeredWindowAttributes(dlg.m_hWnd, kKey, 0, LWA_COLORKEY); });
        drv::step([&] {
            std::vector<COLORREF> shown;
            int w = 0, h = 0;
            ASSERT_TRUE(drv::capture(dlg.m_hWnd, &shown, &w, &h));
            ASSERT_EQ(w, kShownW);
            int wrong_shape = 0, fringe = 0, holes = 0;
            for (int y = 0; y < kShownH; ++y)
                for (int x = 0; x < kShownW; ++x) {
                    bool keyed = GetPixel(ref, x, y) == kKey;
                    holes += keyed;
                    bool in = drv::in_window_shape(dlg.m_hWnd, x, y);
                    if (in == keyed) ++wrong_shape;
                    COLORREF p = shown[size_t(y) * size_t(w) + size_t(x)];
                    if (in && GetBValue(p) != 0) ++fringe;
                }
            EXPECT_GT(holes, 0);
            EXPECT_EQ(wrong_shape, 0) << "shape differs from the nearest-scaled key region";
            EXPECT_EQ(fringe, 0) << "key-tinted pixels inside the shape";
            // Keyed pixels let clicks through; the picture takes them.
            EXPECT_EQ(drv::window_at_screen(100 + 1, 100 + 1), nullptr);
            EXPECT_EQ(drv::window_at_screen(100 + 30, 100 + 5), dlg.m_hWnd);
        });
        drv::step([&] { drv::key(VK_ESCAPE); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    SelectObject(ref, ref_old);
    DeleteObject(ref_bmp);
    DeleteDC(ref);
    DeleteObject(picture);
}

// Drawing into a painted colour-keyed window changes its shape exactly where the key comes or goes, also for
// changes that start and end inside a byte of the shape and leave the pixels next to them alone.
TEST_F(UiWindowTest, KeyedShapeFollowsSmallChanges)
{
    static const AFX_DLGTEMPLATE kLayered = {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, 100, 100, kShownW, kShownH,
                                             u"layered", nullptr, 0};
    constexpr COLORREF kBody = RGB(200, 60, 0);
    struct Case {
        const char* name;
        RECT rect;
        bool key;
    };
    const Case cases[] = {
        {"key across a byte boundary", {3, 2, 12, 5}, true},
        {"key inside one byte", {17, 7, 19, 9}, true},
        {"part of the key back", {5, 3, 9, 4}, false},
        {"key on whole bytes", {8, 20, 24, 21}, true},
        {"a whole row of key", {0, 30, kShownW, 31}, true},
        {"the last column", {kShownW - 1, 0, kShownW, kShownH}, true},
        {"everything back", {0, 0, kShownW, kShownH}, false},
    };
    CTestDialog dlg(kLayered);
    dlg.m_onInit = [&](CTestDialog& d) { SetLayeredWindowAttributes(d.m_hWnd, kKey, 0, LWA_COLORKEY); };
    dlg.m_onPaint = [&](CDC& dc) { dc.FillSolidRect(0, 0, kShownW, kShownH, kBody); };
    drv::step([&] {
        std::vector<bool> keyed(size_t(kShownW) * kShownH, false);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            HDC dc = GetDC(dlg.m_hWnd);
            HBRUSH brush = CreateSolidBrush(c.key ? kKey : kBody);
            FillRect(dc, &c.rect, brush);
            DeleteObject(brush);
            ReleaseDC(dlg.m_hWnd, dc);
            drv::run_until_idle();
            for (int y = c.rect.top; y < c.rect.bottom; ++y)
                for (int x = c.rect.left; x < c.rect.right; ++x) keyed[size_t(y) * kShownW + size_t(x)] = c.key;
            int wrong = 0;
            for (int y = 0; y < kShownH; ++y)
                for (int x = 0; x < kShownW; ++x)
                    wrong += drv::in_window_shape(dlg.m_hWnd, x, y) == keyed[size_t(y) * kShownW + size_t(x)];
            EXPECT_EQ(wrong, 0);
        }
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A hidden control draws nothing, neither through its own DC nor in its WM_PAINT: a skinned scroll bar that
// redraws itself while hidden must not leave its picture on the dialog.
TEST_F(UiWindowTest, HiddenControlsDrawNothing)
{
    constexpr COLORREF kDrawn = RGB(250, 0, 0);
    struct Case {
        const char* name;
        bool shown;
        bool inPaint;  // drawn in the control's WM_PAINT rather than through GetDC
    };
    const Case cases[] = {
        {"shown, GetDC", true, false},
        {"hidden, GetDC", false, false},
        {"hidden, WM_PAINT", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestDialog dlg(kPlain);
        HWND child = nullptr;
        drv::step([&] {
            child = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | (c.shown ? WS_VISIBLE : 0), 20, 20, 30, 30,
                                    dlg.m_hWnd, nullptr, nullptr, nullptr);
            ASSERT_NE(child, nullptr);
        });
        drv::step([&] {
            const COLORREF before = drv::pixel(dlg.m_hWnd, 35, 35);
            EXPECT_NE(before, kDrawn);
            HBRUSH brush = CreateSolidBrush(kDrawn);
            RECT all{0, 0, 30, 30};
            if (c.inPaint) {
                // Painted as a control paints: BeginPaint over the update region it was given while hidden.
                InvalidateRect(child, nullptr, FALSE);
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(child, &ps);
                FillRect(dc, &all, brush);
                EndPaint(child, &ps);
            } else {
                HDC dc = GetDC(child);
                FillRect(dc, &all, brush);
                ReleaseDC(child, dc);
            }
            DeleteObject(brush);
            EXPECT_EQ(drv::pixel(dlg.m_hWnd, 35, 35), c.shown ? kDrawn : before);
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// What is drawn into a shown window is what Qt shows (its backing-store image), and a size change keeps the
// pixels at the top-left, black elsewhere, until the window paints again.
TEST_F(UiWindowTest, DrawnPixelsAreShownAndOutliveASizeChange)
{
    constexpr COLORREF kDrawn = RGB(250, 30, 0);
    constexpr int kW = 200, kH = 100;  // kPlain's size
    CTestDialog dlg(kPlain);
    const auto shown = [&](int x, int y) {
        QBackingStore* store = winport::ui::window_widget(dlg.m_hWnd)->backingStore();
        const QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image) return COLORREF(CLR_INVALID);
        return winport::gdi::to_colorref(static_cast<const QImage*>(device)->pixel(x, y));
    };
    drv::step([&] {
        HDC dc = GetDC(dlg.m_hWnd);
        HBRUSH brush = CreateSolidBrush(kDrawn);
        RECT r{kW - 30, kH - 20, kW, kH};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(dlg.m_hWnd, dc);
        drv::run_until_idle();
        EXPECT_EQ(drv::pixel(dlg.m_hWnd, kW - 1, kH - 1), kDrawn);
        EXPECT_EQ(shown(kW - 1, kH - 1), kDrawn);
        EXPECT_NE(shown(kW - 31, kH - 1), kDrawn);

        // Without a repaint (no redraw asked), smaller, then larger again.
        const struct {
            int w, h;
            COLORREF corner, beyond;  // at (kW - 1, kH - 1) and just right of the old width
        } sizes[] = {{kW + 40, kH + 30, kDrawn, RGB(0, 0, 0)}, {kW - 10, kH - 5, CLR_INVALID, CLR_INVALID},
                     {kW + 20, kH + 10, RGB(0, 0, 0), RGB(0, 0, 0)}};
        for (const auto& s : sizes) {
            SCOPED_TRACE(s.w);
            MoveWindow(dlg.m_hWnd, 100, 100, s.w, s.h, FALSE);
            drv::run_until_idle();
            if (s.corner == CLR_INVALID) {
                EXPECT_EQ(drv::pixel(dlg.m_hWnd, s.w - 1, s.h - 1), kDrawn);
                EXPECT_EQ(shown(s.w - 1, s.h - 1), kDrawn);
                continue;
            }
            EXPECT_EQ(drv::pixel(dlg.m_hWnd, kW - 1, kH - 1), s.corner);
            EXPECT_EQ(shown(kW - 1, kH - 1), s.corner);
            EXPECT_EQ(drv::pixel(dlg.m_hWnd, s.w - 1, 0), s.beyond);
            EXPECT_EQ(shown(s.w - 1, 0), s.beyond);
        }
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// ShowWindow, EnableWindow and minimising change WS_VISIBLE, WS_DISABLED and WS_MINIMIZE without the
// style-change messages that SetWindowLong sends.
TEST_F(UiWindowTest, ShowEnableAndMinimiseChangeTheStyleQuietly)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        DWORD bit;
        bool set;
        UINT message;  // what the window is told instead (0: nothing checked)
    };
    const Case cases[] = {
        {"hide", [](HWND h) { ShowWindow(h, SW_HIDE); }, WS_VISIBLE, false, WM_SHOWWINDOW},
        {"show", [](HWND h) { ShowWindow(h, SW_SHOW); }, WS_VISIBLE, true, WM_SHOWWINDOW},
        {"disable", [](HWND h) { EnableWindow(h, FALSE); }, WS_DISABLED, true, WM_ENABLE},
        {"enable", [](HWND h) { EnableWindow(h, TRUE); }, WS_DISABLED, false, WM_ENABLE},
        {"minimise", [](HWND h) { ShowWindow(h, SW_MINIMIZE); }, WS_MINIMIZE, true, WM_SIZE},
        {"restore", [](HWND h) { ShowWindow(h, SW_RESTORE); }, WS_MINIMIZE, false, WM_SIZE},
    };
    CTestDialog dlg(kPlain);
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            dlg.m_log.clear();
            c.act(dlg.m_hWnd);
            drv::run_until_idle();
            DWORD style = static_cast<DWORD>(GetWindowLongW(dlg.m_hWnd, GWL_STYLE));
            EXPECT_EQ((style & c.bit) != 0, c.set);
            EXPECT_EQ(dlg.count(WM_STYLECHANGING) + dlg.count(WM_STYLECHANGED), 0u);
            EXPECT_GE(dlg.count(c.message), 1u);
        }
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd));
        EXPECT_FALSE(IsIconic(dlg.m_hWnd));
        // The recorder sees style messages where Windows sends them.
        dlg.m_log.clear();
        SetWindowLongW(dlg.m_hWnd, GWL_STYLE, GetWindowLongW(dlg.m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
        EXPECT_EQ(dlg.count(WM_STYLECHANGED), 1u);
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

CPoint lparam_point(const MSG& m) { return CPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)); }

// While a window has the capture, the mouse goes to it wherever the cursor is, in its client coordinates;
// ReleaseCapture tells it and the mouse goes back to the window under the cursor.
TEST_F(UiWindowTest, CaptureRoutesTheMouseToItsWindow)
{
    CTestDialog dlg(kPlain);
    drv::step([&] {
        drv::mouse_down(dlg.m_hWnd, 10, 10);
        SetCapture(dlg.m_hWnd);
        EXPECT_EQ(GetCapture(), dlg.m_hWnd);
        drv::run_until_idle();
        dlg.m_log.clear();
        drv::move_to_screen(500, 400);  // far outside the window
        drv::mouse_up(nullptr, 500, 400);
    });
    drv::step([&] {
        auto moves = dlg.logged(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(lparam_point(moves[0]), CPoint(400, 300));
        auto ups = dlg.logged(WM_LBUTTONUP);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ(lparam_point(ups[0]), CPoint(400, 300));
        dlg.m_log.clear();
        ReleaseCapture();
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(dlg.count(WM_CAPTURECHANGED), 1u);
        drv::move_to_screen(510, 410);
    });
    drv::step([&] {
        EXPECT_EQ(dlg.count(WM_MOUSEMOVE), 0u);  // not over the window any more
        drv::move_to(dlg.m_hWnd, 20, 30);
    });
    drv::step([&] {
        auto moves = dlg.logged(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(lparam_point(moves[0]), CPoint(20, 30));
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// TrackMouseEvent(TME_LEAVE): one WM_MOUSELEAVE when the mouse leaves, at once when it is not over the
// window; none after TME_CANCEL or once delivered until tracking is asked again.
TEST_F(UiWindowTest, TrackMouseEventPostsOneLeave)
{
    CTestDialog dlg(kPlain);
    auto track = [&](DWORD flags) {
        TRACKMOUSEEVENT t{sizeof(t), flags, dlg.m_hWnd, 0};
        EXPECT_TRUE(TrackMouseEvent(&t));
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        size_t leaves;
    };
    const Case cases[] = {
        {"tracked, the mouse stays", [&] { drv::move_to(dlg.m_hWnd, 10, 10); track(TME_LEAVE); drv::move_to(dlg.m_hWnd, 50, 50); }, 0},
        {"tracked, the mouse leaves", [&] { drv::move_to(dlg.m_hWnd, 10, 10); track(TME_LEAVE); drv::move_to_screen(900, 900); }, 1},
        {"left once: no second leave", [&] { drv::move_to_screen(900, 900); drv::move_to(dlg.m_hWnd, 10, 10); drv::move_to_screen(910, 910); }, 0},
        {"asked while outside: at once", [&] { drv::move_to_screen(900, 900); track(TME_LEAVE); }, 1},
        {"cancelled", [&] { drv::move_to(dlg.m_hWnd, 10, 10); track(TME_LEAVE); track(TME_LEAVE | TME_CANCEL); drv::move_to_screen(900, 900); }, 0},
    };
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            drv::run_until_idle();
            dlg.m_log.clear();
            c.act();
            drv::run_until_idle();
            EXPECT_EQ(dlg.count(WM_MOUSELEAVE), c.leaves);
        }
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

constexpr UINT WM_TEST_TRAY = WM_APP + 5;

NOTIFYICONDATAW icon_data(HWND hwnd)
{
    NOTIFYICONDATAW n{};
    n.cbSize = sizeof(n);
    n.hWnd = hwnd;
    n.uID = 7;
    n.uFlags = NIF_MESSAGE | NIF_TIP;
    n.uCallbackMessage = WM_TEST_TRAY;
    std::u16string tip = u"Tarvik";
    std::copy(tip.begin(), tip.end(), n.szTip);
    return n;
}

// Without a notification area, a window that hides behind its icon is minimised instead: it stays
// reachable, and restoring it does what a double-click on the icon would.
TEST_F(UiWindowTest, HidingBehindAnIconWithoutANotificationArea)
{
    drv::set_tray_available(false);
    CTestDialog dlg(kPlain);
    drv::step([&] {
        NOTIFYICONDATAW n = icon_data(dlg.m_hWnd);
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &n));
        EXPECT_TRUE(drv::tray_icon_shown(dlg.m_hWnd, 7));
        ShowWindow(dlg.m_hWnd, SW_HIDE);
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        EXPECT_TRUE(IsIconic(dlg.m_hWnd));
        QWidget* w = winport::ui::window_widget(dlg.m_hWnd);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        dlg.m_log.clear();
        w->showNormal();  // the user restores it from the task bar
    });
    drv::step([&] {
        EXPECT_FALSE(IsIconic(dlg.m_hWnd));
        auto calls = dlg.logged(WM_TEST_TRAY);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].wParam, 7u);
        EXPECT_EQ(calls[0].lParam, WM_LBUTTONDBLCLK);
        // Without the icon, hiding hides.
        NOTIFYICONDATAW n = icon_data(dlg.m_hWnd);
        EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &n));
        EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &n));
        EXPECT_FALSE(drv::tray_icon_shown(dlg.m_hWnd, 7));
        ShowWindow(dlg.m_hWnd, SW_HIDE);
        EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
    });
    drv::step([&] { dlg.EndDialog(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// With a notification area the window really hides, and the icon's clicks reach it.
TEST_F(UiWindowTest, HidingBehindAnIconWithANotificationArea)
{
    CTestDialog dlg(kPlain);
    drv::step([&] {
        NOTIFYICONDATAW n = icon_data(dlg.m_hWnd);
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &n));
        EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &n));  // one icon per window and id
        ShowWindow(dlg.m_hWnd, SW_HIDE);
        EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
        dlg.m_log.clear();
        drv::tray_event(dlg.m_hWnd, 7, WM_LBUTTONDBLCLK);
    });
    drv::step([&] {
        auto calls = dlg.logged(WM_TEST_TRAY);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].lParam, WM_LBUTTONDBLCLK);
        NOTIFYICONDATAW n = icon_data(dlg.m_hWnd);
        EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &n));
    });
    drv::step([&] { dlg.EndDialog(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// X keycodes (evdev code + 8) to virtual keys by physical key: left and right modifiers stay apart, the
// keys Windows calls extended are flagged, and the keypad keys are their own.
TEST(KeycodeTable, PhysicalKeysToVirtualKeys)
{
    struct Case {
        const char* name;
        unsigned keycode;
        DWORD vk;
        DWORD scan;
        bool extended;
    };
    const Case cases[] = {
        {"left shift", 50, VK_LSHIFT, 0x2A, false},     {"right shift", 62, VK_RSHIFT, 0x36, false},
        {"left ctrl", 37, VK_LCONTROL, 0x1D, false},    {"right ctrl", 105, VK_RCONTROL, 0x1D, true},
        {"left alt", 64, VK_LMENU, 0x38, false},        {"right alt", 108, VK_RMENU, 0x38, true},
        {"left win", 133, VK_LWIN, 0x5B, true},         {"right win", 134, VK_RWIN, 0x5C, true},
        {"main enter", 36, VK_RETURN, 0x1C, false},     {"keypad enter", 104, VK_RETURN, 0x1C, true},
        {"keypad slash", 106, VK_DIVIDE, 0x35, true},   {"main slash", 61, VK_OEM_2, 0x35, false},
        {"up arrow", 111, VK_UP, 0x48, true},           {"keypad 8", 80, VK_NUMPAD8, 0x48, false},
        {"insert", 118, VK_INSERT, 0x52, true},         {"keypad 0", 90, VK_NUMPAD0, 0x52, false},
        {"delete", 119, VK_DELETE, 0x53, true},         {"keypad point", 91, VK_DECIMAL, 0x53, false},
        {"print screen", 107, VK_SNAPSHOT, 0x37, true}, {"keypad star", 63, VK_MULTIPLY, 0x37, false},
        {"num lock", 77, VK_NUMLOCK, 0x45, true},       {"pause", 127, VK_PAUSE, 0x45, false},
        {"escape", 9, VK_ESCAPE, 0x01, false},          {"A", 38, 'A', 0x1E, false},
        {"F12", 96, VK_F12, 0x58, false},               {"menu", 135, VK_APPS, 0x5D, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD vk = 0, scan = 0;
        bool ext = false;
        ASSERT_TRUE(winport::ui::keycode_to_vk(c.keycode, &vk, &scan, &ext));
        EXPECT_EQ(vk, c.vk);
        EXPECT_EQ(scan, c.scan);
        EXPECT_EQ(ext, c.extended);
    }
    // Codes without a key.
    for (unsigned keycode : {0u, 7u, 8u, 255u}) {
        DWORD vk = 0, scan = 0;
        bool ext = false;
        EXPECT_FALSE(winport::ui::keycode_to_vk(keycode, &vk, &scan, &ext)) << keycode;
    }
    // The driver presses the main Enter unless asked for the keypad's.
    DWORD scan = 0;
    EXPECT_TRUE(winport::ui::vk_to_scan(VK_RETURN, true, &scan));
    EXPECT_EQ(scan, 0x1Cu);
    EXPECT_FALSE(winport::ui::vk_is_extended(VK_RETURN));
    EXPECT_TRUE(winport::ui::vk_is_extended(VK_RCONTROL));
}

struct HookSeen {
    DWORD vk;
    DWORD flags;
};
std::vector<HookSeen> g_hook_seen;

// Swallows A and both Enters; lets everything else through.
LRESULT CALLBACK swallowing_hook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION) {
        auto* k = reinterpret_cast<KBDLLHOOKSTRUCT*>(lp);
        g_hook_seen.push_back({k->vkCode, k->flags});
        if (k->vkCode == 'A' || k->vkCode == VK_RETURN) return 1;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// A key the low-level hook swallows reaches no window; the hook sees the extended flag of the key pressed.
TEST_F(UiWindowTest, SwallowedKeysReachNoWindow)
{
    g_hook_seen.clear();
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, swallowing_hook, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    CTestDialog dlg(kPlain);
    drv::step([&] {
        dlg.m_log.clear();
        drv::key('A');
        drv::key(VK_RETURN);         // would end the dialog with IDOK
        drv::key(VK_RETURN, true);   // the keypad's
        drv::key('B');
    });
    drv::step([&] {
        std::vector<WPARAM> downs;
        for (const MSG& m : dlg.logged(WM_KEYDOWN)) downs.push_back(m.wParam);
        EXPECT_EQ(downs, std::vector<WPARAM>({'B'}));
        ASSERT_EQ(g_hook_seen.size(), 8u);  // down and up of each
        EXPECT_EQ(g_hook_seen[2].vk, DWORD(VK_RETURN));
        EXPECT_EQ(g_hook_seen[2].flags & LLKHF_EXTENDED, 0u);
        EXPECT_EQ(g_hook_seen[4].vk, DWORD(VK_RETURN));
        EXPECT_EQ(g_hook_seen[4].flags & LLKHF_EXTENDED, DWORD(LLKHF_EXTENDED));
        EXPECT_EQ(g_hook_seen[5].flags & LLKHF_UP, DWORD(LLKHF_UP));
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    UnhookWindowsHookEx(hook);
}

}  // namespace
