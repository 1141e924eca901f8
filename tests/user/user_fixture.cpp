#include "user_fixture.h"

#include <atomic>

namespace usertest {

namespace {
std::atomic<Answer> g_answer{nullptr};
std::vector<HWND> g_made;

LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    log().add({hwnd, msg, wp, lp, GetCurrentThreadId()});
    if (Answer a = g_answer.load()) {
        bool handled = false;
        LRESULT r = a(hwnd, msg, wp, lp, &handled);
        if (handled) return r;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace

Log& log()
{
    static Log l;
    return l;
}

void set_answer(Answer a) { g_answer.store(a); }

LPCWSTR recording_class()
{
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = recording_proc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = u"Recording";
        return RegisterClassW(&wc);
    }();
    EXPECT_NE(atom, 0);
    return u"Recording";
}

HWND make_window(DWORD style, HWND parent, int id, DWORD exStyle)
{
    HWND h = CreateWindowExW(exStyle, recording_class(), u"test", style, 0, 0, 100, 100, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    g_made.push_back(h);
    return h;
}

void UserTest::SetUp()
{
    set_answer(nullptr);
    winport::use_real_clock();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    log().clear();
}

void UserTest::TearDown()
{
    set_answer(nullptr);
    for (HWND h : g_made)
        if (IsWindow(h)) DestroyWindow(h);
    g_made.clear();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    winport::use_real_clock();
    log().clear();
}

}  // namespace usertest
