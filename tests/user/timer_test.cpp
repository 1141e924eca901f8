// Timers: due order, coalescing, never early, replacement, KillTimer, thread timers and TIMERPROCs.
// The fake clock makes order and due times exact without sleeping.
#include "user_fixture.h"

#include <future>
#include <thread>

using namespace usertest;

namespace {

class Timers : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        winport::use_fake_clock(50000);
    }
    // The WM_TIMER ids that are ready now, in the order the queue gives them.
    std::vector<UINT_PTR> ready_ids()
    {
        std::vector<UINT_PTR> ids;
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            ids.push_back(m.wParam);
            DispatchMessageW(&m);
        }
        return ids;
    }
};

using Ids = std::vector<UINT_PTR>;

TEST_F(Timers, FireInDueOrderOncePerTimerAndNeverEarly)
{
    HWND h = make_window();
    HWND other = make_window();
    EXPECT_EQ(SetTimer(h, 3, 37, nullptr), 3u);
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 1u);
    EXPECT_EQ(SetTimer(other, 2, 25, nullptr), 2u);

    struct Step {
        uint64_t advance;
        Ids fired;
    };
    const Step steps[] = {
        {9, {}},           // t=9: nothing is due yet
        {1, {1}},          // t=10
        {100, {1, 2, 3}},  // t=110: every timer is late (due 20, 25, 37), each fires once, earliest due first
        {9, {}},           // t=119: next intervals count from t=110
        {1, {1}},          // t=120
        {20, {1, 2}},      // t=140: 1 was due at 130, 2 at 135
    };
    uint64_t t = 0;
    for (const Step& s : steps) {
        t += s.advance;
        SCOPED_TRACE("t=" + std::to_string(t));
        winport::advance_fake_clock(s.advance);
        EXPECT_EQ(ready_ids(), s.fired);
    }
}

TEST_F(Timers, MessageCarriesIdAndProcedureAndComesAfterPostedMessages)
{
    HWND h = make_window();
    SetTimer(h, 7, 10, nullptr);
    winport::advance_fake_clock(10);
    PostMessageW(h, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.hwnd, h);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 0);
    EXPECT_EQ(m.time, 50010u);
    // A peek without removing leaves the timer due.
    winport::advance_fake_clock(10);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(ready_ids(), Ids{7});
}

TEST_F(Timers, KillTimerStopsIt)
{
    HWND h = make_window();
    SetTimer(h, 1, 10, nullptr);
    SetTimer(h, 2, 10, nullptr);
    winport::advance_fake_clock(10);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_EQ(ready_ids(), Ids{2});
    winport::advance_fake_clock(100);
    EXPECT_EQ(ready_ids(), Ids{2});

    struct Bad {
        const char* name;
        HWND hwnd;
        UINT_PTR id;
        DWORD error;
    };
    HWND dead = make_window();
    DestroyWindow(dead);
    const Bad bad[] = {
        {"killed twice", h, 1, ERROR_INVALID_PARAMETER},
        {"never set", h, 99, ERROR_INVALID_PARAMETER},
        {"window's id as a thread timer", nullptr, 2, ERROR_INVALID_PARAMETER},
        {"dead window", dead, 2, ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        SetLastError(0);
        EXPECT_FALSE(KillTimer(b.hwnd, b.id));
        EXPECT_EQ(GetLastError(), b.error);
    }
    SetLastError(0);
    EXPECT_EQ(SetTimer(dead, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Timers, SameIdReplaces)
{
    HWND h = make_window();
    SetTimer(h, 1, 50, nullptr);
    winport::advance_fake_clock(40);
    SetTimer(h, 1, 20, nullptr);  // restarts from now with the new interval
    winport::advance_fake_clock(10);
    EXPECT_EQ(ready_ids(), Ids{});  // t=50: the old due time is gone
    winport::advance_fake_clock(10);
    EXPECT_EQ(ready_ids(), Ids{1});  // t=60
}

TEST_F(Timers, IntervalsBelowTheMinimumAreRaised)
{
    HWND h = make_window();
    SetTimer(h, 1, 0, nullptr);
    winport::advance_fake_clock(USER_TIMER_MINIMUM - 1);
    EXPECT_EQ(ready_ids(), Ids{});
    winport::advance_fake_clock(1);
    EXPECT_EQ(ready_ids(), Ids{1});
}

std::vector<std::pair<HWND, UINT_PTR>> g_calls;
VOID CALLBACK record_timer(HWND hwnd, UINT msg, UINT_PTR id, DWORD)
{
    EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
    g_calls.emplace_back(hwnd, id);
}
VOID CALLBACK never_set(HWND, UINT, UINT_PTR, DWORD) { ADD_FAILURE() << "a timer procedure nobody set was called"; }

TEST_F(Timers, ThreadTimersAndTimerProcedures)
{
    g_calls.clear();
    HWND h = make_window();
    UINT_PTR a = SetTimer(nullptr, 0, 10, record_timer);
    UINT_PTR b = SetTimer(nullptr, 0, 20, nullptr);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(SetTimer(nullptr, a, 30, record_timer), a);  // an existing thread timer's id replaces it
    SetTimer(h, 5, 10, record_timer);
    log().clear();

    winport::advance_fake_clock(30);
    MSG m;
    std::vector<std::pair<HWND, UINT_PTR>> messages;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
        EXPECT_EQ(m.lParam, m.wParam == b ? 0 : reinterpret_cast<LPARAM>(record_timer));
        messages.emplace_back(m.hwnd, m.wParam);
        DispatchMessageW(&m);
    }
    std::vector<std::pair<HWND, UINT_PTR>> expected{{h, 5}, {nullptr, b}, {nullptr, a}};
    EXPECT_EQ(messages, expected);
    // The procedure is called instead of the window's.
    std::vector<std::pair<HWND, UINT_PTR>> calls{{h, 5}, {nullptr, a}};
    EXPECT_EQ(g_calls, calls);
    EXPECT_TRUE(log().only(WM_TIMER, WM_TIMER).empty());
    // A WM_TIMER naming a procedure that no timer has is not followed.
    MSG forged{nullptr, WM_TIMER, a, reinterpret_cast<LPARAM>(never_set), 0, {0, 0}};
    DispatchMessageW(&forged);
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
}

TEST_F(Timers, DestroyingTheWindowEndsItsTimers)
{
    HWND h = make_window();
    SetTimer(h, 1, 10, nullptr);
    DestroyWindow(h);
    winport::advance_fake_clock(10);
    EXPECT_EQ(ready_ids(), Ids{});
}

TEST_F(Timers, AdvancingTheFakeClockWakesAWaitingThread)
{
    std::promise<HWND> made;
    std::promise<UINT_PTR> fired;
    std::thread owner([&] {
        HWND h = CreateWindowExW(0, recording_class(), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetTimer(h, 4, 10, nullptr);
        made.set_value(h);
        MSG m;
        GetMessageW(&m, nullptr, 0, 0);
        fired.set_value(m.message == WM_TIMER ? m.wParam : 0);
    });
    made.get_future().wait();
    winport::advance_fake_clock(10);
    EXPECT_EQ(fired.get_future().get(), 4u);
    owner.join();
}

// The real clock: GetMessageW sleeps until the timer is due, never wakes it early.
TEST_F(Timers, RealClockTimerIsNotEarly)
{
    winport::use_real_clock();
    HWND h = make_window();
    uint64_t set_at = winport::user_clock_ms();
    SetTimer(h, 1, 30, nullptr);
    MSG m;
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_GE(static_cast<DWORD>(m.time - static_cast<DWORD>(set_at)), 30u);  // message times wrap like GetTickCount
    EXPECT_GE(winport::user_clock_ms(), set_at + 30);
    KillTimer(h, 1);
}

}  // namespace
