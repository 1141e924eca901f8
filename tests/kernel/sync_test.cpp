// Threads, events, waits, critical sections and interlocked operations.
#include <windows.h>

#include "kobject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

long long elapsed_ms(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct Gate {
    HANDLE go;
    HANDLE done;
    DWORD id = 0;
};

DWORD WINAPI wait_then_return(LPVOID p)
{
    Gate* g = static_cast<Gate*>(p);
    g->id = GetCurrentThreadId();
    WaitForSingleObject(g->go, INFINITE);
    return 42;
}

TEST(CreateThread, ExitCodeIdAndWait)
{
    Gate g{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, wait_then_return, &g, 0, &id);
    ASSERT_NE(t, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(t, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(SetEvent(g.go));
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g.id, id);  // the id CreateThread gave is the one the thread sees
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // an ended thread stays signalled
    CloseHandle(t);
    CloseHandle(g.go);
}

TEST(CreateThread, ExitThreadRunsDestructorsAndSetsTheCode)
{
    static std::atomic<bool> destroyed{false};
    struct Guard {
        ~Guard() { destroyed = true; }
    };
    HANDLE t = CreateThread(
        nullptr, 64 * 1024,
        [](LPVOID) -> DWORD {
            Guard g;
            ExitThread(7);
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(destroyed);
    CloseHandle(t);
}

TEST(CreateThread, CreateSuspendedWaitsForResume)
{
    static std::atomic<bool> ran{false};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            ran = true;
            return 0;
        },
        nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(ran);
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ResumeThread(t), 0u);
    CloseHandle(t);
}

TEST(CreateEventW, ResetModesAndTimeouts)
{
    struct Case {
        const char* name;
        BOOL manual;
        BOOL initial;
        DWORD first;   // the first wait, 0 ms
        DWORD second;  // a second wait, 0 ms
    };
    const Case kCases[] = {
        {"manual, set", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"auto, set: one wait takes it", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"manual, clear", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"auto, clear", FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HANDLE e = CreateEventW(nullptr, c.manual, c.initial, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(WaitForSingleObject(e, 0), c.first);
        EXPECT_EQ(WaitForSingleObject(e, 0), c.second);
        EXPECT_TRUE(SetEvent(e));
        EXPECT_TRUE(ResetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        CloseHandle(e);
    }

    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 60), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(elapsed_ms(start), 60);
    CloseHandle(e);
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Global\\named"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

// Polls until pred holds (true) or ten seconds have passed (false).
template <class Pred>
bool eventually(Pred pred)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        Sleep(1);
    }
    return true;
}

TEST(CreateEventW, AutoResetReleasesOneWaiterPerSet)
{
    static HANDLE e;
    static std::atomic<int> woke{0};
    e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    woke = 0;
    auto waiter = [](LPVOID) -> DWORD {
        if (WaitForSingleObject(e, 10000) == WAIT_OBJECT_0) ++woke;
        return 0;
    };
    const size_t asleep = winport::wait_counts().asleep;
    HANDLE a = CreateThread(nullptr, 0, waiter, nullptr, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, waiter, nullptr, 0, nullptr);
    ASSERT_TRUE(eventually([&] { return winport::wait_counts().asleep == asleep + 2; }))
        << "both waiters asleep before the event is set";
    const uint64_t woken = winport::wait_counts().woken;
    SetEvent(e);
    // Both wake to look; one takes the event and the other must go back to sleep.
    ASSERT_TRUE(eventually([&] { return winport::wait_counts().woken >= woken + 2 && woke >= 1; }));
    EXPECT_EQ(winport::wait_counts().asleep, asleep + 1);
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // the released wait reset it
    EXPECT_EQ(woke, 1);
    SetEvent(e);
    HANDLE both[] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(woke, 2);
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(e);
}

TEST(WaitForMultipleObjects, AnyAllAndErrors)
{
    HANDLE e[3];
    for (HANDLE& h : e) h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(e[2]);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);  // the lowest signalled index
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(e[0]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_OBJECT_0);

    // A wait for all takes nothing until it can take everything.
    HANDLE autoEvents[2] = {CreateEventW(nullptr, FALSE, TRUE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, autoEvents, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(autoEvents[0], 0), WAIT_OBJECT_0);

    struct Case {
        const char* name;
        DWORD count;
        HANDLE handles[2];
        BOOL all;
        DWORD error;
    };
    const Case kCases[] = {
        {"no handles", 0, {e[0], e[1]}, FALSE, ERROR_INVALID_PARAMETER},
        {"too many", MAXIMUM_WAIT_OBJECTS + 1, {e[0], e[1]}, FALSE, ERROR_INVALID_PARAMETER},
        {"the same object twice for all", 2, {e[0], e[0]}, TRUE, ERROR_INVALID_PARAMETER},
        {"not a handle", 2, {e[0], reinterpret_cast<HANDLE>(0x7777)}, FALSE, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    for (HANDLE h : e) CloseHandle(h);
    for (HANDLE h : autoEvents) CloseHandle(h);
}

TEST(CriticalSection, RecursiveAndExclusive)
{
    static CRITICAL_SECTION cs;
    static long counter;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);  // the owner may enter again
    EXPECT_EQ(cs.RecursionCount, 2);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    HANDLE probe = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return TryEnterCriticalSection(&cs) ? 1 : 0; }, nullptr, 0, nullptr);
    WaitForSingleObject(probe, 5000);
    DWORD code = 9;
    GetExitCodeThread(probe, &code);
    EXPECT_EQ(code, 0u);  // held by this thread
    CloseHandle(probe);
    LeaveCriticalSection(&cs);

    counter = 0;
    auto add = [](LPVOID) -> DWORD {
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&cs);
            long v = counter;
            counter = v + 1;
            LeaveCriticalSection(&cs);
        }
        return 0;
    };
    HANDLE t[4];
    for (HANDLE& h : t) h = CreateThread(nullptr, 0, add, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, t, TRUE, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(counter, 40000);
    for (HANDLE h : t) CloseHandle(h);
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, Basics)
{
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 99), 12);  // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    int a = 0, b = 0;
    PVOID p = &a;
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &b), &b);
    EXPECT_EQ(p, &a);
}

}  // namespace
