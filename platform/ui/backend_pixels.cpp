// A top-level window's pixels (held once, in Qt's backing-store image when the window has one), a DC's
// view of them, and the shape Qt is given for a colour-keyed window.
#include "backend_private.h"

#include <QBackingStore>
#include <QBitmap>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <utility>

namespace winport::ui {

namespace {

QSize backing_size(const WinData* d) { return d->rect.size().expandedTo(QSize(1, 1)); }

// `to` takes the pixels of `from` at its top-left and black elsewhere (a resized window keeps its picture).
void carry_pixels(const QImage& from, QImage& to)
{
    const int w = std::min(from.width(), to.width()), h = std::min(from.height(), to.height());
    uchar* const bits = to.bits();
    for (int y = 0; y < to.height(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(bits + qsizetype(y) * to.bytesPerLine());
        int x = 0;
        if (y < h) {
            std::memcpy(out, from.constScanLine(y), size_t(w) * sizeof(QRgb));
            x = w;
        }
        QRgb* const end = out + to.width();
        out += x;
#ifdef __SSE2__
        // Streamed past the caches: the memory is mostly cold, and the first paint writes it all again.
        const __m128i black = _mm_set1_epi32(int(qRgb(0, 0, 0)));
        for (; out < end && (uintptr_t(out) & 15); ++out) *out = qRgb(0, 0, 0);
        for (; out + 4 <= end; out += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(out), black);
#endif
        std::fill(out, end, qRgb(0, 0, 0));
    }
#ifdef __SSE2__
    _mm_sfence();
#endif
}

// Qt's backing-store image of the top-level widget, sized to the window, when it can hold the window's
// pixels as they are; null otherwise (not shown yet, another format). An opaque window's image is 32-bit
// with an alpha byte that is always 0xFF, as in RGB32: the same bytes.
QImage* store_image(WinData* d, QSize s)
{
    if (!d->gui || !d->widget || d->widget->size() != s) return nullptr;
    QBackingStore* store = d->widget->backingStore();
    const QWindow* window = d->widget->windowHandle();
    if (!store || !window || window->format().hasAlpha() || d->widget->testAttribute(Qt::WA_TranslucentBackground))
        return nullptr;
    if (store->size() != s) {
        if (d->shared) {
            // Its image goes with the resize: the pixels are kept aside until the new one takes them.
            d->backing = d->backing.copy();
            d->shared = false;
        }
        store->resize(s);
    }
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    QImage* image = static_cast<QImage*>(device);
    if (image->size() != s || image->devicePixelRatio() != 1.0 ||
        (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    return image;
}

// Qt's image takes the window's pixels from now on: the old ones at the top-left, black elsewhere. With
// `later` it is filled on another thread; pixels() waits for it.
void adopt_store(WinData* d, QImage& store, bool later)
{
    const QSize s = store.size();
    uchar* const bits = const_cast<uchar*>(store.constBits());  // never detached: Qt shows from it
    const qsizetype stride = store.bytesPerLine();
    auto fill = [from = std::exchange(d->backing, QImage()), bits, s, stride] {
        gdi::populate(bits, size_t(stride) * size_t(s.height()));
        QImage to(bits, s.width(), s.height(), stride, QImage::Format_RGB32);
        carry_pixels(from, to);
    };
    // A pool thread already there takes it (a new thread costs more than the filling); with none free
    // now, it is done here rather than queued behind other work.
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(fill));
    std::shared_future<void> filling = task->get_future().share();
    if (later && QThreadPool::globalInstance()->tryStart([task] { (*task)(); })) {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        d->filling = std::move(filling);
    } else {
        (*task)();
    }
    d->shared_bits = bits;
    d->backing = QImage(bits, s.width(), s.height(), stride, QImage::Format_RGB32);
    d->shared = true;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        d->unshown = QRegion(QRect(QPoint(0, 0), s));
    }
    // Everything in Qt's image is new to it: it paints the controls over it again and shows it all.
    d->widget->update();
}

}  // namespace

const QPaintDevice* store_device(WinData* d)
{
    QBackingStore* store = d->widget ? d->widget->backingStore() : nullptr;
    return store ? store->paintDevice() : nullptr;
}

// Waits until Qt's image holds the window's pixels.
void finish_filling(WinData* d)
{
    std::shared_future<void> filling;
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        filling = std::exchange(d->filling, {});
    }
    if (filling.valid()) filling.wait();
}

// The pixels of a top-level window. Held once: in Qt's backing-store image when the widget has one (it
// keeps what was drawn from paint to paint, and Qt paints the child controls over it and shows it), else
// in an image of our own. A window's size change makes them the new size lazily, keeping the old pixels
// at the top-left and black elsewhere.
QImage* pixels(WinData* d)
{
    finish_filling(d);
    const QSize s = backing_size(d);
    if (!is_gui_thread()) {
        if (!d->shared && d->backing.size() != s) {
            QImage next = gdi::new_image(s);
            carry_pixels(d->backing, next);
            d->backing = std::move(next);
        }
        return &d->backing;
    }
    QImage* store = store_image(d, s);
    if (d->shared && !(store && store->constBits() == d->shared_bits && d->backing.constBits() == d->shared_bits &&
                       store->bytesPerLine() == d->backing.bytesPerLine() && d->backing.size() == s)) {
        // Qt's image changed under the window, or ours was copied off it (a copy of it was written to).
        // A detached copy holds the latest pixels; memory Qt gave up is never read, and what it held is
        // painted again.
        if (d->backing.constBits() == d->shared_bits) {
            d->backing = QImage();
            invalidate(d->hwnd, QRegion(QRect(QPoint(0, 0), d->rect.size())), true);
        }
        d->shared = false;
    }
    if (d->shared) return &d->backing;
    if (store) {
        adopt_store(d, *store, false);
        return &d->backing;
    }
    if (d->backing.size() != s) {
        QImage next = gdi::new_image(s);
        carry_pixels(d->backing, next);
        d->backing = std::move(next);
    }
    return &d->backing;
}

// Before a window first shows: its native window and Qt's image are made now, and the image takes the
// pixels on another thread while the window system shows the window.
void prepare_to_show(WinData* d)
{
    if (!d->gui || !d->widget || !is_gui_thread()) return;
    finish_filling(d);
    if (d->shared) return;
    d->widget->winId();
    if (QImage* store = store_image(d, backing_size(d))) adopt_store(d, *store, true);
}

// A size change: Qt's image follows now while the window shows, so that Qt never resizes it itself.
void resize_backing(WinData* d)
{
    if (d->gui && d->widget && d->widget->isVisible()) pixels(d);
}

namespace {

// A DC's view of a window: the top-level's backing image, the window's offset in it and its clip.
class WindowSurface : public gdi::Surface {
public:
    WindowSurface(HWND top, QPoint origin, QRegion clip) : top_(top), origin_(origin), clip_(std::move(clip)) {}
    QImage* image() override
    {
        WinData* d = wd(top_);
        return d && d->top ? pixels(d) : nullptr;
    }
    QRect bounds() override
    {
        // Qt's image may still be taking the pixels on another thread; its size is known already.
        WinData* d = wd(top_);
        return d && d->top ? QRect(QPoint(0, 0), backing_size(d)) : QRect();
    }
    QPoint origin() const override { return origin_; }
    std::optional<QRegion> clip() const override { return clip_; }
    void changed(const QRect& r) override { screen_update(wd(top_), r); }
    bool unshown(const QRect& r) override
    {
        std::lock_guard<std::recursive_mutex> g(g_mu);
        WinData* d = wd(top_);
        return d && d->top && !d->unshown.isEmpty() && QRegion(r).subtracted(d->unshown).isEmpty();
    }
    std::optional<COLORREF> color_key() const override
    {
        WinData* d = wd(top_);
        if (!d || !d->has_key) return std::nullopt;
        return d->key;
    }

private:
    HWND top_;
    QPoint origin_;
    QRegion clip_;
};

}  // namespace

std::shared_ptr<gdi::Surface> make_window_surface(HWND top, QPoint origin, QRegion clip)
{
    return std::make_shared<WindowSurface>(top, origin, std::move(clip));
}

namespace {

// Bit i set where pixel i of the eight at `p` is not the key colour (`key` without alpha).
inline uchar not_key_bits(const QRgb* p, QRgb key)
{
#ifdef __SSE2__
    const __m128i rgb = _mm_set1_epi32(0xFFFFFF), k = _mm_set1_epi32(int(key));
    const __m128i a = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), rgb), k);
    const __m128i b = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), rgb), k);
    return uchar(~(_mm_movemask_ps(_mm_castsi128_ps(a)) | (_mm_movemask_ps(_mm_castsi128_ps(b)) << 4)));
#else
    uchar want = 0;
    for (int i = 0; i < 8; ++i) want |= uchar(((p[i] ^ key) & 0xFFFFFF) != 0) << i;
    return want;
#endif
}

// Brings the shape's pixels in `rect` up to date with the backing image; true when any of them changed.
// The shape is worked out a byte (8 pixels) at a time.
bool update_mask(QImage& mask, const QImage& img, QRgb key, const QRect& rect)
{
    key &= 0xFFFFFF;
    bool differs = false;
    const int left = rect.left(), right = rect.right();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const uchar* before = mask.constScanLine(y);
        uchar* out = nullptr;  // written only where a bit changes: the shared shape stays as it is otherwise
        for (int bx = left & ~7; bx <= right; bx += 8) {
            // Bit 1 is color1 (black): the pixel is part of the window.
            uchar inside = 0xFF, want = 0;
            if (bx >= left && bx + 7 <= right) {
                want = not_key_bits(line + bx, key);
            } else {
                inside = 0;
                for (int i = 0; i < 8; ++i) {
                    const int x = bx + i;
                    if (x < left || x > right) continue;
                    inside |= uchar(1u << i);
                    want |= uchar(((line[x] ^ key) & 0xFFFFFF) != 0) << i;
                }
            }
            const uchar now = static_cast<uchar>((before[bx >> 3] & ~inside) | want);
            if (now == before[bx >> 3]) continue;
            if (!out) {
                out = mask.scanLine(y);
                before = out;
            }
            out[bx >> 3] = now;
            differs = true;
        }
    }
    return differs;
}

}  // namespace

// The shape of a colour-keyed window: key-coloured pixels are neither drawn nor hit on screen. Only the
// pixels drawn since the last shape are looked at again.
void apply_mask(HWND hwnd)
{
    WinData* d = wd(hwnd);
    if (!d || !d->widget) return;
    d->mask_scheduled = false;
    const bool offscreen = offscreen_platform();
    if (!d->has_key) {
        if (!d->last_mask.isNull() && !offscreen) d->widget->clearMask();
        d->last_mask = QImage();
        d->mask_dirty = QRegion();
        return;
    }
    const QImage& img = *pixels(d);
    QImage mask = d->last_mask;
    QRegion dirty = d->mask_dirty & img.rect();
    d->mask_dirty = QRegion();
    bool differs = false;
    if (mask.isNull() || mask.size() != img.size() || d->mask_key != d->key) {
        mask = QImage(img.size(), QImage::Format_MonoLSB);
        mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        mask.fill(0);
        dirty = img.rect();
        differs = true;
    }
    const QRgb key = gdi::to_qrgb(d->key);
    for (const QRect& r : dirty) differs = update_mask(mask, img, key, r) || differs;
    if (!differs) return;
    d->last_mask = mask;
    d->mask_key = d->key;
    // The offscreen platform of the tests has no window shapes; the mask is kept for them all the same.
    if (!offscreen) d->widget->setMask(QBitmap::fromImage(mask));
}

void schedule_mask(WinData* d)
{
    if (d->mask_scheduled || !d->widget) return;
    d->mask_scheduled = true;
    // Without window shapes on screen the shape is only built when asked for.
    if (offscreen_platform()) return;
    HWND h = d->hwnd;
    QMetaObject::invokeMethod(d->widget, [h] { apply_mask(h); }, Qt::QueuedConnection);
}

}  // namespace winport::ui
