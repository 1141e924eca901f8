// Low-level keyboard hooks: chain order, swallowing, CallNextHookEx, unhooking and what the hooks see.
#include "user_fixture.h"

#include <thread>

using namespace usertest;

namespace {

struct Call {
    char hook;
    int code;
    WPARAM msg;
    DWORD vk;
    DWORD flags;
};
std::vector<Call> g_calls;
bool g_b_swallows = false;
bool g_b_passes_on = true;
HHOOK g_a = nullptr;
bool g_b_unhooks_a = false;

Call record(char name, int code, WPARAM wp, LPARAM lp)
{
    auto* kb = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    Call c{name, code, wp, kb->vkCode, kb->flags};
    g_calls.push_back(c);
    return c;
}

LRESULT CALLBACK hook_a(int code, WPARAM wp, LPARAM lp)
{
    record('A', code, wp, lp);
    return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK hook_b(int code, WPARAM wp, LPARAM lp)
{
    record('B', code, wp, lp);
    if (g_b_unhooks_a) UnhookWindowsHookEx(g_a);
    if (g_b_swallows) return 1;
    return g_b_passes_on ? CallNextHookEx(nullptr, code, wp, lp) : 0;
}

class Hooks : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        g_calls.clear();
        g_b_swallows = false;
        g_b_passes_on = true;
        g_b_unhooks_a = false;
    }
    void TearDown() override
    {
        for (HHOOK h : installed_) UnhookWindowsHookEx(h);
        UserTest::TearDown();
    }
    HHOOK install(HOOKPROC proc)
    {
        HHOOK h = SetWindowsHookExW(WH_KEYBOARD_LL, proc, nullptr, 0);
        EXPECT_NE(h, nullptr);
        installed_.push_back(h);
        return h;
    }
    std::string order() const
    {
        std::string s;
        for (const Call& c : g_calls) s += c.hook;
        return s;
    }

private:
    std::vector<HHOOK> installed_;
};

TEST_F(Hooks, ChainRunsNewestFirstAndSwallowingStopsIt)
{
    g_a = install(hook_a);
    install(hook_b);
    struct Case {
        const char* name;
        bool b_swallows;
        bool b_passes_on;
        const char* order;
        bool swallowed;
    };
    const Case cases[] = {
        {"B passes on with CallNextHookEx", false, true, "BA", false},
        {"B swallows", true, false, "B", true},
        {"B neither swallows nor passes on", false, false, "B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        g_b_swallows = c.b_swallows;
        g_b_passes_on = c.b_passes_on;
        EXPECT_EQ(winport::feed_keyboard_ll('Q', 0x10, 0, 1), c.swallowed);
        EXPECT_EQ(order(), c.order);
        for (const Call& call : g_calls) EXPECT_EQ(call.code, HC_ACTION);
    }
}

TEST_F(Hooks, CallNextHookExOutsideAChainReturnsZero)
{
    EXPECT_EQ(CallNextHookEx(nullptr, HC_ACTION, WM_KEYDOWN, 0), 0);
}

TEST_F(Hooks, UnhookingEndsTheHookAndTwiceFails)
{
    EXPECT_FALSE(winport::keyboard_hook_installed());
    HHOOK a = SetWindowsHookExW(WH_KEYBOARD_LL, hook_a, nullptr, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(winport::keyboard_hook_installed());
    EXPECT_TRUE(UnhookWindowsHookEx(a));
    EXPECT_FALSE(winport::keyboard_hook_installed());
    EXPECT_FALSE(winport::feed_keyboard_ll('Q', 0x10, 0, 1));
    EXPECT_TRUE(g_calls.empty());
    SetLastError(0);
    EXPECT_FALSE(UnhookWindowsHookEx(a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
    // Handles are not reused: a new hook does not revive the old handle.
    HHOOK again = install(hook_a);
    EXPECT_NE(again, a);
    EXPECT_FALSE(UnhookWindowsHookEx(a));
}

TEST_F(Hooks, HookRemovedWhileTheChainRunsIsSkipped)
{
    g_a = SetWindowsHookExW(WH_KEYBOARD_LL, hook_a, nullptr, 0);
    install(hook_b);
    g_b_unhooks_a = true;
    winport::feed_keyboard_ll('Q', 0x10, 0, 1);
    EXPECT_EQ(order(), "B");
}

TEST_F(Hooks, RefusedInstallations)
{
    struct Case {
        const char* name;
        int id;
        HOOKPROC proc;
        DWORD tid;
        DWORD error;
    };
    const Case cases[] = {
        {"keyboard hook", WH_KEYBOARD, hook_a, 0, ERROR_INVALID_HOOK_FILTER},
        {"low-level mouse hook", WH_MOUSE_LL, hook_a, 0, ERROR_INVALID_HOOK_FILTER},
        {"CBT hook", WH_CBT, hook_a, 0, ERROR_INVALID_HOOK_FILTER},
        {"unknown id", 99, hook_a, 0, ERROR_INVALID_HOOK_FILTER},
        {"no procedure", WH_KEYBOARD_LL, nullptr, 0, ERROR_INVALID_FILTER_PROC},
        {"tied to a thread", WH_KEYBOARD_LL, hook_a, GetCurrentThreadId(), ERROR_GLOBAL_ONLY_HOOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(SetWindowsHookExW(c.id, c.proc, nullptr, c.tid), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(winport::keyboard_hook_installed());
}

// What a hook sees for a sequence of physical keystrokes.
TEST_F(Hooks, KeystrokesAsHooksSeeThem)
{
    install(hook_a);
    struct Key {
        const char* name;
        DWORD vk, scan, flags;  // as fed
        WPARAM msg;             // as seen
        DWORD seen_vk, seen_flags;
    };
    const Key keys[] = {
        {"left shift down", VK_SHIFT, 0x2A, 0, WM_KEYDOWN, VK_LSHIFT, 0},
        {"left shift up", VK_SHIFT, 0x2A, LLKHF_UP, WM_KEYUP, VK_LSHIFT, LLKHF_UP},
        {"right shift down", VK_SHIFT, 0x36, 0, WM_KEYDOWN, VK_RSHIFT, 0},
        {"right shift up", VK_RSHIFT, 0x36, LLKHF_UP, WM_KEYUP, VK_RSHIFT, LLKHF_UP},
        {"left alt down", VK_MENU, 0x38, 0, WM_SYSKEYDOWN, VK_LMENU, LLKHF_ALTDOWN},
        {"A with alt", 'A', 0x1E, 0, WM_SYSKEYDOWN, 'A', LLKHF_ALTDOWN},
        {"A up with alt", 'A', 0x1E, LLKHF_UP, WM_SYSKEYUP, 'A', LLKHF_UP | LLKHF_ALTDOWN},
        {"left alt up", VK_LMENU, 0x38, LLKHF_UP, WM_KEYUP, VK_LMENU, LLKHF_UP},
        {"right ctrl down", VK_CONTROL, 0x1D, LLKHF_EXTENDED, WM_KEYDOWN, VK_RCONTROL, LLKHF_EXTENDED},
        {"right alt with ctrl", VK_MENU, 0x38, LLKHF_EXTENDED, WM_KEYDOWN, VK_RMENU, LLKHF_EXTENDED | LLKHF_ALTDOWN},
        {"A with ctrl and alt", 'A', 0x1E, 0, WM_KEYDOWN, 'A', LLKHF_ALTDOWN},
        {"right alt up", VK_RMENU, 0x38, LLKHF_UP | LLKHF_EXTENDED, WM_KEYUP, VK_RMENU, LLKHF_UP | LLKHF_EXTENDED},
        {"right ctrl up", VK_RCONTROL, 0x1D, LLKHF_UP | LLKHF_EXTENDED, WM_KEYUP, VK_RCONTROL,
         LLKHF_UP | LLKHF_EXTENDED},
        {"left ctrl down", VK_CONTROL, 0x1D, 0, WM_KEYDOWN, VK_LCONTROL, 0},
        {"left ctrl up", VK_CONTROL, 0x1D, LLKHF_UP, WM_KEYUP, VK_LCONTROL, LLKHF_UP},
        {"F10", VK_F10, 0x44, 0, WM_SYSKEYDOWN, VK_F10, 0},
        {"injected", 'B', 0x30, LLKHF_INJECTED, WM_KEYDOWN, 'B', LLKHF_INJECTED},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        g_calls.clear();
        winport::feed_keyboard_ll(k.vk, k.scan, k.flags, 1234);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].msg, k.msg);
        EXPECT_EQ(g_calls[0].vk, k.seen_vk);
        EXPECT_EQ(g_calls[0].flags, k.seen_flags);
    }
}

// The device library's pattern: the hook posts every key to a window and swallows it; the window gets
// them in keystroke order.
HWND g_target;
LRESULT CALLBACK forwarding_hook(int, WPARAM wp, LPARAM lp)
{
    auto* kb = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    PostMessageW(g_target, WM_USER + 102, kb->vkCode | (wp == WM_KEYUP ? 0x80000000u : 0u),
                 (kb->flags & LLKHF_EXTENDED) << 24);
    return 1;
}

TEST_F(Hooks, ForwardingHookPostsInKeystrokeOrder)
{
    g_target = make_window();
    install(forwarding_hook);
    EXPECT_TRUE(winport::feed_keyboard_ll(VK_SHIFT, 0x2A, 0, 1));
    EXPECT_TRUE(winport::feed_keyboard_ll(VK_SHIFT, 0x2A, LLKHF_UP, 2));
    EXPECT_TRUE(winport::feed_keyboard_ll(VK_CONTROL, 0x1D, LLKHF_EXTENDED, 3));
    EXPECT_TRUE(winport::feed_keyboard_ll(VK_CONTROL, 0x1D, LLKHF_EXTENDED | LLKHF_UP, 4));
    winport::run_until_idle();
    std::vector<std::pair<WPARAM, LPARAM>> got;
    for (const Received& r : log().only(WM_USER + 102, WM_USER + 102)) got.emplace_back(r.wp, r.lp);
    std::vector<std::pair<WPARAM, LPARAM>> expected{
        {0xA0, 0}, {0x800000A0u, 0}, {0xA3, 0x01000000}, {0x800000A3u, 0x01000000}};
    EXPECT_EQ(got, expected);
}

// A key whose release went to another program, taken from the keyboard as up: the hooks see no Alt with the next
// key, and TranslateMessage no Shift; one held on return is taken as down.
TEST_F(Hooks, KeyStateTakenFromTheKeyboard)
{
    install(hook_a);
    winport::feed_keyboard_ll(VK_LMENU, 0x38, 0, 1);
    winport::take_key_state(VK_LMENU, false);
    g_calls.clear();
    winport::feed_keyboard_ll('Q', 0x10, 0, 2);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].msg, static_cast<WPARAM>(WM_KEYDOWN));
    EXPECT_EQ(g_calls[0].flags & LLKHF_ALTDOWN, 0u);
    winport::feed_keyboard_ll('Q', 0x10, LLKHF_UP, 3);

    HWND h = make_window();
    auto char_of_a = [h] {
        MSG m{h, WM_KEYDOWN, 'A', 0x1E0001, 0, {0, 0}};
        TranslateMessage(&m);
        return PeekMessageW(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE) ? m.wParam : 0;
    };
    winport::feed_keyboard_ll(VK_LSHIFT, 0x2A, 0, 4);
    MSG m;
    PostMessageW(h, WM_KEYDOWN, VK_SHIFT, 0);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(char_of_a(), static_cast<WPARAM>(u'A'));
    winport::take_key_state(VK_LSHIFT, false);
    EXPECT_EQ(char_of_a(), static_cast<WPARAM>(u'a'));
    winport::take_key_state(VK_RSHIFT, true);
    EXPECT_EQ(char_of_a(), static_cast<WPARAM>(u'A'));
    winport::take_key_state(VK_RSHIFT, false);
}

TEST_F(Hooks, HooksEndWithTheirThread)
{
    std::thread([] { SetWindowsHookExW(WH_KEYBOARD_LL, hook_a, nullptr, 0); }).join();
    EXPECT_FALSE(winport::keyboard_hook_installed());
    EXPECT_FALSE(winport::feed_keyboard_ll('Q', 0x10, 0, 1));
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
