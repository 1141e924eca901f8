// Per-thread message queues: posting, sending across threads, retrieval in Windows' order (sent,
// posted and input, WM_QUIT, WM_PAINT, WM_TIMER), translation and dispatch.
#include "kobject.h"
#include "user_internal.h"

#include <algorithm>
#include <initializer_list>
#include <chrono>
#include <new>

namespace winport {
namespace user {

namespace {

// Windows refuses a post once a queue holds this many messages.
constexpr size_t kPostLimit = 10000;

void thread_exit(const std::shared_ptr<ThreadQueue>& q);

struct ThreadData {
    std::shared_ptr<ThreadQueue> queue;
    DWORD msg_time = 0;
    DWORD msg_pos = 0;
    bool shift = false;  // Shift as seen by the key messages retrieved so far
    ~ThreadData()
    {
        if (queue) thread_exit(queue);
    }
};

thread_local ThreadData t_data;

// The queue dies with its thread: its windows and hooks go, and senders still waiting get 0.
void thread_exit(const std::shared_ptr<ThreadQueue>& q)
{
    UserState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    q->alive = false;
    auto it = s.queues.find(q->tid);
    if (it != s.queues.end() && it->second == q) s.queues.erase(it);
    for (auto& sm : q->sent) {
        sm->done = true;
        if (sm->sender) sm->sender->cv.notify_all();
    }
    q->sent.clear();
    q->posted.clear();
    q->input.clear();
    q->timers.clear();
    q->waiter = nullptr;
    drop_thread_windows(q->tid);
    remove_thread_hooks(q->tid);
}

bool in_range(UINT msg, UINT lo, UINT hi)
{
    if ((lo == 0 && hi == 0) || lo > hi) return true;
    return msg >= lo && msg <= hi;
}

MSG make_msg(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
{
    UserState& s = state();
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wp;
    m.lParam = lp;
    m.time = static_cast<DWORD>(user_clock_ms());
    m.pt = s.cursor;
    return m;
}

// Runs one incoming cross-thread send: lock held on entry and exit, released around the window procedure.
void process_one_sent(std::unique_lock<std::mutex>& lk, ThreadQueue& q)
{
    std::shared_ptr<SentMessage> sm = q.sent.front();
    q.sent.pop_front();
    WNDPROC proc = nullptr;
    auto w = find_window(sm->hwnd);
    if (w && w->tid == q.tid) proc = w->proc;
    LRESULT result = 0;
    if (proc) {
        lk.unlock();
        result = call_window_proc(proc, sm->hwnd, sm->msg, sm->wp, sm->lp);
        lk.lock();
    }
    sm->result = result;
    sm->done = true;
    if (sm->sender) sm->sender->cv.notify_all();
}

// Lock held: the filter names no window, a thread-message marker, or a live window.
bool valid_filter(HWND filter)
{
    if (!filter || filter == reinterpret_cast<HWND>(-1)) return true;
    return get_window(filter) != nullptr;
}

// Lock held. Sent messages are run first; then the first matching posted message, input, WM_QUIT, a window
// that needs painting and a due timer, so WM_PAINT and WM_TIMER only come when nothing else is queued.
bool take_message(std::unique_lock<std::mutex>& lk, ThreadQueue& q, MSG* out, HWND filter, UINT lo, UINT hi,
                  bool remove)
{
    while (!q.sent.empty()) process_one_sent(lk, q);

    for (std::deque<MSG>* list : {&q.posted, &q.input}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (!in_range(it->message, lo, hi) || !matches_window_filter(filter, it->hwnd)) continue;
            *out = *it;
            if (remove) list->erase(it);
            return true;
        }
    }
    // WM_QUIT belongs to no window: a loop filtering on a window does not see it.
    if (q.quit && (!filter || filter == reinterpret_cast<HWND>(-1)) && in_range(WM_QUIT, lo, hi)) {
        *out = make_msg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0);
        if (remove) q.quit = false;
        return true;
    }
    if (in_range(WM_PAINT, lo, hi)) {
        for (auto& entry : state().windows) {
            const Window& w = *entry.second;
            if (w.needs_paint && w.queue.get() == &q && matches_window_filter(filter, w.hwnd)) {
                *out = make_msg(w.hwnd, WM_PAINT, 0, 0);  // stays until the window is validated
                return true;
            }
        }
    }
    if (in_range(WM_TIMER, lo, hi) && take_timer(q, filter, remove, user_clock_ms(), out)) return true;
    return false;
}

// Lock held: sleeps until something may have arrived or the next timer is due.
void wait_for_queue(std::unique_lock<std::mutex>& lk, ThreadQueue& q)
{
    DWORD timeout = time_to_next_timer(q, user_clock_ms());
    if (q.waiter) {
        QueueWaiter* waiter = q.waiter;
        lk.unlock();
        waiter->wait(timeout);
        lk.lock();
    } else if (timeout == kInfinite) {
        q.cv.wait(lk);
    } else {
        q.cv.wait_for(lk, std::chrono::milliseconds(timeout));
    }
}

// After retrieval: GetMessageTime/GetMessagePos, and the Shift state TranslateMessage uses.
void note_retrieved(const MSG& m, bool removed)
{
    t_data.msg_time = m.time;
    t_data.msg_pos = static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
    if (!removed) return;
    bool key = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN || m.message == WM_KEYUP ||
               m.message == WM_SYSKEYUP;
    if (key && (m.wParam == VK_SHIFT || m.wParam == VK_LSHIFT || m.wParam == VK_RSHIFT))
        t_data.shift = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
}

// Characters of the keys TranslateMessage turns into WM_CHAR (US layout).
struct KeyChar {
    WPARAM vk;
    char16_t plain;
    char16_t shifted;
};
const KeyChar kKeyChars[] = {
    {VK_BACK, 0x08, 0x08},      {VK_TAB, 0x09, 0x09},      {VK_RETURN, 0x0D, 0x0D},
    {VK_ESCAPE, 0x1B, 0x1B},    {VK_SPACE, u' ', u' '},    {'0', u'0', u')'},
    {'1', u'1', u'!'},          {'2', u'2', u'@'},         {'3', u'3', u'#'},
    {'4', u'4', u'$'},          {'5', u'5', u'%'},         {'6', u'6', u'^'},
    {'7', u'7', u'&'},          {'8', u'8', u'*'},         {'9', u'9', u'('},
    {VK_MULTIPLY, u'*', u'*'},  {VK_ADD, u'+', u'+'},      {VK_SUBTRACT, u'-', u'-'},
    {VK_DECIMAL, u'.', u'.'},   {VK_DIVIDE, u'/', u'/'},   {VK_OEM_1, u';', u':'},
    {VK_OEM_PLUS, u'=', u'+'},  {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'},
    {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},   {VK_OEM_3, u'`', u'~'},
    {VK_OEM_4, u'[', u'{'},     {VK_OEM_5, u'\\', u'|'},   {VK_OEM_6, u']', u'}'},
    {VK_OEM_7, u'\'', u'"'},
};

char16_t key_char(WPARAM vk, bool shift)
{
    if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(shift ? vk : vk - 'A' + 'a');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0));
    for (const KeyChar& k : kKeyChars)
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    return 0;
}

}  // namespace

std::shared_ptr<ThreadQueue> current_queue_locked()
{
    if (!t_data.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->tid = GetCurrentThreadId();
        state().queues[q->tid] = q;
        t_data.queue = q;
    }
    return t_data.queue;
}

void wake_queue(ThreadQueue& q)
{
    q.cv.notify_all();
    if (q.waiter) q.waiter->wake();
}

void wake_all_queues()
{
    for (auto& entry : state().queues) wake_queue(*entry.second);
}

BOOL post_to_queue(ThreadQueue& q, const MSG& msg, bool input)
{
    if (!q.alive) return fail(ERROR_INVALID_THREAD_ID);
    if (q.posted.size() + q.input.size() >= kPostLimit) return fail(ERROR_NOT_ENOUGH_QUOTA);
    (input ? q.input : q.posted).push_back(msg);
    wake_queue(q);
    return TRUE;
}

BOOL peek_message(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags, bool take_input)
{
    if (!msg) return fail(ERROR_INVALID_PARAMETER);
    try {
        QueueWaiter* waiter = nullptr;
        if (take_input) {
            std::lock_guard<std::mutex> g(state().lock);
            waiter = current_queue_locked()->waiter;
        }
        if (waiter) waiter->poll();
        bool remove = flags & PM_REMOVE;
        for (int round = 0; round < 2; ++round) {
            {
                std::unique_lock<std::mutex> lk(state().lock);
                auto q = current_queue_locked();
                if (!valid_filter(hwnd)) return FALSE;
                if (take_message(lk, *q, msg, hwnd, lo, hi, remove)) {
                    note_retrieved(*msg, remove);
                    return TRUE;
                }
            }
            if (round > 0 || !waiter || !waiter->idle_poll()) break;
        }
        return FALSE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

void set_thread_shift(bool down) { t_data.shift = down; }

}  // namespace user

void set_thread_waiter(QueueWaiter* waiter)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    user::current_queue_locked()->waiter = waiter;
}

BOOL post_input_message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT screenPt, DWORD time)
{
    using namespace user;
    try {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = get_window(hwnd);
        if (!w) return FALSE;
        state().cursor = screenPt;
        MSG m{};
        m.hwnd = hwnd;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = time;
        m.pt = screenPt;
        auto& input = w->queue->input;
        if (msg == WM_MOUSEMOVE && !input.empty() && input.back().message == WM_MOUSEMOVE &&
            input.back().hwnd == hwnd) {
            input.back() = m;
            wake_queue(*w->queue);
            return TRUE;
        }
        return post_to_queue(*w->queue, m, true);
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

void broadcast_top_level(UINT msg, WPARAM wp, LPARAM lp)
{
    using namespace user;
    try {
        std::lock_guard<std::mutex> g(state().lock);
        for (HWND h : state().top_level) {
            auto w = find_window(h);
            if (w) post_to_queue(*w->queue, make_msg(h, msg, wp, lp));
        }
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

int run_until_idle()
{
    // The cap stops a window that never validates itself from spinning on WM_PAINT forever.
    constexpr int kMaxDispatches = 1000000;
    int n = 0;
    MSG m;
    // The queue as it stands: no window-system input taken in and no fake time passing meanwhile.
    while (n < kMaxDispatches && user::peek_message(&m, nullptr, 0, 0, PM_REMOVE, false)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    return n;
}

}  // namespace winport

using namespace winport::user;
using winport::fail;

BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    try {
        UserState& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        auto it = s.queues.find(threadId);
        if (it == s.queues.end()) return fail(ERROR_INVALID_THREAD_ID);
        return post_to_queue(*it->second, make_msg(nullptr, msg, wParam, lParam));
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // No window: a thread message to the calling thread, as Windows does.
    if (!hwnd) {
        std::lock_guard<std::mutex> g(state().lock);
        try {
            return post_to_queue(*current_queue_locked(), make_msg(nullptr, msg, wParam, lParam));
        } catch (const std::bad_alloc&) {
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    if (hwnd == HWND_BROADCAST) {
        winport::broadcast_top_level(msg, wParam, lParam);
        return TRUE;
    }
    try {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = get_window(hwnd);
        if (!w) return FALSE;
        return post_to_queue(*w->queue, make_msg(hwnd, msg, wParam, lParam));
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::unique_lock<std::mutex> lk(state().lock);
    auto w = get_window(hwnd);
    if (!w) return 0;
    if (w->tid == GetCurrentThreadId()) {
        WNDPROC proc = w->proc;
        lk.unlock();
        return call_window_proc(proc, hwnd, msg, wParam, lParam);
    }
    // Another thread's window: its thread runs the procedure inside GetMessage/PeekMessage while we wait,
    // running the messages sent to us meanwhile so two threads sending to each other do not deadlock.
    std::shared_ptr<ThreadQueue> me;
    std::shared_ptr<SentMessage> sm;
    try {
        me = current_queue_locked();
        sm = std::make_shared<SentMessage>();
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    sm->hwnd = hwnd;
    sm->msg = msg;
    sm->wp = wParam;
    sm->lp = lParam;
    sm->sender = me;
    std::shared_ptr<ThreadQueue> target = w->queue;
    target->sent.push_back(sm);
    wake_queue(*target);
    while (!sm->done) {
        if (!me->sent.empty())
            process_one_sent(lk, *me);
        else
            me->cv.wait(lk);
    }
    return sm->result;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        fail(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::unique_lock<std::mutex> lk(state().lock);
    std::shared_ptr<ThreadQueue> q;
    try {
        q = current_queue_locked();
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    for (;;) {
        if (!valid_filter(hwnd)) return -1;
        if (take_message(lk, *q, msg, hwnd, filterMin, filterMax, true)) break;
        wait_for_queue(lk, *q);
    }
    note_retrieved(*msg, true);
    if (msg->message != WM_QUIT) return TRUE;
    // Inside a window procedure this loop is nested in another one: the quit stays pending so that the
    // enclosing loop's GetMessageW ends too. Only the outermost loop consumes it.
    if (window_proc_depth() > 0) {
        q->quit = true;
        q->quit_code = static_cast<int>(msg->wParam);
    }
    return FALSE;
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    return winport::user::peek_message(msg, hwnd, filterMin, filterMax, removeMsg, true);
}

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (!msg) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        char16_t ch = key_char(msg->wParam, t_data.shift);
        if (ch)
            PostMessageW(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageW(const MSG* msg)
{
    if (!msg) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A WM_TIMER carrying a TIMERPROC calls it, but only while that timer still exists with that procedure,
    // so a posted WM_TIMER cannot make us call an arbitrary address.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        {
            std::lock_guard<std::mutex> g(state().lock);
            std::shared_ptr<ThreadQueue> q;
            if (msg->hwnd) {
                auto w = get_window(msg->hwnd);
                if (!w) return 0;
                q = w->queue;
            } else {
                q = current_queue_locked();
            }
            if (!timer_is_valid(*q, msg->hwnd, msg->wParam, proc)) return 0;
        }
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(winport::user_clock_ms()));
        return 0;
    }
    if (!msg->hwnd) return 0;
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = get_window(msg->hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return call_window_proc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

VOID WINAPI PostQuitMessage(int exitCode)
{
    std::lock_guard<std::mutex> g(state().lock);
    try {
        auto q = current_queue_locked();
        q->quit = true;
        q->quit_code = exitCode;
        wake_queue(*q);
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

BOOL WINAPI WaitMessage()
{
    std::unique_lock<std::mutex> lk(state().lock);
    try {
        auto q = current_queue_locked();
        MSG m;
        while (!take_message(lk, *q, &m, nullptr, 0, 0, false)) wait_for_queue(lk, *q);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

LONG WINAPI GetMessageTime() { return static_cast<LONG>(t_data.msg_time); }

DWORD WINAPI GetMessagePos() { return t_data.msg_pos; }
