// StretchBlt in HALFTONE mode: smooth scaling (bilinear when enlarging, area averaging when shrinking), and on
// a colour-keyed surface the keyed areas kept exactly the nearest-scaled ones.
//
// Enlarging onto whole destination pixels (every window paint) works out each pixel the way Qt's smooth
// enlarging does (QPainter::drawImage with SmoothPixmapTransform), with the same fixed-point steps, so any
// part of the destination can be drawn on its own: a paint scales only the pixels of its clip, straight from
// the source into the destination, and keeps nothing between paints.
//
// The rest (shrinking, and enlarging a source that reaches past its picture) goes through Qt's own scaling
// of whole pictures. A skinned window composes its frame on every paint and stretches it whole, though from
// one paint to the next only a few cells change. So those results are kept per thread: the source pixels
// last scaled and what they gave. A stretch looks only at the source rows that reach the destination's clip,
// compares them with the kept ones and scales again only the rows that changed. The kept result is always
// the scaling of the kept source (rows outside the clip may be older, but they agree with each other), and
// the result depends only on the source pixels and the geometry, never on what the destination held, so the
// pixels drawn are always the ones a fresh scaling would give.
#include "gdi_private.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define WINPORT_STRETCH_AVX2 1
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace winport::gdi {

namespace {

// Smaller stretches are scaled every time: they are cheap, and keeping them would push the large ones out.
constexpr qint64 kMinKeptPixels = 128 * 128;
constexpr size_t kMaxKept = 4;
constexpr qint64 kMaxKeptBytes = qint64(128) << 20;
// Scaling this many rows or more is shared out to up to kMaxThreads threads.
constexpr int kRowsPerThread = 192;
constexpr int kMaxThreads = 8;
// Comparing and copying rows: this many pixels or more per thread.
constexpr qint64 kPixelsPerThread = 256 * 1024;

// How many bands `rows` rows of `width` pixels are shared out to, for work of about one pass over them
// (or `per_band` pixels a band for other work, with up to `per_thread` bands a thread).
int bands_for(int rows, int width, qint64 per_band = kPixelsPerThread, int per_thread = 1)
{
    if (rows <= 1) return 1;
    const qint64 pixels = qint64(rows) * std::max(width, 1);
    const int wanted = int(std::min<qint64>(pixels / per_band, rows));
    if (wanted <= 1) return 1;
    static const int threads = std::min(kMaxThreads, QThread::idealThreadCount());  // asks the system each time
    return std::max(1, std::min(wanted, per_thread * threads));
}

// Runs f(band, first, last) over `bands` consecutive parts of rows [y0, y0 + rows): this thread and the
// threads of Qt's pool (kept warm, as Qt's own scaling uses them) take the next band until none is left.
template <typename F>
void for_bands(int y0, int rows, int bands, const F& f)
{
    const auto first = [=](int i) { return y0 + int(qint64(rows) * i / bands); };
    if (bands <= 1) {
        f(0, first(0), first(1) - 1);
        return;
    }
    // Waking a pool thread can cost tens of microseconds (a virtual machine's interrupts): this thread wakes
    // one and starts on its bands, and every taker woken wakes up to two more, until enough are.
    struct Shared {
        std::atomic<int> next{0}, done{0}, to_wake{0};
        int bands = 0;
        std::function<void(int)> band;
        std::mutex mu;
        std::condition_variable all_done;

        // A taker that starts after every band is taken finds none and never touches `band`.
        static void take(const std::shared_ptr<Shared>& s, int wakes)
        {
            for (int k = 0; k < wakes && s->to_wake.fetch_sub(1) > 0; ++k)
                QThreadPool::globalInstance()->start([s] { take(s, 2); });
            for (int i; (i = s->next.fetch_add(1)) < s->bands;) {
                s->band(i);
                if (s->done.fetch_add(1) + 1 == s->bands) {
                    std::lock_guard<std::mutex> lock(s->mu);
                    s->all_done.notify_all();
                }
            }
        }
    };
    const auto shared = std::make_shared<Shared>();
    shared->bands = bands;
    shared->band = [&f, &first](int i) { f(i, first(i), first(i + 1) - 1); };
    // More takers than the pool has threads would only queue.
    shared->to_wake = std::min(bands, QThreadPool::globalInstance()->maxThreadCount() + 1) - 1;
    Shared::take(shared, 1);
    // The last bands are under way on other threads: waiting for them awake a little while spares this
    // thread a wake-up of its own.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (shared->done.load() != bands && std::chrono::steady_clock::now() < until) {
#ifdef __SSE2__
        _mm_pause();
#endif
    }
    std::unique_lock<std::mutex> lock(shared->mu);
    shared->all_done.wait(lock, [&shared, bands] { return shared->done.load() == bands; });
}

// Everything the scaled pixels depend on besides the source pixels. Destination positions are relative to
// the drawn rectangle, so the same stretch to another place reuses the result.
struct Geometry {
    QSize picture;    // the source part inside its image
    QPoint offset;    // its place in the requested source rectangle
    QSize source;     // the requested source rectangle
    QRect dest;       // the requested destination rectangle
    QRectF target;    // where the picture lands
    QSize drawn;      // the pixels scaled: (0, 0) is the drawn rectangle's top-left on the destination
    bool enlarging = false;
    bool keyed = false;
    QRgb key = 0;

    bool operator==(const Geometry& o) const
    {
        return picture == o.picture && offset == o.offset && source == o.source && dest == o.dest &&
               target == o.target && drawn == o.drawn && enlarging == o.enlarging && keyed == o.keyed &&
               key == o.key;
    }
};

// Source columns/rows (picture coordinates) a destination column/row is made from: the pixel under its
// centre (nearest) and a footprint generous enough for both the bilinear and the area-averaging filter.
struct Span {
    int nearest, first, last;
    bool valid() const { return nearest >= 0 && first <= last; }
};

Span span(qint64 d, qint64 s_len, qint64 d_len, int off, int size)
{
    Span r;
    r.nearest = int((2 * d + 1) * s_len / (2 * d_len)) - off;
    r.first = std::max(0, int(d * s_len / d_len) - 1 - off);
    r.last = std::min(size - 1, int((d + 1) * s_len / d_len) + 1 - off);
    if (r.nearest >= size) r.nearest = -1;
    return r;
}

// The footprints of consecutive destination columns, and their first/last for searching.
struct KeyColumns {
    std::vector<Span> spans;
    std::vector<int> first, last;  // spans[].first / .last, made never to decrease
};

struct Scaled {
    Geometry geo;
    QImage source;  // the source pixels the result was made from
    QImage result;  // geo.drawn in size
    // Keyed stretches: key-coloured runs of each source row as [first, last] pairs, and the footprints of
    // the destination rows and columns (index = destination pixel in `result`; invalid outside the dest).
    std::vector<std::vector<int>> key_runs;
    std::vector<Span> rows;
    KeyColumns cols;

    qint64 bytes() const { return source.sizeInBytes() + result.sizeInBytes(); }
};

std::vector<Span> spans(int count, int dest_start, int dest_len, int source_len, int off, int size)
{
    std::vector<Span> out(size_t(std::max(count, 0)), Span{-1, 0, -1});
    for (int i = 0; i < count; ++i) {
        qint64 d = qint64(i) - dest_start;
        if (d >= 0 && d < dest_len) out[size_t(i)] = span(d, source_len, dest_len, off, size);
    }
    return out;
}

// Destination columns x0 .. x0 + n - 1 (relative to the drawn rectangle).
KeyColumns key_columns(const Geometry& g, int x0, int n)
{
    KeyColumns c;
    c.spans = spans(n, g.dest.left() - x0, g.dest.width(), g.source.width(), g.offset.x(), g.picture.width());
    c.first.resize(c.spans.size());
    c.last.resize(c.spans.size());
    // Columns left of the destination match no source column, those right of it only columns past the
    // picture: both lists then never decrease, and for the destination's columns they are exact.
    for (size_t i = 0; i < c.spans.size(); ++i) {
        const qint64 d = qint64(x0) + qint64(i) - g.dest.left();
        int first = 0, last = -1;
        if (d >= g.dest.width()) {
            first = last = g.picture.width();
        } else if (d >= 0) {
            first = c.spans[i].first;
            last = c.spans[i].last;
        }
        c.first[i] = i ? std::max(first, c.first[i - 1]) : first;
        c.last[i] = i ? std::max(last, c.last[i - 1]) : last;
    }
    return c;
}

void prepare_key_tables(Scaled& s)
{
    const Geometry& g = s.geo;
    s.key_runs.assign(size_t(g.picture.height()), {});
    s.rows = spans(g.drawn.height(), g.dest.top(), g.dest.height(), g.source.height(), g.offset.y(),
                   g.picture.height());
    s.cols = key_columns(g, 0, g.drawn.width());
}

// Key-coloured runs of `line` within columns [c0, c1], as [first, last] pairs into `runs`.
void key_runs_in(const QRgb* line, int c0, int c1, QRgb key, std::vector<int>& runs)
{
    runs.clear();
    key &= 0xFFFFFF;
    const auto is_key = [key](QRgb p) { return ((p ^ key) & 0xFFFFFF) == 0; };
    int x = c0;
    while (x <= c1) {
#ifdef __SSE2__
        // Four pixels at a time while none is the key.
        const __m128i mask = _mm_set1_epi32(0xFFFFFF), wanted = _mm_set1_epi32(int(key));
        while (x + 3 <= c1) {
            const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x)), mask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, wanted)) != 0) break;
            x += 4;
        }
#endif
        while (x <= c1 && !is_key(line[x])) ++x;
        if (x > c1) break;
        const int start = x;
        while (x <= c1 && is_key(line[x])) ++x;
        runs.push_back(start);
        runs.push_back(x - 1);
    }
}

void find_key_runs(Scaled& s, int y)
{
    key_runs_in(reinterpret_cast<const QRgb*>(s.source.constScanLine(y)), 0, s.source.width() - 1, s.geo.key,
                s.key_runs[size_t(y)]);
}

// Every pixel of a destination row (n columns of `c` from `from` on, into `out`) whose source footprint
// holds a key-coloured pixel takes its nearest source pixel instead, so keyed areas are exactly the
// nearest-scaled ones and no blend of key and picture (a key-tinted fringe on screen) appears. `sy` is the
// row's footprint, runs_of(r) the key runs of source row r, line(r) its pixels; `ranges` is scratch space.
template <typename RunsOf, typename Line>
void keep_key_nearest(const Span& sy, RunsOf&& runs_of, Line&& line, const KeyColumns& c, int from, int n, QRgb* out,
                      std::vector<std::pair<int, int>>& ranges)
{
    if (!sy.valid()) return;
    ranges.clear();
    const int* const first = c.first.data() + from;
    const int* const last = c.last.data() + from;
    for (int r = sy.first; r <= sy.last; ++r) {
        const std::vector<int>& runs = runs_of(r);
        for (size_t i = 0; i < runs.size(); i += 2) {
            // Destination columns whose footprint [first, last] meets the run [a, b].
            const int lo = int(std::lower_bound(last, last + n, runs[i]) - last);
            const int hi = int(std::upper_bound(first, first + n, runs[i + 1]) - first) - 1;
            if (lo <= hi) ranges.emplace_back(lo, hi);
        }
    }
    if (ranges.empty()) return;
    std::sort(ranges.begin(), ranges.end());
    const QRgb* in = line(sy.nearest);
    int done = -1;  // columns up to here are already set
    for (const auto& [lo, hi] : ranges) {
        for (int x = std::max(lo, done + 1); x <= hi; ++x) {
            const Span& sx = c.spans[size_t(from + x)];
            if (sx.valid()) out[x] = in[sx.nearest];
        }
        done = std::max(done, hi);
    }
}

// keep_key_nearest for rows [y0, y1] of the result.
void keep_key_exact(Scaled& s, int y0, int y1, uchar* result_bits)
{
    std::vector<std::pair<int, int>> ranges;
    const auto runs_of = [&s](int r) -> const std::vector<int>& { return s.key_runs[size_t(r)]; };
    const auto line = [&s](int r) { return reinterpret_cast<const QRgb*>(s.source.constScanLine(r)); };
    const int n = int(s.cols.spans.size());
    const qsizetype stride = s.result.bytesPerLine();
    for (int y = y0; y <= y1; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(result_bits + qsizetype(y) * stride);
        keep_key_nearest(s.rows[size_t(y)], runs_of, line, s.cols, 0, n, out, ranges);
    }
}

// Scales source rows [r0, r1] again (with enough rows around them for the filters). Many rows are shared
// out to threads: each paints its own rows through a painter of its own on the same pixels, with the
// transformation and the whole-row clip a single painter would have, so the pixels are the same.
void rescale_rows(Scaled& s, int r0, int r1)
{
    const Geometry& g = s.geo;
    const int h = g.drawn.height();
    const double k = g.target.height() / g.picture.height();
    int y0 = std::max(0, int(std::floor(g.target.top() + (r0 - 3) * k)));
    int y1 = std::min(h - 1, int(std::ceil(g.target.top() + (r1 + 4) * k)));
    if (y0 > y1) return;
    uchar* bits = s.result.bits();
    const auto band = [&s, &g, bits](int b0, int b1) {
        QImage view(bits, s.result.width(), s.result.height(), s.result.bytesPerLine(), s.result.format());
        {
            // Whole rows only: the filter steps across a row from its left end, so a row is the same however
            // much of the picture is drawn again.
            QPainter p(&view);
            p.setClipRect(QRect(0, b0, g.drawn.width(), b1 - b0 + 1));
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(g.target, s.source);
        }
        if (g.keyed) keep_key_exact(s, b0, b1, bits);
    };
    const int rows = y1 - y0 + 1;
    for_bands(y0, rows, bands_for(rows, 1, kRowsPerThread / 2), [&band](int, int b0, int b1) { band(b0, b1); });
}

void rescale_all(Scaled& s)
{
    const Geometry& g = s.geo;
    if (g.enlarging) {
        s.result.fill(qRgb(0, 0, 0));
        rescale_rows(s, -4, g.picture.height() + 4);
        return;
    }
    s.result = s.source.scaled(g.drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);
    if (g.keyed) keep_key_exact(s, 0, g.drawn.height() - 1, s.result.bits());
}

// Brings source rows [first, last] of `s` up to date with `picture` (the source part in its image); a fresh
// `s` takes every row.
void update(Scaled& s, const QImage& image, const QRect& from, bool fresh, int first, int last)
{
    const int w = from.width(), h = from.height();
    const size_t row_bytes = size_t(w) * sizeof(QRgb);
    if (fresh) {
        first = 0;
        last = h - 1;
    }
    first = std::max(0, first);
    last = std::min(h - 1, last);
    if (first > last) return;
    // Rows are compared, copied and searched for the key in bands on several threads when there are many.
    std::vector<char> differs(size_t(last - first + 1), 0);
    uchar* const kept_bits = s.source.bits();  // detached once, before the threads share it
    const qsizetype kept_stride = s.source.bytesPerLine();
    for_bands(first, last - first + 1, bands_for(last - first + 1, w), [&](int, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(from.top() + y)) + from.left();
            QRgb* kept = reinterpret_cast<QRgb*>(kept_bits + qsizetype(y) * kept_stride);
            if (!fresh && std::memcmp(in, kept, row_bytes) == 0) continue;
            std::memcpy(kept, in, row_bytes);
            if (s.geo.keyed) find_key_runs(s, y);
            differs[size_t(y - first)] = 1;
        }
    });
    std::vector<std::pair<int, int>> changed;  // source row ranges
    for (int y = first; y <= last; ++y) {
        if (!differs[size_t(y - first)]) continue;
        if (!changed.empty() && changed.back().second >= y - 8)
            changed.back().second = y;  // near rows share one pass
        else
            changed.emplace_back(y, y);
    }
    if (changed.empty()) return;
    if (fresh || !s.geo.enlarging) {
        rescale_all(s);
        return;
    }
    for (const auto& [r0, r1] : changed) rescale_rows(s, r0, r1);
}

// Puts the pixels of `area` (target image coordinates) into the target and tells the surface only about the
// pixels that changed: a window repainted with the same picture then has nothing to show again, and its
// colour-key shape nothing to rebuild. Rows are shared out in bands of about `pixels_per_band` pixels; for
// each band, make_rows(r) gives what yields the pixels of the area's rectangle r, row by row in order: a
// callable taking a row and a place for its pixels (or nullptr) and returning its pixels from r.left() on
// (valid until the next row is asked for), put at that place when one was given.
template <typename MakeRows>
void put_out(const Target& dt, const QRegion& area, qint64 pixels_per_band, int per_thread, const MakeRows& make_rows)
{
    constexpr int kChunk = 64;  // pixels compared at a time
    uchar* const out_bits = dt.image->bits();  // detached once, before the threads share it
    const qsizetype out_stride = dt.image->bytesPerLine();
    for (const QRect& r : area) {
        // Each band collects its runs of changed pixels of consecutive rows; a run touching a band's end
        // joins the next band's first one, so the surface hears of the same rectangles as from one pass.
        struct Band {
            std::vector<QRect> runs;
            bool open_top = false, open_bottom = false;  // the first/last run reaches the band's edge
        };
        const int bands = bands_for(r.height(), r.width(), pixels_per_band, per_thread);
        std::vector<Band> found(static_cast<size_t>(bands));
        // Pixels never shown yet are written straight in, unread: all of them are news to the screen.
        const bool unshown = dt.surface && dt.surface->unshown(r);
        for_bands(r.top(), r.height(), bands, [&](int b, int y0, int y1) {
            Band& band = found[size_t(b)];
            auto row = make_rows(r);
            if (unshown) {
                for (int y = y0; y <= y1; ++y)
                    row(y, reinterpret_cast<QRgb*>(out_bits + qsizetype(y) * out_stride) + r.left());
                band.runs.push_back(QRect(r.left(), y0, r.width(), y1 - y0 + 1));
                band.open_top = band.open_bottom = true;
                return;
            }
            QRect run;
            for (int y = y0; y <= y1; ++y) {
                const QRgb* in = row(y, nullptr);
                QRgb* out = reinterpret_cast<QRgb*>(out_bits + qsizetype(y) * out_stride) + r.left();
                int lo = -1, hi = -1;
                for (int x = 0; x < r.width(); x += kChunk) {
                    const size_t bytes = size_t(std::min(kChunk, r.width() - x)) * sizeof(QRgb);
                    if (std::memcmp(out + x, in + x, bytes) == 0) continue;
                    std::memcpy(out + x, in + x, bytes);
                    if (lo < 0) lo = x;
                    hi = x + int(bytes / sizeof(QRgb)) - 1;
                }
                if (lo < 0) {
                    if (!run.isEmpty()) band.runs.push_back(run);
                    run = QRect();
                    continue;
                }
                if (run.isEmpty() && y == y0) band.open_top = true;
                run |= QRect(r.left() + lo, y, hi - lo + 1, 1);
            }
            if (!run.isEmpty()) {
                band.runs.push_back(run);
                band.open_bottom = true;
            }
        });
        QRect pending;  // a run that may go on in the next band
        for (const Band& band : found) {
            if (!pending.isEmpty() && !band.open_top) {
                dt.changed(pending);
                pending = QRect();
            }
            for (size_t i = 0; i < band.runs.size(); ++i) {
                QRect run = band.runs[i];
                if (i == 0 && !pending.isEmpty()) {
                    run |= pending;
                    pending = QRect();
                }
                if (i + 1 == band.runs.size() && band.open_bottom)
                    pending = run;
                else
                    dt.changed(run);
            }
        }
        if (!pending.isEmpty()) dt.changed(pending);
    }
}

// Copies `area` (target image coordinates) from `result`, whose (0, 0) is at `at`.
void copy_out(const Target& dt, const QImage& result, QPoint at, const QRegion& area)
{
    put_out(dt, area, kPixelsPerThread, 1, [&result, at](const QRect& r) {
        return [&result, at, left = r.left() - at.x(), n = r.width()](int y, QRgb* into) {
            const QRgb* pixels = reinterpret_cast<const QRgb*>(result.constScanLine(y - at.y())) + left;
            if (!into) return pixels;
            std::memcpy(into, pixels, size_t(n) * sizeof(QRgb));
            return static_cast<const QRgb*>(into);
        };
    });
}

// Enlarging, drawn straight into the destination.
//
// Qt's smooth enlarging (the raster engine's fixed-point path for a scaled target): a destination pixel's
// centre maps through the inverted transformation to 16.16 source coordinates (truncated, less half a
// pixel); the two source rows around it are blended with 8-bit weights first, each channel rounded down,
// then the two columns the same way. Positions are worked out again from the transformation at the start of
// each fetched chunk of a row and stepped by a truncated increment inside it, so they are here too.
constexpr int kFixed = 65536;
constexpr int kFetchChunk = 2048;  // Qt's span buffer
// Enlarging this many pixels or more per band is shared out.
constexpr qint64 kScaledPixelsPerThread = 32 * 1024;
// More bands than threads: a thread held up by other work then delays a smaller part of the paint.
constexpr int kBandsPerThread = 4;

struct Upscale {
    double m11 = 0, m22 = 0, dx = 0, dy = 0;  // destination → source, as Qt's span data holds it
    int fdx = 0;                              // the 16.16 step per destination column
    int left = 0;                             // first painted column: rows are fetched in chunks from it

    int fx(int x) const  // 16.16 source column of destination column x (relative to the drawn rectangle)
    {
        const int start = left + (x - left) / kFetchChunk * kFetchChunk;
        return int((m11 * (start + 0.5) + dx) * kFixed) - kFixed / 2 + (x - start) * fdx;
    }
    int fy(int y) const { return int((m22 * (y + 0.5) + dy) * kFixed) - kFixed / 2; }
};

// Qt's transformation for drawing the picture onto g.target, if Qt takes its fixed-point path for it.
std::optional<Upscale> upscale_for(const Geometry& g, int painted_left)
{
    constexpr int kMaxSide = 16384;  // positions stay far inside 16.16
    if (g.picture.width() >= kMaxSide || g.picture.height() >= kMaxSide || g.drawn.width() >= kMaxSide ||
        g.drawn.height() >= kMaxSide)
        return std::nullopt;
    const QRectF& r = g.target;
    const double sx = r.width() / g.picture.width(), sy = r.height() / g.picture.height();
    // Qt first moves by 1/65536 ("to round off correctly"), then scales and moves to the target, and inverts.
    const double tx = (1.0 / kFixed) * sx + r.x(), ty = (1.0 / kFixed) * sy + r.y();
    Upscale u;
    u.m11 = 1. / sx;
    u.m22 = 1. / sy;
    u.dx = -tx * u.m11;
    u.dy = -ty * u.m22;
    const double f1 = u.m11 * u.m11, f2 = u.m22 * u.m22;
    if (!(f1 < 1e4 && f2 < 1e4 && f1 > 1.0 / kFixed && f2 > 1.0 / kFixed && std::abs(u.dx) < 1e4 &&
          std::abs(u.dy) < 1e4))
        return std::nullopt;
    u.fdx = int(u.m11 * kFixed);
    if (u.fdx <= 0 || u.fdx > kFixed) return std::nullopt;
    u.left = painted_left;
    return u;
}

// What the rows of one paint share: the source columns, weights and key footprints of the destination
// columns of the area's bounding box (relative to the drawn rectangle, like every position below).
struct Columns {
    int x0 = 0;                 // first column
    int c0 = 0, c1 = -1;        // source columns the blends reach (before clamping to the picture)
    std::vector<int> index;     // per column: its left source column less c0
    std::vector<quint16> weight;  // per column: 256 - d four times, then d four times
    KeyColumns keys;            // keyed stretches: the columns' footprints (see keep_key_nearest)
};

Columns columns_for(const Geometry& g, const Upscale& u, int x0, int x1)
{
    Columns c;
    c.x0 = x0;
    const int n = x1 - x0 + 1;
    c.index.resize(size_t(n));
    c.weight.resize(size_t(n) * 8);
    c.c0 = INT_MAX;
    c.c1 = INT_MIN;
    for (int i = 0; i < n; ++i) {
        const int fx = u.fx(x0 + i);
        const int col = fx >> 16, d = (fx & 0xFFFF) >> 8;
        c.index[size_t(i)] = col;
        c.c0 = std::min(c.c0, col);
        c.c1 = std::max(c.c1, col + 1);
        std::fill_n(&c.weight[size_t(i) * 8], 4, quint16(256 - d));
        std::fill_n(&c.weight[size_t(i) * 8 + 4], 4, quint16(d));
    }
    for (int& col : c.index) col -= c.c0;
    if (g.keyed) c.keys = key_columns(g, x0, n);
    return c;
}

// Source rows s1 and s2 blended with weights 256 - d and d, each channel rounded down, for source columns
// c0..c1 (clamped to the row's `width`): four 16-bit channels per column into `out`.
void blend_rows(const QRgb* s1, const QRgb* s2, int width, int d, int c0, int c1, quint16* out)
{
    const auto one = [&](int c, quint16* o) {
        const QRgb t = s1[std::clamp(c, 0, width - 1)], b = s2[std::clamp(c, 0, width - 1)];
        for (int k = 0; k < 4; ++k)
            o[k] = quint16((((t >> (8 * k)) & 0xFF) * uint(256 - d) + ((b >> (8 * k)) & 0xFF) * uint(d)) >> 8);
    };
    int c = c0;
    for (; c <= c1 && c < 0; ++c) one(c, out + 4 * (c - c0));
    const int end = std::min(c1, width - 1);
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), wt = _mm_set1_epi16(short(256 - d)), wb = _mm_set1_epi16(short(d));
    for (; c + 3 <= end; c += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + c));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + c));
        // Each product and sum stays below 65536, so 16-bit lanes hold them exactly.
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
        quint16* o = out + 4 * (c - c0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_srli_epi16(lo, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_srli_epi16(hi, 8));
    }
#endif
    for (; c <= c1; ++c) one(c, out + 4 * (c - c0));
}

// The blended columns `v` (from blend_rows, starting at source column cols.c0) blended across for
// destination columns [from, from + n) of `cols` (indices into its lists), into `out`.
void blend_columns(const quint16* v, const Columns& cols, int from, int n, QRgb* out)
{
    const int* index = cols.index.data() + from;
    const quint16* weight = cols.weight.data() + size_t(from) * 8;
    int i = 0;
#ifdef __SSE2__
    const auto sum = [&](int k) {
        // Columns index and index + 1 side by side, times their weights; the two halves added.
        const __m128i p = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 4 * index[k])),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 8 * k)));
        return _mm_add_epi16(p, _mm_srli_si128(p, 8));
    };
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 1 < n; i += 2) {
        const __m128i both = _mm_srli_epi16(_mm_unpacklo_epi64(sum(i), sum(i + 1)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(both, both), alpha));
    }
#endif
    for (; i < n; ++i) {
        const quint16* a = v + 4 * index[i];
        const uint w1 = weight[8 * i + 4], w0 = 256 - w1;
        QRgb px = 0xFF000000u;
        for (int k = 0; k < 3; ++k) px |= QRgb(((a[k] * w0 + a[k + 4] * w1) >> 8) & 0xFF) << (8 * k);
        out[i] = px;
    }
}

#ifdef WINPORT_STRETCH_AVX2
// Destination pixels k and k + 1 (one per half): their two columns times the weights, the halves added.
__attribute__((target("avx2"), always_inline)) inline __m256i weighted_pair(const quint16* v, const int* index,
                                                                          const quint16* weight, int k)
{
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 4 * index[k]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 4 * index[k + 1])), 1);
    const __m256i p = _mm256_mullo_epi16(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + 8 * k)));
    return _mm256_add_epi16(p, _mm256_srli_si256(p, 8));
}

// blend_columns four pixels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) void blend_columns_avx2(const quint16* v, const Columns& cols, int from, int n,
                                                          QRgb* out)
{
    const int* index = cols.index.data() + from;
    const quint16* weight = cols.weight.data() + size_t(from) * 8;
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u)), order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 3 < n; i += 4) {
        // Halves [0 | 2] and [1 | 3], packed to bytes: pixels 0 2 0 2 | 1 3 1 3, put in order.
        const __m256i sums = _mm256_srli_epi16(
            _mm256_unpacklo_epi64(weighted_pair(v, index, weight, i), weighted_pair(v, index, weight, i + 2)), 8);
        const __m256i pixels = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(sums, sums), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(_mm256_or_si256(pixels, alpha)));
    }
    // Clean upper halves before going on with SSE code (the compiler leaves them out of a tail call): left
    // dirty, they slow down every SSE instruction this thread runs later, Qt's included.
    _mm256_zeroupper();
    if (i < n) blend_columns(v, cols, from + i, n - i, out + i);
}
#endif

using BlendColumns = void (*)(const quint16*, const Columns&, int, int, QRgb*);
BlendColumns wide_blend_columns()
{
#ifdef WINPORT_STRETCH_AVX2
    if (__builtin_cpu_supports("avx2")) return blend_columns_avx2;
#endif
    return blend_columns;
}
std::atomic<BlendColumns> blend_columns_used{wide_blend_columns()};

// Key-coloured runs of picture rows, [first, last] pairs within source columns [c0, c1], found when first
// asked for.
class KeyRuns {
public:
    KeyRuns(const QImage& image, const QRect& from, QRgb key, int c0, int c1)
        : image_(image), from_(from), key_(key & 0xFFFFFF), c0_(std::max(0, c0)), c1_(std::min(from.width() - 1, c1))
    {
    }
    // A destination row's footprint is a few rows, and the next row's starts no higher: a ring of rows
    // keeps every row still wanted.
    const std::vector<int>& row(int y)
    {
        Slot& s = ring_[size_t(y) % ring_.size()];
        if (s.y != y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image_.constScanLine(from_.top() + y)) + from_.left();
            key_runs_in(line, c0_, c1_, key_, s.runs);
            s.y = y;
        }
        return s.runs;
    }

private:
    const QImage& image_;
    const QRect from_;
    const QRgb key_;
    const int c0_, c1_;
    struct Slot {
        int y = -1;
        std::vector<int> runs;
    };
    std::array<Slot, 16> ring_;
};

// Enlarges `from` of `image` onto the target inside `area` (target image coordinates; the drawn rectangle's
// top-left is at `at`).
void draw_enlarged(const Target& dt, const QImage& image, const QRect& from, const Geometry& g, const Upscale& u,
                   QPoint at, const QRegion& area)
{
    const QRect box = area.boundingRect().translated(-at);
    const Columns cols = columns_for(g, u, box.left(), box.right());
    const int w = from.width(), h = from.height();
    const auto line = [&image, &from](int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(from.top() + y)) + from.left();
    };
    put_out(dt, area, kScaledPixelsPerThread, kBandsPerThread, [&](const QRect& r) {
        // This band's rows: blended source rows, then the destination row.
        const int from_col = r.left() - at.x() - cols.x0, n = r.width();
        const int c0 = cols.c0 + *std::min_element(cols.index.begin() + from_col, cols.index.begin() + from_col + n);
        const int c1 = cols.c0 + *std::max_element(cols.index.begin() + from_col, cols.index.begin() + from_col + n) + 1;
        // Blended columns from cols.c0 on, as cols.index counts; this band fills c0..c1 of them.
        std::vector<quint16> v(size_t(c1 - cols.c0 + 1) * 4);
        std::vector<QRgb> out(static_cast<size_t>(n));
        std::optional<KeyRuns> keys;
        if (g.keyed)
            keys.emplace(image, from, g.key, cols.keys.first[size_t(from_col)],
                         cols.keys.last[size_t(from_col + n - 1)]);
        std::vector<std::pair<int, int>> ranges;
        return [&, from_col, n, c0, c1, v = std::move(v), out = std::move(out), keys = std::move(keys),
                ranges = std::move(ranges)](int y, QRgb* into) mutable {
            QRgb* const o = into ? into : out.data();
            const int ry = y - at.y();
            const int fy = u.fy(ry);
            int y1 = fy >> 16, y2 = y1 + 1;
            if (y1 < 0) y1 = y2 = 0;
            else if (y1 >= h - 1) y1 = y2 = h - 1;
            blend_rows(line(y1), line(y2), w, (fy & 0xFFFF) >> 8, c0, c1, v.data() + 4 * (c0 - cols.c0));
            blend_columns_used.load(std::memory_order_relaxed)(v.data(), cols, from_col, n, o);
            if (keys) {
                const qint64 d = qint64(ry) - g.dest.top();
                if (d >= 0 && d < g.dest.height())
                    keep_key_nearest(span(d, g.source.height(), g.dest.height(), g.offset.y(), h),
                                     [&keys](int r) -> const std::vector<int>& { return keys->row(r); }, line,
                                     cols.keys, from_col, n, o, ranges);
            }
            return static_cast<const QRgb*>(o);
        };
    });
}

std::list<std::unique_ptr<Scaled>>& kept_results()
{
    thread_local std::list<std::unique_ptr<Scaled>> kept;
    return kept;
}

void keep(std::unique_ptr<Scaled> s)
{
    auto& kept = kept_results();
    kept.push_front(std::move(s));
    qint64 bytes = 0;
    for (const auto& k : kept) bytes += k->bytes();
    while (kept.size() > kMaxKept || (kept.size() > 1 && bytes > kMaxKeptBytes)) {
        bytes -= kept.back()->bytes();
        kept.pop_back();
    }
}

}  // namespace

void drop_stretch_cache() { kept_results().clear(); }

void use_wide_stretch_kernels(bool wide) { blend_columns_used = wide ? wide_blend_columns() : blend_columns; }

void stretch_halftone(const Target& dt, const QImage& image, const QRect& whole, const QRect& from,
                      const QRect& dest)
{
    // The destination of a source clipped to its image shrinks in proportion.
    const double fx = double(dest.width()) / whole.width(), fy = double(dest.height()) / whole.height();
    const QRectF target(dest.left() + (from.left() - whole.left()) * fx, dest.top() + (from.top() - whole.top()) * fy,
                        from.width() * fx, from.height() * fy);
    Geometry g;
    g.enlarging = dest.width() >= whole.width() && dest.height() >= whole.height();
    // Enlarging paints the pixels the target covers; shrinking scales to the rounded target.
    const QRect drawn = g.enlarging ? target.toAlignedRect() : target.toRect();
    if (drawn.isEmpty()) return;
    g.picture = from.size();
    g.offset = from.topLeft() - whole.topLeft();
    g.source = whole.size();
    g.dest = dest.translated(-drawn.topLeft());
    g.target = target.translated(-drawn.topLeft());
    g.drawn = drawn.size();
    if (dt.surface) {
        if (std::optional<COLORREF> key = dt.surface->color_key()) {
            g.keyed = true;
            g.key = to_qrgb(*key);
        }
    }

    // Bilinear scaling paints the pixels whose centres the target covers.
    QRect painted = drawn;
    if (g.enlarging)
        painted = QRect(QPoint(int(std::ceil(target.left() - 0.5)), int(std::ceil(target.top() - 0.5))),
                        QPoint(int(std::ceil(target.right() - 0.5)) - 1, int(std::ceil(target.bottom() - 0.5)) - 1));
    const QRegion area = dt.clip.intersected(painted & drawn);
    // Enlarging onto whole pixels (Qt's rasteriser fills exactly those) draws the clip's pixels straight from
    // the source, unless the source is the destination.
    if (g.enlarging && QRectF(drawn) == target && dt.image != &image) {
        if (const std::optional<Upscale> u = upscale_for(g, painted.left() - drawn.left())) {
            if (!area.isEmpty()) draw_enlarged(dt, image, from, g, *u, drawn.topLeft(), area);
            return;
        }
    }

    auto& kept = kept_results();
    std::unique_ptr<Scaled> s;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if ((*it)->geo == g) {
            s = std::move(*it);
            kept.erase(it);
            break;
        }
    }
    if (area.isEmpty()) {
        if (s) keep(std::move(s));
        return;
    }
    // The source rows the clipped destination rows are made from, with room for either filter's footprint.
    const QRect box = area.boundingRect().translated(-drawn.topLeft());
    const double k = g.target.height() / g.picture.height();
    const int first = int(std::floor((box.top() - g.target.top()) / k)) - 4;
    const int last = int(std::ceil((box.bottom() + 1 - g.target.top()) / k)) + 4;

    const bool fresh = !s;
    if (fresh) {
        s = std::make_unique<Scaled>();
        s->geo = g;
        s->source = QImage(g.picture, QImage::Format_RGB32);
        s->result = QImage(g.drawn, QImage::Format_RGB32);
        if (s->source.isNull() || s->result.isNull()) return;
        if (g.keyed) prepare_key_tables(*s);
    }
    update(*s, image, from, fresh, first, last);
    copy_out(dt, s->result, drawn.topLeft(), area);
    if (qint64(g.drawn.width()) * g.drawn.height() >= kMinKeptPixels) keep(std::move(s));
}

}  // namespace winport::gdi
