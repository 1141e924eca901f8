#include "CQL60HWI.h"

// The hook handle and the window that receives the keystrokes. Windows keeps them in a data section shared by
// every process that loads the library; one process per desktop uses it here, so process-wide data serves.
static struct HookData {
    HHOOK hook;
    HWND target;
} hookdata = {nullptr, nullptr};


void InstallHook(HWND wnd)
{
    // A second installation replaces the first instead of leaving it installed for the life of the process.
    if (hookdata.hook) {
        UnhookWindowsHookEx(hookdata.hook);
        hookdata.hook = nullptr;
    }
    hookdata.target = wnd;
    // The layer runs low-level hooks in the installing process, so no module handle is needed to find the proc.
    hookdata.hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyBoardProc, nullptr, 0);
}

void UninstallHook()
{
    if (!hookdata.hook)
        return;
    UnhookWindowsHookEx(hookdata.hook);
    hookdata.hook = nullptr;
}

// Every keystroke goes to the window and to nobody else: the next hook is not called and 1 swallows it.
LRESULT CALLBACK KeyBoardProc(int code, WPARAM message, LPARAM event)
{
    (void)code;
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event);
    if (!key)
        return 1;
    WPARAM wParam = key->vkCode;
    if (message == WM_KEYUP || message == WM_SYSKEYUP)
        wParam |= HWI_KEY_UP;
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
        wParam |= HWI_KEY_SYSTEM;
    const LPARAM lParam = (key->flags & LLKHF_EXTENDED) ? HWI_KEY_EXTENDED : 0;
    PostMessageW(hookdata.target, WM_HWI_KEYEVENT, wParam, lParam);
    return 1;
}
