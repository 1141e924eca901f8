// The tick count, the performance counter and the time-outs of waits follow the fake clock while tests run
// one, so code that measures a wait or a delay with them sees the time the timers see, and a worker's pause
// lasts until the test moves the clock past it.
#include "kobject.h"
#include "user_fixture.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace usertest;

namespace {

uint64_t boot_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

TEST_F(UserTest, TickCountAndPerformanceCounterFollowTheFakeClock)
{
    LARGE_INTEGER freq, c0, c1;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(freq.QuadPart, 10000000);

    // Beyond 32 bits: GetTickCount wraps as on Windows, GetTickCount64 does not.
    const uint64_t start = 0x100000000ULL + 4000;
    winport::use_fake_clock(start);
    EXPECT_EQ(GetTickCount64(), start);
    EXPECT_EQ(GetTickCount(), DWORD(4000));
    ASSERT_TRUE(QueryPerformanceCounter(&c0));
    EXPECT_EQ(c0.QuadPart, LONGLONG(start) * 10000);

    winport::advance_fake_clock(250);
    ASSERT_TRUE(QueryPerformanceCounter(&c1));
    EXPECT_EQ(GetTickCount(), DWORD(4250));
    EXPECT_EQ((c1.QuadPart - c0.QuadPart) * 1000 / freq.QuadPart, 250);

    winport::use_real_clock();
    uint64_t before = boot_ms();
    uint64_t ticks = GetTickCount64();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, boot_ms());
}

// One thread in WaitForSingleObject on an event that nobody sets unless the test does.
class TimedWait {
public:
    explicit TimedWait(DWORD ms) : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        const size_t asleep = winport::wait_counts().asleep;
        thread_ = std::thread([this, ms] {
            result_ = WaitForSingleObject(event_, ms);
            done_ = true;
        });
        EXPECT_TRUE(eventually([&] { return winport::wait_counts().asleep == asleep + 1; })) << "never asleep";
    }
    ~TimedWait()
    {
        SetEvent(event_);
        thread_.join();
        CloseHandle(event_);
    }
    void set() { SetEvent(event_); }
    bool done() const { return done_; }
    // Waits (real time, bounded) for the wait to end; WAIT_FAILED when it has not.
    DWORD result()
    {
        return eventually([&] { return done_.load(); }) ? result_.load() : static_cast<DWORD>(WAIT_FAILED);
    }

    template <class Pred> static bool eventually(Pred pred)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Sleep(1);
        }
        return true;
    }

private:
    HANDLE event_;
    std::atomic<DWORD> result_{WAIT_FAILED};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Ten minutes of time-out: only the fake clock (or what it left over) can end it within the test.
constexpr DWORD kLong = 600000;

TEST_F(UserTest, WaitTimeOutsFollowTheFakeClock)
{
    winport::use_fake_clock(5000);
    {
        SCOPED_TRACE("the time-out passes on the fake clock, not before");
        TimedWait w(kLong);
        const winport::WaitCounts before = winport::wait_counts();
        winport::advance_fake_clock(kLong - 1);
        // It woke to look at the clock and went back to sleep.
        ASSERT_TRUE(TimedWait::eventually([&] {
            winport::WaitCounts now = winport::wait_counts();
            return now.woken > before.woken && now.asleep == before.asleep;
        }));
        EXPECT_FALSE(w.done());
        winport::advance_fake_clock(1);
        EXPECT_EQ(w.result(), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    {
        SCOPED_TRACE("a signal still ends it at once");
        TimedWait w(kLong);
        w.set();
        EXPECT_EQ(w.result(), static_cast<DWORD>(WAIT_OBJECT_0));
    }
    {
        SCOPED_TRACE("back on the real clock, what was left of it");
        TimedWait w(kLong);
        winport::advance_fake_clock(kLong - 5);
        winport::use_real_clock();
        EXPECT_EQ(w.result(), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    {
        SCOPED_TRACE("from the real clock onto the fake one");
        TimedWait w(kLong);
        winport::use_fake_clock(5000);
        winport::advance_fake_clock(kLong);
        EXPECT_EQ(w.result(), static_cast<DWORD>(WAIT_TIMEOUT));
    }
}

// A test's thread moves the clock on to each time-out in turn, the earliest first, and only when one is asleep.
TEST_F(UserTest, AdvanceToTheNextTimeOut)
{
    winport::use_fake_clock(5000);
    EXPECT_FALSE(winport::advance_fake_clock_to_next_time_out(20));
    EXPECT_EQ(GetTickCount64(), 5000u);
    TimedWait later(kLong), sooner(300);
    ASSERT_TRUE(winport::advance_fake_clock_to_next_time_out(10000));
    EXPECT_EQ(GetTickCount64(), 5300u);
    EXPECT_EQ(sooner.result(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(later.done());
    ASSERT_TRUE(winport::advance_fake_clock_to_next_time_out(10000));
    EXPECT_EQ(GetTickCount64(), 5000u + kLong);
    EXPECT_EQ(later.result(), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
