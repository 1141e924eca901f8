// Under Xvfb: the layer's key state follows the real keyboard (XTest) when keys go down or up while another
// program has the focus. Back on our window the key state, the key messages and the characters they make are
// the keyboard's; GetAsyncKeyState is the keyboard's at the call.
#include <windows.h>

#include <commctrl.h>

#include "x11_other_client.h"
#include "x11_user.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

std::vector<MSG> g_messages;  // the key, character and left-button messages the window got

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN: g_messages.push_back(MSG{hwnd, msg, wp, lp, 0, {0, 0}}); break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Dispatches what comes until ready() holds; false after ten seconds without it.
bool pump_until(const std::function<bool()>& ready)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (ready()) return true;
        if (GetTickCount() - start > 10000) return false;
        Sleep(1);
    }
}

bool held(int vk) { return GetKeyState(vk) < 0; }
bool held_now(int vk) { return GetAsyncKeyState(vk) < 0; }
bool toggled(int vk) { return GetKeyState(vk) & 1; }

// The first message of a kind for a key since the index; nullptr if none.
const MSG* message_since(size_t from, UINT msg, WPARAM wp)
{
    for (size_t i = from; i < g_messages.size(); ++i)
        if (g_messages[i].message == msg && g_messages[i].wParam == wp) return &g_messages[i];
    return nullptr;
}

// Whether the key came up since the index, as a plain or a system key.
bool released_since(size_t from, WPARAM vk)
{
    return message_since(from, WM_KEYUP, vk) || message_since(from, WM_SYSKEYUP, vk);
}

class KeyStateAcrossFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        static bool registered = [] {
            INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};  // the GUI thread is this one
            if (!InitCommonControlsEx(&icc)) return false;
            WNDCLASSW wc{};
            wc.lpfnWndProc = window_proc;
            wc.lpszClassName = u"KeyStateWindow";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        hwnd_ = CreateWindowExW(0, u"KeyStateWindow", u"keys", WS_POPUP | WS_VISIBLE, 200, 150, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ASSERT_TRUE(user_.connected() && other_.connected());
        g_messages.clear();
        come_back();
    }
    void TearDown() override
    {
        if (hwnd_) DestroyWindow(hwnd_);
    }

    // Our window takes the focus, once it is on the screen: a key typed then reaches it.
    void come_back()
    {
        const size_t from = g_messages.size();
        ASSERT_TRUE(pump_until([&] {
            if (released_since(from, VK_F2)) return true;
            user_.focus_window_at(350, 250);
            user_.press_key("F2", true);
            user_.press_key("F2", false);
            return false;
        })) << "the window never got the focus";
    }
    // A key pressed or released on our window, once the window has seen it.
    void press_here(const char* key, int vk, bool down)
    {
        user_.press_key(key, down);
        ASSERT_TRUE(pump_until([&] { return held(vk) == down; })) << key << " never reached the window";
    }
    void go_away() { other_.take_focus(); }
    // The A key typed here comes as a plain key and makes a plain "a".
    void expect_plain_a()
    {
        const size_t from = g_messages.size();
        user_.press_key("a", true);
        user_.press_key("a", false);
        ASSERT_TRUE(pump_until([&] { return released_since(from, 'A'); }));
        const MSG* down = message_since(from, WM_KEYDOWN, 'A');
        ASSERT_NE(down, nullptr) << "A came as a system key";
        EXPECT_EQ(down->lParam & (1 << 29), 0) << "A came with the Alt bit";
        EXPECT_NE(message_since(from, WM_CHAR, u'a'), nullptr) << "A did not make a plain a";
    }

    HWND hwnd_ = nullptr;
    x11user::User user_;
    x11user::OtherClient other_;
};

// Held on our window, let go while the other program has the focus: the keyboard has the key up at once, and our
// window, once it has the focus again, reads it up and gets plain keys.
TEST_F(KeyStateAcrossFocus, ModifierReleasedElsewhereIsUpOnReturn)
{
    struct Case {
        const char* key;
        int vk;
        int generic;
    };
    const Case cases[] = {
        {"Shift_L", VK_LSHIFT, VK_SHIFT},     {"Shift_R", VK_RSHIFT, VK_SHIFT}, {"Control_L", VK_LCONTROL, VK_CONTROL},
        {"Control_R", VK_RCONTROL, VK_CONTROL}, {"Alt_L", VK_LMENU, VK_MENU},     {"Super_L", VK_LWIN, VK_LWIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        press_here(c.key, c.vk, true);
        EXPECT_TRUE(held(c.generic));
        go_away();
        user_.press_key(c.key, false);
        EXPECT_FALSE(held_now(c.vk));
        EXPECT_FALSE(held_now(c.generic));
        // No key or click on the way back: the focus alone brings the state in line.
        user_.focus_window_at(350, 250);
        EXPECT_TRUE(pump_until([&] { return !held(c.vk); })) << "still held on return";
        EXPECT_FALSE(held(c.generic));
        expect_plain_a();
    }
}

// Pressed while the other program has the focus and still held when our window gets it back: down for the
// keyboard at once, down for our window on its return, and its release reaches the window.
TEST_F(KeyStateAcrossFocus, ModifierPressedElsewhereIsDownOnReturn)
{
    go_away();
    user_.press_key("Shift_R", true);
    EXPECT_TRUE(held_now(VK_RSHIFT));
    EXPECT_TRUE(held_now(VK_SHIFT));
    EXPECT_FALSE(held_now(VK_LSHIFT));
    user_.focus_window_at(350, 250);
    ASSERT_TRUE(pump_until([] { return held(VK_RSHIFT); })) << "Shift held on return reads up";
    EXPECT_TRUE(held(VK_SHIFT));
    EXPECT_FALSE(held(VK_LSHIFT));
    const size_t from = g_messages.size();
    press_here("Shift_R", VK_RSHIFT, false);
    EXPECT_NE(message_since(from, WM_KEYUP, VK_SHIFT), nullptr);
    expect_plain_a();
}

// Caps Lock and Num Lock toggled while the other program has the focus: our window reads the toggles the
// keyboard has when it gets the focus back.
TEST_F(KeyStateAcrossFocus, LockTogglesFollowTheKeyboardOnReturn)
{
    struct Case {
        const char* key;
        int vk;
    };
    for (const Case& c : {Case{"Caps_Lock", VK_CAPITAL}, Case{"Num_Lock", VK_NUMLOCK}}) {
        SCOPED_TRACE(c.key);
        const bool before = toggled(c.vk);
        for (bool on : {!before, before}) {
            go_away();
            user_.press_key(c.key, true);
            user_.press_key(c.key, false);
            user_.focus_window_at(350, 250);
            EXPECT_TRUE(pump_until([&] { return toggled(c.vk) == on; })) << "toggle " << !on << " on return";
        }
    }
}

// A key another program sends to our window while it has not the focus carries the keyboard's state with it: Alt
// released elsewhere is up for that key, with no focus change to tell it.
TEST_F(KeyStateAcrossFocus, KeySentWhileAwayCarriesTheKeyboardState)
{
    press_here("Alt_L", VK_LMENU, true);
    go_away();
    user_.press_key("Alt_L", false);
    const size_t from = g_messages.size();
    user_.send_key_to_window_at(350, 250, "F4", true);
    user_.send_key_to_window_at(350, 250, "F4", false);
    ASSERT_TRUE(pump_until([&] { return released_since(from, VK_F4); }))
        << "the sent key never reached the window";
    const MSG* down = message_since(from, WM_KEYDOWN, VK_F4);
    ASSERT_NE(down, nullptr) << "F4 came as a system key";
    EXPECT_EQ(down->lParam & (1 << 29), 0);
    EXPECT_FALSE(held(VK_MENU));
    EXPECT_TRUE(IsWindow(hwnd_));
}

// The same for a click: Shift released elsewhere is not in the click's flags.
TEST_F(KeyStateAcrossFocus, ClickSentWhileAwayCarriesTheKeyboardState)
{
    press_here("Shift_L", VK_LSHIFT, true);
    go_away();
    user_.press_key("Shift_L", false);
    const size_t from = g_messages.size();
    user_.send_click_to_window_at(350, 250);
    ASSERT_TRUE(pump_until([&] { return message_since(from, WM_LBUTTONDOWN, MK_LBUTTON) ||
                                        message_since(from, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT); }))
        << "the sent click never reached the window";
    EXPECT_NE(message_since(from, WM_LBUTTONDOWN, MK_LBUTTON), nullptr) << "the click came with Shift";
    EXPECT_FALSE(held(VK_SHIFT));
}

}  // namespace
