#pragma once
// Another program at the X display: a window of its own connection that takes the input focus and counts the
// key presses it receives.
#include <atomic>

namespace x11user {

class OtherClient {
public:
    OtherClient();
    ~OtherClient();
    bool connected() const { return display_ != nullptr; }
    // Gives its window the input focus (as a window manager would on a click).
    void take_focus();
    // Handles what the server sent and returns the key presses received so far.
    int key_presses();
    // Whether no other program holds the keyboard: a grab of its own succeeds (and is let go at once).
    bool keyboard_free();
    // Whether another program holds the keyboard grab, as the focus events of its window tell since it took the
    // focus.
    bool keyboard_taken();

private:
    void pump();
    void* display_;
    unsigned long window_ = 0;
    int presses_ = 0;
    bool taken_ = false;
};

}  // namespace x11user
