#pragma once
// The test driver: plays the user and the screen for tests of windows and dialogs. Tests only; the program
// never includes this.
//
// Tests run a dialog's DoModal on the test thread and script the user as steps: each step runs when the GUI
// thread has nothing left to do (all messages, paints and due timers handled), in the order queued.
//
//     winport::driver::init();
//     winport::driver::step([&] { winport::driver::click(dlg.m_hWnd, 40, 30); });
//     winport::driver::step([&] { EXPECT_EQ(...); winport::driver::key(VK_ESCAPE); });
//     EXPECT_EQ(dlg.DoModal(), IDCANCEL);
//
// Under the driver, message boxes, file and colour dialogs and popup menus do not appear: they take the next
// queued answer (the default button, Cancel, Cancel, nothing when none is queued) and are recorded.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace winport::driver {

// Turns the driver on: Qt runs offscreen (unless QT_QPA_PLATFORM is set), the screen is 1920x1080, and all
// queued answers and records are cleared. Call on the thread that will own the windows.
void init();
void set_screen_size(int width, int height);

// The fake clock: timers, message times, GetTickCount(64), QueryPerformanceCounter and the time-outs of
// WaitForSingleObject and WaitForMultipleObjects on every thread follow it, and it moves only when advanced;
// init() goes back to the real clock. Held still, it keeps a worker's pause or time-out from passing while a
// test looks at the program; going back to the real clock lets each such wait run for what it had left.
// A PeekMessageW on the GUI thread that finds nothing lets 1 ms pass, so a handler that busy-polls the queue
// for a while (a double-click wait) comes to its end.
void use_fake_clock(DWORD start_ms = 1000000);
void advance_clock(DWORD ms);
void use_real_clock();
// For a keyboard that does not answer: waits (at most timeout_ms of real time) until a thread sleeps in a wait
// with a time-out that nothing but the clock can end now (its objects unsignalled, no HID request on its way to
// a device) and moves the fake clock to that wait's end; false when none came. Called again and again from a
// thread of the test's, it lets the program's time-outs and pauses pass, and only them, however slowly the
// machine runs.
bool advance_clock_to_next_time_out(DWORD timeout_ms);

// Queues a step (see above); steps run one at a time whenever the GUI thread would otherwise wait.
void step(std::function<void()> fn);
size_t pending_steps();
// Handles everything that is ready now (Qt events, messages, paints, due timers), without waiting.
void run_until_idle();

// Mouse, at a point of a window's client area; the events go where Windows would send them (hit testing,
// capture, colour-keyed holes let the click through to what is below).
void move_to(HWND hwnd, int x, int y);
void mouse_down(HWND hwnd, int x, int y, int button = 0);  // 0 left, 1 right, 2 middle
void mouse_up(HWND hwnd, int x, int y, int button = 0);
void click(HWND hwnd, int x, int y, int button = 0);
void double_click(HWND hwnd, int x, int y);
// Press at (x0, y0), move to (x1, y1) in a few steps, release: client coordinates of hwnd at the start.
void drag(HWND hwnd, int x0, int y0, int x1, int y1);
// Mouse at a screen point.
void move_to_screen(int x, int y);

// Keys by virtual-key code (left/right specific codes for modifiers); extended picks the extended key
// (numeric-pad Enter, right Ctrl/Alt, arrows and the block above them).
void key_down(DWORD vk, bool extended = false);
void key_up(DWORD vk, bool extended = false);
void key(DWORD vk, bool extended = false);  // down and up

// Answers for the next dialogs, used in order.
void answer_message_box(int result);
void answer_file_dialog(const std::u16string& path);
void cancel_file_dialog();
void answer_color_dialog(COLORREF color);
void cancel_color_dialog();
// The command of an item anywhere in the menu, submenus included (as if the user opened the submenu and
// chose it). 0, or a command the menu does not hold, dismisses the menu.
void answer_popup_menu(UINT_PTR command);

struct MessageBoxShown {
    HWND owner;
    std::u16string caption;
    std::u16string text;
    UINT type;
    int result;
};
const std::vector<MessageBoxShown>& message_boxes();
struct MenuItemShown {
    UINT_PTR id;  // for an MF_POPUP item: the submenu's handle
    std::u16string text;
    UINT flags;
    std::vector<MenuItemShown> submenu;  // the items of an MF_POPUP item's submenu
};
// The items of the last popup menu and where it opened (screen).
std::vector<MenuItemShown> last_popup_menu(POINT* at = nullptr);
struct ColorDialogShown {
    HWND owner;
    COLORREF initial;  // the colour the dialog opened with (black without CC_RGBINIT)
    bool chosen;       // false: cancelled
    COLORREF result;
};
const std::vector<ColorDialogShown>& color_dialogs();
// The tooltip up now (empty text: none) and the colours it shows in (CLR_INVALID: the system's).
struct TooltipShown {
    std::u16string text;
    COLORREF text_color;
    COLORREF bk_color;
};
TooltipShown tooltip();
struct FileDialogShown {
    bool open;
    std::u16string filter;
};
const std::vector<FileDialogShown>& file_dialogs();
// ShellExecute calls: verb and file.
const std::vector<std::pair<std::u16string, std::u16string>>& shell_executes();
void clear_records();

// Notification-area icons: the callback a click on one would post.
// Whether the desktop has a notification area (it has, after init). Without one, an icon's window that hides
// is minimised instead, and restoring it posts the icon's double-click.
void set_tray_available(bool available);
bool tray_icon_shown(HWND hwnd, UINT id);
void tray_event(HWND hwnd, UINT id, UINT mouse_message);

// The window as shown (its picture with controls over it), RGB; empty when the window does not exist.
bool capture(HWND hwnd, std::vector<COLORREF>* pixels, int* width, int* height);
bool capture_png(HWND hwnd, const std::string& path);
// One pixel of the window as shown (CLR_INVALID outside).
COLORREF pixel(HWND hwnd, int x, int y);
// Whether a client pixel of a top-level window is part of its shape on screen (colour-keyed pixels are not).
bool in_window_shape(HWND hwnd, int x, int y);
// The top-level window that a click at this screen point would reach (nullptr: none of ours).
HWND window_at_screen(int x, int y);
// Visible top-level windows, top first.
std::vector<HWND> visible_windows();

}  // namespace winport::driver
