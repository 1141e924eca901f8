// Under Xvfb: a real X11 double click and key press (made with XTest from another connection) reach a
// button-up handler that polls the queue with PeekMessageW until what it waits for comes. The double-click
// arrives inside the first wait, so that click is dropped and only the second acts; a key pressed during the
// second wait is handled inside it, and ends it.
#include <windows.h>

#include <commctrl.h>

#include "x11_user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_pointer_seen{false};
std::atomic<int> g_waits{0};
std::atomic<bool> g_done{false};
std::vector<std::string> g_trace;  // GUI thread only
int g_depth = 0;                   // > 0 while a wait runs

// Dispatches what arrives until a double-click (true) or the A key (false) has been handled; the time limit
// only ends a test whose input never comes.
bool wait_for_double_click_or_key(DWORD ms)
{
    ++g_depth;
    ++g_waits;
    bool dbl = false;
    DWORD t0 = GetTickCount();
    while (GetTickCount() - t0 <= ms) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) continue;
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        if (m.message == WM_LBUTTONDBLCLK) {
            dbl = true;
            break;
        }
        if (m.message == WM_KEYDOWN && m.wParam == 'A') break;
    }
    --g_depth;
    return dbl;
}

LRESULT CALLBACK panel_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_MOUSEMOVE: g_pointer_seen = true; break;
    case WM_LBUTTONDOWN: g_trace.push_back("down"); break;
    case WM_LBUTTONDBLCLK: g_trace.push_back(g_depth ? "dblclk in wait" : "dblclk"); break;
    case WM_KEYDOWN:
        if (wp == 'A') g_trace.push_back(g_depth ? "key in wait" : "key");
        break;
    case WM_LBUTTONUP:
        g_trace.push_back("up");
        g_trace.push_back(wait_for_double_click_or_key(10000) ? "dropped" : "act");
        if (g_trace.back() == "act") g_done = true;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The user: points at the window until it reports the pointer, clicks, clicks again while the first
// click's handler waits, then presses a key while the second one waits.
void play_user(int x, int y, std::atomic<bool>* ok)
{
    x11user::User user;
    if (!user.connected()) return;
    if (!user.point_at(x, y, [] { return g_pointer_seen.load(); })) return;
    user.click();
    if (!x11user::User::wait_until([] { return g_waits.load() >= 1; })) return;
    user.click();
    if (!x11user::User::wait_until([] { return g_waits.load() >= 2; })) return;
    user.type_letter_a();
    *ok = true;
}

HWND make_panel()
{
    static bool registered = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = panel_proc;
        wc.lpszClassName = u"WaitingPanel";
        return InitCommonControlsEx(&icc) && RegisterClassW(&wc);
    }();
    if (!registered) return nullptr;
    return CreateWindowExW(0, u"WaitingPanel", u"panel", WS_POPUP | WS_VISIBLE, 200, 150, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
}

TEST(RealInput, DoubleClickAndKeyReachAWaitingHandler)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    HWND hwnd = make_panel();
    ASSERT_NE(hwnd, nullptr);
    RECT r;
    GetWindowRect(hwnd, &r);

    std::atomic<bool> user_ok{false};
    std::thread user(play_user, (r.left + r.right) / 2, (r.top + r.bottom) / 2, &user_ok);
    DWORD start = GetTickCount();
    SetTimer(hwnd, 1, 50, nullptr);
    MSG m;
    while (!g_done && GetTickCount() - start < 20000 && GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    user.join();
    KillTimer(hwnd, 1);
    EXPECT_TRUE(user_ok);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"down", "up", "dblclk in wait", "dropped", "up", "key in wait", "act"}));
    DestroyWindow(hwnd);
}

// Timers run only in a message loop: the first one that fires after TrackPopupMenu was called runs in the
// menu's own loop, so the menu is up and takes the keys.
std::atomic<bool> g_menu_up{false};
void CALLBACK note_menu_up(HWND, UINT, UINT_PTR, DWORD) { g_menu_up = true; }

// A submenu on the real display, chosen with the keyboard: down onto the submenu, right into it, down to
// its second item, Enter.
TEST(RealInput, NestedPopupMenuOnScreen)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    HWND hwnd = make_panel();
    ASSERT_NE(hwnd, nullptr);
    HMENU top = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 1135, u"Press");
    AppendMenuW(sub, MF_STRING, 1136, u"Release");
    AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Left Click");
    AppendMenuW(top, MF_STRING, 1147, u"Delete");
    std::atomic<bool> closed{false};
    std::thread user([&closed] {
        x11user::User u;
        if (x11user::User::wait_until([] { return g_menu_up.load(); }, 20000)) {
            const char* const keys[] = {"Down", "Right", "Down", "Return"};
            u.press_keys(keys, 4);
        }
        // Never leave the menu open: a test that failed to choose still ends.
        if (!x11user::User::wait_until([&closed] { return closed.load(); }, 3000)) {
            const char* const esc[] = {"Escape", "Escape"};
            u.press_keys(esc, 2);
        }
    });
    RECT r;
    GetWindowRect(hwnd, &r);
    SetTimer(hwnd, 2, 10, note_menu_up);
    BOOL chosen = TrackPopupMenu(top, TPM_RETURNCMD | TPM_LEFTBUTTON, r.left + 20, r.top + 20, 0, hwnd, nullptr);
    KillTimer(hwnd, 2);
    closed = true;
    user.join();
    EXPECT_EQ(chosen, 1136);
    EXPECT_TRUE(DestroyMenu(top));
    DestroyWindow(hwnd);
}

}  // namespace
