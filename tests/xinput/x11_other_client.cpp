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
    attributes.event_mask = KeyPressMask | StructureNotifyMask | FocusChangeMask;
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

void OtherClient::pump()
{
    Display* d = dpy(display_);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress) ++presses_;
        // A keyboard grab takes the focus away with mode NotifyGrab and gives it back with NotifyUngrab; focus
        // taken while another program holds a grab comes with NotifyWhileGrabbed.
        if ((e.type == FocusOut && e.xfocus.mode == NotifyGrab) ||
            (e.type == FocusIn && e.xfocus.mode == NotifyWhileGrabbed))
            taken_ = true;
        if (e.type == FocusIn && (e.xfocus.mode == NotifyUngrab || e.xfocus.mode == NotifyNormal)) taken_ = false;
    }
}

int OtherClient::key_presses()
{
    pump();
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

bool OtherClient::keyboard_taken()
{
    pump();
    return taken_;
}

}  // namespace x11user
