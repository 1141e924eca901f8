// Window classes and windows: the registry every thread shares, creation and destruction, the
// parent/owner tree and the per-window values.
#include "kobject.h"
#include "user_internal.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <new>

namespace winport {
namespace user {

namespace {

thread_local int t_proc_depth = 0;

struct DepthGuard {
    DepthGuard() { ++t_proc_depth; }
    ~DepthGuard() { --t_proc_depth; }
};

char16_t fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Class names compare without regard to case, as on Windows.
bool same_name(const std::u16string& a, LPCWSTR b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || fold(a[i]) != fold(b[i])) return false;
    return b[i] == 0;
}

// Lock held.
std::shared_ptr<WndClass> find_class(LPCWSTR name)
{
    if (!name) return nullptr;
    for (auto& c : state().classes) {
        if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                 : same_name(c->name, name))
            return c;
    }
    return nullptr;
}

// Lock held: the top-level window that contains hwnd (hwnd itself when it is top-level).
HWND root_of(HWND hwnd)
{
    auto w = find_window(hwnd);
    while (w && w->parent) {
        auto p = find_window(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

// Lock held: the list of windows that hwnd is one of, in z-order.
const std::vector<HWND>* siblings_of(const Window& w)
{
    if (w.parent) {
        auto p = find_window(w.parent);
        return p ? &p->children : nullptr;
    }
    return w.message_only ? nullptr : &state().top_level;
}

void erase_handle(std::vector<HWND>& v, HWND h) { v.erase(std::remove(v.begin(), v.end(), h), v.end()); }

ATOM register_class(UINT style, WNDPROC proc, int wnd_extra, HINSTANCE instance, LPCWSTR name)
{
    if (!name || IS_INTRESOURCE(name) || !*name || !proc || wnd_extra < 0 || wnd_extra > 40000) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        UserState& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        if (find_class(name)) {
            fail(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
        auto c = std::make_shared<WndClass>();
        c->name = name;
        c->atom = s.next_atom++;
        c->style = style;
        c->proc = proc;
        c->wnd_extra = wnd_extra;
        c->instance = instance;
        s.classes.push_back(c);
        return c->atom;
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

// Delivery of a message the window manager itself sends (creation, destruction): a direct call on the
// window's thread; a child that belongs to another thread gets it through that thread's queue.
LRESULT deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = find_window(hwnd);
        if (!w) return 0;
        proc = w->tid == GetCurrentThreadId() ? w->proc : nullptr;
    }
    if (!proc) return SendMessageW(hwnd, msg, wp, lp);
    return call_window_proc(proc, hwnd, msg, wp, lp);
}

// Lock held: descendants of hwnd, children before their own children, in z-order.
void collect_descendants(HWND hwnd, std::vector<HWND>& out)
{
    auto w = find_window(hwnd);
    if (!w) return;
    for (HWND c : w->children) {
        out.push_back(c);
        collect_descendants(c, out);
    }
}

// Lock held: takes the window out of the registry. Returns the backend data to hand to window_destroyed.
void* unlink_window(Window& w)
{
    UserState& s = state();
    if (w.parent) {
        if (auto p = find_window(w.parent)) erase_handle(p->children, w.hwnd);
    } else {
        erase_handle(s.top_level, w.hwnd);
    }
    for (auto& entry : s.windows)
        if (entry.second->owner == w.hwnd) entry.second->owner = nullptr;
    if (w.cls) --w.cls->windows;
    if (w.queue) {
        // Messages still queued for the window are never delivered.
        for (std::deque<MSG>* list : {&w.queue->posted, &w.queue->input})
            list->erase(std::remove_if(list->begin(), list->end(), [&](const MSG& m) { return m.hwnd == w.hwnd; }),
                        list->end());
        remove_window_timers(*w.queue, w.hwnd);
    }
    void* data = w.backend_data;
    w.backend_data = nullptr;
    w.needs_paint = false;
    s.windows.erase(reinterpret_cast<uintptr_t>(w.hwnd));
    return data;
}

// WM_DESTROY goes to the window first, then to its children as they are destroyed.
void send_destroy(HWND hwnd)
{
    deliver(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> g(state().lock);
        if (auto w = find_window(hwnd)) children = w->children;
    }
    for (HWND c : children) {
        {
            std::lock_guard<std::mutex> g(state().lock);
            auto w = find_window(c);
            if (!w || w->state != WindowState::alive) continue;
            w->state = WindowState::destroying;
        }
        send_destroy(c);
    }
}

// WM_NCDESTROY comes after the children are gone; then the handle dies.
void free_window(HWND hwnd)
{
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = find_window(hwnd);
        if (!w) return;
        w->state = WindowState::destroying;
        children = w->children;
    }
    for (HWND c : children) free_window(c);
    deliver(hwnd, WM_NCDESTROY, 0, 0);
    UserBackend* backend = nullptr;
    void* data = nullptr;
    {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = find_window(hwnd);
        if (!w) return;
        data = unlink_window(*w);
        backend = state().backend;
    }
    if (backend) backend->window_destroyed(hwnd, data);
}

// Lock held.
LONG_PTR read_extra(const Window& w, int index, size_t size, bool* ok)
{
    *ok = index >= 0 && static_cast<size_t>(index) + size <= w.extra.size();
    if (!*ok) return 0;
    if (size == sizeof(LONG_PTR)) {
        LONG_PTR v;
        std::memcpy(&v, w.extra.data() + index, sizeof v);
        return v;
    }
    LONG v;
    std::memcpy(&v, w.extra.data() + index, sizeof v);
    return v;
}

void write_extra(Window& w, int index, size_t size, LONG_PTR value)
{
    if (size == sizeof(LONG_PTR)) {
        std::memcpy(w.extra.data() + index, &value, sizeof value);
    } else {
        LONG v = static_cast<LONG>(value);
        std::memcpy(w.extra.data() + index, &v, sizeof v);
    }
}

LONG_PTR get_long(HWND hwnd, int index, size_t size)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto w = get_window(hwnd);
    if (!w) return 0;
    bool pointer_sized = size == sizeof(LONG_PTR);
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->user_data;
    case GWLP_WNDPROC:
    case GWLP_HINSTANCE:
    case GWLP_HWNDPARENT:
        // Pointers do not fit GetWindowLongW on 64-bit Windows either.
        if (!pointer_sized) break;
        if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(w->proc);
        if (index == GWLP_HINSTANCE) return reinterpret_cast<LONG_PTR>(w->instance);
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default: {
        bool ok;
        LONG_PTR v = read_extra(*w, index, size, &ok);
        if (ok) return v;
        break;
    }
    }
    fail(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR set_long(HWND hwnd, int index, size_t size, LONG_PTR value)
{
    std::unique_lock<std::mutex> lk(state().lock);
    auto w = get_window(hwnd);
    if (!w) return 0;
    bool pointer_sized = size == sizeof(LONG_PTR);
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        // Windows tells the window before and after with WM_STYLECHANGING/WM_STYLECHANGED.
        DWORD& field = index == GWL_STYLE ? w->style : w->ex_style;
        STYLESTRUCT ss{field, static_cast<DWORD>(value)};
        old = static_cast<LONG>(field);
        if (ss.styleOld == ss.styleNew) return old;
        lk.unlock();
        SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        lk.lock();
        if (!find_window(hwnd)) return old;
        field = ss.styleNew;
        lk.unlock();
        SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    case GWLP_ID:
        old = w->id;
        w->id = pointer_sized ? value : static_cast<LONG>(value);
        return old;
    case GWLP_USERDATA:
        old = w->user_data;
        w->user_data = pointer_sized ? value : static_cast<LONG>(value);
        return old;
    case GWLP_WNDPROC:
        if (!pointer_sized) break;
        if (!value) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        if (!pointer_sized) break;
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT: {
        // Changes the owner of a top-level window; a child keeps its parent.
        if (!pointer_sized) break;
        if (w->parent || w->message_only) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        HWND owner = nullptr;
        if (value) {
            if (!get_window(reinterpret_cast<HWND>(value))) return 0;
            owner = root_of(reinterpret_cast<HWND>(value));
        }
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = owner == hwnd ? nullptr : owner;
        return old;
    }
    default: {
        bool ok;
        old = read_extra(*w, index, size, &ok);
        if (!ok) break;
        write_extra(*w, index, size, value);
        return old;
    }
    }
    fail(ERROR_INVALID_INDEX);
    return 0;
}

bool enum_list(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lp)
{
    for (HWND h : list) {
        {
            std::lock_guard<std::mutex> g(state().lock);
            if (!find_window(h)) continue;
        }
        if (!proc(h, lp)) return false;
    }
    return true;
}

}  // namespace

UserState& state()
{
    static UserState* s = new UserState;  // never destroyed: threads may exit during process exit
    return *s;
}

std::shared_ptr<Window> find_window(HWND hwnd)
{
    auto& w = state().windows;
    auto it = w.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == w.end() ? nullptr : it->second;
}

std::shared_ptr<Window> get_window(HWND hwnd)
{
    auto w = find_window(hwnd);
    if (!w) fail(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

LRESULT call_window_proc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    DepthGuard depth;
    return proc(hwnd, msg, wp, lp);
}

int window_proc_depth() { return t_proc_depth; }

bool matches_window_filter(HWND filter, HWND hwnd)
{
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
    if (!hwnd) return false;
    // A window filter takes the window's children's messages too.
    for (auto w = find_window(hwnd); w; w = w->parent ? find_window(w->parent) : nullptr)
        if (w->hwnd == filter) return true;
    return false;
}

void drop_thread_windows(DWORD tid)
{
    UserState& s = state();
    std::vector<HWND> doomed;
    for (auto& entry : s.windows) {
        if (entry.second->tid != tid) continue;
        doomed.push_back(entry.second->hwnd);
        collect_descendants(entry.second->hwnd, doomed);
    }
    for (HWND h : doomed)
        if (auto w = find_window(h)) unlink_window(*w);
}

}  // namespace user

void set_user_backend(UserBackend* backend)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    user::state().backend = backend;
}

bool set_window_backend_data(HWND hwnd, void* data)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::get_window(hwnd);
    if (!w) return false;
    w->backend_data = data;
    return true;
}

void* window_backend_data(HWND hwnd)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    return w ? w->backend_data : nullptr;
}

void set_window_needs_paint(HWND hwnd, bool needs)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    if (!w || w->needs_paint == needs) return;
    w->needs_paint = needs;
    if (needs && w->queue) user::wake_queue(*w->queue);
}

bool window_needs_paint(HWND hwnd)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    return w && w->needs_paint;
}

bool set_window_style_bits(HWND hwnd, DWORD bits, bool on)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    if (!w) return false;
    if (on)
        w->style |= bits;
    else
        w->style &= ~bits;
    return true;
}

}  // namespace winport

using namespace winport::user;
using winport::fail;
using winport::UserBackend;

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return winport::user::register_class(wc->style, wc->lpfnWndProc, wc->cbWndExtra, wc->hInstance,
                                         wc->lpszClassName);
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc || wc->cbSize != sizeof(*wc)) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return winport::user::register_class(wc->style, wc->lpfnWndProc, wc->cbWndExtra, wc->hInstance,
                                         wc->lpszClassName);
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    UserState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    auto c = find_class(className);
    if (!c) return fail(ERROR_CLASS_DOES_NOT_EXIST);
    if (c->windows > 0) return fail(ERROR_CLASS_HAS_WINDOWS);
    s.classes.erase(std::find(s.classes.begin(), s.classes.end(), c));
    return TRUE;
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    UserState& s = state();
    HWND hwnd = nullptr;
    UserBackend* backend = nullptr;
    try {
        std::lock_guard<std::mutex> g(s.lock);
        auto cls = find_class(className);
        if (!cls) {
            fail(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        bool message_only = parent == HWND_MESSAGE;
        HWND real_parent = nullptr;
        HWND owner = nullptr;
        if (!message_only && (style & WS_CHILD)) {
            if (!parent) {
                fail(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            if (!get_window(parent)) return nullptr;
            real_parent = parent;
        } else if (!message_only && parent) {
            // A top-level window's "parent" is its owner: the top-level window containing it.
            if (!get_window(parent)) return nullptr;
            owner = root_of(parent);
        }
        auto w = std::make_shared<Window>();
        w->hwnd = reinterpret_cast<HWND>(s.next_hwnd);
        w->queue = current_queue_locked();
        w->tid = w->queue->tid;
        w->cls = cls;
        w->proc = cls->proc;
        w->message_only = message_only;
        w->parent = real_parent;
        w->owner = owner;
        w->style = style;
        w->ex_style = exStyle;
        w->instance = instance;
        w->id = reinterpret_cast<LONG_PTR>(menu);
        w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
        if (real_parent)
            find_window(real_parent)->children.push_back(w->hwnd);
        else if (!message_only)
            s.top_level.insert(s.top_level.begin(), w->hwnd);
        s.windows.emplace(s.next_hwnd, w);
        s.next_hwnd += 4;
        ++cls->windows;
        hwnd = w->hwnd;
        backend = s.backend;
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = height;
    cs.cx = width;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (backend) backend->window_created(hwnd, cs);

    // WM_NCCREATE returning FALSE ends the window with only WM_NCDESTROY; WM_CREATE returning -1 destroys it.
    if (!deliver(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        free_window(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (deliver(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (backend) backend->window_create_finished(hwnd);
    return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hwnd)
{
    std::vector<HWND> owned;
    {
        UserState& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        auto w = get_window(hwnd);
        if (!w) return FALSE;
        // Only the thread that created a window may destroy it.
        if (w->tid != GetCurrentThreadId()) return fail(ERROR_ACCESS_DENIED);
        if (w->state != WindowState::alive) return TRUE;
        w->state = WindowState::destroying;
        for (auto& entry : s.windows)
            if (entry.second->owner == hwnd) owned.push_back(entry.second->hwnd);
    }
    // Owned windows go first; those of other threads merely lose their owner.
    for (HWND o : owned) {
        bool mine = false;
        {
            std::lock_guard<std::mutex> g(state().lock);
            auto w = find_window(o);
            if (!w || w->owner != hwnd) continue;
            mine = w->tid == GetCurrentThreadId();
            if (!mine) w->owner = nullptr;
        }
        if (mine) DestroyWindow(o);
    }
    send_destroy(hwnd);
    free_window(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> g(state().lock);
    return find_window(hwnd) ? TRUE : FALSE;
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    UserBackend* backend;
    {
        std::lock_guard<std::mutex> g(state().lock);
        backend = state().backend;
    }
    LRESULT result = 0;
    if (backend && backend->def_window_proc(hwnd, msg, wParam, lParam, &result)) return result;

    switch (msg) {
    case WM_NCCREATE: {
        // The window's text comes from CREATESTRUCT here, so a class that skips DefWindowProc has none.
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN: {
        // Alt+F4 asks the top-level window to close unless its class says CS_NOCLOSE.
        if (wParam != VK_F4 || !(lParam & (1 << 29))) return 0;
        HWND top;
        bool no_close;
        {
            std::lock_guard<std::mutex> g(state().lock);
            top = root_of(hwnd);
            auto w = find_window(top);
            no_close = !w || (w->cls->style & CS_NOCLOSE);
        }
        if (!no_close) PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    case WM_PAINT:
        // What BeginPaint/EndPaint do: the window is valid again.
        winport::set_window_needs_paint(hwnd, false);
        return 0;
    case WM_SETTEXT: {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = get_window(hwnd);
        if (!w) return FALSE;
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        try {
            w->text = text ? text : u"";
        } catch (const std::bad_alloc&) {
            fail(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = get_window(hwnd);
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        if (!w || !buf || wParam == 0) return 0;
        size_t n = std::min<size_t>(w->text.size(), wParam - 1);
        std::memcpy(buf, w->text.data(), n * sizeof(WCHAR));
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> g(state().lock);
        auto w = get_window(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_MOUSEACTIVATE:
    case WM_SETCURSOR: {
        // A child asks its parent first; a non-zero answer there stands.
        HWND parent = nullptr;
        {
            std::lock_guard<std::mutex> g(state().lock);
            auto w = find_window(hwnd);
            if (w && (w->style & WS_CHILD)) parent = w->parent;
        }
        if (parent) {
            LRESULT r = SendMessageW(parent, msg, wParam, lParam);
            if (r) return r;
        }
        return msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : FALSE;
    }
    case WM_QUERYENDSESSION:
        return TRUE;
    default:
        return 0;
    }
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc) return 0;
    return call_window_proc(proc, hwnd, msg, wParam, lParam);
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) { return get_long(hwnd, index, sizeof(LONG_PTR)); }

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    return set_long(hwnd, index, sizeof(LONG_PTR), value);
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(get_long(hwnd, index, sizeof(LONG))); }

LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(set_long(hwnd, index, sizeof(LONG), value));
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto w = get_window(hwnd);
    if (!w) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return w->tid;
}

HWND WINAPI GetParent(HWND hwnd)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto w = get_window(hwnd);
    if (!w) return nullptr;
    if (w->parent) return w->parent;
    // A popup's "parent" is its owner; an overlapped window has none.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND WINAPI GetWindow(HWND hwnd, UINT relation)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto w = get_window(hwnd);
    if (!w) return nullptr;
    if (relation == GW_OWNER) return w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation > GW_HWNDPREV) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::vector<HWND>* list = siblings_of(*w);
    if (!list || list->empty()) return nullptr;
    if (relation == GW_HWNDFIRST) return list->front();
    if (relation == GW_HWNDLAST) return list->back();
    auto it = std::find(list->begin(), list->end(), hwnd);
    if (it == list->end()) return nullptr;
    if (relation == GW_HWNDNEXT) return std::next(it) == list->end() ? nullptr : *std::next(it);
    return it == list->begin() ? nullptr : *std::prev(it);
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto w = get_window(hwnd);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT: return w->parent;  // the desktop has no handle here
    case GA_ROOT: return root_of(hwnd);
    case GA_ROOTOWNER: {
        auto r = find_window(root_of(hwnd));
        while (r && r->owner) {
            auto o = find_window(r->owner);
            if (!o) break;
            r = o;
        }
        return r ? r->hwnd : nullptr;
    }
    default:
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto w = find_window(hwnd);
    while (w && w->parent) {
        if (w->parent == parent) return TRUE;
        w = find_window(w->parent);
    }
    return FALSE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return fail(ERROR_INVALID_PARAMETER);
    std::vector<HWND> list;
    {
        std::lock_guard<std::mutex> g(state().lock);
        list = state().top_level;
    }
    return enum_list(list, proc, lParam) ? TRUE : FALSE;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!parent) return EnumWindows(proc, lParam);
    if (!proc) return fail(ERROR_INVALID_PARAMETER);
    std::vector<HWND> list;
    {
        std::lock_guard<std::mutex> g(state().lock);
        if (!get_window(parent)) return FALSE;
        collect_descendants(parent, list);
    }
    return enum_list(list, proc, lParam) ? TRUE : FALSE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto d = get_window(dialog);
    if (!d) return nullptr;
    for (HWND c : d->children) {
        auto w = find_window(c);
        if (w && static_cast<int>(w->id) == id) return c;
    }
    fail(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd)
{
    std::lock_guard<std::mutex> g(state().lock);
    auto w = get_window(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}
