#pragma once
// A user at the X display, made with XTest from a connection of its own (kept apart from the tests so that
// Xlib's macros meet neither GoogleTest nor the Windows headers).
#include <functional>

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
    void type_letter_a();              // the A key pressed and released
    // Named keys (X keysym names: "Down", "Right", "Return"), each pressed and released, a little apart.
    void press_keys(const char* const* names, int count);
    static bool wait_until(const std::function<bool()>& ready, int ms = 5000);

private:
    void* display_;
};

}  // namespace x11user
