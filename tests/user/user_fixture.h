#pragma once
// A window class that records what its procedure receives, and a fixture that leaves the thread's
// queue, windows and clock as it found them.
#include <windows.h>

#include "user_internal.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace usertest {

struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    DWORD tid;
};

// Everything the recording windows received, in order, from every thread.
class Log {
public:
    void add(const Received& r)
    {
        std::lock_guard<std::mutex> g(lock_);
        items_.push_back(r);
    }
    std::vector<Received> all()
    {
        std::lock_guard<std::mutex> g(lock_);
        return items_;
    }
    // Only the messages in [lo, hi].
    std::vector<Received> only(UINT lo, UINT hi)
    {
        std::vector<Received> out;
        for (const Received& r : all())
            if (r.msg >= lo && r.msg <= hi) out.push_back(r);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock_);
        items_.clear();
    }

private:
    std::mutex lock_;
    std::vector<Received> items_;
};

Log& log();

// Per-message answers the recording procedure gives instead of DefWindowProcW's.
using Answer = LRESULT (*)(HWND, UINT, WPARAM, LPARAM, bool* handled);
void set_answer(Answer a);

// The recording class: logs every message, then answers through set_answer or DefWindowProcW.
LPCWSTR recording_class();

HWND make_window(DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0, DWORD exStyle = 0);

class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace usertest
