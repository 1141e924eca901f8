#include "x11_user.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace x11user {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

User::User() : display_(XOpenDisplay(nullptr)) {}

User::~User()
{
    if (display_) XCloseDisplay(dpy(display_));
}

bool User::wait_until(const std::function<bool()>& ready, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool User::point_at(int x, int y, const std::function<bool()>& seen)
{
    int i = 0;
    return wait_until([&] {
        XTestFakeMotionEvent(dpy(display_), -1, x + (i++ % 2), y, 0);
        XFlush(dpy(display_));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return seen();
    });
}

void User::click()
{
    XTestFakeButtonEvent(dpy(display_), 1, True, 0);
    XTestFakeButtonEvent(dpy(display_), 1, False, 0);
    XFlush(dpy(display_));
}

void User::click_at(int x, int y)
{
    XTestFakeMotionEvent(dpy(display_), -1, x, y, 0);
    XFlush(dpy(display_));
    click();
}

void User::press_key(const char* name, bool down)
{
    XTestFakeKeyEvent(dpy(display_), XKeysymToKeycode(dpy(display_), XStringToKeysym(name)), down ? True : False, 0);
    XSync(dpy(display_), False);
}

namespace {

// The child of the root window at a point of the screen (a top-level window where no window manager frames
// them); 0 for none.
Window top_level_at(Display* d, int x, int y)
{
    Window child = 0;
    int wx = 0, wy = 0;
    XTranslateCoordinates(d, DefaultRootWindow(d), DefaultRootWindow(d), x, y, &wx, &wy, &child);
    return child;
}

// An input event of another program's for the window at a point of the screen (x, y), with no modifier held.
template <class Event>
Event event_at(Display* d, Window w, int type, int x, int y)
{
    Event e{};
    e.type = type;
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.time = CurrentTime;
    Window child = 0;
    XTranslateCoordinates(d, DefaultRootWindow(d), w, x, y, &e.x, &e.y, &child);
    e.x_root = x;
    e.y_root = y;
    e.same_screen = True;
    return e;
}

}  // namespace

void User::focus_window_at(int x, int y)
{
    Display* d = dpy(display_);
    if (Window w = top_level_at(d, x, y)) XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
}

void User::send_key_to_window_at(int x, int y, const char* name, bool down)
{
    Display* d = dpy(display_);
    Window w = top_level_at(d, x, y);
    if (!w) return;
    auto e = event_at<XKeyEvent>(d, w, down ? KeyPress : KeyRelease, x, y);
    e.keycode = XKeysymToKeycode(d, XStringToKeysym(name));
    XSendEvent(d, w, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XSync(d, False);
}

void User::send_click_to_window_at(int x, int y)
{
    Display* d = dpy(display_);
    Window w = top_level_at(d, x, y);
    if (!w) return;
    for (bool down : {true, false}) {
        auto e = event_at<XButtonEvent>(d, w, down ? ButtonPress : ButtonRelease, x, y);
        e.state = down ? 0 : Button1Mask;
        e.button = Button1;
        XSendEvent(d, w, True, down ? ButtonPressMask : ButtonReleaseMask, reinterpret_cast<XEvent*>(&e));
    }
    XSync(d, False);
}

void User::fast_auto_repeat()
{
    XAutoRepeatOn(dpy(display_));
    XkbSetAutoRepeatRate(dpy(display_), XkbUseCoreKbd, 20, 20);
    XSync(dpy(display_), False);
}

std::vector<User::Box> User::popup_menus()
{
    Display* d = dpy(display_);
    std::vector<Box> found;
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(d, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || !a.override_redirect) continue;
        // Qt names its windows' class (the other client's window has none), and types its tooltips.
        XClassHint hint{};
        if (!XGetClassHint(d, children[i], &hint)) continue;
        XFree(hint.res_name);
        XFree(hint.res_class);
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool isTooltip = false;
        if (XGetWindowProperty(d, children[i], type, 0, 8, False, XA_ATOM, &actual, &format, &items, &after, &data) ==
                Success &&
            data) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long k = 0; k < items; ++k) isTooltip = isTooltip || atoms[k] == tooltip;
            XFree(data);
        }
        if (!isTooltip) found.push_back({a.x, a.y, a.width, a.height});
    }
    if (children) XFree(children);
    return found;
}

void User::type_letter_a()
{
    KeyCode a = XKeysymToKeycode(dpy(display_), XK_a);
    XTestFakeKeyEvent(dpy(display_), a, True, 0);
    XTestFakeKeyEvent(dpy(display_), a, False, 0);
    XFlush(dpy(display_));
}

void User::press_keys(const char* const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        KeyCode k = XKeysymToKeycode(dpy(display_), XStringToKeysym(names[i]));
        XTestFakeKeyEvent(dpy(display_), k, True, 0);
        XTestFakeKeyEvent(dpy(display_), k, False, 0);
        XFlush(dpy(display_));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

}  // namespace x11user
