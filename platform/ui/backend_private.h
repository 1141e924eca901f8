#pragma once
// The window records behind the Qt backend, shared by the backend_*.cpp files of winport-ui.
#include "gdi_internal.h"
#include "window_internal.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <bitset>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QInputEvent;
class QPaintDevice;
class QWidget;

namespace winport::ui {

struct WinData {
    HWND hwnd = nullptr;
    bool top = false;
    bool gui = false;           // created on the GUI thread: has Qt objects
    QWidget* widget = nullptr;  // TopWidget, a control's widget, or nullptr for drawn children
    bool control = false;       // a built-in control whose widget is made when it first shows
    QRect rect;                 // top-level: client area on screen; child: in the parent's client area
    bool iconic = false;
    // Top-level windows only: the window's pixels, made or resized when first wanted (see pixels()). Once
    // the widget has a backing store it wraps that store's image (`shared`, at `shared_bits`).
    QImage backing;
    bool shared = false;
    const uchar* shared_bits = nullptr;
    std::shared_future<void> filling;  // Qt's image taking the pixels on another thread; under g_mu
    QRegion unshown;            // pixels of Qt's image not shown yet since it took them; under g_mu
    QRegion update;             // invalid part, client coordinates
    bool erase = false;
    bool has_key = false;
    COLORREF key = 0;
    bool mask_scheduled = false;
    QImage last_mask;           // the shape, built with `mask_key` from the backing image
    COLORREF mask_key = 0;
    QRegion mask_dirty;         // backing pixels changed since the shape was built
    // Hidden into a notification area that does not exist: minimised instead, and a restore by the user
    // posts the icon's double-click.
    bool tray_fallback = false;
    UINT tray_msg = 0;
    UINT tray_id = 0;
};

// backend_qt.cpp: the window records, the window tree and the screen.
extern std::recursive_mutex g_mu;
extern std::vector<HWND> g_z;  // top-level windows, top first
WinData* wd(HWND hwnd);
bool offscreen_platform();
void screen_update(WinData* top, const QRect& r);
// The window tree, as the window manager of core/ keeps it.
DWORD style_of(HWND hwnd);
HWND parent_of(HWND hwnd);
std::vector<HWND> children_of(HWND hwnd);
HWND root_of(HWND hwnd);
bool visible(HWND hwnd);
// Offset of a window's client area inside its top-level window's client area.
QPoint offset_in_top(HWND hwnd);

// backend_paint.cpp: the update regions.
void invalidate(HWND hwnd, const QRegion& region, bool erase);

// backend_pixels.cpp: a top-level window's pixels and its shape.
QImage* pixels(WinData* d);
const QPaintDevice* store_device(WinData* d);
void finish_filling(WinData* d);
void prepare_to_show(WinData* d);
void resize_backing(WinData* d);
// A DC's view of a window: the top-level's backing image, the window's offset in it and its clip.
std::shared_ptr<gdi::Surface> make_window_surface(HWND top, QPoint origin, QRegion clip);
void apply_mask(HWND hwnd);
void schedule_mask(WinData* d);

// backend_qt.cpp: the key state table that GetKeyState reads. take_key sets a key's state as the keyboard
// has it, with no message; take_toggle a lock key's toggle.
bool key_held(DWORD vk);
void take_key(DWORD vk, bool down);
void take_toggle(DWORD vk, bool on);

// backend_keys.cpp: Qt's key events of our widgets become input_key calls; called once, when the GUI
// thread is set up.
void install_key_filter();
// The table brought in line with the keyboard (none of it under the test driver, whose keys are the
// keyboard): the modifiers and lock toggles as the X server has them when a window of ours gains the focus;
// a modifier held in the table that an input event's state has up, before the event becomes a message.
void take_keyboard_state();
void take_event_modifiers(const QInputEvent* e);
// A key as the keyboard has it at the call; nothing where the X server cannot be asked, or for a mouse button.
std::optional<bool> keyboard_key_down(DWORD vk);

// backend_x11.cpp: the X11 keyboard grab and pointer query.
bool left_button_down_on_server();
// The keyboard as the X server has it at the call: the virtual keys held and, when asked, the lock lights.
// False where there is no X server to ask. Any thread may call it.
struct ServerKeyboard {
    std::bitset<256> down;
    bool caps = false, num = false, scroll = false;
};
bool query_server_keyboard(ServerKeyboard* out, bool locks);
// Grabs or lets go of the keyboard as a low-level keyboard hook comes or goes.
void sync_keyboard_grab();
// The grab's key events become input_key calls; called once, when the GUI thread is set up.
void install_grab_filter();

}  // namespace winport::ui
