#pragma once
// A user at the X display, made with XTest from a connection of its own (kept apart from the tests so that
// Xlib's macros meet neither GoogleTest nor the Windows headers).
#include <functional>
#include <vector>

namespace x11user {

// Each returns false when its condition did not come true within a few seconds.
class User {
public:
    User();
    ~User();
    bool connected() const { return display_ != nullptr; }
    // Moves the pointer to (x, y) on the screen, nudging it until seen() is true.
    bool point_at(int x, int y, const std::function<bool()>& seen);
    void click();                      // left button pressed and released
    void click_at(int x, int y);       // the pointer moved there, then click()
    void press_key(const char* name, bool down);  // one X keysym name ("a"), pressed or released, and handled
    // by the server on return
    // Gives the keyboard focus to the top-level window at a point of the screen, as a window manager would.
    void focus_window_at(int x, int y);
    // A key event, or a left button's press and release, another program sends to the top-level window at a
    // point (XSendEvent) with no modifier in its state, whichever window has the focus.
    void send_key_to_window_at(int x, int y, const char* name, bool down);
    void send_click_to_window_at(int x, int y);
    void fast_auto_repeat();           // a held key repeats after 20 ms, every 20 ms
    // The popup menus shown on the screen, bottom first: override-redirect windows of Qt programs (they have a
    // window class), tooltips aside.
    struct Box {
        int x, y, width, height;
    };
    std::vector<Box> popup_menus();
    void type_letter_a();              // the A key pressed and released
    // Named keys (X keysym names: "Down", "Right", "Return"), each pressed and released, a little apart.
    void press_keys(const char* const* names, int count);
    static bool wait_until(const std::function<bool()>& ready, int ms = 5000);

private:
    void* display_;
};

}  // namespace x11user
