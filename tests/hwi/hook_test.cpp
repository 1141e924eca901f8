// The keystroke hook: keystrokes fed through the low-level keyboard chain reach the window as WM_HWI_KEYEVENT.
#include <gtest/gtest.h>

#include <vector>

#include "CQL60HWI.h"
#include "user_internal.h"

namespace {

HWND make_window()
{
    static ATOM atom = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"HwiHookTestWindow";
        return RegisterClassExW(&wc);
    }();
    EXPECT_NE(atom, 0);
    return CreateWindowExW(0, u"HwiHookTestWindow", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

struct KeyEvent {
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const KeyEvent& o) const { return wParam == o.wParam && lParam == o.lParam; }
};

class HwiKeyboardHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_wnd = make_window();
        ASSERT_TRUE(m_wnd);
    }
    void TearDown() override
    {
        UninstallHook();
        DestroyWindow(m_wnd);
    }

    // True when the keystroke was swallowed.
    static bool key(DWORD vk, DWORD flags = 0) { return winport::feed_keyboard_ll(vk, 0, flags, 0); }

    std::vector<KeyEvent> events(HWND wnd = nullptr)
    {
        std::vector<KeyEvent> out;
        MSG msg;
        while (PeekMessageW(&msg, wnd ? wnd : m_wnd, WM_HWI_KEYEVENT, WM_HWI_KEYEVENT, PM_REMOVE))
            out.push_back({msg.wParam, msg.lParam});
        return out;
    }

    HWND m_wnd = nullptr;
};

TEST_F(HwiKeyboardHook, ShiftPressAndRelease)
{
    InstallHook(m_wnd);
    EXPECT_TRUE(key(VK_LSHIFT));
    EXPECT_TRUE(key(VK_LSHIFT, LLKHF_UP));
    EXPECT_EQ(events(), (std::vector<KeyEvent>{{0xA0, 0}, {0xA0 | HWI_KEY_UP, 0}}));
}

TEST_F(HwiKeyboardHook, AltAIsASystemKeystroke)
{
    InstallHook(m_wnd);
    key(VK_LMENU);
    key('A');
    key('A', LLKHF_UP);
    key(VK_LMENU, LLKHF_UP);
    const std::vector<KeyEvent> got = events();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], (KeyEvent{0x41 | HWI_KEY_SYSTEM, 0}));
    EXPECT_EQ(got[2], (KeyEvent{0x41 | HWI_KEY_SYSTEM | HWI_KEY_UP, 0}));
}

TEST_F(HwiKeyboardHook, ExtendedKeys)
{
    InstallHook(m_wnd);
    key(VK_RCONTROL, LLKHF_EXTENDED);
    key(VK_LCONTROL);
    EXPECT_EQ(events(), (std::vector<KeyEvent>{{VK_RCONTROL, HWI_KEY_EXTENDED}, {VK_LCONTROL, 0}}));
}

TEST_F(HwiKeyboardHook, UninstallLetsKeystrokesThrough)
{
    InstallHook(m_wnd);
    EXPECT_TRUE(winport::keyboard_hook_installed());
    UninstallHook();
    EXPECT_FALSE(winport::keyboard_hook_installed());
    EXPECT_FALSE(key('B'));
    EXPECT_TRUE(events().empty());
    UninstallHook();  // a second removal is harmless
    EXPECT_FALSE(winport::keyboard_hook_installed());
    InstallHook(m_wnd);
    EXPECT_TRUE(key('C'));
    EXPECT_EQ(events(), (std::vector<KeyEvent>{{'C', 0}}));
}

TEST_F(HwiKeyboardHook, SecondInstallReplacesTheFirst)
{
    HWND other = make_window();
    ASSERT_TRUE(other);
    InstallHook(m_wnd);
    InstallHook(other);
    EXPECT_TRUE(key('D'));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(events(other), (std::vector<KeyEvent>{{'D', 0}}));
    // One removal leaves no hook behind.
    UninstallHook();
    EXPECT_FALSE(winport::keyboard_hook_installed());
    EXPECT_FALSE(key('E'));
    DestroyWindow(other);
}

}  // namespace
