// Loaded into the real program (LD_PRELOAD) by the desktop tests: each key message and left-button press (in the
// client area or not) the program takes from its queue, with the key state the program reads at that moment, as
// one line of the file $KEY_SPY_LOG:
//   WM_KEYDOWN vk=73 alt=0 window=main shift=0 async_shift=0 caps=0
// (vk in hex; alt is lParam's bit 29; window is "main" for the top-level window nobody owns, else "owned").
#include <windows.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The layer's own calls from one of these functions to the other are not the program's.
thread_local int t_depth = 0;

const char* name_of(UINT msg)
{
    switch (msg) {
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_NCLBUTTONDOWN: return "WM_NCLBUTTONDOWN";
    default: return nullptr;
    }
}

void note(const MSG& m)
{
    const char* name = name_of(m.message);
    const char* path = std::getenv("KEY_SPY_LOG");
    if (!name || !path) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    HWND root = GetAncestor(m.hwnd, GA_ROOT);
    std::fprintf(f, "%s vk=%02x alt=%d window=%s shift=%d async_shift=%d caps=%d\n", name,
                 static_cast<unsigned>(m.wParam), static_cast<int>((m.lParam >> 29) & 1),
                 GetWindow(root, GW_OWNER) ? "owned" : "main", GetKeyState(VK_SHIFT) < 0 ? 1 : 0,
                 GetAsyncKeyState(VK_SHIFT) < 0 ? 1 : 0, GetKeyState(VK_CAPITAL) & 1);
    std::fclose(f);
}

// The layer's functions have C++ names; the next definition is found by the mangled one.
template <class F>
F* next_definition(const char* mangled)
{
    auto* f = reinterpret_cast<F*>(dlsym(RTLD_NEXT, mangled));
    if (!f) {
        std::fprintf(stderr, "key_spy: no %s after the spy\n", mangled);
        std::abort();
    }
    return f;
}

}  // namespace

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    static auto* next = next_definition<BOOL(LPMSG, HWND, UINT, UINT)>("_Z11GetMessageWP6tagMSGP6HWND__jj");
    ++t_depth;
    BOOL r = next(msg, hwnd, filterMin, filterMax);
    --t_depth;
    if (r > 0 && t_depth == 0) note(*msg);
    return r;
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    static auto* next =
        next_definition<BOOL(LPMSG, HWND, UINT, UINT, UINT)>("_Z12PeekMessageWP6tagMSGP6HWND__jjj");
    ++t_depth;
    BOOL r = next(msg, hwnd, filterMin, filterMax, removeMsg);
    --t_depth;
    if (r && (removeMsg & PM_REMOVE) && t_depth == 0) note(*msg);
    return r;
}
