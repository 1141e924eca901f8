#pragma once
// The user core's seams for the window backend (platform/ui) and for tests, followed by the
// state that window.cpp, message.cpp, timer.cpp and hook.cpp share.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace winport {

// How a thread sleeps in GetMessageW/WaitMessage while its queue is empty. The default is a condition
// variable; the GUI thread installs one that waits in Qt's event dispatcher.
class QueueWaiter {
public:
    virtual ~QueueWaiter() = default;
    // On the owning thread, without the layer's lock: returns once wake() has been called since the previous
    // return (a wake that comes before the wait is not lost), or after timeout_ms (0xFFFFFFFF: no limit).
    virtual void wait(DWORD timeout_ms) = 0;
    // From any thread, with the layer's lock held: must not block and must not call into the layer.
    virtual void wake() = 0;
    // PeekMessageW, on the owning thread without the layer's lock: takes in pending window-system input
    // (mouse, keys, paints) without waiting, as Windows' PeekMessage does, so a handler that polls the queue
    // sees real input arrive.
    virtual void poll() {}
    // PeekMessageW found nothing: a busy poll lets time pass here (a test's fake clock). True when something
    // may have been queued meanwhile.
    virtual bool idle_poll() { return false; }
};
// Installs the calling thread's waiter (nullptr: the default again); the caller keeps it alive meanwhile.
void set_thread_waiter(QueueWaiter* waiter);

// What the window backend learns about windows. Every call is made on the window's thread.
class UserBackend {
public:
    virtual ~UserBackend() = default;
    // The window exists (IsWindow is TRUE, no message sent yet): attach the backend's object here.
    virtual void window_created(HWND, const CREATESTRUCTW&) {}
    // WM_CREATE succeeded: where Windows sends WM_SIZE/WM_MOVE and shows a WS_VISIBLE window.
    virtual void window_create_finished(HWND) {}
    // First say in DefWindowProcW (geometry, painting, cursor): true when handled, with *result set.
    virtual bool def_window_proc(HWND, UINT, WPARAM, LPARAM, LRESULT* /*result*/) { return false; }
    // After WM_NCDESTROY; the handle is already invalid. data is what set_window_backend_data attached.
    virtual void window_destroyed(HWND, void* /*data*/) {}
};
// Process-wide backend (nullptr: none). Not called for windows that vanish with their thread.
void set_user_backend(UserBackend* backend);

// The backend's own object for a window; false when the window does not exist.
bool set_window_backend_data(HWND hwnd, void* data);
void* window_backend_data(HWND hwnd);

// The window's "needs WM_PAINT" flag (InvalidateRect sets it, BeginPaint clears it). While set, the owner's
// GetMessageW yields WM_PAINT whenever nothing else is queued; setting it wakes the owner.
void set_window_needs_paint(HWND hwnd, bool needs);
bool window_needs_paint(HWND hwnd);

// Sets or clears style bits of a window (alive or being destroyed) without WM_STYLECHANGING/WM_STYLECHANGED:
// how ShowWindow, EnableWindow and minimising change WS_VISIBLE, WS_DISABLED and WS_MINIMIZE on Windows.
// False when the window does not exist.
bool set_window_style_bits(HWND hwnd, DWORD bits, bool on);

// Posts a mouse or key message into the owner's input queue (read after its posted messages, as on Windows),
// stamped with the cursor position (screen) and time that GetMessagePos/GetMessageTime then report. A
// WM_MOUSEMOVE replaces one still at the input's tail for the same window, as Windows coalesces mouse moves.
BOOL post_input_message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT screenPt, DWORD time);

// Posts msg to every top-level window of the process (not to child nor message-only windows).
void broadcast_top_level(UINT msg, WPARAM wp, LPARAM lp);

// One keystroke through the WH_KEYBOARD_LL chain, newest hook first, run on the calling thread (the backend
// feeds from the GUI thread, where the program installs its hook). flags are LLKHF_* (LLKHF_UP for a
// release); LLKHF_ALTDOWN is added while an Alt key is held, generic VK_SHIFT/VK_CONTROL/VK_MENU become
// their left/right codes as hooks see them. True when a hook swallowed the key (returned non-zero).
bool feed_keyboard_ll(DWORD vk, DWORD scanCode, DWORD flags, DWORD time);
// True while any WH_KEYBOARD_LL hook is installed: the backend grabs the keyboard meanwhile.
bool keyboard_hook_installed();
// The backend took a key's state from the keyboard itself, with no message (its press or release went to
// another program): the hooks' view of the keys and, for a Shift key, the Shift that TranslateMessage reads
// on the calling thread follow it.
void take_key_state(DWORD vk, bool down);

// The monotonic millisecond clock behind timers and message times. Tests replace it with a fake one that
// only moves when advanced; advancing wakes every queue so due timers are seen, and every wait on kernel
// objects with a time-out, whose end is a time on the fake clock while it runs (Sleep stays on the real clock,
// so a loop that polls with it still gets back).
uint64_t user_clock_ms();
void use_fake_clock(uint64_t start_ms);
void advance_fake_clock(uint64_t ms);
void use_real_clock();
// The fake clock's time while it runs (false on the real clock). The tick count and the performance counter
// follow it, so code that measures time with them sees the same time as the timers.
bool fake_clock_now(uint64_t* now_ms);
// The last change between the real and the fake clock, and where each stood at it: a wait asleep meanwhile
// carries what it had left over from one to the other. Read with sync_mutex() held.
struct ClockSwitch {
    uint64_t count;
    uint64_t fake_ms;
    std::chrono::steady_clock::time_point real;
};
ClockSwitch last_clock_switch();
// For tests of a keyboard that does not answer: waits (at most timeout_ms of real time) until a thread sleeps in
// a wait with a time-out that nothing but the fake clock can end now (none of its objects signalled, no HID
// request on its way to a device) and moves the clock to that wait's end. False when none came.
bool advance_fake_clock_to_next_time_out(DWORD timeout_ms);
// sync_mutex() held: the fake clock goes forward to to_ms. Then, without the lock, clock_moved() wakes every
// queue and every wait to look at it.
void move_fake_clock_locked(uint64_t to_ms);
void clock_moved();

// Dispatches everything the calling thread's queue holds or produces right now (sent, posted, WM_PAINT, due
// timers) until nothing is left; returns how many messages it dispatched. A WM_QUIT stops it and stays pending.
int run_until_idle();

namespace user {

constexpr DWORD kInfinite = 0xFFFFFFFF;

struct ThreadQueue;

struct WndClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;
    int windows = 0;  // live windows of the class: UnregisterClassW refuses while any exist
};

enum class WindowState { alive, destroying };

struct Window {
    HWND hwnd = nullptr;
    DWORD tid = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    WindowState state = WindowState::alive;
    bool message_only = false;
    HWND parent = nullptr;        // child windows only
    HWND owner = nullptr;         // top-level windows only
    std::vector<HWND> children;   // in z-order, top first (creation order)
    DWORD style = 0;
    DWORD ex_style = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;              // GWLP_ID: the control id of a child, the menu of a top-level window
    LONG_PTR user_data = 0;
    std::vector<unsigned char> extra;
    std::u16string text;
    bool needs_paint = false;
    void* backend_data = nullptr;
};

// A cross-thread SendMessageW waiting in the receiver's queue.
struct SentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd;          // nullptr for a thread timer
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    uint64_t due;       // never fires before
    uint64_t seq;       // orders timers due at the same moment
};

struct ThreadQueue {
    DWORD tid = 0;
    bool alive = true;
    std::deque<MSG> posted;                            // posted messages, FIFO
    std::deque<MSG> input;                             // mouse and key input, retrieved after posted ones
    std::deque<std::shared_ptr<SentMessage>> sent;     // incoming cross-thread sends
    bool quit = false;
    int quit_code = 0;
    std::vector<Timer> timers;
    std::condition_variable cv;                        // default waiter, and replies to our own sends
    QueueWaiter* waiter = nullptr;
};

struct UserState {
    std::mutex lock;  // guards everything here and in every Window, WndClass and ThreadQueue
    std::map<uintptr_t, std::shared_ptr<Window>> windows;         // by handle, so in creation order
    std::vector<HWND> top_level;                                  // z-order, top first
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<std::shared_ptr<WndClass>> classes;
    uintptr_t next_hwnd = 0x10020;  // handles are never reused
    ATOM next_atom = 0xC000;
    uint64_t next_timer_seq = 0;
    UINT_PTR next_thread_timer_id = 0x7FFF0000;
    POINT cursor{0, 0};  // last position the backend reported, stamped on posted messages
    UserBackend* backend = nullptr;
};

UserState& state();

// The following take the lock as noted.
// Lock held: the window, alive or being destroyed; nullptr otherwise.
std::shared_ptr<Window> find_window(HWND hwnd);
// Lock held: find_window, setting ERROR_INVALID_WINDOW_HANDLE when absent.
std::shared_ptr<Window> get_window(HWND hwnd);
// Lock held: the calling thread's queue, created on first use as Windows does.
std::shared_ptr<ThreadQueue> current_queue_locked();
// Lock held: tells the queue's thread that something arrived.
void wake_queue(ThreadQueue& q);
// Lock held: wakes every queue (the fake clock moved).
void wake_all_queues();
// Lock held: appends a message to q.posted or q.input, refusing past Windows' 10000 messages per queue.
BOOL post_to_queue(ThreadQueue& q, const MSG& msg, bool input = false);
// Lock held: the next due timer for the filter as WM_TIMER; with remove, the timer starts its next interval.
bool take_timer(ThreadQueue& q, HWND filter, bool remove, uint64_t now, MSG* out);
// Lock held: milliseconds until the queue's next timer is due (kInfinite if none or on the fake clock).
DWORD time_to_next_timer(ThreadQueue& q, uint64_t now);
// Lock held: whether a timer (hwnd, id) with this proc still exists (DispatchMessageW calls only such procs).
bool timer_is_valid(ThreadQueue& q, HWND hwnd, UINT_PTR id, TIMERPROC proc);
// Lock held: drops the window's timers / the thread's hooks.
void remove_window_timers(ThreadQueue& q, HWND hwnd);
void remove_thread_hooks(DWORD tid);
// message.cpp: the calling thread's Shift as TranslateMessage reads it.
void set_thread_shift(bool down);
// Lock held: unlinks the windows of an exiting thread without messages (the thread is gone).
void drop_thread_windows(DWORD tid);
// Calls a window procedure, keeping count of how deep the thread is in them.
LRESULT call_window_proc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Number of window procedures active on the calling thread.
int window_proc_depth();
// PeekMessageW; without take_input it leaves the waiter alone (no window-system input, no fake time passing).
// Lock not held.
BOOL peek_message(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags, bool take_input);
// Lock held: whether hwnd passes a GetMessage window filter (nullptr: all; (HWND)-1: thread messages only).
bool matches_window_filter(HWND filter, HWND hwnd);

}  // namespace user
}  // namespace winport
