// The X11 connection of Qt's platform plugin: the keyboard grab that a low-level keyboard hook needs, and
// the keyboard and the pointer's buttons as the X server has them.
#include "../core/user_internal.h"
#include "backend_private.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace winport::ui {

namespace {

// X11 keyboard grab while a low-level keyboard hook exists, so that every keystroke reaches the hook.
struct Xcb {
    bool loaded = false;
    xcb_grab_keyboard_cookie_t (*grab)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t, uint8_t,
                                       uint8_t) = nullptr;
    xcb_void_cookie_t (*ungrab)(xcb_connection_t*, xcb_timestamp_t) = nullptr;
    int (*flush)(xcb_connection_t*) = nullptr;
    void (*discard)(xcb_connection_t*, unsigned int) = nullptr;
    // Asking where the pointer is and which buttons are down (not needed for the grab).
    xcb_query_pointer_cookie_t (*query_pointer)(xcb_connection_t*, xcb_window_t) = nullptr;
    xcb_query_pointer_reply_t* (*query_pointer_reply)(xcb_connection_t*, xcb_query_pointer_cookie_t,
                                                      xcb_generic_error_t**) = nullptr;
    const xcb_setup_t* (*get_setup)(xcb_connection_t*) = nullptr;
    xcb_screen_iterator_t (*roots)(const xcb_setup_t*) = nullptr;
    // The keys held and the lock lights (the keyboard's state, wherever its events went).
    xcb_query_keymap_cookie_t (*query_keymap)(xcb_connection_t*) = nullptr;
    xcb_query_keymap_reply_t* (*query_keymap_reply)(xcb_connection_t*, xcb_query_keymap_cookie_t,
                                                    xcb_generic_error_t**) = nullptr;
    xcb_get_keyboard_control_cookie_t (*keyboard_control)(xcb_connection_t*) = nullptr;
    xcb_get_keyboard_control_reply_t* (*keyboard_control_reply)(xcb_connection_t*, xcb_get_keyboard_control_cookie_t,
                                                                xcb_generic_error_t**) = nullptr;
    // XKB's per-client flags (libxcb-xkb, loaded by Qt too; no header needed for one call).
    struct FlagsCookie {
        unsigned int sequence;
    };
    FlagsCookie (*per_client_flags)(xcb_connection_t*, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                    uint32_t) = nullptr;
    xcb_connection_t* conn = nullptr;
    bool grabbed = false;
} g_xcb;

// The connection for the keyboard queries, which any thread may make (xcb is thread-safe): set once the
// functions are looked up on the GUI thread, cleared as the application goes.
std::atomic<xcb_connection_t*> g_query_conn{nullptr};

// XkbUseCoreKbd and XkbPCF_DetectableAutoRepeatMask of the XKB protocol.
constexpr uint16_t kXkbCoreKeyboard = 0x100;
constexpr uint32_t kXkbDetectableAutoRepeat = 1;

xcb_connection_t* xcb_conn()
{
    if (g_xcb.loaded) return g_xcb.conn;
    g_xcb.loaded = true;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return nullptr;
    // libxcb is already loaded by Qt's platform plugin; we only look its functions up.
    void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return nullptr;
    g_xcb.grab = reinterpret_cast<decltype(g_xcb.grab)>(dlsym(lib, "xcb_grab_keyboard"));
    g_xcb.ungrab = reinterpret_cast<decltype(g_xcb.ungrab)>(dlsym(lib, "xcb_ungrab_keyboard"));
    g_xcb.flush = reinterpret_cast<decltype(g_xcb.flush)>(dlsym(lib, "xcb_flush"));
    g_xcb.discard = reinterpret_cast<decltype(g_xcb.discard)>(dlsym(lib, "xcb_discard_reply"));
    g_xcb.query_pointer = reinterpret_cast<decltype(g_xcb.query_pointer)>(dlsym(lib, "xcb_query_pointer"));
    g_xcb.query_pointer_reply =
        reinterpret_cast<decltype(g_xcb.query_pointer_reply)>(dlsym(lib, "xcb_query_pointer_reply"));
    g_xcb.get_setup = reinterpret_cast<decltype(g_xcb.get_setup)>(dlsym(lib, "xcb_get_setup"));
    g_xcb.roots = reinterpret_cast<decltype(g_xcb.roots)>(dlsym(lib, "xcb_setup_roots_iterator"));
    g_xcb.query_keymap = reinterpret_cast<decltype(g_xcb.query_keymap)>(dlsym(lib, "xcb_query_keymap"));
    g_xcb.query_keymap_reply =
        reinterpret_cast<decltype(g_xcb.query_keymap_reply)>(dlsym(lib, "xcb_query_keymap_reply"));
    g_xcb.keyboard_control =
        reinterpret_cast<decltype(g_xcb.keyboard_control)>(dlsym(lib, "xcb_get_keyboard_control"));
    g_xcb.keyboard_control_reply =
        reinterpret_cast<decltype(g_xcb.keyboard_control_reply)>(dlsym(lib, "xcb_get_keyboard_control_reply"));
    if (void* xkb = dlopen("libxcb-xkb.so.1", RTLD_NOW | RTLD_NOLOAD))
        g_xcb.per_client_flags = reinterpret_cast<decltype(g_xcb.per_client_flags)>(dlsym(xkb, "xcb_xkb_per_client_flags"));
    if (g_xcb.grab && g_xcb.ungrab && g_xcb.flush && g_xcb.discard) g_xcb.conn = x11->connection();
    if (g_xcb.conn && g_xcb.query_keymap && g_xcb.query_keymap_reply && g_xcb.keyboard_control &&
        g_xcb.keyboard_control_reply) {
        g_query_conn = g_xcb.conn;
        QObject::connect(qApp, &QObject::destroyed, [] { g_query_conn = nullptr; });
    }
    return g_xcb.conn;
}

// While the keyboard is grabbed, a held key's auto-repeat comes as repeated presses alone, as a low-level hook
// sees it on Windows, instead of X's release and press pairs (which Qt tells apart for its own widgets only).
void set_detectable_auto_repeat(xcb_connection_t* c, bool on)
{
    if (!g_xcb.per_client_flags) return;
    auto cookie = g_xcb.per_client_flags(c, kXkbCoreKeyboard, kXkbDetectableAutoRepeat,
                                         on ? kXkbDetectableAutoRepeat : 0, 0, 0, 0);
    g_xcb.discard(c, cookie.sequence);
}

}  // namespace

// Whether the X server still holds the left button down; true where that cannot be asked (no X11).
bool left_button_down_on_server()
{
    xcb_connection_t* c = xcb_conn();
    if (!c || !g_xcb.query_pointer || !g_xcb.query_pointer_reply || !g_xcb.get_setup || !g_xcb.roots) return true;
    xcb_screen_iterator_t screen = g_xcb.roots(g_xcb.get_setup(c));
    if (!screen.data) return true;
    xcb_query_pointer_reply_t* r = g_xcb.query_pointer_reply(c, g_xcb.query_pointer(c, screen.data->root), nullptr);
    if (!r) return true;
    const bool down = r->mask & XCB_BUTTON_MASK_1;
    std::free(r);
    return down;
}

bool query_server_keyboard(ServerKeyboard* out, bool locks)
{
    xcb_connection_t* c = g_query_conn.load();
    if (!c) return false;
    auto keymap = g_xcb.query_keymap(c);
    xcb_get_keyboard_control_cookie_t control{};
    if (locks) control = g_xcb.keyboard_control(c);
    xcb_query_keymap_reply_t* keys = g_xcb.query_keymap_reply(c, keymap, nullptr);
    xcb_get_keyboard_control_reply_t* lights = locks ? g_xcb.keyboard_control_reply(c, control, nullptr) : nullptr;
    const bool ok = keys && (!locks || lights);
    if (ok) {
        out->down.reset();
        for (unsigned code = 0; code < 256; ++code) {
            DWORD vk, scan;
            bool ext;
            if (((keys->keys[code / 8] >> (code % 8)) & 1) && keycode_to_vk(code, &vk, &scan, &ext)) out->down.set(vk);
        }
        // The lights by their usual numbers: 1 Caps Lock, 2 Num Lock, 3 Scroll Lock.
        if (lights) {
            out->caps = lights->led_mask & 1;
            out->num = lights->led_mask & 2;
            out->scroll = lights->led_mask & 4;
        }
    }
    std::free(keys);
    std::free(lights);
    return ok;
}

void sync_keyboard_grab()
{
    bool want = winport::keyboard_hook_installed();
    if (want == g_xcb.grabbed) return;
    xcb_connection_t* c = xcb_conn();
    if (!c) return;
    if (want) {
        // Grab on one of our visible windows; key events then come to us whatever has the focus.
        WId win = 0;
        for (HWND h : g_z) {
            WinData* d = wd(h);
            if (d && d->widget && d->widget->isVisible()) {
                win = d->widget->winId();
                break;
            }
        }
        if (!win) return;
        auto cookie = g_xcb.grab(c, 0, static_cast<xcb_window_t>(win), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC);
        g_xcb.discard(c, cookie.sequence);
    } else {
        g_xcb.ungrab(c, XCB_CURRENT_TIME);
    }
    set_detectable_auto_repeat(c, want);
    g_xcb.flush(c);
    g_xcb.grabbed = want;
}

void regrab_keyboard()
{
    // Qt's popup menus take the keyboard grab while they show and let go of it as they close, ours with it.
    if (!g_xcb.grabbed) return;
    g_xcb.grabbed = false;
    sync_keyboard_grab();
}

namespace {

// Key events of the grab come straight from the X server with their keycodes. A window of ours that gains
// the focus first takes the keyboard's state: what happened to the keys meanwhile went to other windows.
class GrabFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        uint8_t kind = ev->response_type & 0x7F;
        if (kind == XCB_FOCUS_IN) {
            take_keyboard_state();
            return false;
        }
        if (!g_xcb.grabbed || (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)) return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
        DWORD vk, scan;
        bool ext;
        if (keycode_to_vk(key->detail, &vk, &scan, &ext)) input_key(vk, scan, ext, kind == XCB_KEY_PRESS);
        return true;
    }
};

}  // namespace

void install_grab_filter()
{
    static GrabFilter grab_filter;
    qApp->installNativeEventFilter(&grab_filter);
    xcb_conn();
}

}  // namespace winport::ui
