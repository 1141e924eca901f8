// Time: sleeping, tick counts, the performance counter and the wall clock.
#include "kernel_internal.h"
#include "user_internal.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace {

// 100-ns intervals between 1601-01-01 (FILETIME's epoch) and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
// The performance counter runs at 10 MHz, as on current Windows.
constexpr int64_t kPerformanceFrequency = 10000000;

uint64_t nanoseconds(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
}

void fill_system_time(const struct tm& t, long nsec, LPSYSTEMTIME out)
{
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec > 59 ? 59 : t.tm_sec);  // SYSTEMTIME has no leap second
    out->wMilliseconds = static_cast<WORD>(nsec / 1000000);
}

}  // namespace

FILETIME winport::file_time(int64_t seconds, long nanoseconds)
{
    const uint64_t ft = static_cast<uint64_t>(seconds * 10000000 + nanoseconds / 100) + kUnixEpochAsFileTime;
    FILETIME out;
    out.dwLowDateTime = static_cast<DWORD>(ft);
    out.dwHighDateTime = static_cast<DWORD>(ft >> 32);
    return out;
}

// Sleep(0) gives up the rest of the time slice; INFINITE never returns.
void WINAPI Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) {
            struct timespec day = {86400, 0};
            nanosleep(&day, nullptr);
        }
    }
    struct timespec left = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Milliseconds since the system started, counting time asleep (CLOCK_BOOTTIME), as Windows counts them.
ULONGLONG WINAPI GetTickCount64()
{
    uint64_t fake;
    if (winport::fake_clock_now(&fake)) return fake;
    return nanoseconds(CLOCK_BOOTTIME) / 1000000ULL;
}

DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) return winport::fail(ERROR_NOACCESS);
    uint64_t fake;
    if (winport::fake_clock_now(&fake))
        count->QuadPart = static_cast<LONGLONG>(fake * static_cast<uint64_t>(kPerformanceFrequency / 1000));
    else
        count->QuadPart = static_cast<LONGLONG>(nanoseconds(CLOCK_MONOTONIC) / (1000000000ULL / kPerformanceFrequency));
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return winport::fail(ERROR_NOACCESS);
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME time)
{
    uint64_t ft = nanoseconds(CLOCK_REALTIME) / 100 + kUnixEpochAsFileTime;
    time->dwLowDateTime = static_cast<DWORD>(ft);
    time->dwHighDateTime = static_cast<DWORD>(ft >> 32);
}

void WINAPI GetSystemTime(LPSYSTEMTIME time)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    gmtime_r(&ts.tv_sec, &t);
    fill_system_time(t, ts.tv_nsec, time);
}

void WINAPI GetLocalTime(LPSYSTEMTIME time)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    localtime_r(&ts.tv_sec, &t);
    fill_system_time(t, ts.tv_nsec, time);
}
