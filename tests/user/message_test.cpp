// Message queues: posting from many threads, sending across threads, retrieval order and filters,
// WM_QUIT in nested loops, WM_PAINT as a low-priority message, input posting and broadcasts.
#include "user_fixture.h"

#include <atomic>
#include <future>
#include <set>
#include <thread>

using namespace usertest;

namespace {

class Messages : public UserTest {};

// A thread that owns one recording window and pumps its queue until WM_QUIT.
class PumpThread {
public:
    PumpThread()
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, &ready] {
            hwnd_ = CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            tid_ = GetCurrentThreadId();
            ready.set_value();
            MSG m;
            while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        });
        started.wait();
    }
    ~PumpThread()
    {
        PostThreadMessageW(tid_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }
    DWORD tid() const { return tid_; }

private:
    std::thread thread_;
    HWND hwnd_ = nullptr;
    DWORD tid_ = 0;
};

TEST_F(Messages, PostsFromEightThreadsArriveCompleteAndInOrderPerSender)
{
    HWND h = make_window();
    constexpr int kThreads = 8;
    constexpr int kEach = 1000;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([h, t] {
            for (int i = 0; i < kEach; ++i) EXPECT_TRUE(PostMessageW(h, WM_USER, static_cast<WPARAM>(t), i));
        });
    std::vector<LPARAM> next(kThreads, 0);
    int got = 0;
    MSG m;
    while (got < kThreads * kEach && GetMessageW(&m, nullptr, 0, 0) > 0) {
        ASSERT_EQ(m.message, static_cast<UINT>(WM_USER));
        ASSERT_EQ(m.hwnd, h);
        ASSERT_LT(m.wParam, static_cast<WPARAM>(kThreads));
        EXPECT_EQ(m.lParam, next[m.wParam]) << "sender " << m.wParam;
        next[m.wParam] = m.lParam + 1;
        ++got;
    }
    for (auto& t : posters) t.join();
    EXPECT_EQ(got, kThreads * kEach);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, PostingToADestroyedWindowFailsAndDeliversNothing)
{
    HWND h = make_window();
    EXPECT_TRUE(PostMessageW(h, WM_USER, 1, 0));  // queued before the window goes
    DestroyWindow(h);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(h, WM_USER, 2, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    BOOL from_other = TRUE;
    DWORD other_error = 0;
    std::thread([&] {
        from_other = PostMessageW(h, WM_USER, 3, 0);
        other_error = GetLastError();
    }).join();
    EXPECT_FALSE(from_other);
    EXPECT_EQ(other_error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    log().clear();
    EXPECT_EQ(winport::run_until_idle(), 0);
    EXPECT_TRUE(log().all().empty());

    MSG dead{h, WM_USER, 0, 0, 0, {0, 0}};
    SetLastError(0);
    EXPECT_EQ(DispatchMessageW(&dead), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Messages, ThreadMessages)
{
    EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 5, 6));
    EXPECT_TRUE(PostMessageW(nullptr, WM_APP + 1, 7, 8));  // no window: to the calling thread
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(m.lParam, 6);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 1));

    DWORD no_such_thread = 0;
    std::thread([&] { no_such_thread = GetCurrentThreadId(); }).join();  // never had a queue, and is gone
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(no_such_thread, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

// Sent first, then posted messages, then input (even when it came earlier), WM_QUIT, WM_PAINT, WM_TIMER.
TEST_F(Messages, RetrievalOrderPutsPaintAndTimersLast)
{
    winport::use_fake_clock(1000);
    HWND h = make_window();
    HWND other = make_window();
    SetTimer(h, 9, 10, nullptr);
    winport::advance_fake_clock(10);
    winport::set_window_needs_paint(h, true);
    PostQuitMessage(3);
    PostMessageW(h, WM_USER, 0, 0);
    winport::post_input_message(other, WM_LBUTTONDOWN, 0, 0, POINT{1, 1}, 5);
    PostMessageW(h, WM_USER + 1, 0, 0);

    struct Step {
        HWND hwnd;
        UINT msg;
    };
    const Step expected[] = {
        {h, WM_USER}, {h, WM_USER + 1}, {other, WM_LBUTTONDOWN}, {nullptr, WM_QUIT},
        {h, WM_PAINT}, {h, WM_PAINT},  // not removed until the window is valid again
    };
    MSG m;
    for (const Step& s : expected) {
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.hwnd, s.hwnd);
        EXPECT_EQ(m.message, s.msg);
    }
    DispatchMessageW(&m);  // DefWindowProcW validates, as BeginPaint/EndPaint would
    EXPECT_FALSE(winport::window_needs_paint(h));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, PaintFlagWakesTheOwnersGetMessage)
{
    std::promise<HWND> made;
    std::promise<UINT> got;
    std::thread owner([&] {
        HWND h = CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        made.set_value(h);
        MSG m;
        GetMessageW(&m, nullptr, 0, 0);  // blocks until marked
        got.set_value(m.message);
    });
    HWND h = made.get_future().get();
    winport::set_window_needs_paint(h, true);
    EXPECT_EQ(got.get_future().get(), static_cast<UINT>(WM_PAINT));
    owner.join();
}

TEST_F(Messages, Filters)
{
    HWND a = make_window();
    HWND child = make_window(WS_CHILD, a, 1);
    HWND b = make_window();
    PostMessageW(b, WM_USER, 0, 0);
    PostMessageW(child, WM_USER + 1, 0, 0);
    PostMessageW(a, WM_APP, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 1, 0, 0);

    struct Step {
        const char* name;
        HWND filter;
        UINT lo, hi, flags;
        HWND hwnd;  // expected; msg 0 = nothing
        UINT msg;
    };
    const HWND thread_only = reinterpret_cast<HWND>(-1);
    const Step steps[] = {
        {"window filter takes its child's", a, 0, 0, PM_REMOVE, child, WM_USER + 1},
        {"then its own", a, 0, 0, PM_REMOVE, a, WM_APP},
        {"nothing more for a", a, 0, 0, PM_REMOVE, nullptr, 0},
        {"-1 takes thread messages only", thread_only, 0, 0, PM_REMOVE, nullptr, WM_APP + 1},
        {"range excludes", nullptr, WM_APP, 0xFFFF, PM_REMOVE, nullptr, 0},
        {"peek without removing", nullptr, WM_USER, WM_USER, PM_NOREMOVE, b, WM_USER},
        {"still there", nullptr, WM_USER, WM_USER, PM_REMOVE, b, WM_USER},
        {"empty", nullptr, 0, 0, PM_REMOVE, nullptr, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        MSG m{};
        BOOL got = PeekMessageW(&m, s.filter, s.lo, s.hi, s.flags);
        EXPECT_EQ(got, s.msg ? TRUE : FALSE);
        if (!got || !s.msg) continue;
        EXPECT_EQ(m.hwnd, s.hwnd);
        EXPECT_EQ(m.message, s.msg);
    }
}

TEST_F(Messages, BadRetrievalParameters)
{
    HWND dead = make_window();
    DestroyWindow(dead);
    MSG m;
    SetLastError(0);
    EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(GetMessageW(&m, dead, 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(PeekMessageW(&m, dead, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Messages, SendOnTheSameThreadCallsTheProcedureDirectly)
{
    HWND h = make_window();
    set_answer([](HWND, UINT msg, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
        *handled = msg == WM_USER;
        return static_cast<LRESULT>(wp) + lp;
    });
    log().clear();
    EXPECT_EQ(SendMessageW(h, WM_USER, 40, 2), 42);
    auto got = log().all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tid, GetCurrentThreadId());
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

HWND g_main_window;

TEST_F(Messages, SendAcrossThreadsRunsOnTheOwnerAndWaitsForTheResult)
{
    g_main_window = make_window();
    set_answer([](HWND, UINT msg, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
        if (msg == WM_USER + 5) {
            *handled = true;
            return static_cast<LRESULT>(wp) * 10;
        }
        // The receiver sends back to the sender while the sender waits: no deadlock.
        if (msg == WM_USER + 6) {
            *handled = true;
            return SendMessageW(g_main_window, WM_USER + 7, 0, 0) + 1;
        }
        if (msg == WM_USER + 7) {
            *handled = true;
            return 41;
        }
        return 0;
    });
    PumpThread worker;
    log().clear();
    EXPECT_EQ(SendMessageW(worker.hwnd(), WM_USER + 5, 7, 0), 70);
    EXPECT_EQ(SendMessageW(worker.hwnd(), WM_USER + 6, 0, 0), 42);
    std::vector<std::pair<UINT, DWORD>> who;
    for (const Received& r : log().all()) who.emplace_back(r.msg, r.tid);
    std::vector<std::pair<UINT, DWORD>> expected{
        {WM_USER + 5, worker.tid()}, {WM_USER + 6, worker.tid()}, {WM_USER + 7, GetCurrentThreadId()}};
    EXPECT_EQ(who, expected);
}

TEST_F(Messages, SendToAThreadThatEndsReturnsZero)
{
    std::promise<HWND> made;
    std::promise<void> go;
    std::thread owner([&] {
        made.set_value(CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
        go.get_future().wait();  // never pumps; its window dies with it
    });
    HWND h = made.get_future().get();
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessageW(h, WM_USER, 0, 0); });
    // The message sits in the owner's queue once the sender has let go of the lock, which it does only to wait.
    auto queued = [h] {
        std::lock_guard<std::mutex> g(winport::user::state().lock);
        auto w = winport::user::find_window(h);
        return w && !w->queue->sent.empty();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!queued() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(queued()) << "the sender never waited";
    EXPECT_EQ(result, -1);
    go.set_value();
    owner.join();
    sender.join();
    EXPECT_EQ(result, 0);
}

// A modal loop is GetMessage inside a dispatch: one WM_QUIT ends the inner loop and then the outer one.
TEST_F(Messages, QuitEndsNestedLoops)
{
    static std::vector<std::string> events;
    events.clear();
    HWND h = make_window();
    set_answer([](HWND, UINT msg, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (msg == WM_USER + 1) {
            *handled = true;
            events.push_back("inner starts");
            MSG m;
            BOOL r;
            while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0) DispatchMessageW(&m);
            events.push_back("inner ends " + std::to_string(r) + " code " + std::to_string(m.wParam));
        }
        if (msg == WM_USER + 2) {
            *handled = true;
            PostQuitMessage(7);
        }
        return 0;
    });
    PostMessageW(h, WM_USER + 1, 0, 0);
    PostMessageW(h, WM_USER + 2, 0, 0);
    MSG m;
    BOOL r;
    while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0) DispatchMessageW(&m);
    events.push_back("outer ends " + std::to_string(r) + " code " + std::to_string(m.wParam));
    std::vector<std::string> expected{"inner starts", "inner ends 0 code 7", "outer ends 0 code 7"};
    EXPECT_EQ(events, expected);

    // The outermost loop consumed it: the thread's next loop runs normally.
    PostMessageW(h, WM_USER + 3, 0, 0);
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
}

TEST_F(Messages, QuitWaitsForPostedMessages)
{
    HWND h = make_window();
    PostQuitMessage(2);
    PostMessageW(h, WM_USER, 0, 0);
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 2u);
    // A loop filtering on a window does not see it.
    PostQuitMessage(4);
    EXPECT_FALSE(PeekMessageW(&m, h, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

class TestWaiter : public winport::QueueWaiter {
public:
    void wait(DWORD) override
    {
        std::unique_lock<std::mutex> l(m_);
        ++waits_;
        waiting_.notify_all();
        cv_.wait(l, [&] { return woken_; });
        woken_ = false;
    }
    void wake() override
    {
        std::lock_guard<std::mutex> l(m_);
        woken_ = true;
        ++wakes_;
        cv_.notify_all();
    }
    void wait_until_waiting()
    {
        std::unique_lock<std::mutex> l(m_);
        waiting_.wait(l, [&] { return waits_ > 0; });
    }
    int waits()
    {
        std::lock_guard<std::mutex> l(m_);
        return waits_;
    }
    int wakes()
    {
        std::lock_guard<std::mutex> l(m_);
        return wakes_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_, waiting_;
    bool woken_ = false;
    int waits_ = 0;
    int wakes_ = 0;
};

TEST_F(Messages, InstalledWaiterSleepsAndPostsWakeIt)
{
    HWND h = make_window();
    TestWaiter waiter;
    winport::set_thread_waiter(&waiter);
    std::thread poster([&] {
        waiter.wait_until_waiting();
        PostMessageW(h, WM_USER, 1, 0);
    });
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    poster.join();
    winport::set_thread_waiter(nullptr);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(waiter.waits(), 1);
    EXPECT_GE(waiter.wakes(), 1);
}

TEST_F(Messages, InputMessagesCarryPositionAndTimeAndMovesCoalesce)
{
    HWND h = make_window();
    using winport::post_input_message;
    EXPECT_TRUE(post_input_message(h, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1), POINT{10, 20}, 1000));
    EXPECT_TRUE(post_input_message(h, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2), POINT{11, 21}, 1001));
    EXPECT_TRUE(post_input_message(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2), POINT{11, 21}, 1002));
    EXPECT_TRUE(post_input_message(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3), POINT{12, 22}, 1003));
    PostMessageW(h, WM_USER, 0, 0);

    struct Step {
        UINT msg;
        LPARAM lp;
        DWORD time;
        POINT pt;
    };
    const Step expected[] = {
        {WM_MOUSEMOVE, MAKELPARAM(2, 2), 1001, {11, 21}},
        {WM_LBUTTONDOWN, MAKELPARAM(2, 2), 1002, {11, 21}},
        {WM_MOUSEMOVE, MAKELPARAM(3, 3), 1003, {12, 22}},
    };
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));  // posted messages come before input
    EXPECT_EQ(m.pt.x, 12);                             // and carry the last cursor position
    EXPECT_EQ(m.pt.y, 22);
    for (const Step& s : expected) {
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, s.msg);
        EXPECT_EQ(m.lParam, s.lp);
        EXPECT_EQ(GetMessageTime(), static_cast<LONG>(s.time));
        EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(s.pt.x, s.pt.y)));
    }
    SetLastError(0);
    HWND dead = make_window();
    DestroyWindow(dead);
    EXPECT_FALSE(post_input_message(dead, WM_KEYDOWN, 'A', 0, POINT{0, 0}, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Messages, TranslateMessageMakesCharacters)
{
    HWND h = make_window();
    struct Case {
        const char* name;
        UINT msg;
        WPARAM vk;
        bool shift;
        UINT char_msg;  // 0: no character
        WPARAM ch;
    };
    const Case cases[] = {
        {"letter", WM_KEYDOWN, 'A', false, WM_CHAR, u'a'},
        {"shifted letter", WM_KEYDOWN, 'A', true, WM_CHAR, u'A'},
        {"shifted digit", WM_KEYDOWN, '1', true, WM_CHAR, u'!'},
        {"enter", WM_KEYDOWN, VK_RETURN, false, WM_CHAR, u'\r'},
        {"numeric pad", WM_KEYDOWN, VK_NUMPAD5, false, WM_CHAR, u'5'},
        {"punctuation", WM_KEYDOWN, VK_OEM_COMMA, false, WM_CHAR, u','},
        {"system key", WM_SYSKEYDOWN, 'X', false, WM_SYSCHAR, u'x'},
        {"function key", WM_KEYDOWN, VK_F1, false, 0, 0},
        {"release", WM_KEYUP, 'A', false, 0, 0},
    };
    MSG m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shift) {
            PostMessageW(h, WM_KEYDOWN, VK_SHIFT, 0);
            ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        }
        PostMessageW(h, c.msg, c.vk, 0x1E0001);
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_TRUE(TranslateMessage(&m));
        BOOL got = PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
        EXPECT_EQ(got, c.char_msg ? TRUE : FALSE);
        if (got) {
            EXPECT_EQ(m.message, c.char_msg);
            EXPECT_EQ(m.wParam, c.ch);
            EXPECT_EQ(m.lParam, 0x1E0001);
        }
        if (c.shift) {
            PostMessageW(h, WM_KEYUP, VK_SHIFT, 0);
            ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        }
    }
    MSG other{h, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&other));

    // The character is posted, so it comes before keystrokes already waiting as input.
    winport::post_input_message(h, WM_KEYDOWN, 'A', 0, POINT{0, 0}, 1);
    winport::post_input_message(h, WM_KEYDOWN, 'B', 0, POINT{0, 0}, 2);
    std::vector<std::pair<UINT, WPARAM>> order;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.emplace_back(m.message, m.wParam);
        TranslateMessage(&m);
    }
    std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, 'A'}, {WM_CHAR, u'a'}, {WM_KEYDOWN, 'B'}, {WM_CHAR, u'b'}};
    EXPECT_EQ(order, expected);
}

TEST_F(Messages, BroadcastReachesTopLevelWindowsOnly)
{
    HWND top = make_window(WS_OVERLAPPED);
    HWND popup = make_window(WS_POPUP, top);
    HWND child = make_window(WS_CHILD, top, 1);
    HWND msg_only = make_window(WS_OVERLAPPED, HWND_MESSAGE);
    std::promise<HWND> made;
    std::promise<void> broadcast_done;
    std::promise<std::pair<HWND, WPARAM>> seen_there;
    std::thread other([&] {
        HWND h = CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        made.set_value(h);
        broadcast_done.get_future().wait();
        MSG m{};
        BOOL got = PeekMessageW(&m, nullptr, WM_DEVICECHANGE, WM_DEVICECHANGE, PM_REMOVE);
        seen_there.set_value({got ? m.hwnd : nullptr, m.wParam});
        DestroyWindow(h);
    });
    HWND there = made.get_future().get();
    log().clear();
    winport::broadcast_top_level(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    broadcast_done.set_value();
    winport::run_until_idle();
    std::set<HWND> reached;
    for (const Received& r : log().only(WM_DEVICECHANGE, WM_DEVICECHANGE)) {
        EXPECT_EQ(r.wp, static_cast<WPARAM>(DBT_DEVNODES_CHANGED));
        reached.insert(r.hwnd);
    }
    EXPECT_EQ(reached, (std::set<HWND>{top, popup}));
    (void)child;
    (void)msg_only;
    auto [hwnd, wp] = seen_there.get_future().get();
    EXPECT_EQ(hwnd, there);
    EXPECT_EQ(wp, static_cast<WPARAM>(DBT_DEVNODES_CHANGED));
    other.join();
}

TEST_F(Messages, QueueRefusesPostsPastTheWindowsLimit)
{
    HWND h = make_window();
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessageW(h, WM_USER, 0, i));
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    EXPECT_EQ(winport::run_until_idle(), 10000);
    EXPECT_TRUE(PostMessageW(h, WM_USER, 0, 0));
}

TEST_F(Messages, WaitMessageReturnsOnceSomethingIsQueued)
{
    HWND h = make_window();
    std::thread poster([h] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostMessageW(h, WM_USER, 0, 0);
    });
    EXPECT_TRUE(WaitMessage());
    poster.join();
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
