// The window backend over Qt 6 Widgets: one QWidget per top-level window, painted from a backing image
// that WM_PAINT draws into (Qt's own backing-store image once the window has one, so the pixels are held
// once); child windows draw into their top-level's image (controls are Qt widgets);
// Qt's mouse and key events become Win32 input messages; the GUI thread's message queue waits in Qt's
// event dispatcher.
#include "../core/user_internal.h"
#include "backend_private.h"
#include "gdi_internal.h"
#include "window_internal.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace winport::ui {

// Everything below is touched on the GUI thread, except update regions, which any thread may invalidate.
std::recursive_mutex g_mu;
std::vector<HWND> g_z;  // top-level windows, top first

namespace {

class TopWidget;

std::map<HWND, std::unique_ptr<WinData>> g_windows;
QThread* g_gui_thread = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
HWND g_track_leave = nullptr;
QPoint g_cursor;
int g_buttons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON held
std::atomic<uint8_t> g_keys[256];
std::optional<QSize> g_screen_override;
int g_in_event = 0;

// WINPORT_READY_FD=N (for the start-up bench): one byte is written to fd N the first time the GUI thread is
// about to sleep with every drawn frame of its windows on screen.
int g_ready_fd = -1;
unsigned g_frames_drawn = 0, g_frames_shown = 0;
bool g_loop_waiting = false;

struct Tracking {
    HWND hwnd = nullptr;
    int hit = 0;  // HTCAPTION: move; a border code: resize
    QPoint start_cursor;
    QRect start_rect;
} g_tracking;

struct LastClick {
    HWND hwnd = nullptr;
    int button = -1;
    DWORD time = 0;
    bool window_system = false;  // time is the window system's event time, not the user clock
    QPoint at;
} g_last_click;

}  // namespace

WinData* wd(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> g(g_mu);
    auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second.get();
}

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

HWND parent_of(HWND hwnd)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    return w ? w->parent : nullptr;
}

std::vector<HWND> children_of(HWND hwnd)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    return w ? w->children : std::vector<HWND>();
}

HWND root_of(HWND hwnd)
{
    HWND r = hwnd;
    for (HWND p = parent_of(r); p; p = parent_of(r)) r = p;
    return r;
}

bool visible(HWND hwnd) { return (style_of(hwnd) & WS_VISIBLE) != 0; }

// Offset of a window's client area inside its top-level window's client area.
QPoint offset_in_top(HWND hwnd)
{
    QPoint off;
    for (HWND h = hwnd; h; h = parent_of(h)) {
        WinData* d = wd(h);
        if (!d || d->top) break;
        off += d->rect.topLeft();
    }
    return off;
}

namespace {

UINT class_style(HWND hwnd)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    return w && w->cls ? w->cls->style : 0;
}

std::u16string class_name(HWND hwnd)
{
    std::lock_guard<std::mutex> g(user::state().lock);
    auto w = user::find_window(hwnd);
    return w && w->cls ? w->cls->name : std::u16string();
}

// Whether the window and all its ancestors are visible.
bool really_visible(HWND hwnd)
{
    for (HWND h = hwnd; h; h = parent_of(h))
        if (!visible(h)) return false;
    return true;
}

bool disabled_chain(HWND hwnd)
{
    for (HWND h = hwnd; h; h = parent_of(h))
        if (style_of(h) & WS_DISABLED) return true;
    return false;
}

void make_widget(WinData* d);

// Qt shows a child widget only while it is not hidden itself, and a control created in a hidden dialog was
// hidden: keep the controls' widgets in step with Windows' rule (a window shows when it and all its
// ancestors are visible).
void sync_control_widgets(HWND hwnd)
{
    for (HWND c : children_of(hwnd)) {
        WinData* cd = wd(c);
        if (cd && cd->gui && !cd->top) {
            const bool shown = really_visible(c);
            if (shown) make_widget(cd);
            if (cd->widget) cd->widget->setVisible(shown);
        }
        sync_control_widgets(c);
    }
}

void raise_in_z(HWND top)
{
    g_z.erase(std::remove(g_z.begin(), g_z.end(), top), g_z.end());
    g_z.insert(g_z.begin(), top);
}

}  // namespace

// The tests' platform: no screen, so no window shapes, no raising and no pointer of its own.
bool offscreen_platform() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// Paints the invalid part of a top-level window on screen.
void screen_update(WinData* top, const QRect& r)
{
    if (!top || !top->gui || !top->widget || !is_gui_thread()) return;
    ++g_frames_drawn;
    top->widget->update(r);
    if (top->has_key) {
        top->mask_dirty |= r;
        // Many scattered small changes (single pixels): their bounding box is cheaper to handle.
        if (top->mask_dirty.rectCount() > 64) top->mask_dirty = top->mask_dirty.boundingRect();
        schedule_mask(top);
    }
}

namespace {

class TopWidget : public QWidget {
public:
    explicit TopWidget(HWND hwnd, Qt::WindowFlags flags) : QWidget(nullptr, flags), hwnd_(hwnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setMouseTracking(true);
        setProperty("winport_top", true);
        setFocusPolicy(Qt::StrongFocus);
    }
    HWND hwnd() const { return hwnd_; }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        WinData* d = wd(hwnd_);
        QImage* image = d ? pixels(d) : nullptr;
        if (!image || image->isNull()) {
            QPainter(this).fillRect(e->rect(), Qt::black);
            return;
        }
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            d->unshown -= e->region();
        }
        QPainter p(this);
        // Pixels drawn into Qt's own image are already where Qt shows them from; a paint elsewhere (the
        // widget rendered into a picture) takes them from it.
        const QPaintEngine* engine = p.paintEngine();
        if (!d->shared || !engine || engine->paintDevice() != static_cast<const QPaintDevice*>(store_device(d)))
            for (const QRect& r : e->region()) p.drawImage(r, *image, r);
        g_frames_shown = g_frames_drawn;
    }
    void mousePressEvent(QMouseEvent* e) override { button(e, true); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { button(e, true); }  // our own double-click rule
    void mouseReleaseEvent(QMouseEvent* e) override { button(e, false); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        take_event_modifiers(e);
        ++g_in_event;
        input_mouse_move(e->globalPosition().toPoint());
        --g_in_event;
    }
    void leaveEvent(QEvent*) override
    {
        if (g_track_leave && root_of(g_track_leave) == hwnd_ && !g_capture && !(g_buttons & MK_LBUTTON)) {
            PostMessageW(g_track_leave, WM_MOUSELEAVE, 0, 0);
            g_track_leave = nullptr;
        }
    }
    void closeEvent(QCloseEvent* e) override
    {
        // The window manager's close button: Windows sends SC_CLOSE, the program decides.
        e->ignore();
        PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void moveEvent(QMoveEvent*) override { sync_geometry(); }
    void resizeEvent(QResizeEvent*) override { sync_geometry(); }
    void changeEvent(QEvent* e) override;

private:
    void button(QMouseEvent* e, bool down)
    {
        int b = e->button() == Qt::LeftButton ? 0 : e->button() == Qt::RightButton ? 1
              : e->button() == Qt::MiddleButton ? 2 : -1;
        if (b < 0) return;
        take_event_modifiers(e);
        ++g_in_event;
        input_mouse_button(e->globalPosition().toPoint(), b, down, static_cast<DWORD>(e->timestamp()));
        --g_in_event;
    }
    void sync_geometry();
    HWND hwnd_;
};

void send_size_move(HWND hwnd, const QRect& old_rect, const QRect& new_rect)
{
    if (old_rect.topLeft() != new_rect.topLeft())
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(new_rect.x(), new_rect.y()));
    if (old_rect.size() != new_rect.size())
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(new_rect.width(), new_rect.height()));
}

// The window manager moved or resized the window (our own changes leave the rectangle equal).
void TopWidget::sync_geometry()
{
    WinData* d = wd(hwnd_);
    if (!d || d->iconic) return;
    QRect now(geometry());
    if (now == d->rect) return;
    QRect old = d->rect;
    d->rect = now;
    if (old.size() != now.size()) {
        resize_backing(d);
        invalidate(hwnd_, QRegion(QRect(QPoint(0, 0), now.size())), true);
    }
    send_size_move(hwnd_, old, now);
}

void TopWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    WinData* d = wd(hwnd_);
    if (!d) return;
    bool min = isMinimized();
    if (min == d->iconic) return;
    d->iconic = min;
    winport::set_window_style_bits(hwnd_, WS_MINIMIZE, min);
    if (min) {
        SendMessageW(hwnd_, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        SendMessageW(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(d->rect.width(), d->rect.height()));
        invalidate(hwnd_, QRegion(QRect(QPoint(0, 0), d->rect.size())), true);
        if (d->tray_fallback && d->tray_msg) PostMessageW(hwnd_, d->tray_msg, d->tray_id, WM_LBUTTONDBLCLK);
    }
}

class QtWaiter : public QueueWaiter {
public:
    void wait(DWORD timeout_ms) override
    {
        QAbstractEventDispatcher* disp = QAbstractEventDispatcher::instance();
        // Under the test driver nothing else can wake a loop that waits without end: a test whose dialog is
        // left open with no step to come stops here instead of hanging.
        bool watchdog = timeout_ms == 0xFFFFFFFF && driver_active();
        QDeadlineTimer deadline(timeout_ms == 0xFFFFFFFF && !watchdog ? QDeadlineTimer::Forever
                                : QDeadlineTimer(static_cast<qint64>(watchdog ? 30000 : timeout_ms)));
        while (!woken_.exchange(false)) {
            sync_keyboard_grab();
            if (driver_run_idle_step()) {
                deadline.setRemainingTime(watchdog ? 30000 : deadline.remainingTime());
                continue;
            }
            if (deadline.hasExpired() && watchdog) {
                std::fprintf(stderr, "winport driver: the GUI thread waited 30 s with no step left; aborting\n");
                std::abort();
            }
            if (deadline.hasExpired() || !disp) return;
            QTimer timer;
            if (!deadline.isForever()) {
                timer.setSingleShot(true);
                QObject::connect(&timer, &QTimer::timeout, [] {});
                timer.start(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
            }
            g_loop_waiting = true;
            disp->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
            g_loop_waiting = false;
        }
        sync_keyboard_grab();
    }
    void wake() override
    {
        woken_ = true;
        if (QAbstractEventDispatcher* disp = dispatcher_.load()) disp->wakeUp();
    }
    // Qt's pending events (X11 input among them) become queued messages, without waiting.
    void poll() override
    {
        if (QAbstractEventDispatcher* disp = dispatcher_.load()) disp->processEvents(QEventLoop::AllEvents);
    }
    // Under the driver's fake clock a busy poll would never see its wait end: each empty poll lets 1 ms pass.
    bool idle_poll() override
    {
        uint64_t now;
        if (!driver_active() || !winport::fake_clock_now(&now)) return false;
        winport::advance_fake_clock(1);
        return true;
    }
    std::atomic<QAbstractEventDispatcher*> dispatcher_{nullptr};

private:
    std::atomic<bool> woken_{false};
};

QtWaiter* g_waiter = nullptr;

SIZE gdi_screen_size()
{
    QSize s = screen_size();
    return SIZE{s.width(), s.height()};
}

// An owned window is a dialog for the window manager, transient for its owner (set_owner_link): kept above
// the owner and out of the task bar, as Windows keeps an owned window. Qt writes WM_TRANSIENT_FOR for dialog
// types only, never for a plain window.
Qt::WindowFlags top_flags(DWORD ex_style, bool owned)
{
    Qt::WindowFlags f = (owned ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint;
    if (ex_style & WS_EX_TOOLWINDOW) f |= Qt::Tool;
    if (ex_style & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    return f;
}

void set_owner_link(WinData* d)
{
    HWND owner = GetWindow(d->hwnd, GW_OWNER);
    WinData* o = owner ? wd(owner) : nullptr;
    if (!d->widget || !o || !o->widget) return;
    d->widget->winId();
    o->widget->winId();
    if (d->widget->windowHandle() && o->widget->windowHandle())
        d->widget->windowHandle()->setTransientParent(o->widget->windowHandle());
    // Shown while its owner is disabled (a modal dialog): modal for it, so the window manager keeps it above.
    if (!d->widget->isVisible() && (style_of(owner) & WS_DISABLED) && !driver_active())
        d->widget->setWindowModality(Qt::WindowModal);
}

void place_control(WinData* d)
{
    if (!d->widget) return;
    QPoint off = offset_in_top(d->hwnd);
    d->widget->setGeometry(QRect(off, d->rect.size()));
    control_placed(d->hwnd);
}

// A built-in control's widget, if it has none yet: placed, enabled and shown as the window is.
void make_widget(WinData* d)
{
    if (d->widget || !d->control || !d->gui) return;
    WinData* t = wd(root_of(d->hwnd));
    if (!t || !t->widget) return;
    d->widget = make_control_widget(d->hwnd, t->widget);
    if (!d->widget) return;
    place_control(d);
    d->widget->setEnabled(!(style_of(d->hwnd) & WS_DISABLED));
    d->widget->setVisible(really_visible(d->hwnd));
    if (g_focus == d->hwnd) d->widget->setFocus(Qt::OtherFocusReason);
}

class Backend : public UserBackend {
public:
    void window_created(HWND hwnd, const CREATESTRUCTW& cs) override
    {
        auto d = std::make_unique<WinData>();
        d->hwnd = hwnd;
        bool message_only = cs.hwndParent == HWND_MESSAGE;
        d->top = !(cs.style & WS_CHILD) && !message_only;
        int x = cs.x == CW_USEDEFAULT ? 0 : cs.x, y = cs.y == CW_USEDEFAULT ? 0 : cs.y;
        int w = cs.cx == CW_USEDEFAULT ? 400 : std::max(0, cs.cx), h = cs.cy == CW_USEDEFAULT ? 300 : std::max(0, cs.cy);
        d->rect = QRect(x, y, w, h);
        d->gui = !message_only && is_gui_thread();
        WinData* raw = d.get();
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            g_windows[hwnd] = std::move(d);
            if (raw->top) g_z.push_back(hwnd);  // shown windows move to the top
        }
        if (!raw->gui) return;
        if (raw->top) {
            auto* tw = new TopWidget(hwnd, top_flags(cs.dwExStyle, GetWindow(hwnd, GW_OWNER) != nullptr));
            tw->setGeometry(raw->rect);
            // The window's text is its title for the window manager (WM_NAME, _NET_WM_NAME).
            if (cs.lpszName) tw->setWindowTitle(to_qstring(cs.lpszName));
            raw->widget = tw;
        } else if (!message_only) {
            HWND top = root_of(hwnd);
            WinData* t = wd(top);
            std::u16string cls = cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass) ? cs.lpszClass : class_name(hwnd);
            // Made now only when it shows at once: a dialog's controls wait for the dialog to show, and the
            // ones hidden on its first page cost nothing until they appear.
            if (t && t->widget) {
                raw->control = register_control(hwnd, cls, static_cast<DWORD>(cs.style));
                if ((cs.style & WS_VISIBLE) && really_visible(parent_of(hwnd))) make_widget(raw);
            }
        }
    }

    void window_create_finished(HWND hwnd) override
    {
        WinData* d = wd(hwnd);
        if (!d) return;
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(d->rect.width(), d->rect.height()));
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(d->rect.x(), d->rect.y()));
        if (d->top && (style_of(hwnd) & WS_VISIBLE)) {
            winport::set_window_style_bits(hwnd, WS_VISIBLE, false);
            ShowWindow(hwnd, SW_SHOW);
        } else if (!d->top && visible(hwnd)) {
            invalidate(hwnd, QRegion(QRect(QPoint(0, 0), d->rect.size())), true);
        }
    }

    bool def_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override
    {
        switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            *result = 0;
            return true;
        }
        case WM_ERASEBKGND: {
            WinData* d = wd(hwnd);
            if (!d || !d->top) return false;
            RECT r{0, 0, d->rect.width(), d->rect.height()};
            HBRUSH b = CreateSolidBrush(RGB(240, 240, 240));
            FillRect(reinterpret_cast<HDC>(wp), &r, b);
            DeleteObject(b);
            *result = 1;
            return true;
        }
        case WM_NCLBUTTONDOWN: {
            WinData* d = wd(hwnd);
            if (!d || !d->top) return false;
            int hit = static_cast<int>(wp);
            if (hit == HTCAPTION || hit == HTRIGHT || hit == HTBOTTOM || hit == HTBOTTOMRIGHT) start_tracking(d, hit);
            *result = 0;
            return true;
        }
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_MINIMIZE) {
                ShowWindow(hwnd, SW_MINIMIZE);
                *result = 0;
                return true;
            }
            if ((wp & 0xFFF0) == SC_RESTORE) {
                ShowWindow(hwnd, SW_RESTORE);
                *result = 0;
                return true;
            }
            return false;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, RGB(0, 0, 0));
            bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            SetBkColor(dc, white ? RGB(255, 255, 255) : RGB(240, 240, 240));
            *result = reinterpret_cast<LRESULT>(GetStockObject(white ? WHITE_BRUSH : LTGRAY_BRUSH));
            return true;
        }
        default:
            (void)lp;
            return false;
        }
    }

    void window_destroyed(HWND hwnd, void*) override
    {
        std::unique_ptr<WinData> d;
        {
            std::lock_guard<std::recursive_mutex> g(g_mu);
            auto it = g_windows.find(hwnd);
            if (it == g_windows.end()) return;
            d = std::move(it->second);
            g_windows.erase(it);
            g_z.erase(std::remove(g_z.begin(), g_z.end(), hwnd), g_z.end());
        }
        if (g_focus == hwnd) g_focus = nullptr;
        if (g_capture == hwnd) g_capture = nullptr;
        if (g_track_leave == hwnd) g_track_leave = nullptr;
        if (g_tracking.hwnd == hwnd) g_tracking = Tracking{};
        if (g_last_click.hwnd == hwnd) g_last_click = LastClick{};
        if (g_active == hwnd) {
            g_active = nullptr;
            // Windows activates the next window, the owner first.
            for (HWND h : g_z)
                if (visible(h) && !(style_of(h) & WS_DISABLED)) {
                    SetActiveWindow(h);
                    break;
                }
        }
        if (d->widget && d->gui) {
            finish_filling(d.get());
            QWidget* w = d->widget;
            w->hide();
            if (g_in_event)
                w->deleteLater();
            else
                delete w;
        }
    }

private:
    void start_tracking(WinData* d, int hit)
    {
        // A press and its release can both be taken in before the press is handled (a tap, synthetic
        // input): a move started then would never see its end and follow the pointer. Windows ends the
        // move loop at once when the button is already up; so does this.
        if (!(g_buttons & MK_LBUTTON)) return;
        if (d->widget && d->widget->windowHandle() && !driver_active()) {
            if (!left_button_down_on_server()) return;
            QWindow* win = d->widget->windowHandle();
            bool ok = hit == HTCAPTION ? win->startSystemMove()
                                       : win->startSystemResize(hit == HTRIGHT    ? Qt::RightEdge
                                                                : hit == HTBOTTOM ? Qt::BottomEdge
                                                                                  : Qt::RightEdge | Qt::BottomEdge);
            if (ok) return;
        }
        g_tracking.hwnd = d->hwnd;
        g_tracking.hit = hit;
        g_tracking.start_cursor = g_cursor;
        g_tracking.start_rect = d->rect;
    }
};

Backend g_backend;

// The backend is there from the library's load on, before any window exists.
struct Installer {
    Installer()
    {
        for (auto& k : g_keys) k = 0;
        winport::set_user_backend(&g_backend);
    }
} g_installer;

// Deepest visible child of hwnd containing p (client coordinates of hwnd); hwnd itself if none.
HWND child_at(HWND hwnd, QPoint p, QPoint* local)
{
    for (HWND c : children_of(hwnd)) {
        WinData* cd = wd(c);
        if (!cd || !visible(c) || !cd->rect.contains(p)) continue;
        return child_at(c, p - cd->rect.topLeft(), local);
    }
    *local = p;
    return hwnd;
}

LPARAM point_lparam(QPoint p) { return MAKELPARAM(p.x(), p.y()); }

WPARAM mouse_flags()
{
    WPARAM f = static_cast<WPARAM>(g_buttons);
    if (GetKeyState(VK_SHIFT) < 0) f |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) f |= MK_CONTROL;
    return f;
}

DWORD now_ms() { return static_cast<DWORD>(winport::user_clock_ms()); }

void post_mouse(HWND target, UINT msg, WPARAM wp, LPARAM lp)
{
    POINT pt{g_cursor.x(), g_cursor.y()};
    winport::post_input_message(target, msg, wp, lp, pt, now_ms());
}

void leave_tracked(HWND now_over, bool client)
{
    if (g_track_leave && (g_track_leave != now_over || !client)) {
        PostMessageW(g_track_leave, WM_MOUSELEAVE, 0, 0);
        g_track_leave = nullptr;
    }
}

// Where a mouse event at the cursor goes: the window and its hit-test code.
struct MouseTarget {
    HWND hwnd = nullptr;
    int hit = HTNOWHERE;
    QPoint client;
    bool control = false;  // a Qt control: Qt delivers its mouse events itself
};

MouseTarget mouse_target(QPoint screen)
{
    MouseTarget t;
    if (g_capture && IsWindow(g_capture)) {
        t.hwnd = g_capture;
        t.hit = HTCLIENT;
        t.client = screen - client_screen_rect(g_capture).topLeft();
        return t;
    }
    HWND top = top_level_at(screen);
    if (!top || disabled_chain(top)) return t;
    WinData* td = wd(top);
    QPoint local;
    HWND h = child_at(top, screen - td->rect.topLeft(), &local);
    for (;;) {
        WinData* d = wd(h);
        if (d && d->widget && !d->top) {
            t.hwnd = h;
            t.control = true;
            return t;
        }
        if (disabled_chain(h)) return MouseTarget{};
        int hit = static_cast<int>(SendMessageW(h, WM_NCHITTEST, 0, point_lparam(screen)));
        if (hit == HTTRANSPARENT && h != top) {
            h = parent_of(h);
            continue;
        }
        t.hwnd = h;
        t.hit = hit;
        t.client = screen - client_screen_rect(h).topLeft();
        return t;
    }
}

void activate_for_click(HWND hwnd)
{
    HWND top = root_of(hwnd);
    if (top != g_active) SetActiveWindow(top);
}

}  // namespace

bool is_gui_thread() { return g_gui_thread && QThread::currentThread() == g_gui_thread; }

void ensure_gui_thread()
{
    gdi::ensure_application();
    static std::once_flag once;
    std::call_once(once, [] {
        g_gui_thread = qApp->thread();
        gdi::set_screen_size_source(&gdi_screen_size);
        install_key_filter();
        install_grab_filter();
        qApp->setQuitOnLastWindowClosed(false);
        apply_desktop_settings();
        register_builtin_classes();
        if (const char* fd = std::getenv("WINPORT_READY_FD")) {
            g_ready_fd = std::atoi(fd);
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [] {
                if (g_ready_fd < 0 || !g_loop_waiting || !g_frames_drawn || g_frames_shown != g_frames_drawn)
                    return;
                const char ready = 1;
                if (::write(g_ready_fd, &ready, 1) != 1) std::perror("WINPORT_READY_FD");
                ::close(g_ready_fd);
                g_ready_fd = -1;
            });
        }
        gdi::defer_application_teardown();
    });
    if (is_gui_thread() && !g_waiter) {
        g_waiter = new QtWaiter;
        g_waiter->dispatcher_ = QAbstractEventDispatcher::instance();
        winport::set_thread_waiter(g_waiter);
    }
}

void start_gui_for_winmain()
{
    gdi::leave_teardown_to_winmain();
    ensure_gui_thread();
}

void shutdown_gui()
{
    if (!is_gui_thread()) return;
    release_tray_icons();
    release_desktop_settings();
    {
        // Windows still registered keep their handles; only their Qt side goes (a child's widget with its
        // top-level's).
        std::lock_guard<std::recursive_mutex> g(g_mu);
        std::vector<QWidget*> tops;
        for (auto& [h, d] : g_windows) {
            finish_filling(d.get());
            if (d->shared) {
                // Qt's image goes with the widget.
                d->backing = d->backing.copy();
                d->shared = false;
            }
            if (d->top && d->gui && d->widget) tops.push_back(d->widget);
            d->widget = nullptr;
            d->gui = false;
        }
        for (QWidget* w : tops) delete w;
    }
    winport::set_thread_waiter(nullptr);
    if (g_waiter) g_waiter->dispatcher_ = nullptr;
    g_gui_thread = nullptr;
    gdi::destroy_application();
}

QSize screen_size()
{
    if (g_screen_override) return *g_screen_override;
    ensure_gui_thread();
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1920, 1080);
}

void set_screen_size_override(std::optional<QSize> size) { g_screen_override = size; }

QWidget* window_widget(HWND hwnd)
{
    WinData* d = wd(hwnd);
    if (d) make_widget(d);
    return d ? d->widget : nullptr;
}

void ensure_control_widget(HWND hwnd)
{
    if (WinData* d = wd(hwnd)) make_widget(d);
}

void remake_control_widget(HWND hwnd)
{
    WinData* d = wd(hwnd);
    if (!d || !d->control || !d->gui) return;
    if (QWidget* old = std::exchange(d->widget, nullptr)) {
        drop_control_widget(hwnd);
        old->hide();
        // It may be the widget whose event is being handled now.
        old->deleteLater();
    }
    make_widget(d);
    // The new widget learns its colours when the control paints.
    invalidate(hwnd, QRegion(QRect(QPoint(0, 0), d->rect.size())), true);
}

QRect client_screen_rect(HWND hwnd)
{
    WinData* d = wd(hwnd);
    if (!d) return QRect();
    if (d->top || !parent_of(hwnd)) return d->rect;
    QRect top = client_screen_rect(root_of(hwnd));
    return QRect(top.topLeft() + offset_in_top(hwnd), d->rect.size());
}

const QImage* backing_image(HWND top)
{
    WinData* d = wd(top);
    return d && d->top ? pixels(d) : nullptr;
}

std::optional<QRegion> window_shape(HWND top)
{
    WinData* d = wd(top);
    if (!d || !d->top || !d->widget) return std::nullopt;
    if (d->mask_scheduled) apply_mask(top);
    if (d->last_mask.isNull()) return std::nullopt;
    return QRegion(QBitmap::fromImage(d->last_mask));
}

std::vector<HWND> top_levels_in_z_order(bool visible_only)
{
    std::vector<HWND> out;
    for (HWND h : g_z)
        if (!visible_only || (visible(h) && !wd(h)->iconic)) out.push_back(h);
    return out;
}

HWND top_level_at(QPoint screen)
{
    for (HWND h : g_z) {
        WinData* d = wd(h);
        if (!d || !visible(h) || d->iconic || !d->rect.contains(screen)) continue;
        if (d->has_key) {
            QPoint p = screen - d->rect.topLeft();
            const QImage& image = *pixels(d);
            if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) == (gdi::to_qrgb(d->key) & 0xFFFFFF))
                continue;  // the colour key lets clicks through
        }
        return h;
    }
    return nullptr;
}

QImage capture_window(HWND hwnd)
{
    WinData* d = wd(hwnd);
    if (!d) return QImage();
    HWND top = root_of(hwnd);
    WinData* t = wd(top);
    if (!t) return QImage();
    if (!t->top) return QImage();
    QImage img = pixels(t)->copy();
    if (t->widget && is_gui_thread()) {
        // The Qt controls over the picture.
        QPainter p(&img);
        for (QWidget* c : t->widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (c->isVisible()) c->render(&p, c->pos());
    }
    if (!d->top) img = img.copy(QRect(offset_in_top(hwnd), d->rect.size()));
    return img.convertToFormat(QImage::Format_RGB32);
}

void input_mouse_move(QPoint screen)
{
    g_cursor = screen;
    {
        std::lock_guard<std::mutex> g(user::state().lock);
        user::state().cursor = POINT{screen.x(), screen.y()};
    }
    if (g_tracking.hwnd) {
        WinData* d = wd(g_tracking.hwnd);
        if (d) {
            QPoint delta = screen - g_tracking.start_cursor;
            QRect r = g_tracking.start_rect;
            if (g_tracking.hit == HTCAPTION)
                r.moveTopLeft(r.topLeft() + delta);
            else {
                if (g_tracking.hit != HTBOTTOM) r.setWidth(std::max(1, r.width() + delta.x()));
                if (g_tracking.hit != HTRIGHT) r.setHeight(std::max(1, r.height() + delta.y()));
            }
            MoveWindow(g_tracking.hwnd, r.x(), r.y(), r.width(), r.height(), TRUE);
        }
        return;
    }
    MouseTarget t = mouse_target(screen);
    leave_tracked(t.hwnd, t.hit == HTCLIENT);
    if (!t.hwnd || t.control) return;
    if (t.hit == HTCLIENT)
        post_mouse(t.hwnd, WM_MOUSEMOVE, mouse_flags(), point_lparam(t.client));
    else
        post_mouse(t.hwnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(t.hit), point_lparam(screen));
}

namespace {

void mouse_button(QPoint screen, int button, bool down, DWORD time, bool window_system)
{
    static const int kMk[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT kDbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    static const UINT kNcDown[] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCLBUTTONDOWN};
    static const UINT kNcUp[] = {WM_NCLBUTTONUP, WM_NCRBUTTONUP, WM_NCLBUTTONUP};
    if (button < 0 || button > 2) return;
    if (screen != g_cursor) input_mouse_move(screen);
    g_keys[button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON] = down ? 0x80 : 0;
    if (down)
        g_buttons |= kMk[button];
    else
        g_buttons &= ~kMk[button];
    if (g_tracking.hwnd) {
        if (!down && button == 0) {
            HWND h = g_tracking.hwnd;
            g_tracking = Tracking{};
            post_mouse(h, WM_NCLBUTTONUP, HTCAPTION, point_lparam(screen));
        }
        return;
    }
    MouseTarget t = mouse_target(screen);
    if (!t.hwnd) return;
    if (down) activate_for_click(t.hwnd);
    if (t.control) {
        if (down) SetFocus(t.hwnd);
        return;
    }
    if (t.hit == HTCLIENT) {
        UINT msg = down ? kDown[button] : kUp[button];
        if (down) {
            QPoint d = screen - g_last_click.at;
            // Times wrap as DWORD message times do.
            bool dbl = g_last_click.hwnd == t.hwnd && g_last_click.button == button &&
                       g_last_click.window_system == window_system &&
                       DWORD(time - g_last_click.time) <= GetDoubleClickTime() &&
                       std::abs(d.x()) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                       std::abs(d.y()) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            if (dbl && (class_style(t.hwnd) & CS_DBLCLKS)) {
                msg = kDbl[button];
                g_last_click = LastClick{};  // a third click starts over
            } else {
                g_last_click = LastClick{t.hwnd, button, time, window_system, screen};
            }
        }
        post_mouse(t.hwnd, msg, mouse_flags(), point_lparam(t.client));
    } else {
        post_mouse(t.hwnd, down ? kNcDown[button] : kNcUp[button], static_cast<WPARAM>(t.hit), point_lparam(screen));
    }
}

}  // namespace

void input_mouse_button(QPoint screen, int button, bool down) { mouse_button(screen, button, down, now_ms(), false); }

void input_mouse_button(QPoint screen, int button, bool down, DWORD event_time)
{
    mouse_button(screen, button, down, event_time, true);
}

namespace {

// The generic codes follow their left and right keys.
void update_generic_keys()
{
    auto generic = [](DWORD l, DWORD r, DWORD gen) {
        g_keys[gen] = static_cast<uint8_t>(((g_keys[l] | g_keys[r]) & 0x80) | (g_keys[gen] & 1));
    };
    generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    generic(VK_LMENU, VK_RMENU, VK_MENU);
}

}  // namespace

bool key_held(DWORD vk) { return vk <= 255 && (g_keys[vk] & 0x80); }

void take_key(DWORD vk, bool down)
{
    if (vk == 0 || vk > 255 || key_held(vk) == down) return;
    g_keys[vk] = static_cast<uint8_t>((down ? 0x80 : 0) | (g_keys[vk] & 1));
    update_generic_keys();
    winport::take_key_state(vk, down);
}

void take_toggle(DWORD vk, bool on)
{
    if (vk == 0 || vk > 255) return;
    g_keys[vk] = static_cast<uint8_t>((g_keys[vk] & 0x80) | (on ? 1 : 0));
}

void input_key(DWORD vk, DWORD scan, bool extended, bool down)
{
    if (vk == 0 || vk > 255) return;
    bool was_down = g_keys[vk] & 0x80;
    uint8_t toggle = g_keys[vk] & 0x01;
    if (down && !was_down && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) toggle ^= 1;
    g_keys[vk] = static_cast<uint8_t>((down ? 0x80 : 0) | toggle);
    update_generic_keys();

    DWORD flags = (extended ? LLKHF_EXTENDED : 0) | (down ? 0 : LLKHF_UP);
    if (winport::feed_keyboard_ll(vk, scan, flags, now_ms())) return;  // swallowed: no window sees it

    HWND target = nullptr;
    if (g_focus && IsWindow(g_focus) && root_of(g_focus) == g_active) target = g_focus;
    if (!target && g_active && IsWindow(g_active)) target = g_active;
    if (!target || disabled_chain(target)) return;
    DWORD msg_vk = vk;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) msg_vk = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) msg_vk = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) msg_vk = VK_MENU;
    bool alt = (g_keys[VK_MENU] & 0x80) && !(g_keys[VK_CONTROL] & 0x80);
    bool sys = alt || msg_vk == VK_F10 || (msg_vk == VK_MENU && !(g_keys[VK_CONTROL] & 0x80));
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (extended) lp |= 1 << 24;
    if (alt) lp |= 1 << 29;
    if (!down || was_down) lp |= 1 << 30;
    if (!down) lp |= static_cast<LPARAM>(1u << 31);
    POINT pt{g_cursor.x(), g_cursor.y()};
    winport::post_input_message(target, msg, msg_vk, static_cast<LPARAM>(static_cast<DWORD>(lp)), pt, now_ms());
}

bool run_modal_loop(const std::function<bool()>& done)
{
    MSG m;
    while (!done()) {
        BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r == 0 || r == -1) {
            if (r == 0) PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return true;
}

QString to_qstring(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
QString to_qstring(LPCWSTR s) { return s ? QString::fromUtf16(s) : QString(); }
std::u16string from_qstring(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

void set_tray_fallback(HWND hwnd, UINT callback_msg, UINT id, bool on)
{
    WinData* d = wd(hwnd);
    if (!d) return;
    d->tray_fallback = on;
    d->tray_msg = callback_msg;
    d->tray_id = id;
}

}  // namespace winport::ui

using namespace winport::ui;

// Geometry

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WinData* d = wd(hwnd);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QRect old = d->rect;
    QRect now = old;
    if (!(flags & SWP_NOMOVE)) now.moveTopLeft(QPoint(x, y));
    if (!(flags & SWP_NOSIZE)) now.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    d->rect = now;
    if (d->top) {
        if (d->widget && d->gui) d->widget->setGeometry(now);
        if (old.size() != now.size()) resize_backing(d);
        if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)) raise_in_z(hwnd);
    } else {
        place_control(d);
        for (HWND c : children_of(hwnd))
            if (WinData* cd = wd(c)) place_control(cd);
        // What the child covered and covers now must be painted again by its parent.
        if (old != now && visible(hwnd)) {
            HWND parent = parent_of(hwnd);
            if (parent) invalidate(parent, QRegion(old) | QRegion(now), true);
        }
    }
    if (old.size() != now.size() && !(flags & SWP_NOREDRAW))
        invalidate(hwnd, QRegion(QRect(QPoint(0, 0), now.size())), true);
    else if (old.topLeft() != now.topLeft() && !d->top && !(flags & SWP_NOREDRAW))
        invalidate(hwnd, QRegion(QRect(QPoint(0, 0), now.size())), true);
    if (!(flags & SWP_NOSENDCHANGING)) send_size_move(hwnd, old, now);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd)
{
    WinData* d = wd(hwnd);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (cmd == SW_HIDE && d->top && d->tray_fallback) cmd = SW_MINIMIZE;  // stays reachable
    bool was = visible(hwnd);
    bool show = cmd != SW_HIDE;
    bool minimise = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE ||
                    cmd == SW_FORCEMINIMIZE;
    if (show != was) SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!IsWindow(hwnd)) return was;
    winport::set_window_style_bits(hwnd, WS_VISIBLE, show);
    if (d->top) {
        if (!show) {
            if (d->widget && d->gui) d->widget->hide();
            if (g_focus && root_of(g_focus) == hwnd) g_focus = nullptr;
            if (g_active == hwnd) {
                g_active = nullptr;
                for (HWND h : g_z)
                    if (h != hwnd && visible(h) && !(style_of(h) & WS_DISABLED)) {
                        SetActiveWindow(h);
                        break;
                    }
            }
            return was;
        }
        bool restoring = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
        bool size_changed = minimise != d->iconic && (minimise || restoring);
        if (size_changed) {
            d->iconic = minimise;
            winport::set_window_style_bits(hwnd, WS_MINIMIZE, minimise);
        }
        if (d->widget && d->gui) {
            set_owner_link(d);
            prepare_to_show(d);
            if (d->iconic)
                d->widget->showMinimized();
            else if (d->widget->isMinimized())
                d->widget->showNormal();
            else
                d->widget->show();
            sync_control_widgets(hwnd);
        }
        // Windows tells the window that it was minimised or restored (the window manager's own changes
        // arrive through changeEvent, which then finds the state already taken).
        if (size_changed)
            SendMessageW(hwnd, WM_SIZE, d->iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
                         d->iconic ? 0 : MAKELPARAM(d->rect.width(), d->rect.height()));
        if (!IsWindow(hwnd)) return was;
        raise_in_z(hwnd);
        if (!was || restoring) invalidate(hwnd, QRegion(QRect(QPoint(0, 0), d->rect.size())), true);
        if (cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE && !d->iconic)
            SetActiveWindow(hwnd);
    } else {
        const bool shown = show && really_visible(parent_of(hwnd));
        if (shown) make_widget(d);
        if (d->widget && d->gui) d->widget->setVisible(shown);
        sync_control_widgets(hwnd);
        if (!show && g_focus == hwnd) g_focus = nullptr;
        HWND parent = parent_of(hwnd);
        if (parent && show != was) invalidate(parent, QRegion(d->rect), true);
        if (show && !was) invalidate(hwnd, QRegion(QRect(QPoint(0, 0), d->rect.size())), true);
    }
    return was;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) { return IsWindow(hwnd) && really_visible(hwnd) ? TRUE : FALSE; }

BOOL WINAPI IsIconic(HWND hwnd)
{
    WinData* d = wd(hwnd);
    return d && d->iconic ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND) { return FALSE; }

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool was_disabled = style_of(hwnd) & WS_DISABLED;
    if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
    winport::set_window_style_bits(hwnd, WS_DISABLED, !enable);
    if (!enable) {
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) g_focus = nullptr;
        if (g_capture == hwnd) ReleaseCapture();
    }
    WinData* d = wd(hwnd);
    if (d && d->widget && d->gui && !d->top) d->widget->setEnabled(enable != FALSE);
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) { return IsWindow(hwnd) && !(style_of(hwnd) & WS_DISABLED) ? TRUE : FALSE; }

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect)
{
    WinData* d = wd(hwnd);
    if (!d || !rect) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, d->rect.width(), d->rect.height()};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect) return FALSE;
    QRect r = client_screen_rect(hwnd);
    if (!wd(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!wd(hwnd) || !point) return FALSE;
    QPoint o = client_screen_rect(hwnd).topLeft();
    point->x -= o.x();
    point->y -= o.y();
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point)
{
    if (!wd(hwnd) || !point) return FALSE;
    QPoint o = client_screen_rect(hwnd).topLeft();
    point->x += o.x();
    point->y += o.y();
    return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    QPoint a = from ? client_screen_rect(from).topLeft() : QPoint();
    QPoint b = to ? client_screen_rect(to).topLeft() : QPoint();
    QPoint d = a - b;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += d.x();
        points[i].y += d.y();
    }
    return MAKELONG(static_cast<WORD>(d.x()), static_cast<WORD>(d.y()));
}

HWND WINAPI WindowFromPoint(POINT point)
{
    HWND top = top_level_at(QPoint(point.x, point.y));
    if (!top) return nullptr;
    QPoint local;
    return child_at(top, QPoint(point.x, point.y) - wd(top)->rect.topLeft(), &local);
}

HWND WINAPI GetDesktopWindow() { return nullptr; }

int WINAPI GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return screen_size().width();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYVIRTUALSCREEN: return screen_size().height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BOOL ok = SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
    WinData* d = wd(hwnd);
    if (ok && d && d->top && d->widget && d->gui) d->widget->setWindowTitle(to_qstring(text));
    return ok;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR text, int max)
{
    if (!text || max <= 0) return 0;
    text[0] = 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE, DWORD flags)
{
    WinData* d = wd(hwnd);
    if (!d || !d->top || !(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool had_key = d->has_key;
    COLORREF old_key = d->key;
    d->has_key = flags & LWA_COLORKEY;
    d->key = key & 0xFFFFFF;
    // What was painted before was stretched without regard to the key: paint it again.
    if (d->has_key && (!had_key || old_key != d->key)) invalidate(hwnd, QRegion(QRect(QPoint(0, 0), d->rect.size())), true);
    if (d->widget && d->gui) {
        d->widget->setAttribute(Qt::WA_TranslucentBackground, false);
        schedule_mask(d);
    }
    return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    WinData* d = wd(hwnd);
    if (!d) return FALSE;
    if (key) *key = d->key;
    if (alpha) *alpha = 255;
    if (flags) *flags = d->has_key ? LWA_COLORKEY : 0;
    return TRUE;
}

HWND WINAPI SetActiveWindow(HWND hwnd)
{
    HWND old = g_active;
    if (hwnd) hwnd = root_of(hwnd);
    if (hwnd == old) return old;
    if (hwnd && (!wd(hwnd) || (style_of(hwnd) & WS_DISABLED))) return nullptr;
    g_active = hwnd;
    if (old && IsWindow(old)) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    if (hwnd) {
        raise_in_z(hwnd);
        WinData* d = wd(hwnd);
        if (d && d->widget && d->gui && d->widget->isVisible() && !offscreen_platform()) {
            d->widget->raise();
            d->widget->activateWindow();
        }
        SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
        // DefWindowProc gives the focus to the window that became active.
        if (!g_focus || root_of(g_focus) != hwnd) SetFocus(hwnd);
    }
    return old;
}

HWND WINAPI GetActiveWindow() { return g_active; }
BOOL WINAPI SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || g_active == root_of(hwnd) ? TRUE : FALSE; }
HWND WINAPI GetForegroundWindow() { return g_active; }
BOOL WINAPI BringWindowToTop(HWND hwnd)
{
    if (!wd(hwnd)) return FALSE;
    raise_in_z(root_of(hwnd));
    return TRUE;
}

// Input state

BOOL WINAPI GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    QPoint p = g_cursor;
    if (!driver_active() && g_gui_thread && !offscreen_platform()) p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y)
{
    g_cursor = QPoint(x, y);
    if (!driver_active() && g_gui_thread) QCursor::setPos(x, y);
    return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd)
{
    HWND old = g_capture;
    g_capture = hwnd;
    if (old && old != hwnd && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL WINAPI ReleaseCapture()
{
    HWND old = g_capture;
    g_capture = nullptr;
    if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture() { return g_capture; }

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track || track->cbSize != sizeof(*track)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (track->dwFlags & TME_QUERY) {
        track->dwFlags = g_track_leave ? TME_LEAVE : 0;
        track->hwndTrack = g_track_leave;
        return TRUE;
    }
    if (!(track->dwFlags & TME_LEAVE)) return TRUE;
    if (track->dwFlags & TME_CANCEL) {
        if (g_track_leave == track->hwndTrack) g_track_leave = nullptr;
        return TRUE;
    }
    if (!IsWindow(track->hwndTrack)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Windows posts WM_MOUSELEAVE at once when the mouse is not over the window.
    MouseTarget t = mouse_target(g_cursor);
    if (t.hwnd != track->hwndTrack || t.hit != HTCLIENT) {
        PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    if (g_track_leave && g_track_leave != track->hwndTrack) PostMessageW(g_track_leave, WM_MOUSELEAVE, 0, 0);
    g_track_leave = track->hwndTrack;
    return TRUE;
}

BOOL WINAPI _TrackMouseEvent(LPTRACKMOUSEEVENT track) { return TrackMouseEvent(track); }

SHORT WINAPI GetKeyState(int vk)
{
    if (vk < 0 || vk > 255) return 0;
    uint8_t k = g_keys[vk];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT WINAPI GetAsyncKeyState(int vk)
{
    if (vk < 0 || vk > 255) return 0;
    std::optional<bool> down = keyboard_key_down(static_cast<DWORD>(vk));
    if (!down) down = key_held(static_cast<DWORD>(vk));
    return static_cast<SHORT>(*down ? 0x8000 : 0);
}

HWND WINAPI SetFocus(HWND hwnd)
{
    HWND old = g_focus;
    if (hwnd == old) return old;
    if (hwnd && (!IsWindow(hwnd) || disabled_chain(hwnd))) return nullptr;
    if (hwnd && root_of(hwnd) != g_active) {
        g_focus = nullptr;
        SetActiveWindow(root_of(hwnd));
        old = g_focus ? g_focus : old;
        if (g_focus == hwnd) return old;
    }
    if (g_focus && IsWindow(g_focus)) SendMessageW(g_focus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    g_focus = hwnd;
    if (hwnd) {
        WinData* d = wd(hwnd);
        if (d && d->widget && d->gui) d->widget->setFocus(Qt::OtherFocusReason);
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND WINAPI GetFocus() { return g_focus; }

UINT WINAPI GetDoubleClickTime() { return 500; }
