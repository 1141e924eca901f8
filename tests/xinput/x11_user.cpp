#include "x11_user.h"

#include <X11/Xlib.h>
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
