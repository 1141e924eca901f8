// The Win32 painting calls: the update regions that WM_PAINT paints, and the DCs drawing into windows.
#include "../core/user_internal.h"
#include "backend_private.h"

#include <cstring>
#include <mutex>

namespace winport::ui {

namespace {

// The part of a window's client area (top-level image coordinates) that drawing may touch: inside every
// ancestor, without visible children when the window clips them.
QRegion visible_region(HWND hwnd)
{
    WinData* d = wd(hwnd);
    if (!d) return QRegion();
    // A hidden control, or one inside a hidden control, is not on screen: what it draws shows nowhere.
    for (HWND h = hwnd; h; h = parent_of(h)) {
        WinData* w = wd(h);
        if (!w || w->top) break;
        if (!visible(h)) return QRegion();
    }
    HWND top = root_of(hwnd);
    WinData* t = wd(top);
    if (!t) return QRegion();
    QPoint off = offset_in_top(hwnd);
    QRegion r(QRect(off, d->top ? d->rect.size() : d->rect.size()));
    for (HWND h = parent_of(hwnd); h; h = parent_of(h)) {
        WinData* p = wd(h);
        if (!p) break;
        r &= QRect(offset_in_top(h), p->rect.size());
    }
    r &= QRect(QPoint(0, 0), t->rect.size());
    if (style_of(hwnd) & WS_CLIPCHILDREN) {
        for (HWND c : children_of(hwnd)) {
            WinData* cd = wd(c);
            if (cd && visible(c)) r -= QRect(off + cd->rect.topLeft(), cd->rect.size());
        }
    }
    return r;
}

}  // namespace

void invalidate(HWND hwnd, const QRegion& region, bool erase)
{
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        WinData* d = wd(hwnd);
        if (!d) return;
        QRegion r = region & QRect(QPoint(0, 0), d->rect.size());
        if (r.isEmpty()) return;
        d->update |= r;
        d->erase = d->erase || erase;
    }
    winport::set_window_needs_paint(hwnd, true);
    // Windows invalidates the children too unless the window clips them.
    if (style_of(hwnd) & WS_CLIPCHILDREN) return;
    for (HWND c : children_of(hwnd)) {
        WinData* cd = wd(c);
        if (!cd || !visible(c)) continue;
        QRegion part = region.translated(-cd->rect.topLeft()) & QRect(QPoint(0, 0), cd->rect.size());
        if (!part.isEmpty()) invalidate(c, part, erase);
    }
}

}  // namespace winport::ui

using namespace winport::ui;

// Painting

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::memset(ps, 0, sizeof(*ps));
    WinData* d = wd(hwnd);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    QRegion update;
    bool erase;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        update = d->update;
        erase = d->erase;
        d->update = QRegion();
        d->erase = false;
    }
    winport::set_window_needs_paint(hwnd, false);
    HWND top = root_of(hwnd);
    QPoint off = offset_in_top(hwnd);
    QRegion clip = visible_region(hwnd) & update.translated(off);
    HDC dc = winport::gdi::create_dc(make_window_surface(top, off, clip));
    ps->hdc = dc;
    QRect b = update.boundingRect();
    ps->rcPaint = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    if (erase) ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (ps && ps->hdc) DeleteDC(ps->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd)
{
    if (!hwnd) {
        // The screen: an image as big as it, never shown.
        static QImage screen;
        QSize s = screen_size();
        if (screen.size() != s) screen = QImage(s, QImage::Format_RGB32);
        return winport::gdi::create_dc_for_image(&screen);
    }
    WinData* d = wd(hwnd);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return winport::gdi::create_dc(make_window_surface(root_of(hwnd), offset_in_top(hwnd), visible_region(hwnd)));
}

HDC WINAPI GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int WINAPI ReleaseDC(HWND, HDC dc) { return dc && DeleteDC(dc) ? 1 : 0; }

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        // The whole screen: every top-level window.
        for (HWND h : top_levels_in_z_order(false)) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    WinData* d = wd(hwnd);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QRect r = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                   : QRect(QPoint(0, 0), d->rect.size());
    invalidate(hwnd, QRegion(r.normalized()), erase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect)
{
    WinData* d = wd(hwnd);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> g(g_mu);
    if (rect)
        d->update -= QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    else
        d->update = QRegion();
    if (d->update.isEmpty()) winport::set_window_needs_paint(hwnd, false);
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    WinData* d = wd(hwnd);
    if (!d) return FALSE;
    std::lock_guard<std::recursive_mutex> g(g_mu);
    QRect b = d->update.boundingRect();
    if (rect) *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return d->update.isEmpty() ? FALSE : TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // WM_PAINT goes straight to the window when it has something to paint, then to its children.
    if (winport::window_needs_paint(hwnd)) SendMessageW(hwnd, WM_PAINT, 0, 0);
    for (HWND c : children_of(hwnd)) UpdateWindow(c);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* update, HRGN, UINT flags)
{
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, update, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, update);
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return TRUE;
}
