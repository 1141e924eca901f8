#pragma once
// What the window backend shares with the controls, the common dialogs, the MFC subset and the test
// driver inside winport-ui.
#include <windows.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QIcon;
class QWidget;

namespace winport::ui {

// Installs the backend (once) and, on the calling thread, the Qt application and the queue waiter that
// sleeps in Qt's event dispatcher. Called by everything that needs windows on screen.
void ensure_gui_thread();
bool is_gui_thread();
// The start of WinMain: ensure_gui_thread, with Qt torn down by shutdown_gui on WinMain's return path only
// (nothing of Qt at exit, also when the program ends through exit() before WinMain returns).
void start_gui_for_winmain();
// The end of WinMain: tray icons, the widgets of windows still there and the Qt application go, on the GUI
// thread, before static destruction (Qt's globals made by dialogs are gone by atexit time).
void shutdown_gui();
// The notification-area icons' Qt objects (the records stay).
void release_tray_icons();
// After a Qt popup menu closed: the keyboard grab of a low-level keyboard hook still installed is taken again.
void regrab_keyboard();

// The program's icon: the hicolor pictures installed with it (<name>.png, name = the program's in lower
// case), the desktop theme's, or a drawn mark.
QIcon program_icon();
// Where icons are looked for, relative to the program's folder.
QStringList icon_folders();
// On the application's creation: window icon, desktop file name, Qt translations of the UI language.
void apply_desktop_settings();
void release_desktop_settings();
// The folder a file dialog starts in: the last chosen file's, else the user's documents folder.
QString file_dialog_folder();
void remember_file_dialog_choice(const QString& file);
void forget_file_dialog_folder();

// Screen size: the real primary screen's, or the driver's setting.
QSize screen_size();
void set_screen_size_override(std::optional<QSize> size);

// Input as it comes from Qt or from the test driver, in screen pixels. button: 0 left, 1 right, 2 middle.
void input_mouse_move(QPoint screen);
// A press or release. A double-click is decided by when the presses happened, as Windows compares message
// times, not by when they are handled: the window system's event time (event_time), or for the driver, which
// hands input over as it happens, the user clock.
void input_mouse_button(QPoint screen, int button, bool down);
void input_mouse_button(QPoint screen, int button, bool down, DWORD event_time);
// One key: vk is the left/right-specific virtual key, scan the set-1 scan code.
void input_key(DWORD vk, DWORD scan, bool extended, bool down);
// X11 keycode (evdev + 8) → virtual key, scan code and extended flag; false for keys without one.
bool keycode_to_vk(unsigned keycode, DWORD* vk, DWORD* scan, bool* extended);
// The scan code of a virtual key (the extended key when asked and there is one), and whether the first key
// with that code is an extended one.
bool vk_to_scan(DWORD vk, bool extended, DWORD* scan);
bool vk_is_extended(DWORD vk);

// The top-level window under a screen point (colour-keyed pixels let the point through); nullptr if none.
HWND top_level_at(QPoint screen);
// The top-level windows in z-order, top first (visible ones only when visible_only).
std::vector<HWND> top_levels_in_z_order(bool visible_only);
// The window's picture as it is on screen (its backing image with the Qt child controls over it).
QImage capture_window(HWND hwnd);
// The backing image of a top-level window (nullptr for children and unknown windows).
const QImage* backing_image(HWND top);
// The shape given to Qt for a colour-keyed top-level window (client coordinates); nullopt when it has none.
std::optional<QRegion> window_shape(HWND top);
// The Qt widget that shows a window (top-level or control), or nullptr.
QWidget* window_widget(HWND hwnd);
// Screen rectangle of a window's client area.
QRect client_screen_rect(HWND hwnd);

// Where no notification area exists, hiding the window minimises it instead; restoring it then posts
// callback_msg(id, WM_LBUTTONDBLCLK), as a double-click on the icon would.
void set_tray_fallback(HWND hwnd, UINT callback_msg, UINT id, bool on);

// Built-in window classes (EDIT, SCROLLBAR, STATIC, BUTTON, tooltips): registered with the backend.
void register_builtin_classes();
// Built-in controls shown by a Qt widget (EDIT): register_control is told of each new control and says
// whether its class has one (the others are drawn by their own procedure). The widget is made by
// make_control_widget (nullptr when it has one already) when the control first shows or a message needs it
// (ensure_control_widget); remake_control_widget puts a new one in its place (drop_control_widget forgets
// the old one first).
bool register_control(HWND hwnd, const std::u16string& cls, DWORD style);
// The control's widget was placed or sized, or its text changed: it may need another kind of widget now.
void control_placed(HWND hwnd);
QWidget* make_control_widget(HWND hwnd, QWidget* parent);
void drop_control_widget(HWND hwnd);
void ensure_control_widget(HWND hwnd);
void remake_control_widget(HWND hwnd);

// Runs a nested message loop until done() is true (message boxes and Qt dialogs keep the program's
// messages flowing, as Windows' modal loops do). A WM_QUIT ends it early and stays pending; returns false then.
bool run_modal_loop(const std::function<bool()>& done);

// Answers the test driver gives in place of the Qt dialogs. Each is empty when no answer was queued.
struct MessageBoxRecord {
    HWND owner;
    std::u16string caption;
    std::u16string text;
    UINT type;
    int result;
};
struct MenuItemRecord {
    UINT_PTR id;  // a submenu's handle for an MF_POPUP item
    std::u16string text;
    UINT flags;
    std::vector<MenuItemRecord> submenu;  // MF_POPUP items, as the menu stood when it opened
};
bool driver_active();
int driver_message_box(const MessageBoxRecord& box);                 // result given
std::optional<std::u16string> driver_file_dialog(bool open, const std::u16string& filter);  // nullopt: cancel
std::optional<COLORREF> driver_color_dialog(HWND owner, COLORREF initial);  // nullopt: cancel
UINT_PTR driver_popup_menu(const std::vector<MenuItemRecord>& items, POINT at);  // 0: dismissed
bool driver_tray_available();  // the driver's setting: whether a notification area exists
void driver_shell_execute(const std::u16string& verb, const std::u16string& file);

// The dialogs the MFC classes show: Qt's, or the driver's answer. filter is MFC's "name|pattern|...||".
std::optional<std::u16string> file_dialog(HWND owner, bool open, const std::u16string& filter,
                                          const std::u16string& def_ext, const std::u16string& initial);
std::optional<COLORREF> color_dialog(HWND owner, COLORREF initial);

// The tooltip window: text at a screen point in its colours (CLR_INVALID: the system's); an empty text
// hides it.
void show_tooltip(const std::u16string& text, POINT screen, int max_width, COLORREF text_color = CLR_INVALID,
                  COLORREF bk_color = CLR_INVALID);
void driver_tooltip(const std::u16string& text, COLORREF text_color, COLORREF bk_color);

// Notification-area icons as the shell holds them.
struct TrayIconRecord {
    HWND hwnd;
    UINT id;
    UINT callback;
    std::u16string tip;
};
std::vector<TrayIconRecord> tray_icons();

// The driver's steps run when the GUI thread has nothing to do (before it would sleep). True when one ran.
bool driver_run_idle_step();

QString to_qstring(const std::u16string& s);
QString to_qstring(LPCWSTR s);
std::u16string from_qstring(const QString& s);

}  // namespace winport::ui
