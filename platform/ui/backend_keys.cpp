// X11 keycodes (the Linux input codes plus 8) to Windows virtual keys, set-1 scan codes and the extended
// flag, by physical key, so the result does not depend on the keyboard layout in use; Qt's key events
// of our widgets, which become input_key calls; and the key state kept in line with the keyboard.
#include "backend_private.h"
#include "window_internal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace winport::ui {

namespace {

struct KeyRow {
    unsigned evdev;  // Linux input event code
    DWORD vk;
    DWORD scan;
    bool extended;
};

const KeyRow kKeys[] = {
    {1, VK_ESCAPE, 0x01, false},     {2, '1', 0x02, false},           {3, '2', 0x03, false},
    {4, '3', 0x04, false},           {5, '4', 0x05, false},           {6, '5', 0x06, false},
    {7, '6', 0x07, false},           {8, '7', 0x08, false},           {9, '8', 0x09, false},
    {10, '9', 0x0A, false},          {11, '0', 0x0B, false},          {12, VK_OEM_MINUS, 0x0C, false},
    {13, VK_OEM_PLUS, 0x0D, false},  {14, VK_BACK, 0x0E, false},      {15, VK_TAB, 0x0F, false},
    {16, 'Q', 0x10, false},          {17, 'W', 0x11, false},          {18, 'E', 0x12, false},
    {19, 'R', 0x13, false},          {20, 'T', 0x14, false},          {21, 'Y', 0x15, false},
    {22, 'U', 0x16, false},          {23, 'I', 0x17, false},          {24, 'O', 0x18, false},
    {25, 'P', 0x19, false},          {26, VK_OEM_4, 0x1A, false},     {27, VK_OEM_6, 0x1B, false},
    {28, VK_RETURN, 0x1C, false},    {29, VK_LCONTROL, 0x1D, false},  {30, 'A', 0x1E, false},
    {31, 'S', 0x1F, false},          {32, 'D', 0x20, false},          {33, 'F', 0x21, false},
    {34, 'G', 0x22, false},          {35, 'H', 0x23, false},          {36, 'J', 0x24, false},
    {37, 'K', 0x25, false},          {38, 'L', 0x26, false},          {39, VK_OEM_1, 0x27, false},
    {40, VK_OEM_7, 0x28, false},     {41, VK_OEM_3, 0x29, false},     {42, VK_LSHIFT, 0x2A, false},
    {43, VK_OEM_5, 0x2B, false},     {44, 'Z', 0x2C, false},          {45, 'X', 0x2D, false},
    {46, 'C', 0x2E, false},          {47, 'V', 0x2F, false},          {48, 'B', 0x30, false},
    {49, 'N', 0x31, false},          {50, 'M', 0x32, false},          {51, VK_OEM_COMMA, 0x33, false},
    {52, VK_OEM_PERIOD, 0x34, false}, {53, VK_OEM_2, 0x35, false},    {54, VK_RSHIFT, 0x36, false},
    {55, VK_MULTIPLY, 0x37, false},  {56, VK_LMENU, 0x38, false},     {57, VK_SPACE, 0x39, false},
    {58, VK_CAPITAL, 0x3A, false},   {59, VK_F1, 0x3B, false},        {60, VK_F2, 0x3C, false},
    {61, VK_F3, 0x3D, false},        {62, VK_F4, 0x3E, false},        {63, VK_F5, 0x3F, false},
    {64, VK_F6, 0x40, false},        {65, VK_F7, 0x41, false},        {66, VK_F8, 0x42, false},
    {67, VK_F9, 0x43, false},        {68, VK_F10, 0x44, false},       {69, VK_NUMLOCK, 0x45, true},
    {70, VK_SCROLL, 0x46, false},    {71, VK_NUMPAD7, 0x47, false},   {72, VK_NUMPAD8, 0x48, false},
    {73, VK_NUMPAD9, 0x49, false},   {74, VK_SUBTRACT, 0x4A, false},  {75, VK_NUMPAD4, 0x4B, false},
    {76, VK_NUMPAD5, 0x4C, false},   {77, VK_NUMPAD6, 0x4D, false},   {78, VK_ADD, 0x4E, false},
    {79, VK_NUMPAD1, 0x4F, false},   {80, VK_NUMPAD2, 0x50, false},   {81, VK_NUMPAD3, 0x51, false},
    {82, VK_NUMPAD0, 0x52, false},   {83, VK_DECIMAL, 0x53, false},   {86, VK_OEM_102, 0x56, false},
    {87, VK_F11, 0x57, false},       {88, VK_F12, 0x58, false},       {89, 0xC1, 0x73, false},  // ABNT/JIS ro
    {92, VK_CONVERT, 0x79, false},   {94, VK_NONCONVERT, 0x7B, false}, {96, VK_RETURN, 0x1C, true},
    {97, VK_RCONTROL, 0x1D, true},   {98, VK_DIVIDE, 0x35, true},     {99, VK_SNAPSHOT, 0x37, true},
    {100, VK_RMENU, 0x38, true},     {102, VK_HOME, 0x47, true},      {103, VK_UP, 0x48, true},
    {104, VK_PRIOR, 0x49, true},     {105, VK_LEFT, 0x4B, true},      {106, VK_RIGHT, 0x4D, true},
    {107, VK_END, 0x4F, true},       {108, VK_DOWN, 0x50, true},      {109, VK_NEXT, 0x51, true},
    {110, VK_INSERT, 0x52, true},    {111, VK_DELETE, 0x53, true},    {113, VK_VOLUME_MUTE, 0x20, true},
    {114, VK_VOLUME_DOWN, 0x2E, true}, {115, VK_VOLUME_UP, 0x30, true}, {119, VK_PAUSE, 0x45, false},
    {121, VK_DECIMAL, 0x7E, false},  {122, VK_HANGUL, 0x72, false},   {123, VK_HANJA, 0x71, false},
    {124, 0xDC, 0x7D, false},        {125, VK_LWIN, 0x5B, true},      {126, VK_RWIN, 0x5C, true},
    {127, VK_APPS, 0x5D, true},      {142, VK_SLEEP, 0x5F, true},     {158, VK_BROWSER_BACK, 0x6A, true},
    {159, VK_BROWSER_FORWARD, 0x69, true}, {163, VK_MEDIA_NEXT_TRACK, 0x19, true},
    {164, VK_MEDIA_PLAY_PAUSE, 0x22, true}, {165, VK_MEDIA_PREV_TRACK, 0x10, true},
    {166, VK_MEDIA_STOP, 0x24, true}, {172, VK_BROWSER_HOME, 0x32, true}, {173, VK_BROWSER_REFRESH, 0x67, true},
    {183, VK_F13, 0x64, false},      {184, VK_F14, 0x65, false},      {185, VK_F15, 0x66, false},
    {186, VK_F16, 0x67, false},      {187, VK_F17, 0x68, false},      {188, VK_F18, 0x69, false},
    {189, VK_F19, 0x6A, false},      {190, VK_F20, 0x6B, false},      {191, VK_F21, 0x6C, false},
    {192, VK_F22, 0x6D, false},      {193, VK_F23, 0x6E, false},      {194, VK_F24, 0x76, false},
    {217, VK_BROWSER_SEARCH, 0x65, true}, {155, VK_LAUNCH_MAIL, 0x6C, true},
};

}  // namespace

bool keycode_to_vk(unsigned keycode, DWORD* vk, DWORD* scan, bool* extended)
{
    if (keycode < 8) return false;
    unsigned evdev = keycode - 8;
    for (const KeyRow& k : kKeys) {
        if (k.evdev != evdev) continue;
        *vk = k.vk;
        *scan = k.scan;
        *extended = k.extended;
        return true;
    }
    return false;
}

// The driver presses keys by virtual key: the scan code and extended flag of the first key that gives it
// (the main Enter, not the keypad's, unless extended is asked for).
bool vk_to_scan(DWORD vk, bool extended, DWORD* scan)
{
    for (const KeyRow& k : kKeys) {
        if (k.vk == vk && k.extended == extended) {
            *scan = k.scan;
            return true;
        }
    }
    for (const KeyRow& k : kKeys) {
        if (k.vk == vk) {
            *scan = k.scan;
            return true;
        }
    }
    return false;
}

bool vk_is_extended(DWORD vk)
{
    for (const KeyRow& k : kKeys)
        if (k.vk == vk) return k.extended;
    return false;
}

namespace {

DWORD vk_from_qt(int key, bool keypad)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<DWORD>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : static_cast<DWORD>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    struct Row {
        int qt;
        DWORD vk;
    };
    static const Row kRows[] = {
        {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Home, VK_HOME},       {Qt::Key_End, VK_END},
        {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},       {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_Shift, VK_LSHIFT},    {Qt::Key_Control, VK_LCONTROL}, {Qt::Key_Alt, VK_LMENU},
        {Qt::Key_Meta, VK_LWIN},       {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Space, VK_SPACE},   {Qt::Key_Menu, VK_APPS},
        {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Equal, VK_OEM_PLUS},  {Qt::Key_BracketLeft, VK_OEM_4},
        {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Apostrophe, VK_OEM_7},
        {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},   {Qt::Key_Asterisk, VK_MULTIPLY},
        {Qt::Key_Plus, VK_ADD},
    };
    for (const Row& r : kRows)
        if (r.qt == key) return r.vk;
    return 0;
}

// The modifier keys, and the modifiers of Qt's input events that show one held (Right Alt may be AltGr).
struct ModifierKey {
    DWORD vk;
    Qt::KeyboardModifiers shown_as;
};

const ModifierKey kModifierKeys[] = {
    {VK_LSHIFT, Qt::ShiftModifier},     {VK_RSHIFT, Qt::ShiftModifier},
    {VK_LCONTROL, Qt::ControlModifier}, {VK_RCONTROL, Qt::ControlModifier},
    {VK_LMENU, Qt::AltModifier},        {VK_RMENU, Qt::AltModifier | Qt::GroupSwitchModifier},
    {VK_LWIN, Qt::MetaModifier},        {VK_RWIN, Qt::MetaModifier},
};

// Key events of our widgets become Win32 key messages (the EDIT control edits its Qt widget itself).
class KeyFilter : public QObject {
public:
    explicit KeyFilter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->window() || !w->window()->property("winport_top").toBool()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        take_event_modifiers(k);
        bool down = e->type() == QEvent::KeyPress;
        if (k->isAutoRepeat() && !down) return true;
        DWORD vk = 0, scan = 0;
        bool ext = false;
        if (!k->nativeScanCode() || !keycode_to_vk(k->nativeScanCode(), &vk, &scan, &ext)) {
            vk = vk_from_qt(k->key(), k->modifiers() & Qt::KeypadModifier);
            ext = k->key() == Qt::Key_Enter;
        }
        if (vk) input_key(vk, scan, ext, down);
        return true;
    }
};

}  // namespace

void install_key_filter() { qApp->installEventFilter(new KeyFilter(qApp)); }

// Windows brings a thread's key state in line with the keyboard when one of its windows becomes active; the
// presses and releases that went to other windows make no message.
void take_keyboard_state()
{
    ServerKeyboard k;
    if (driver_active() || !query_server_keyboard(&k, true)) return;
    for (const ModifierKey& m : kModifierKeys) take_key(m.vk, k.down[m.vk]);
    take_toggle(VK_CAPITAL, k.caps);
    take_toggle(VK_NUMLOCK, k.num);
    take_toggle(VK_SCROLL, k.scroll);
}

// The state an event of the window system carries is the keyboard's at that event (QInputEvent's own, before
// the key of a key event; QKeyEvent's would count that key in). Qt's own events carry Qt's guess.
void take_event_modifiers(const QInputEvent* e)
{
    if (driver_active() || !e->spontaneous()) return;
    const Qt::KeyboardModifiers mods = e->QInputEvent::modifiers();
    for (const ModifierKey& m : kModifierKeys)
        if (!(mods & m.shown_as)) take_key(m.vk, false);
}

std::optional<bool> keyboard_key_down(DWORD vk)
{
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == VK_XBUTTON1 || vk == VK_XBUTTON2)
        return std::nullopt;
    ServerKeyboard k;
    if (driver_active() || !query_server_keyboard(&k, false)) return std::nullopt;
    switch (vk) {
    case VK_SHIFT: return k.down[VK_LSHIFT] || k.down[VK_RSHIFT];
    case VK_CONTROL: return k.down[VK_LCONTROL] || k.down[VK_RCONTROL];
    case VK_MENU: return k.down[VK_LMENU] || k.down[VK_RMENU];
    default: return k.down[vk];
    }
}

}  // namespace winport::ui
