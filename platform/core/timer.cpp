// Timers: kept per queue and turned into WM_TIMER when the queue is otherwise empty, at most one
// pending per timer and never before it is due. The clock is monotonic (or a test's fake one).
#include "kobject.h"
#include "user_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>

namespace winport {

namespace {
std::atomic<bool> g_fake_clock{false};
std::atomic<uint64_t> g_fake_now{0};
}  // namespace

uint64_t user_clock_ms()
{
    if (g_fake_clock.load()) return g_fake_now.load();
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool fake_clock_now(uint64_t* now_ms)
{
    if (!g_fake_clock.load()) return false;
    *now_ms = g_fake_now.load();
    return true;
}

void clock_moved()
{
    {
        std::lock_guard<std::mutex> g(user::state().lock);
        user::wake_all_queues();
    }
    sync_cv().notify_all();
}

void move_fake_clock_locked(uint64_t to_ms)
{
    if (to_ms > g_fake_now.load()) g_fake_now.store(to_ms);
}

namespace {

ClockSwitch g_last_switch{0, 0, {}};  // guarded by sync_mutex()

void switch_clock(bool fake, uint64_t start_ms)
{
    {
        std::lock_guard<std::mutex> g(sync_mutex());
        if (fake) g_fake_now.store(start_ms);
        g_fake_clock.store(fake);
        g_last_switch = ClockSwitch{g_last_switch.count + 1, g_fake_now.load(), std::chrono::steady_clock::now()};
    }
    clock_moved();
}

}  // namespace

ClockSwitch last_clock_switch() { return g_last_switch; }

void use_fake_clock(uint64_t start_ms) { switch_clock(true, start_ms); }

void advance_fake_clock(uint64_t ms)
{
    {
        std::lock_guard<std::mutex> g(sync_mutex());
        g_fake_now.fetch_add(ms);
    }
    clock_moved();
}

void use_real_clock() { switch_clock(false, 0); }

namespace user {

bool take_timer(ThreadQueue& q, HWND filter, bool remove, uint64_t now, MSG* out)
{
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
        if (t.due > now || !matches_window_filter(filter, t.hwnd)) continue;
        if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    }
    if (!best) return false;
    MSG m{};
    m.hwnd = best->hwnd;
    m.message = WM_TIMER;
    m.wParam = best->id;
    m.lParam = reinterpret_cast<LPARAM>(best->proc);
    m.time = static_cast<DWORD>(now);
    m.pt = state().cursor;
    *out = m;
    if (remove) {
        // The next interval counts from now: a late timer does not fire in a burst.
        best->due = now + best->interval;
        best->seq = ++state().next_timer_seq;
    }
    return true;
}

DWORD time_to_next_timer(ThreadQueue& q, uint64_t now)
{
    if (q.timers.empty() || g_fake_clock.load()) return kInfinite;
    uint64_t next = UINT64_MAX;
    for (const Timer& t : q.timers) next = std::min(next, t.due);
    if (next <= now) return 0;
    return static_cast<DWORD>(std::min<uint64_t>(next - now, 0x7FFFFFFF));
}

bool timer_is_valid(ThreadQueue& q, HWND hwnd, UINT_PTR id, TIMERPROC proc)
{
    return std::any_of(q.timers.begin(), q.timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

void remove_window_timers(ThreadQueue& q, HWND hwnd)
{
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   q.timers.end());
}

}  // namespace user
}  // namespace winport

using namespace winport::user;
using winport::fail;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    try {
        UserState& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        std::shared_ptr<ThreadQueue> q;
        if (hwnd) {
            // A window's timers live in its thread's queue, whoever sets them.
            auto w = get_window(hwnd);
            if (!w) return 0;
            q = w->queue;
        } else {
            q = current_queue_locked();
        }
        uint64_t due = winport::user_clock_ms() + elapse;
        // The same window and id (or an existing thread-timer id) replaces the timer.
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != q->timers.end() && (hwnd || id)) {
            it->interval = elapse;
            it->proc = proc;
            it->due = due;
            it->seq = ++s.next_timer_seq;
        } else {
            if (!hwnd) {
                // A thread timer gets an id of its own, as Windows ignores the one passed.
                do {
                    id = s.next_thread_timer_id++;
                } while (!id || std::any_of(q->timers.begin(), q->timers.end(),
                                            [&](const Timer& t) { return !t.hwnd && t.id == id; }));
            }
            q->timers.push_back(Timer{hwnd, id, elapse, proc, due, ++s.next_timer_seq});
        }
        wake_queue(*q);  // a waiting GetMessageW recomputes how long it may sleep
        return hwnd && !id ? 1 : id;
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard<std::mutex> g(state().lock);
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        auto w = get_window(hwnd);
        if (!w) return FALSE;
        q = w->queue;
    } else {
        q = current_queue_locked();
    }
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q->timers.end()) return fail(ERROR_INVALID_PARAMETER);
    q->timers.erase(it);
    return TRUE;
}
