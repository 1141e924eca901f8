// Clocks and Sleep.
#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>

static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(FILETIME) == 8);

namespace {

TEST(KernelTime, TickCountsAreMonotonicAndSleepWaits)
{
    ULONGLONG before64 = GetTickCount64();
    DWORD before = GetTickCount();
    LARGE_INTEGER c0, c1, f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&c0));
    Sleep(50);
    ASSERT_TRUE(QueryPerformanceCounter(&c1));
    EXPECT_GE(GetTickCount64() - before64, 49u);  // tick granularity: a millisecond
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - before), 49u);
    EXPECT_EQ(f.QuadPart, 10000000);
    EXPECT_GE(c1.QuadPart - c0.QuadPart, f.QuadPart / 20);  // at least 50 ms
    EXPECT_EQ(static_cast<DWORD>(GetTickCount64()), GetTickCount());  // the 32-bit count is the low part

    ULONGLONG last = GetTickCount64();
    for (int i = 0; i < 1000; ++i) {
        ULONGLONG now = GetTickCount64();
        ASSERT_GE(now, last);
        last = now;
    }
    Sleep(0);  // yields and returns
}

TEST(KernelTime, WallClock)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    unsigned long long t = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    long long unix_seconds = static_cast<long long>(t / 10000000ULL) - 11644473600LL;
    EXPECT_LE(std::llabs(unix_seconds - static_cast<long long>(time(nullptr))), 2);

    SYSTEMTIME st;
    GetSystemTime(&st);
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    EXPECT_EQ(st.wYear, utc.tm_year + 1900);
    EXPECT_GE(st.wMonth, 1);
    EXPECT_LE(st.wMonth, 12);
    EXPECT_LE(st.wDayOfWeek, 6);
    EXPECT_LT(st.wMilliseconds, 1000);
    GetLocalTime(&st);
    EXPECT_GE(st.wDay, 1);
    EXPECT_LE(st.wHour, 23);
}

}  // namespace
