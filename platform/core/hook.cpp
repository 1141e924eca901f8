// Low-level keyboard hooks: a process-wide chain, newest first, fed by the window backend.
#include "kobject.h"
#include "user_internal.h"

#include <algorithm>
#include <bitset>
#include <new>

namespace winport {
namespace user {

namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
    DWORD tid;
    bool alive = true;
};

// Lock held for all of these.
uintptr_t g_next_hook = 0x30010;  // hook handles are never reused
std::bitset<256> g_keys_down;                // keys down as the fed keystrokes say

std::vector<std::shared_ptr<Hook>>& hooks()
{
    static auto* h = new std::vector<std::shared_ptr<Hook>>;  // outlives threads ending at exit
    return *h;
}

// One run of the chain on this thread; CallNextHookEx continues the innermost one.
struct ChainRun {
    std::vector<std::shared_ptr<Hook>> chain;
    size_t next = 0;
};
thread_local std::vector<ChainRun*> t_runs;

struct RunScope {
    explicit RunScope(ChainRun* r) { t_runs.push_back(r); }
    ~RunScope() { t_runs.pop_back(); }
};

LRESULT call_from(ChainRun& run, int code, WPARAM wp, LPARAM lp)
{
    while (run.next < run.chain.size()) {
        std::shared_ptr<Hook> h = run.chain[run.next++];
        {
            std::lock_guard<std::mutex> g(state().lock);
            if (!h->alive) continue;  // unhooked while the chain ran
        }
        return h->proc(code, wp, lp);
    }
    return 0;
}

}  // namespace

void remove_thread_hooks(DWORD tid)
{
    auto& list = hooks();
    for (auto& h : list)
        if (h->tid == tid) h->alive = false;
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::shared_ptr<Hook>& h) { return !h->alive; }),
               list.end());
}

}  // namespace user

bool feed_keyboard_ll(DWORD vk, DWORD scanCode, DWORD flags, DWORD time)
{
    using namespace user;
    bool up = flags & LLKHF_UP;
    bool extended = flags & LLKHF_EXTENDED;
    // Low-level hooks see the left/right codes, never the generic ones.
    if (vk == VK_SHIFT) vk = scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    if (vk == VK_CONTROL) vk = extended ? VK_RCONTROL : VK_LCONTROL;
    if (vk == VK_MENU) vk = extended ? VK_RMENU : VK_LMENU;

    ChainRun run;
    bool alt, ctrl;
    try {
        std::lock_guard<std::mutex> g(state().lock);
        g_keys_down.set(vk & 0xFF, !up);
        alt = g_keys_down[VK_LMENU] || g_keys_down[VK_RMENU];
        ctrl = g_keys_down[VK_LCONTROL] || g_keys_down[VK_RCONTROL];
        run.chain = hooks();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A key is a "system" key while Alt is held without Ctrl (and F10); releasing Alt itself is not.
    if (alt)
        flags |= LLKHF_ALTDOWN;
    else
        flags &= ~static_cast<DWORD>(LLKHF_ALTDOWN);
    bool sys = (alt && !ctrl) || vk == VK_F10;
    WPARAM msg = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    if (run.chain.empty()) return false;

    KBDLLHOOKSTRUCT kb{vk, scanCode, flags, time, 0};
    RunScope scope(&run);
    return call_from(run, HC_ACTION, msg, reinterpret_cast<LPARAM>(&kb)) != 0;
}

void take_key_state(DWORD vk, bool down)
{
    using namespace user;
    bool shift;
    {
        std::lock_guard<std::mutex> g(state().lock);
        g_keys_down.set(vk & 0xFF, down);
        shift = g_keys_down[VK_LSHIFT] || g_keys_down[VK_RSHIFT];
    }
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) set_thread_shift(shift);
}

bool keyboard_hook_installed()
{
    std::lock_guard<std::mutex> g(user::state().lock);
    return !user::hooks().empty();
}

}  // namespace winport

using namespace winport::user;
using winport::fail;

HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (idHook != WH_KEYBOARD_LL) {
        fail(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!proc) {
        fail(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    // Low-level hooks watch the whole desktop; they cannot be tied to one thread.
    if (threadId) {
        fail(ERROR_GLOBAL_ONLY_HOOK);
        return nullptr;
    }
    try {
        std::lock_guard<std::mutex> g(state().lock);
        current_queue_locked();  // the hook ends with this thread, which needs a queue for that
        auto h = std::make_shared<Hook>();
        h->handle = reinterpret_cast<HHOOK>(g_next_hook);
        g_next_hook += 4;
        h->proc = proc;
        h->tid = GetCurrentThreadId();
        hooks().insert(hooks().begin(), h);
        return h->handle;
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto& list = hooks();
    auto it = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<Hook>& h) { return h->handle == hook; });
    if (it == list.end()) return fail(ERROR_INVALID_HOOK_HANDLE);
    (*it)->alive = false;
    list.erase(it);
    return TRUE;
}

// The hook handle is not needed: the chain position is the calling thread's current run, as on Windows NT.
LRESULT WINAPI CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam)
{
    if (t_runs.empty()) return 0;
    return call_from(*t_runs.back(), code, wParam, lParam);
}
