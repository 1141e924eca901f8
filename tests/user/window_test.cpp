// Window classes, creation and destruction, the parent/owner tree and per-window values.
#include "user_fixture.h"

#include <set>
#include <thread>

using namespace usertest;

namespace {

class Windows : public UserTest {};

std::vector<UINT> messages_of(HWND h, const std::vector<Received>& log_items)
{
    std::vector<UINT> out;
    for (const Received& r : log_items)
        if (r.hwnd == h) out.push_back(r.msg);
    return out;
}

TEST_F(Windows, CreationSendsNcCreateThenCreateWithTheCreateParams)
{
    static void* seen_params[2];
    set_answer([](HWND, UINT msg, WPARAM, LPARAM lp, bool*) -> LRESULT {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        if (msg == WM_NCCREATE) seen_params[0] = cs->lpCreateParams;
        if (msg == WM_CREATE) seen_params[1] = cs->lpCreateParams;
        return 0;
    });
    int token = 0;
    HWND h = CreateWindowExW(WS_EX_LAYERED, recording_class(), u"Main", WS_POPUP, 1, 2, 3, 4, nullptr, nullptr,
                             nullptr, &token);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindow(h));
    std::vector<UINT> expected{WM_NCCREATE, WM_CREATE};
    EXPECT_EQ(messages_of(h, log().all()), expected);
    EXPECT_EQ(seen_params[0], &token);
    EXPECT_EQ(seen_params[1], &token);

    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(h, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)), static_cast<DWORD>(WS_EX_LAYERED));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
    WCHAR text[16] = {};
    EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_EQ(std::u16string(text), u"Main");
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(Windows, CreationFailures)
{
    HWND live = make_window();
    HWND dead = make_window();
    DestroyWindow(dead);
    struct Case {
        const char* name;
        LPCWSTR cls;
        DWORD style;
        HWND parent;
        DWORD error;
    };
    const Case cases[] = {
        {"unknown class", u"NoSuchClass", WS_OVERLAPPED, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
        {"null class", nullptr, WS_OVERLAPPED, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
        {"child without parent", recording_class(), WS_CHILD, nullptr, ERROR_TLW_WITH_WSCHILD},
        {"child of a dead window", recording_class(), WS_CHILD, dead, ERROR_INVALID_WINDOW_HANDLE},
        {"owned by a dead window", recording_class(), WS_POPUP, dead, ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(CreateWindowExW(0, c.cls, u"", c.style, 0, 0, 1, 1, c.parent, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(IsWindow(live));
}

TEST_F(Windows, RefusedCreationDestroysTheWindow)
{
    struct Case {
        const char* name;
        UINT refusing_msg;
        LRESULT refusal;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {"WM_NCCREATE FALSE", WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE -1", WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    static const Case* current;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        log().clear();
        set_answer([](HWND, UINT msg, WPARAM, LPARAM, bool* handled) -> LRESULT {
            *handled = msg == current->refusing_msg;
            return current->refusal;
        });
        EXPECT_EQ(CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
        std::vector<Received> got = log().all();
        ASSERT_FALSE(got.empty());
        HWND h = got.front().hwnd;
        EXPECT_EQ(messages_of(h, got), c.expected);
        EXPECT_FALSE(IsWindow(h));
    }
}

// WM_DESTROY runs top-down, WM_NCDESTROY bottom-up; owned windows go before their owner.
TEST_F(Windows, DestroyOrderChildrenAndOwnedWindows)
{
    HWND top = make_window(WS_OVERLAPPED);
    HWND a = make_window(WS_CHILD, top, 1);
    HWND a1 = make_window(WS_CHILD, a, 11);
    HWND b = make_window(WS_CHILD, top, 2);
    HWND popup = make_window(WS_POPUP, a1);  // owned by top, the root of a1
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    log().clear();

    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> expected{
        {popup, WM_DESTROY}, {popup, WM_NCDESTROY}, {top, WM_DESTROY},  {a, WM_DESTROY},    {a1, WM_DESTROY},
        {b, WM_DESTROY},     {a1, WM_NCDESTROY},    {a, WM_NCDESTROY},  {b, WM_NCDESTROY},  {top, WM_NCDESTROY},
    };
    std::vector<std::pair<HWND, UINT>> got;
    for (const Received& r : log().only(WM_DESTROY, WM_NCDESTROY))
        if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) got.emplace_back(r.hwnd, r.msg);
    EXPECT_EQ(got, expected);
    for (HWND h : {top, a, a1, b, popup}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, ChildDestroyedFromParentsDestroyIsDestroyedOnce)
{
    HWND top = make_window();
    static HWND child;
    child = make_window(WS_CHILD, top, 1);
    set_answer([](HWND hwnd, UINT msg, WPARAM, LPARAM, bool*) -> LRESULT {
        if (msg == WM_DESTROY && hwnd != child) DestroyWindow(child);
        return 0;
    });
    log().clear();
    DestroyWindow(top);
    std::vector<UINT> expected{WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(messages_of(child, log().all()), expected);
}

TEST_F(Windows, OnlyTheOwningThreadDestroys)
{
    HWND h = make_window();
    BOOL ok = TRUE;
    DWORD error = 0;
    std::thread([&] {
        ok = DestroyWindow(h);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(h));
}

TEST_F(Windows, HandlesAreNeverReused)
{
    std::set<HWND> seen;
    for (int i = 0; i < 500; ++i) {
        HWND h = CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(seen.insert(h).second);
        DestroyWindow(h);
    }
    for (HWND h : seen) {
        SetLastError(0);
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(*seen.begin()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, DefaultCloseDestroysAndSysCommandCloseCloses)
{
    HWND a = make_window();
    SendMessageW(a, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(a));
    HWND b = make_window();
    SendMessageW(b, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(Windows, WindowLongValues)
{
    HWND h = make_window(WS_POPUP, nullptr, 0);
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 1234);
    // Extra bytes of the class (16 here).
    EXPECT_EQ(SetWindowLongPtrW(h, 8, -5), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, 8), -5);
    EXPECT_EQ(SetWindowLongW(h, 12, 77), -1);  // high half of the -5 above
    EXPECT_EQ(GetWindowLongW(h, 12), 77);

    struct Bad {
        const char* name;
        int index;
        bool pointer;
    };
    const Bad bad[] = {
        {"past the extra bytes", 9, true},
        {"far past", 400, true},
        {"unknown negative", -30, true},
        {"pointer through GetWindowLongW", GWLP_WNDPROC, false},
        {"instance through GetWindowLongW", GWLP_HINSTANCE, false},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        SetLastError(0);
        EXPECT_EQ(b.pointer ? GetWindowLongPtrW(h, b.index) : GetWindowLongW(h, b.index), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    }
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(h, 9, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(Windows, StyleChangesAreAnnounced)
{
    HWND h = make_window(WS_POPUP);
    log().clear();
    EXPECT_EQ(static_cast<DWORD>(SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_DISABLED))),
              static_cast<DWORD>(WS_POPUP));
    std::vector<UINT> expected{WM_STYLECHANGING, WM_STYLECHANGED};
    EXPECT_EQ(messages_of(h, log().all()), expected);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_DISABLED));
}

LRESULT CALLBACK counting_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_USER) return 99;
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return CallWindowProcW(old, hwnd, msg, wp, lp);
}

TEST_F(Windows, SubclassingReplacesTheProcedure)
{
    HWND h = make_window();
    LONG_PTR old = SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_subclass));
    ASSERT_NE(old, 0);
    SetWindowLongPtrW(h, GWLP_USERDATA, old);
    log().clear();
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 99);
    EXPECT_TRUE(log().all().empty());
    SendMessageW(h, WM_USER + 1, 0, 0);  // passed on to the recording procedure
    EXPECT_EQ(messages_of(h, log().all()), std::vector<UINT>{WM_USER + 1});
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Windows, ParentsOwnersAndSiblings)
{
    HWND top = make_window(WS_OVERLAPPED);
    HWND c1 = make_window(WS_CHILD, top, 101);
    HWND c2 = make_window(WS_CHILD, top, 102);
    HWND grand = make_window(WS_CHILD, c2, 201);
    HWND popup = make_window(WS_POPUP, grand);
    HWND overlapped = make_window(WS_OVERLAPPED, c1);
    HWND msg_only = make_window(WS_OVERLAPPED, HWND_MESSAGE);

    struct Case {
        const char* name;
        HWND hwnd;
        HWND parent;
        HWND owner;
        HWND root;
    };
    const Case cases[] = {
        {"top-level", top, nullptr, nullptr, top},
        {"child", c1, top, nullptr, top},
        {"grandchild", grand, c2, nullptr, top},
        {"owned popup: GetParent gives the owner", popup, top, top, popup},
        {"owned overlapped: GetParent gives nothing", overlapped, nullptr, top, overlapped},
        {"message-only", msg_only, nullptr, nullptr, msg_only},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetParent(c.hwnd), c.parent);
        EXPECT_EQ(GetWindow(c.hwnd, GW_OWNER), c.owner);
        EXPECT_EQ(GetAncestor(c.hwnd, GA_ROOT), c.root);
    }
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDPREV), c1);
    EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), nullptr);
    EXPECT_TRUE(IsChild(top, grand));
    EXPECT_FALSE(IsChild(top, popup));
    EXPECT_FALSE(IsChild(grand, top));
    EXPECT_EQ(GetDlgItem(top, 102), c2);
    EXPECT_EQ(GetDlgCtrlID(grand), 201);
    SetLastError(0);
    EXPECT_EQ(GetDlgItem(top, 201), nullptr);  // only direct children
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
}

TEST_F(Windows, EnumWindowsWalksTopLevelNewestFirst)
{
    HWND older = make_window();
    HWND child = make_window(WS_CHILD, older, 1);
    HWND msg_only = make_window(WS_OVERLAPPED, HWND_MESSAGE);
    HWND newer = make_window(WS_POPUP);
    static std::vector<HWND> seen;
    seen.clear();
    EXPECT_TRUE(EnumWindows([](HWND h, LPARAM) -> BOOL { seen.push_back(h); return TRUE; }, 0));
    EXPECT_EQ(seen, (std::vector<HWND>{newer, older}));
    (void)child;
    (void)msg_only;

    seen.clear();
    EXPECT_FALSE(EnumWindows([](HWND h, LPARAM) -> BOOL { seen.push_back(h); return FALSE; }, 0));
    EXPECT_EQ(seen.size(), 1u);

    HWND grand = make_window(WS_CHILD, child, 2);
    seen.clear();
    EnumChildWindows(older, [](HWND h, LPARAM) -> BOOL { seen.push_back(h); return TRUE; }, 0);
    EXPECT_EQ(seen, (std::vector<HWND>{child, grand}));
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

TEST_F(Windows, ClassRegistration)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = u"TarvikTestClass";
    ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);

    WNDCLASSW same{};
    same.lpfnWndProc = plain_proc;
    same.lpszClassName = u"tarviktestCLASS";  // names compare without case
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&same), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    struct Bad {
        const char* name;
        WNDCLASSEXW wc;
    };
    WNDCLASSEXW no_proc = wc, no_name = wc, bad_size = wc, bad_extra = wc;
    no_proc.lpfnWndProc = nullptr;
    no_proc.lpszClassName = u"Other";
    no_name.lpszClassName = nullptr;
    bad_size.cbSize = 3;
    bad_extra.lpszClassName = u"Other";
    bad_extra.cbWndExtra = -1;
    const Bad bad[] = {{"no procedure", no_proc}, {"no name", no_name}, {"wrong size", bad_size},
                       {"negative extra", bad_extra}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        SetLastError(0);
        EXPECT_EQ(RegisterClassExW(&b.wc), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }

    // By atom as well as by name.
    HWND h = CreateWindowExW(0, MAKEINTATOM(atom), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(u"TarvikTestClass", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(u"TarvikTestClass", nullptr));
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(u"TarvikTestClass", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(Windows, TextThroughDefWindowProc)
{
    HWND h = make_window();
    EXPECT_TRUE(SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"키보드 ok")));
    EXPECT_EQ(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0), 6);
    WCHAR small[4];
    EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);  // truncated, terminated
    EXPECT_EQ(std::u16string(small), u"키보드");
}

struct RecordingBackend : winport::UserBackend {
    std::vector<std::string> events;
    void window_created(HWND h, const CREATESTRUCTW& cs) override
    {
        events.push_back(std::string("created ") + (log().all().empty() ? "first" : "late") + " " +
                         std::to_string(cs.cx));
        winport::set_window_backend_data(h, this);
    }
    void window_create_finished(HWND) override { events.push_back("finished"); }
    bool def_window_proc(HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) override
    {
        if (msg != WM_NCHITTEST) return false;
        *result = HTCAPTION;
        return true;
    }
    void window_destroyed(HWND h, void* data) override
    {
        events.push_back(std::string("destroyed ") + (IsWindow(h) ? "alive" : "gone") +
                         (data == this ? " with data" : " without data"));
    }
};

TEST_F(Windows, BackendSeesCreationDefaultsAndDestruction)
{
    RecordingBackend backend;
    winport::set_user_backend(&backend);
    HWND h = make_window();
    EXPECT_EQ(winport::window_backend_data(h), &backend);
    EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, 0), HTCAPTION);
    DestroyWindow(h);
    winport::set_user_backend(nullptr);
    std::vector<std::string> expected{"created first 100", "finished", "destroyed gone with data"};
    EXPECT_EQ(backend.events, expected);
    EXPECT_EQ(winport::window_backend_data(h), nullptr);
}

TEST_F(Windows, WindowsDieWithTheirThread)
{
    HWND h = nullptr;
    std::thread([&] {
        h = CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }).join();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(IsWindow(h));
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
