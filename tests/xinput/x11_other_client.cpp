#include "x11_other_client.h"

#include <X11/Xlib.h>

namespace x11user {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

OtherClient::OtherClient() : display_(XOpenDisplay(nullptr))
{
    if (!display_) return;
    Display* d = dpy(display_);
    XSetWindowAttributes attributes{};
    attributes.event_mask = KeyPressMask | StructureNotifyMask;
    attributes.override_redirect = True;
    window_ = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWOverrideRedirect, &attributes);
    XMapRaised(d, window_);
    XSync(d, False);
    for (XEvent e; XCheckTypedWindowEvent(d, window_, MapNotify, &e) == False;) XSync(d, False);
}

OtherClient::~OtherClient()
{
    if (!display_) return;
    XDestroyWindow(dpy(display_), window_);
    XCloseDisplay(dpy(display_));
}

void OtherClient::take_focus()
{
    XSetInputFocus(dpy(display_), window_, RevertToPointerRoot, CurrentTime);
    XSync(dpy(display_), False);
}

int OtherClient::key_presses()
{
    Display* d = dpy(display_);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress) ++presses_;
    }
    return presses_;
}

bool OtherClient::keyboard_free()
{
    Display* d = dpy(display_);
    if (XGrabKeyboard(d, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return false;
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    return true;
}

}  // namespace x11user
