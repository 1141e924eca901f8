#pragma once
// While the test driver's fake clock stands still: from a thread of its own, moves the clock to the end of each
// wait that nothing but the clock can end now (the program's time-outs and pauses), and only those, however
// slowly the machine runs. What the program waited is then measured on its own clock (GetTickCount64).
#include <winport_driver.h>

#include <atomic>
#include <thread>

class TimeOutPasser {
public:
    TimeOutPasser()
        : m_thread([this] {
              while (!m_stop) winport::driver::advance_clock_to_next_time_out(20);
          })
    {
    }
    TimeOutPasser(const TimeOutPasser&) = delete;
    TimeOutPasser& operator=(const TimeOutPasser&) = delete;
    ~TimeOutPasser() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The fake clock for as long as it lives, its time-outs passed as above; the real clock is back when it goes.
class ClockKeeper {
public:
    ClockKeeper() : m_started((winport::driver::use_fake_clock(), true)) {}
    ClockKeeper(const ClockKeeper&) = delete;
    ClockKeeper& operator=(const ClockKeeper&) = delete;
    ~ClockKeeper()
    {
        m_passer.stop();
        winport::driver::use_real_clock();
    }

private:
    bool m_started;  // the fake clock runs before the passer's thread starts
    TimeOutPasser m_passer;
};
