// StretchBlt in HALFTONE mode: smooth scaling (bilinear when enlarging, area averaging when shrinking), and on
// a colour-keyed surface the keyed areas kept exactly the nearest-scaled ones.
//
// A skinned window composes its frame on every paint and stretches it whole, though from one paint to the
// next only a few cells change. So the last results are kept per thread: the source pixels last scaled and
// what they gave. A stretch looks only at the source rows that reach the destination's clip, compares them
// with the kept ones and scales again only the rows that changed. The kept result is always the scaling of
// the kept source (rows outside the clip may be older, but they agree with each other), and the result
// depends only on the source pixels and the geometry, never on what the destination held, so the pixels
// drawn are always the ones a fresh scaling would give.
#include "gdi_private.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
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

// How many bands `rows` rows of `width` pixels are shared out to, for work of about one pass over them.
int bands_for(int rows, int width)
{
    if (rows <= 1) return 1;
    const qint64 pixels = qint64(rows) * std::max(width, 1);
    const int wanted = int(std::min<qint64>(pixels / kPixelsPerThread, rows));
    return std::max(1, std::min({wanted, kMaxThreads, QThread::idealThreadCount()}));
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
    struct Shared {
        std::atomic<int> next{0}, done{0};
        std::mutex mu;
        std::condition_variable all_done;
    };
    const auto shared = std::make_shared<Shared>();
    // A pool thread that starts after every band is taken finds none and never touches `f`.
    const auto work = [shared, bands, first, &f] {
        for (int i; (i = shared->next.fetch_add(1)) < bands;) {
            f(i, first(i), first(i + 1) - 1);
            if (shared->done.fetch_add(1) + 1 == bands) {
                std::lock_guard<std::mutex> lock(shared->mu);
                shared->all_done.notify_all();
            }
        }
    };
    for (int i = 1; i < bands; ++i) QThreadPool::globalInstance()->start(work);
    work();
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

struct Scaled {
    Geometry geo;
    QImage source;  // the source pixels the result was made from
    QImage result;  // geo.drawn in size
    // Keyed stretches: key-coloured runs of each source row as [first, last] pairs, and the footprints of
    // the destination rows and columns (index = destination pixel in `result`; invalid outside the dest).
    std::vector<std::vector<int>> key_runs;
    std::vector<Span> rows, cols;
    std::vector<int> col_first, col_last;  // cols[].first / .last, for searching (both never decrease)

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

void prepare_key_tables(Scaled& s)
{
    const Geometry& g = s.geo;
    s.key_runs.assign(size_t(g.picture.height()), {});
    s.rows = spans(g.drawn.height(), g.dest.top(), g.dest.height(), g.source.height(), g.offset.y(),
                   g.picture.height());
    s.cols = spans(g.drawn.width(), g.dest.left(), g.dest.width(), g.source.width(), g.offset.x(),
                   g.picture.width());
    // Columns left of the destination match no source column, those right of it only columns past the
    // picture: both lists then never decrease, and for the destination's columns they are exact.
    s.col_first.resize(s.cols.size());
    s.col_last.resize(s.cols.size());
    for (size_t x = 0; x < s.cols.size(); ++x) {
        const qint64 d = qint64(x) - g.dest.left();
        int first = 0, last = -1;
        if (d >= g.dest.width()) {
            first = last = g.picture.width();
        } else if (d >= 0) {
            first = s.cols[x].first;
            last = s.cols[x].last;
        }
        s.col_first[x] = x ? std::max(first, s.col_first[x - 1]) : first;
        s.col_last[x] = x ? std::max(last, s.col_last[x - 1]) : last;
    }
}

void find_key_runs(Scaled& s, int y)
{
    std::vector<int>& runs = s.key_runs[size_t(y)];
    runs.clear();
    const QRgb key = s.geo.key & 0xFFFFFF;
    const QRgb* const line = reinterpret_cast<const QRgb*>(s.source.constScanLine(y));
    const QRgb* const end = line + s.source.width();
    const QRgb* p = line;
    while (p != end) {
        while (p != end && ((*p ^ key) & 0xFFFFFF) != 0) ++p;
        if (p == end) break;
        const QRgb* run = p;
        while (p != end && ((*p ^ key) & 0xFFFFFF) == 0) ++p;
        runs.push_back(int(run - line));
        runs.push_back(int(p - line) - 1);
    }
}

// Every destination pixel of rows [y0, y1] whose source footprint holds a key-coloured pixel takes its
// nearest source pixel instead, so keyed areas are exactly the nearest-scaled ones and no blend of key and
// picture (a key-tinted fringe on screen) appears.
void keep_key_exact(Scaled& s, int y0, int y1, uchar* result_bits)
{
    std::vector<std::pair<int, int>> ranges;
    for (int y = y0; y <= y1; ++y) {
        const Span& sy = s.rows[size_t(y)];
        if (!sy.valid()) continue;
        ranges.clear();
        for (int r = sy.first; r <= sy.last; ++r) {
            const std::vector<int>& runs = s.key_runs[size_t(r)];
            for (size_t i = 0; i < runs.size(); i += 2) {
                // Destination columns whose footprint [first, last] meets the run [a, b].
                int lo = int(std::lower_bound(s.col_last.begin(), s.col_last.end(), runs[i]) - s.col_last.begin());
                int hi = int(std::upper_bound(s.col_first.begin(), s.col_first.end(), runs[i + 1]) -
                             s.col_first.begin()) - 1;
                if (lo <= hi) ranges.emplace_back(lo, hi);
            }
        }
        if (ranges.empty()) continue;
        std::sort(ranges.begin(), ranges.end());
        const QRgb* in = reinterpret_cast<const QRgb*>(s.source.constScanLine(sy.nearest));
        QRgb* out = reinterpret_cast<QRgb*>(result_bits + qsizetype(y) * s.result.bytesPerLine());
        int done = -1;  // columns up to here are already set
        for (const auto& [lo, hi] : ranges) {
            for (int x = std::max(lo, done + 1); x <= hi; ++x) {
                const Span& sx = s.cols[size_t(x)];
                if (sx.valid()) out[x] = in[sx.nearest];
            }
            done = std::max(done, hi);
        }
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
    const int bands = rows < kRowsPerThread ? 1 : std::min({kMaxThreads, rows / (kRowsPerThread / 2),
                                                            std::max(1, QThread::idealThreadCount())});
    for_bands(y0, rows, bands, [&band](int, int b0, int b1) { band(b0, b1); });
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

// Copies `area` (target image coordinates) from `result` (whose (0, 0) is at `at`) to the target and tells
// the surface only about the pixels that changed: a window repainted with the same picture then has nothing
// to show again, and its colour-key shape nothing to rebuild.
void copy_out(const Target& dt, const QImage& result, QPoint at, const QRegion& area)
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
        const int bands = bands_for(r.height(), r.width());
        std::vector<Band> found(static_cast<size_t>(bands));
        for_bands(r.top(), r.height(), bands, [&](int b, int y0, int y1) {
            Band& band = found[size_t(b)];
            QRect run;
            for (int y = y0; y <= y1; ++y) {
                const QRgb* in = reinterpret_cast<const QRgb*>(result.constScanLine(y - at.y())) + (r.left() - at.x());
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

    auto& kept = kept_results();
    std::unique_ptr<Scaled> s;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if ((*it)->geo == g) {
            s = std::move(*it);
            kept.erase(it);
            break;
        }
    }
    // Bilinear scaling paints the pixels whose centres the target covers.
    QRect painted = drawn;
    if (g.enlarging)
        painted = QRect(QPoint(int(std::ceil(target.left() - 0.5)), int(std::ceil(target.top() - 0.5))),
                        QPoint(int(std::ceil(target.right() - 0.5)) - 1, int(std::ceil(target.bottom() - 0.5)) - 1));
    const QRegion area = dt.clip.intersected(painted & drawn);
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
