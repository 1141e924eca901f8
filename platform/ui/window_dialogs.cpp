// Message boxes, the file and colour dialogs, popup menus, icons and the shell (notification-area icon,
// ShellExecute): Qt's dialogs on screen, each run in a nested message loop so that the program's posted
// messages and timers keep flowing as in Windows' own modal loops; under the test driver its answers.
#include "gdi_internal.h"
#include "window_internal.h"

#include <shellapi.h>

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace winport::ui {

namespace {

// Disables the owner while a box is up, as Windows does for application-modal boxes.
class OwnerDisabler {
public:
    explicit OwnerDisabler(HWND owner) : owner_(owner && IsWindowEnabled(owner) ? owner : nullptr)
    {
        if (owner_) EnableWindow(owner_, FALSE);
    }
    ~OwnerDisabler()
    {
        if (owner_ && IsWindow(owner_)) {
            EnableWindow(owner_, TRUE);
            SetActiveWindow(owner_);
        }
    }

private:
    HWND owner_;
};

// The Qt window of the top-level window that opens a box, for the window manager's transient-for.
void set_transient_for(QWidget* dialog, HWND owner)
{
    QWidget* parent = owner ? window_widget(GetAncestor(owner, GA_ROOT)) : nullptr;
    if (!parent) return;
    dialog->winId();
    parent->winId();
    if (dialog->windowHandle() && parent->windowHandle())
        dialog->windowHandle()->setTransientParent(parent->windowHandle());
}

// Runs a Qt dialog without Qt's own nested loop; false when a WM_QUIT ended it.
bool run_qt_dialog(QDialog* dlg)
{
    bool finished = false;
    QObject::connect(dlg, &QDialog::finished, [&finished] {
        finished = true;
        PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes the loop
    });
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->open();
    bool ok = run_modal_loop([&finished] { return finished; });
    if (!ok) dlg->reject();
    winport::gdi::defer_application_teardown();
    return ok;
}

int qt_message_box(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)
{
    ensure_gui_thread();
    QMessageBox box;
    box.setWindowTitle(to_qstring(caption));
    box.setText(to_qstring(text));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QMessageBox::StandardButton qt;
        int id;
    };
    // The buttons of each MB_ type, in Windows' order (the default button counts in it).
    static const Button kButtons[][3] = {
        {{QMessageBox::Ok, IDOK}, {QMessageBox::NoButton, 0}, {QMessageBox::NoButton, 0}},
        {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::NoButton, 0}},
        {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}},
        {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}},
        {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::NoButton, 0}},
        {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::NoButton, 0}},
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5) kind = 0;
    std::vector<Button> buttons;
    for (const Button& b : kButtons[kind])
        if (b.id) buttons.push_back(b);
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.qt;
    box.setStandardButtons(set);
    size_t def = (type & MB_DEFMASK) >> 8;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].qt);
    set_transient_for(&box, owner);
    OwnerDisabler disable(owner);
    if (!run_qt_dialog(&box)) return 0;
    QAbstractButton* clicked = box.clickedButton();
    for (const Button& b : buttons)
        if (clicked && box.standardButton(clicked) == b.qt) return b.id;
    // Closed without a button: Cancel where there is one, else the only button.
    for (const Button& b : buttons)
        if (b.id == IDCANCEL) return IDCANCEL;
    return buttons.size() == 1 ? buttons[0].id : IDCANCEL;
}

// "pro(*.pro)|*.pro|All Files(*.*)|*.*||" → "pro (*.pro);;All Files (*)": Windows shows the description,
// Qt adds the patterns itself, so the description's own "(...)" goes.
QString qt_filter(const std::u16string& filter)
{
    QStringList parts = to_qstring(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        QString label = parts[i].trimmed();
        if (label.endsWith(QLatin1Char(')')) && label.lastIndexOf(QLatin1Char('(')) > 0)
            label = label.left(label.lastIndexOf(QLatin1Char('('))).trimmed();
        out << label + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QLatin1String(";;"));
}


struct Menu {
    std::vector<MenuItemRecord> items;  // a submenu's item carries the submenu's handle as its id
};
std::mutex g_menu_mu;
// Handles are never reused, so a menu destroyed with its parent and then once more by its own CMenu cannot
// hit a newer menu.
std::map<uintptr_t, std::unique_ptr<Menu>> g_menus;
uintptr_t g_next_menu = 0x40010;

Menu* menu_of(HMENU h)
{
    std::lock_guard<std::mutex> g(g_menu_mu);
    auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
    return it == g_menus.end() ? nullptr : it->second.get();
}

// A snapshot of the menu with its submenus filled in; a menu that contains itself stops at the repeat.
std::vector<MenuItemRecord> menu_tree(HMENU h, std::vector<HMENU>& path)
{
    Menu* m = menu_of(h);
    if (!m || std::find(path.begin(), path.end(), h) != path.end()) return {};
    path.push_back(h);
    std::vector<MenuItemRecord> items = m->items;
    for (MenuItemRecord& it : items)
        if (it.flags & MF_POPUP) it.submenu = menu_tree(reinterpret_cast<HMENU>(it.id), path);
    path.pop_back();
    return items;
}

void fill_qmenu(QMenu* menu, const std::vector<MenuItemRecord>& items, UINT_PTR* chosen)
{
    for (const MenuItemRecord& it : items) {
        if (it.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        if (it.flags & MF_POPUP) {
            QMenu* sub = menu->addMenu(to_qstring(it.text));
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            fill_qmenu(sub, it.submenu, chosen);
            continue;
        }
        QAction* a = menu->addAction(to_qstring(it.text));
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        a->setCheckable(it.flags & MF_CHECKED);
        a->setChecked(it.flags & MF_CHECKED);
        QObject::connect(a, &QAction::triggered, [chosen, id = it.id] { *chosen = id; });
    }
}

struct TrayEntry {
    TrayIconRecord record;
    std::unique_ptr<QSystemTrayIcon> icon;
};
// Never destroyed: the icons go with the application at the end of WinMain (release_tray_icons), never by static
// destruction after an exit() that ended the program before.
std::vector<TrayEntry>& g_tray = *new std::vector<TrayEntry>;

}  // namespace

std::optional<std::u16string> file_dialog(HWND owner, bool open, const std::u16string& filter,
                                          const std::u16string& def_ext, const std::u16string& initial)
{
    if (driver_active()) return driver_file_dialog(open, filter);
    ensure_gui_thread();
    QFileDialog dlg(nullptr, QString(), file_dialog_folder(), qt_filter(filter));
    dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!def_ext.empty()) dlg.setDefaultSuffix(to_qstring(def_ext));
    if (!initial.empty()) dlg.selectFile(to_qstring(initial));
    set_transient_for(&dlg, owner);
    OwnerDisabler disable(owner);
    if (!run_qt_dialog(&dlg) || dlg.result() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    remember_file_dialog_choice(dlg.selectedFiles().front());
    return from_qstring(dlg.selectedFiles().front());
}

std::optional<COLORREF> color_dialog(HWND owner, COLORREF initial)
{
    if (driver_active()) return driver_color_dialog(owner, initial);
    ensure_gui_thread();
    QColorDialog dlg(QColor(gdi::to_qrgb(initial)));
    set_transient_for(&dlg, owner);
    OwnerDisabler disable(owner);
    if (!run_qt_dialog(&dlg) || dlg.result() != QDialog::Accepted) return std::nullopt;
    return gdi::to_colorref(dlg.selectedColor().rgb());
}

void show_tooltip(const std::u16string& text, POINT screen, int max_width, COLORREF text_color, COLORREF bk_color)
{
    if (driver_active()) {
        driver_tooltip(text, text.empty() ? CLR_INVALID : text_color, text.empty() ? CLR_INVALID : bk_color);
        return;
    }
    if (!is_gui_thread()) return;
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    QString t = to_qstring(text);
    if (max_width > 0) t = QStringLiteral("<p style='white-space:pre-wrap; width:%1px'>%2</p>").arg(max_width).arg(t.toHtmlEscaped());
    QPalette pal = QToolTip::palette();
    static const QPalette system = pal;
    pal.setColor(QPalette::ToolTipText, text_color == CLR_INVALID ? system.color(QPalette::ToolTipText)
                                                                  : QColor(gdi::to_qrgb(text_color)));
    pal.setColor(QPalette::ToolTipBase, bk_color == CLR_INVALID ? system.color(QPalette::ToolTipBase)
                                                                : QColor(gdi::to_qrgb(bk_color)));
    QToolTip::setPalette(pal);
    QToolTip::showText(QPoint(screen.x, screen.y + 20), t);
}

void release_tray_icons()
{
    for (TrayEntry& e : g_tray) e.icon.reset();
}

std::vector<TrayIconRecord> tray_icons()
{
    std::vector<TrayIconRecord> out;
    for (const TrayEntry& e : g_tray) out.push_back(e.record);
    return out;
}

}  // namespace winport::ui

using namespace winport::ui;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    MessageBoxRecord box{owner, caption ? caption : u"Error", text ? text : u"", type, 0};
    if (driver_active()) return driver_message_box(box);
    return qt_message_box(owner, box.text, box.caption, type);
}

HMENU WINAPI CreatePopupMenu()
{
    try {
        std::lock_guard<std::mutex> g(g_menu_mu);
        uintptr_t h = g_next_menu++;
        g_menus[h] = std::make_unique<Menu>();
        return reinterpret_cast<HMENU>(h);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HMENU WINAPI CreateMenu() { return CreatePopupMenu(); }

// Destroys the menu and, as Windows does, the submenus it holds.
BOOL WINAPI DestroyMenu(HMENU h)
{
    std::unique_ptr<Menu> m;
    {
        std::lock_guard<std::mutex> g(g_menu_mu);
        auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
        if (it != g_menus.end()) {
            m = std::move(it->second);
            g_menus.erase(it);
        }
    }
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    for (const MenuItemRecord& it : m->items)
        if ((it.flags & MF_POPUP) && menu_of(reinterpret_cast<HMENU>(it.id))) DestroyMenu(reinterpret_cast<HMENU>(it.id));
    return TRUE;
}

// MF_POPUP: id is the submenu's handle; the submenu then belongs to this menu.
BOOL WINAPI AppendMenuW(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text)
{
    Menu* m = menu_of(h);
    if (!m || ((flags & MF_POPUP) && !menu_of(reinterpret_cast<HMENU>(id)))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    try {
        m->items.push_back(MenuItemRecord{id, (flags & MF_SEPARATOR) || !text ? u"" : text, flags, {}});
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

int WINAPI GetMenuItemCount(HMENU h)
{
    Menu* m = menu_of(h);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(m->items.size());
}

HMENU WINAPI GetSubMenu(HMENU h, int pos)
{
    Menu* m = menu_of(h);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size() || !(m->items[pos].flags & MF_POPUP)) return nullptr;
    return reinterpret_cast<HMENU>(m->items[pos].id);
}

// The menu runs its own loop until an item is chosen or it is dismissed; submenus open from it as the
// pointer moves onto their items.
BOOL WINAPI TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!menu_of(h)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    std::vector<HMENU> path;
    std::vector<MenuItemRecord> items = menu_tree(h, path);
    UINT_PTR chosen = 0;
    if (driver_active()) {
        chosen = driver_popup_menu(items, POINT{x, y});
    } else {
        ensure_gui_thread();
        QMenu menu;
        fill_qmenu(&menu, items, &chosen);
        // Qt lets go of the keyboard as its popups close: the grab of a low-level hook still installed is taken
        // again at once, so no keystroke reaches another program in between.
        struct Regrab : QObject {
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Hide) regrab_keyboard();
                return false;
            }
        } regrab;
        menu.installEventFilter(&regrab);
        for (QMenu* sub : menu.findChildren<QMenu*>()) sub->installEventFilter(&regrab);
        bool closed = false;
        QObject::connect(&menu, &QMenu::aboutToHide, [&closed] {
            closed = true;
            PostMessageW(nullptr, WM_NULL, 0, 0);
        });
        menu.popup(QPoint(x, y));
        // The action's trigger arrives after aboutToHide: let Qt deliver it.
        run_modal_loop([&closed] { return closed; });
        QCoreApplication::processEvents();
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && owner && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, chosen, 0);
    return chosen ? TRUE : FALSE;
}

HICON WINAPI LoadIconW(HINSTANCE, LPCWSTR name)
{
    // Icons are tokens; the picture is the program's mark, drawn where one is needed.
    return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x20000) + (reinterpret_cast<uintptr_t>(name) & 0xFFFF));
}

BOOL WINAPI DestroyIcon(HICON) { return TRUE; }

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon)
{
    if (!icon) return FALSE;
    if (!is_gui_thread()) return FALSE;
    // The program's icon over the DC's background colour (GDI bitmaps have no alpha).
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(winport::gdi::to_qrgb(GetBkColor(dc)));
    {
        QPainter p(&picture);
        p.drawPixmap(0, 0, program_icon().pixmap(32, 32));
    }
    HBITMAP bitmap = winport::gdi::create_bitmap(picture);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BOOL ok = BitBlt(dc, x, y, 32, 32, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ok;
}

BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
    if (!data) return FALSE;
    auto it = std::find_if(g_tray.begin(), g_tray.end(), [&](const TrayEntry& e) {
        return e.record.hwnd == data->hWnd && e.record.id == data->uID;
    });
    switch (message) {
    case NIM_ADD: {
        if (it != g_tray.end()) return FALSE;
        TrayEntry e;
        e.record = TrayIconRecord{data->hWnd, data->uID, (data->uFlags & NIF_MESSAGE) ? data->uCallbackMessage : 0,
                                  (data->uFlags & NIF_TIP) ? std::u16string(data->szTip) : std::u16string()};
        bool tray_exists = driver_active() ? driver_tray_available()
                                           : (ensure_gui_thread(), QSystemTrayIcon::isSystemTrayAvailable());
        if (tray_exists && !driver_active()) {
            e.icon = std::make_unique<QSystemTrayIcon>(program_icon());
            e.icon->setToolTip(to_qstring(e.record.tip));
            TrayIconRecord rec = e.record;
            QObject::connect(e.icon.get(), &QSystemTrayIcon::activated, [rec](QSystemTrayIcon::ActivationReason r) {
                if (!rec.callback) return;
                LPARAM what = r == QSystemTrayIcon::DoubleClick ? WM_LBUTTONDBLCLK
                              : r == QSystemTrayIcon::Context   ? WM_RBUTTONUP
                                                                : WM_LBUTTONUP;
                PostMessageW(rec.hwnd, rec.callback, rec.id, what);
            });
            e.icon->show();
        } else if (!tray_exists) {
            // No notification area: hiding the window must not lose it.
            set_tray_fallback(data->hWnd, e.record.callback, data->uID, true);
        }
        g_tray.push_back(std::move(e));
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == g_tray.end()) return FALSE;
        if (data->uFlags & NIF_TIP) it->record.tip = data->szTip;
        if (data->uFlags & NIF_MESSAGE) it->record.callback = data->uCallbackMessage;
        if (it->icon) it->icon->setToolTip(to_qstring(it->record.tip));
        return TRUE;
    case NIM_DELETE:
        if (it == g_tray.end()) return FALSE;
        set_tray_fallback(it->record.hwnd, 0, 0, false);
        g_tray.erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}

HINSTANCE WINAPI ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, int)
{
    std::u16string v = verb ? verb : u"open";
    if (!file) return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_FNF));
    if (driver_active()) {
        driver_shell_execute(v, file);
        return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
    }
    if (v != u"open") return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(SE_ERR_NOASSOC));
    // Windows paths with backslashes come from the program; the desktop opener wants slashes.
    QString path = to_qstring(file);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    ensure_gui_thread();
    const bool exists = QFileInfo::exists(path);
    // The desktop's opener (xdg-open on X11); the shell tells the user when it cannot open, as Windows' does.
    const bool ok = exists && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!ok) {
        QString text = exists ? QStringLiteral("No program is set up to open \"%1\".")
                              : QStringLiteral("\"%1\" could not be found.");
        std::u16string message = from_qstring(text.arg(QDir::toNativeSeparators(path)));
        std::u16string caption = from_qstring(QCoreApplication::applicationName());
        MessageBoxW(owner, message.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(ok ? 42 : exists ? SE_ERR_NOASSOC : SE_ERR_FNF));
}
