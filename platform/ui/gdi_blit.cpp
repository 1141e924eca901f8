// Pixel copies (BitBlt, StretchBlt), rectangles, lines and single pixels, with Windows' pixel rules: right and
// bottom edges excluded, a line's last point not drawn.
#include "gdi_private.h"

#include <cstdlib>
#include <cstring>

namespace winport::gdi {

namespace {

// Pixel-by-pixel drawing inside a target's clip.
class Plotter {
public:
    explicit Plotter(const Target& t) : t_(t), bounds_(t.clip.boundingRect()), simple_(t.clip.rectCount() == 1) {}

    void plot(int x, int y, QRgb color)  // logical coordinates
    {
        QPoint p(x + t_.origin.x(), y + t_.origin.y());
        if (!bounds_.contains(p) || (!simple_ && !t_.clip.contains(p))) return;
        reinterpret_cast<QRgb*>(t_.image->scanLine(p.y()))[p.x()] = color;
        touched_ = touched_.united(QRect(p, QSize(1, 1)));
    }
    void square(int x, int y, int width, QRgb color)  // a wide pen's dot, centred on (x, y)
    {
        if (width <= 1) return plot(x, y, color);
        int x0 = x - (width - 1) / 2, y0 = y - (width - 1) / 2;
        for (int j = 0; j < width; ++j)
            for (int i = 0; i < width; ++i) plot(x0 + i, y0 + j, color);
    }
    ~Plotter() { t_.changed(touched_); }

private:
    const Target& t_;
    QRect bounds_;
    bool simple_;
    QRect touched_;
};

// On/off runs of the broken pen styles, in pixels, as Windows draws them.
struct Dashes {
    int count;
    int runs[6];
};
const Dashes kDashes[] = {
    {0, {0}},                    // PS_SOLID
    {2, {18, 6}},                // PS_DASH
    {2, {3, 3}},                 // PS_DOT
    {4, {9, 6, 3, 6}},           // PS_DASHDOT
    {6, {9, 3, 3, 3, 3, 3}},     // PS_DASHDOTDOT
};

bool dash_on(int style, int step)
{
    if (style < PS_DASH || style > PS_DASHDOTDOT) return true;
    const Dashes& d = kDashes[style];
    int period = 0;
    for (int i = 0; i < d.count; ++i) period += d.runs[i];
    int pos = step % period;
    for (int i = 0; i < d.count; ++i) {
        if (pos < d.runs[i]) return i % 2 == 0;
        pos -= d.runs[i];
    }
    return true;
}

// Bresenham from (x0, y0) towards (x1, y1), the end point excluded.
void draw_line(const Target& t, const DcState& s, int x0, int y0, int x1, int y1)
{
    const Pen& pen = *s.pen.get();
    if (pen.style == PS_NULL || !t.image) return;
    Plotter plot(t);
    QRgb ink = to_qrgb(pen.color), gap = to_qrgb(s.bk_color);
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (int step = 0; x0 != x1 || y0 != y1; ++step) {
        if (dash_on(pen.style, step))
            plot.square(x0, y0, pen.width, ink);
        else if (s.bk_mode == OPAQUE)
            plot.plot(x0, y0, gap);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Copies `src` (image coordinates of `from`) to the same-sized area at `to_pos` (image coordinates of the
// target), inside the target's clip.
void copy_block(const Target& to, QPoint to_pos, const QImage& from, const QRect& src)
{
    QPoint delta = to_pos - src.topLeft();
    QRegion area = to.clip.intersected(src.translated(delta));
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(from.constScanLine(y - delta.y())) + (r.left() - delta.x());
            QRgb* out = reinterpret_cast<QRgb*>(to.image->scanLine(y)) + r.left();
            std::memcpy(out, in, size_t(r.width()) * sizeof(QRgb));
        }
    }
    to.changed(area.boundingRect());
}

std::shared_ptr<Brush> brush_of(HBRUSH h) { return lookup_as<Brush>(h, OBJ_BRUSH); }

}  // namespace

}  // namespace winport::gdi

using namespace winport::gdi;

BOOL WINAPI BitBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, DWORD rop)
{
    std::shared_ptr<Dc> dst = lookup_dc(hdst);
    if (!dst) return FALSE;
    Target dt = target_of(*dst);
    if (rop == BLACKNESS || rop == WHITENESS) {
        fill_rect(dt, QRect(x, y, cx, cy), rop == BLACKNESS ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        return TRUE;
    }
    if (rop != SRCCOPY) return unsupported("BitBlt raster operation other than SRCCOPY");
    std::shared_ptr<Dc> src = lookup_dc(hsrc);
    if (!src) return FALSE;
    if (cx <= 0 || cy <= 0) return TRUE;
    Target st = target_of(*src);
    if (!dt.image || !st.image) return TRUE;
    // Only the part of the source inside its image is copied; the rest of the destination stays.
    QRect from = QRect(x1, y1, cx, cy).translated(st.origin).intersected(st.image->rect());
    if (from.isEmpty()) return TRUE;
    QPoint to = QPoint(x, y) + dt.origin + (from.topLeft() - QPoint(x1, y1) - st.origin);
    if (st.image == dt.image) {
        QImage copy = st.image->copy(from);  // overlapping copy within one image
        copy_block(dt, to, copy, copy.rect());
    } else {
        copy_block(dt, to, *st.image, from);
    }
    return TRUE;
}

BOOL WINAPI StretchBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, int cx1, int cy1,
                       DWORD rop)
{
    if (cx == cx1 && cy == cy1) return BitBlt(hdst, x, y, cx, cy, hsrc, x1, y1, rop);
    std::shared_ptr<Dc> dst = lookup_dc(hdst);
    if (!dst) return FALSE;
    if (rop != SRCCOPY) return unsupported("StretchBlt raster operation other than SRCCOPY");
    std::shared_ptr<Dc> src = lookup_dc(hsrc);
    if (!src) return FALSE;
    if (cx < 0 || cy < 0 || cx1 < 0 || cy1 < 0) return unsupported("StretchBlt mirroring");
    if (cx == 0 || cy == 0 || cx1 == 0 || cy1 == 0) return TRUE;
    Target dt = target_of(*dst), st = target_of(*src);
    if (!dt.image || !st.image) return TRUE;
    const QRect whole = QRect(x1, y1, cx1, cy1).translated(st.origin);
    const QRect from = whole.intersected(st.image->rect());
    if (from.isEmpty()) return TRUE;
    const QRect dest = QRect(x, y, cx, cy).translated(dt.origin);

    if (dst->state.stretch_mode != HALFTONE) {
        // Nearest pixel: each destination pixel takes the source pixel under its centre.
        QImage copy = st.image == dt.image ? st.image->copy() : QImage();
        const QImage& in = st.image == dt.image ? copy : *st.image;
        QRegion area = dt.clip.intersected(dest);
        QRect touched;
        for (const QRect& r : area) {
            for (int dy = r.top(); dy <= r.bottom(); ++dy) {
                int sy = whole.top() + int((2 * qint64(dy - dest.top()) + 1) * cy1 / (2 * qint64(cy)));
                if (sy < from.top() || sy > from.bottom()) continue;
                const QRgb* line = reinterpret_cast<const QRgb*>(in.constScanLine(sy));
                QRgb* out = reinterpret_cast<QRgb*>(dt.image->scanLine(dy));
                for (int dx = r.left(); dx <= r.right(); ++dx) {
                    int sx = whole.left() + int((2 * qint64(dx - dest.left()) + 1) * cx1 / (2 * qint64(cx)));
                    if (sx >= from.left() && sx <= from.right()) out[dx] = line[sx];
                }
            }
            touched |= r;
        }
        dt.changed(touched);
        return TRUE;
    }

    stretch_halftone(dt, *st.image, whole, from, dest);
    return TRUE;
}

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    if (!rect) return fail(ERROR_INVALID_PARAMETER);
    std::shared_ptr<Brush> brush = brush_of(hbrush);
    if (!brush) return FALSE;
    if (brush->style != BS_NULL)
        fill_rect(target_of(*dc), to_qrect(rect->left, rect->top, rect->right, rect->bottom), to_qrgb(brush->color));
    return TRUE;
}

int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    if (!rect) return fail(ERROR_INVALID_PARAMETER);
    std::shared_ptr<Brush> brush = brush_of(hbrush);
    if (!brush) return FALSE;
    const RECT& r = *rect;
    if (brush->style == BS_NULL || r.right <= r.left || r.bottom <= r.top) return TRUE;
    Target t = target_of(*dc);
    QRgb c = to_qrgb(brush->color);
    fill_rect(t, to_qrect(r.left, r.top, r.right, r.top + 1), c);
    fill_rect(t, to_qrect(r.left, r.bottom - 1, r.right, r.bottom), c);
    fill_rect(t, to_qrect(r.left, r.top, r.left + 1, r.bottom), c);
    fill_rect(t, to_qrect(r.right - 1, r.top, r.right, r.bottom), c);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    Target t = target_of(*dc);
    const DcState& s = dc->state;
    const Pen& pen = *s.pen.get();
    const Brush& brush = *s.brush.get();
    if (pen.style == PS_NULL) {
        // Without an outline Windows fills one pixel less to the right and at the bottom.
        if (brush.style != BS_NULL) fill_rect(t, to_qrect(left, top, right - 1, bottom - 1), to_qrgb(brush.color));
        return TRUE;
    }
    int w = pen.width;
    QRect outer = to_qrect(left, top, right, bottom);
    if (pen.style != PS_INSIDEFRAME && w > 1)  // a wide pen is centred on the outline
        outer = outer.adjusted(-(w - 1) / 2, -(w - 1) / 2, w / 2, w / 2);
    if (outer.isEmpty()) return TRUE;
    if (brush.style != BS_NULL) fill_rect(t, outer.adjusted(w, w, -w, -w), to_qrgb(brush.color));
    if (pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME) {
        QRgb c = to_qrgb(pen.color);
        int l = outer.left(), tp = outer.top(), r = outer.right() + 1, b = outer.bottom() + 1;
        fill_rect(t, to_qrect(l, tp, r, std::min(tp + w, b)), c);
        fill_rect(t, to_qrect(l, std::max(b - w, tp), r, b), c);
        fill_rect(t, to_qrect(l, tp, std::min(l + w, r), b), c);
        fill_rect(t, to_qrect(std::max(r - w, l), tp, r, b), c);
    } else {
        int r = outer.right(), b = outer.bottom();
        draw_line(t, s, left, top, r, top);
        draw_line(t, s, r, top, r, b);
        draw_line(t, s, r, b, left, b);
        draw_line(t, s, left, b, left, top);
    }
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    POINT from = dc->state.position;
    draw_line(target_of(*dc), dc->state, from.x, from.y, x, y);
    dc->state.position = POINT{x, y};
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return CLR_INVALID;
    Target t = target_of(*dc);
    QPoint p = QPoint(x, y) + t.origin;
    if (!t.image || !t.clip.contains(p)) return CLR_INVALID;
    reinterpret_cast<QRgb*>(t.image->scanLine(p.y()))[p.x()] = to_qrgb(color);
    t.changed(QRect(p, QSize(1, 1)));
    return color & 0xFFFFFF;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return CLR_INVALID;
    Target t = target_of(*dc);
    QPoint p = QPoint(x, y) + t.origin;
    if (!t.image || !t.clip.contains(p)) return CLR_INVALID;
    return to_colorref(reinterpret_cast<const QRgb*>(t.image->constScanLine(p.y()))[p.x()]);
}
