#pragma once
// A time limit on one call that holds even when the call never returns. A call that outlives its limit fails
// the running test at once; one still running a grace period later never will return (a wait without its
// time-out), and the test process ends there, so that the test fails in seconds instead of holding ctest
// until its own time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class CallWatchdog {
public:
    static constexpr std::chrono::milliseconds kGrace{3000};

    // Starts watching; the limit counts from here. Failures point at the line that made the watchdog.
    CallWatchdog(std::string what, std::chrono::milliseconds limit, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE())
        : m_what(std::move(what)), m_limit(limit), m_file(file), m_line(line),
          m_start(std::chrono::steady_clock::now()), m_thread([this] { watch(); })
    {
    }
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;
    ~CallWatchdog() { stop(); }

    // The call has returned: ends the watch and gives how long the call took. A call that ended past its limit
    // fails the test here, unless the watchdog already did.
    std::chrono::steady_clock::duration stop()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_done) return m_elapsed;
            m_done = true;
            m_elapsed = std::chrono::steady_clock::now() - m_start;
        }
        m_changed.notify_all();
        m_thread.join();
        if (!m_fired && m_elapsed > m_limit)
            ADD_FAILURE_AT(m_file, m_line) << m_what << " took " << ms(m_elapsed) << " ms, more than its "
                                           << m_limit.count() << " ms";
        return m_elapsed;
    }

private:
    static long long ms(std::chrono::steady_clock::duration d)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    }

    void watch()
    {
        std::unique_lock<std::mutex> g(m_lock);
        if (m_changed.wait_until(g, m_start + m_limit, [&] { return m_done; })) return;
        m_fired = true;
        ADD_FAILURE_AT(m_file, m_line) << m_what << " still running after its " << m_limit.count() << " ms";
        if (m_changed.wait_until(g, m_start + m_limit + kGrace, [&] { return m_done; })) return;
        std::fprintf(stderr, "%s:%d: %s never returned: ending the test\n", m_file, m_line, m_what.c_str());
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }

    const std::string m_what;
    const std::chrono::milliseconds m_limit;
    const char* const m_file;
    const int m_line;
    const std::chrono::steady_clock::time_point m_start;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_fired = false;  // written under m_lock before the thread ends; read after join
    std::chrono::steady_clock::duration m_elapsed{};
    std::thread m_thread;  // last: starts once everything it reads is there
};
