// The tick count and the performance counter follow the fake clock while tests run one, so code that
// measures a wait or a delay with them sees the time the timers see.
#include "user_fixture.h"

#include <time.h>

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

}  // namespace
