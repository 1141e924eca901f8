// The test driver: input at window points, answers for dialogs, records of what was shown, captures.
#include <winport_driver.h>

#include "../core/user_internal.h"
#include "gdi_internal.h"
#include "window_internal.h"

#include <QCoreApplication>
#include <QImage>

#include <deque>
#include <optional>

namespace winport::ui {

namespace {

bool g_active = false;
bool g_tray_available = true;
std::deque<std::function<void()>> g_steps;
std::deque<int> g_box_answers;
std::deque<std::optional<std::u16string>> g_file_answers;
std::deque<std::optional<COLORREF>> g_color_answers;
std::deque<UINT_PTR> g_menu_answers;
std::vector<driver::MessageBoxShown> g_boxes;
std::vector<driver::MenuItemShown> g_last_menu;
std::vector<driver::ColorDialogShown> g_color_dialogs;
driver::TooltipShown g_tooltip{u"", CLR_INVALID, CLR_INVALID};
POINT g_last_menu_at{0, 0};
std::vector<driver::FileDialogShown> g_file_dialogs;
std::vector<std::pair<std::u16string, std::u16string>> g_shell;

// The button Windows takes when the user just presses Enter.
int default_button(UINT type)
{
    static const int kButtons[][3] = {
        {IDOK, 0, 0},          {IDOK, IDCANCEL, 0}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0},      {IDRETRY, IDCANCEL, 0}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > 6) kind = 0;
    UINT def = (type & MB_DEFMASK) >> 8;
    int b = def < 3 ? kButtons[kind][def] : 0;
    return b ? b : kButtons[kind][0];
}

}  // namespace

bool driver_active() { return g_active; }
bool driver_tray_available() { return g_tray_available; }

bool driver_run_idle_step()
{
    if (!g_active || g_steps.empty()) return false;
    std::function<void()> fn = std::move(g_steps.front());
    g_steps.pop_front();
    fn();
    return true;
}

int driver_message_box(const MessageBoxRecord& box)
{
    int result = default_button(box.type);
    if (!g_box_answers.empty()) {
        result = g_box_answers.front();
        g_box_answers.pop_front();
    }
    g_boxes.push_back(driver::MessageBoxShown{box.owner, box.caption, box.text, box.type, result});
    return result;
}

std::optional<std::u16string> driver_file_dialog(bool open, const std::u16string& filter)
{
    g_file_dialogs.push_back(driver::FileDialogShown{open, filter});
    if (g_file_answers.empty()) return std::nullopt;
    auto a = g_file_answers.front();
    g_file_answers.pop_front();
    return a;
}

std::optional<COLORREF> driver_color_dialog(HWND owner, COLORREF initial)
{
    std::optional<COLORREF> a;
    if (!g_color_answers.empty()) {
        a = g_color_answers.front();
        g_color_answers.pop_front();
    }
    g_color_dialogs.push_back(driver::ColorDialogShown{owner, initial, a.has_value(), a.value_or(initial)});
    return a;
}

namespace {

std::vector<driver::MenuItemShown> shown_items(const std::vector<MenuItemRecord>& items)
{
    std::vector<driver::MenuItemShown> out;
    for (const MenuItemRecord& it : items) out.push_back(driver::MenuItemShown{it.id, it.text, it.flags, shown_items(it.submenu)});
    return out;
}

// Whether the user could pick this command: an item of the menu or of one of its submenus.
bool holds_command(const std::vector<MenuItemRecord>& items, UINT_PTR id)
{
    for (const MenuItemRecord& it : items) {
        if (it.flags & MF_POPUP) {
            if (holds_command(it.submenu, id)) return true;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

UINT_PTR driver_popup_menu(const std::vector<MenuItemRecord>& items, POINT at)
{
    g_last_menu = shown_items(items);
    g_last_menu_at = at;
    if (g_menu_answers.empty()) return 0;
    UINT_PTR id = g_menu_answers.front();
    g_menu_answers.pop_front();
    return holds_command(items, id) ? id : 0;
}

void driver_tooltip(const std::u16string& text, COLORREF text_color, COLORREF bk_color)
{
    g_tooltip = driver::TooltipShown{text, text_color, bk_color};
}

void driver_shell_execute(const std::u16string& verb, const std::u16string& file) { g_shell.emplace_back(verb, file); }

}  // namespace winport::ui

namespace winport::driver {

using namespace winport::ui;

namespace {

QPoint screen_point(HWND hwnd, int x, int y)
{
    QRect r = client_screen_rect(hwnd);
    return r.topLeft() + QPoint(x, y);
}

}  // namespace

void init()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_active = true;
    g_tray_available = true;
    set_screen_size_override(QSize(1920, 1080));
    ensure_gui_thread();
    g_steps.clear();
    g_box_answers.clear();
    g_file_answers.clear();
    g_color_answers.clear();
    g_menu_answers.clear();
    g_tooltip = TooltipShown{u"", CLR_INVALID, CLR_INVALID};
    winport::use_real_clock();
    clear_records();
}

void use_fake_clock(DWORD start_ms) { winport::use_fake_clock(start_ms); }
void advance_clock(DWORD ms) { winport::advance_fake_clock(ms); }
void use_real_clock() { winport::use_real_clock(); }
bool advance_clock_to_next_time_out(DWORD timeout_ms) { return winport::advance_fake_clock_to_next_time_out(timeout_ms); }

void set_screen_size(int width, int height) { set_screen_size_override(QSize(width, height)); }

void step(std::function<void()> fn)
{
    g_steps.push_back(std::move(fn));
    // A loop already asleep must notice the new step.
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

size_t pending_steps() { return g_steps.size(); }

void run_until_idle()
{
    for (int quiet = 0; quiet < 2;) {
        QCoreApplication::processEvents();
        quiet = winport::run_until_idle() == 0 ? quiet + 1 : 0;
    }
}

void move_to_screen(int x, int y)
{
    input_mouse_move(QPoint(x, y));
}

void move_to(HWND hwnd, int x, int y) { input_mouse_move(screen_point(hwnd, x, y)); }
void mouse_down(HWND hwnd, int x, int y, int button) { input_mouse_button(screen_point(hwnd, x, y), button, true); }
void mouse_up(HWND hwnd, int x, int y, int button) { input_mouse_button(screen_point(hwnd, x, y), button, false); }

void click(HWND hwnd, int x, int y, int button)
{
    QPoint p = screen_point(hwnd, x, y);
    input_mouse_move(p);
    input_mouse_button(p, button, true);
    input_mouse_button(p, button, false);
}

void double_click(HWND hwnd, int x, int y)
{
    click(hwnd, x, y);
    click(hwnd, x, y);
}

void drag(HWND hwnd, int x0, int y0, int x1, int y1)
{
    QPoint a = screen_point(hwnd, x0, y0), b = screen_point(hwnd, x1, y1);
    input_mouse_move(a);
    input_mouse_button(a, 0, true);
    // The press's messages first, so that a window starting a move sees it before the moves.
    run_until_idle();
    for (int i = 1; i <= 4; ++i) {
        input_mouse_move(a + (b - a) * i / 4);
        run_until_idle();
    }
    input_mouse_button(b, 0, false);
}

void key_down(DWORD vk, bool extended)
{
    DWORD scan = 0;
    vk_to_scan(vk, extended, &scan);
    input_key(vk, scan, extended || vk_is_extended(vk), true);
}

void key_up(DWORD vk, bool extended)
{
    DWORD scan = 0;
    vk_to_scan(vk, extended, &scan);
    input_key(vk, scan, extended || vk_is_extended(vk), false);
}

void key(DWORD vk, bool extended)
{
    key_down(vk, extended);
    key_up(vk, extended);
}

void answer_message_box(int result) { g_box_answers.push_back(result); }
void answer_file_dialog(const std::u16string& path) { g_file_answers.emplace_back(path); }
void cancel_file_dialog() { g_file_answers.emplace_back(std::nullopt); }
void answer_color_dialog(COLORREF color) { g_color_answers.emplace_back(color); }
void cancel_color_dialog() { g_color_answers.emplace_back(std::nullopt); }
void answer_popup_menu(UINT_PTR command) { g_menu_answers.push_back(command); }

const std::vector<MessageBoxShown>& message_boxes() { return g_boxes; }

std::vector<MenuItemShown> last_popup_menu(POINT* at)
{
    if (at) *at = g_last_menu_at;
    return g_last_menu;
}

const std::vector<FileDialogShown>& file_dialogs() { return g_file_dialogs; }
const std::vector<ColorDialogShown>& color_dialogs() { return g_color_dialogs; }
TooltipShown tooltip() { return g_tooltip; }
const std::vector<std::pair<std::u16string, std::u16string>>& shell_executes() { return g_shell; }

void clear_records()
{
    g_boxes.clear();
    g_last_menu.clear();
    g_file_dialogs.clear();
    g_color_dialogs.clear();
    g_shell.clear();
}

void set_tray_available(bool available) { g_tray_available = available; }

bool tray_icon_shown(HWND hwnd, UINT id)
{
    for (const TrayIconRecord& r : tray_icons())
        if (r.hwnd == hwnd && r.id == id) return true;
    return false;
}

void tray_event(HWND hwnd, UINT id, UINT mouse_message)
{
    for (const TrayIconRecord& r : tray_icons())
        if (r.hwnd == hwnd && r.id == id && r.callback) PostMessageW(hwnd, r.callback, id, mouse_message);
}

bool capture(HWND hwnd, std::vector<COLORREF>* pixels, int* width, int* height)
{
    QImage img = capture_window(hwnd);
    if (img.isNull()) return false;
    if (width) *width = img.width();
    if (height) *height = img.height();
    if (pixels) {
        pixels->resize(static_cast<size_t>(img.width()) * img.height());
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) (*pixels)[static_cast<size_t>(y) * img.width() + x] = gdi::to_colorref(line[x]);
        }
    }
    return true;
}

bool capture_png(HWND hwnd, const std::string& path)
{
    QImage img = capture_window(hwnd);
    return !img.isNull() && img.save(QString::fromStdString(path), "PNG");
}

COLORREF pixel(HWND hwnd, int x, int y)
{
    QImage img = capture_window(hwnd);
    if (img.isNull() || !img.rect().contains(x, y)) return CLR_INVALID;
    return gdi::to_colorref(img.pixel(x, y));
}

bool in_window_shape(HWND hwnd, int x, int y)
{
    if (!IsWindow(hwnd)) return false;
    std::optional<QRegion> shape = window_shape(hwnd);
    if (!shape) return QRect(QPoint(0, 0), client_screen_rect(hwnd).size()).contains(x, y);
    return shape->contains(QPoint(x, y));
}

HWND window_at_screen(int x, int y) { return top_level_at(QPoint(x, y)); }

std::vector<HWND> visible_windows() { return top_levels_in_z_order(true); }

}  // namespace winport::driver
