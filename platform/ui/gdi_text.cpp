// Fonts and text: CreateFontW, DrawTextW, TextOutW, ExtTextOutW, text extents and metrics.
//
// A font's face is chosen per text, so that one text (and so one line) is drawn in one face: Hangul in
// NanumBarunGothic, other CJK text in WenQuanYi Micro Hei, the rest in Liberation Sans (or the LOGFONT's face
// when it is installed). The narrower faces of their families (Liberation Sans has the widths of Windows'
// Arial): the captions were laid out for Windows' fonts and must not be cut. Height follows Windows: negative = character (em) height in pixels, positive = cell height.
#include "gdi_private.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace winport::gdi {

namespace {

enum TextKind { kLatin = 0, kHangul = 1, kCjk = 2 };

// The program's faces for Hangul and for other CJK text.
constexpr char16_t kHangulFace[] = u"NanumBarunGothic";
constexpr char16_t kCjkFace[] = u"WenQuanYi Micro Hei";

bool is_hangul(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}

// By UTF-16 units: a surrogate (paired or not) is no Hangul and lies above 0x2E80, as does the code point of
// any pair, so the units decide as the code points would.
TextKind kind_of(const char16_t* text, qsizetype length)
{
    bool cjk = false;
    for (qsizetype i = 0; i < length; ++i) {
        if (is_hangul(text[i])) return kHangul;
        if (text[i] >= 0x2E80) cjk = true;  // ideographs, kana, CJK punctuation, full-width forms
    }
    return cjk ? kCjk : kLatin;
}

TextKind kind_of(const QString& text) { return kind_of(reinterpret_cast<const char16_t*>(text.utf16()), text.size()); }

QString face_of(const LOGFONTW& lf)
{
    int n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    return QString::fromUtf16(lf.lfFaceName, n);
}

QString family_for(const LOGFONTW& lf, TextKind kind)
{
    if (kind == kHangul) return QString::fromUtf16(kHangulFace);
    if (kind == kCjk) return QString::fromUtf16(kCjkFace);
    QString face = face_of(lf);
    if (!face.isEmpty() && QFontDatabase::hasFamily(face)) return face;
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return QStringLiteral("DejaVu Sans Mono");
    return QStringLiteral("Liberation Sans");
}

QFont make_qfont(const LOGFONTW& lf, TextKind kind)
{
    QFont f(family_for(lf, kind));
    int px;
    if (lf.lfHeight < 0) {
        px = lf.lfHeight == INT32_MIN ? 4096 : -lf.lfHeight;
    } else {
        // A cell height (ascent + descent); 0 asks for the default height.
        int cell = lf.lfHeight ? lf.lfHeight : 16;
        QFont probe = f;
        probe.setPixelSize(256);
        QFontMetricsF m(probe);
        qreal ratio = (m.ascent() + m.descent()) / 256.0;
        px = ratio > 0 ? qRound(cell / ratio) : cell;
    }
    f.setPixelSize(std::clamp(px, 1, 4096));
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(int(lf.lfWeight), 100, 900);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setKerning(false);  // GDI places glyphs by their advances alone
    if (lf.lfQuality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Glyphs blended without a painter. Qt's raster engine draws a small glyph onto an RGB32 image from its glyph
// cache, one glyph after the other, blending the glyph's coverage a (0..255) into each pixel d with the opaque
// pen colour c: c * a + d * (255 - a), each product rounded on its own as its BYTE_MUL rounds (a = 0 leaves
// the pixel, a = 255 gives the colour). That blend goes a pixel at a time and costs a painter per call; a
// caption's own glyphs, blended here, cost a fraction of it. The same pixels: a line is blended here only once
// a drawing by Qt was matched by this blend (see TextLayout::draw_and_match).
inline uint byte_mul(uint x, uint a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return uint(t) | uint(t >> 24);
}

inline uint blend_coverage(uint dest, uint color, uint a) { return byte_mul(color, a) + byte_mul(dest, 255 - a); }

#ifdef __SSE2__
// byte_mul on eight 16-bit channels (each product fits 16 bits, and so does the rounding sum).
inline __m128i byte_mul8(__m128i x, __m128i a)
{
    const __m128i t = _mm_mullo_epi16(x, a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

// Blends `n` pixels of coverage into `dest`, four at a time.
void blend_span(QRgb* dest, const uchar* coverage, int n, QRgb color)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
    for (; i + 4 <= n; i += 4) {
        uint32_t a4;
        std::memcpy(&a4, coverage + i, 4);
        if (a4 == 0) continue;
        if (a4 == 0xFFFFFFFFu) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_set1_epi32(int(color)));
            continue;
        }
        __m128i a = _mm_cvtsi32_si128(int(a4));
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);  // each pixel's coverage in its four bytes
        const __m128i a_lo = _mm_unpacklo_epi8(a, zero), a_hi = _mm_unpackhi_epi8(a, zero);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i lo = _mm_add_epi16(byte_mul8(c, a_lo),
                                         byte_mul8(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, a_lo)));
        const __m128i hi = _mm_add_epi16(byte_mul8(c, a_hi),
                                         byte_mul8(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, a_hi)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        if (coverage[i]) dest[i] = blend_coverage(dest[i], color, coverage[i]);
}

// The coverage of a line's glyphs as the raster engine blends it, in drawing order: each glyph's box relative
// to the point its run is drawn at, and where its rows (box.width() bytes each) start in `coverage`.
struct GlyphMasks {
    struct Glyph {
        QRect box;
        size_t start;
    };
    std::vector<Glyph> glyphs;
    std::vector<uchar> coverage;  // one block: the glyphs are blended together
};

// Blends glyph masks, in order, into `image` with the run drawn at `at` (image coordinates), inside `clip`.
void blend_masks(QImage& image, const GlyphMasks& masks, QPoint at, const QRegion& clip, QRgb color)
{
    // The pixels under a caption were most likely written last on other threads (the stretch of the picture
    // behind it): all their cache lines asked for at once, the waits overlap instead of coming row by row.
    QRect under;
    for (const GlyphMasks::Glyph& m : masks.glyphs) under |= m.box;
    under = under.translated(at) & clip.boundingRect();
    for (int y = under.top(); y <= under.bottom(); ++y) {
        const uchar* first = image.constScanLine(y) + 4 * size_t(under.left());
        const uchar* last = first + 4 * size_t(under.width() - 1);
        for (const uchar* p = first; p < last; p += 64) __builtin_prefetch(p);
        __builtin_prefetch(last);
    }
    for (const GlyphMasks::Glyph& m : masks.glyphs) {
        const QRect box = m.box.translated(at);
        for (const QRect& r : clip) {
            const QRect part = box & r;
            if (part.isEmpty()) continue;
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const uchar* from = masks.coverage.data() + m.start + size_t(y - box.top()) * size_t(box.width()) +
                                    (part.left() - box.left());
                blend_span(reinterpret_cast<QRgb*>(image.scanLine(y)) + part.left(), from, part.width(), color);
            }
        }
    }
}

// The glyphs of `runs` (to be drawn at an integer point) as a painter on an image draws them, each in a cell
// of its own, in white on black: there the blend above leaves the coverage itself in every channel. Each
// glyph keeps the fraction of its position (the engine picks a sub-pixel rendering by it). None where the
// raster engine does not draw glyph by glyph from its glyph cache (glyphs over 64 pixels are filled as one
// path), when a glyph reaches its cell's edge, shows colours of its own (colour fonts, sub-pixel coverage), or
// the runs carry decorations.
std::optional<GlyphMasks> capture_masks(const QList<QGlyphRun>& runs)
{
    static const bool cache_size_set = qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE");
    if (cache_size_set) return std::nullopt;
    constexpr int kPad = 4;  // room for antialiasing and overhangs around the font's glyph box
    struct Cell {
        QRect rect;     // in the scratch image
        QPoint origin;  // where the glyph's run would be drawn to put it in the cell
    };
    std::vector<Cell> cells;
    QList<QGlyphRun> spread;  // the runs, their glyphs moved into the cells
    int width = 0, height = 0;
    for (const QGlyphRun& run : runs) {
        if (run.flags() != QGlyphRun::GlyphRunFlags() || !run.rawFont().isValid() || run.rawFont().pixelSize() > 64)
            return std::nullopt;
        const QList<QPointF> positions = run.positions();
        if (run.glyphIndexes().size() != positions.size()) return std::nullopt;
        // Room for the font's glyphs (a glyph's own box would cost loading its outline).
        const QRawFont font = run.rawFont();
        const int ascent = int(std::ceil(font.ascent())), descent = int(std::ceil(font.descent()));
        const int wide = int(std::ceil(font.maxCharWidth()));
        if (ascent < 0 || descent < 0 || wide < 0 || ascent + descent > 4096 || wide > 4096) return std::nullopt;
        QList<QPointF> moved;
        moved.reserve(positions.size());
        for (const QPointF& p : positions) {
            Cell c;
            c.rect = QRect(width, 0, wide + 2 * kPad, ascent + descent + 2 * kPad);
            const QPoint whole(int(std::floor(p.x())), int(std::floor(p.y())));
            c.origin = QPoint(width + kPad, kPad + ascent) - whole;
            moved.push_back(p + QPointF(c.origin));
            width += c.rect.width();
            height = std::max(height, c.rect.height());
            cells.push_back(c);
        }
        QGlyphRun r = run;
        r.setPositions(moved);
        spread.push_back(r);
    }
    GlyphMasks masks;
    if (cells.empty()) return masks;
    // Kept from call to call, with the raster engine Qt makes for it.
    thread_local QImage scratch;
    if (scratch.width() < width || scratch.height() < height)
        scratch = QImage(std::max(width, scratch.width()), std::max(height, scratch.height()), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) std::memset(scratch.scanLine(y), 0, 4 * size_t(width));
    {
        QPainter p(&scratch);
        p.setPen(QColor(Qt::white));
        for (const QGlyphRun& r : spread) p.drawGlyphRun(QPointF(0, 0), r);
    }
    const uchar* bits = scratch.constBits();
    const qsizetype stride = scratch.bytesPerLine();
    std::vector<QRect> inks;  // in the scratch image; empty for a space
    size_t bytes = 0;
    for (const Cell& c : cells) {
        // The ink: rows, then columns, holding a pixel that is not black.
        int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
        for (int y = c.rect.top(); y <= c.rect.bottom(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(bits + y * stride);
            QRgb any = 0;
            for (int x = c.rect.left(); x <= c.rect.right(); ++x) any |= line[x];
            if (!(any & 0xFFFFFF)) continue;
            top = std::min(top, y), bottom = y;
            int l = c.rect.left(), r = c.rect.right();
            while (!(line[l] & 0xFFFFFF)) ++l;
            while (!(line[r] & 0xFFFFFF)) --r;
            left = std::min(left, l), right = std::max(right, r);
        }
        inks.push_back(top > bottom ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)));
        // Ink on the edge may belong to (or run into) the next cell.
        if (top <= bottom &&
            (left == c.rect.left() || top == c.rect.top() || right == c.rect.right() || bottom == c.rect.bottom()))
            return std::nullopt;
        bytes += size_t(inks.back().width()) * size_t(inks.back().height());
    }
    masks.coverage.resize(bytes);
    uchar* to = masks.coverage.data();
    QRgb grey = 0;  // not zero where a pixel's channels differ
    for (size_t i = 0; i < cells.size(); ++i) {
        const QRect& ink = inks[i];
        if (ink.isEmpty()) continue;
        masks.glyphs.push_back({ink.translated(-cells[i].origin), size_t(to - masks.coverage.data())});
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(bits + y * stride);
            for (int x = ink.left(); x <= ink.right(); ++x) {
                grey |= (line[x] ^ (line[x] >> 8)) & 0xFFFF;
                *to++ = uchar(line[x]);
            }
        }
    }
    if (grey) return std::nullopt;
    return masks;
}

struct TextPainter {
    QPainter p;
    bool ok = false;
    explicit TextPainter(const Target& t)
    {
        if (!t.image) return;
        ok = p.begin(t.image);
        if (!ok) return;
        p.setClipRegion(t.clip);
        p.translate(t.origin);
    }
};

// A text laid out by DrawTextW's rules.
class TextLayout {
public:
    TextLayout(const QFont& font, const QString& raw, UINT format, int width) : font_(font), fm_(font), format_(format)
    {
        ascent_ = fm_.ascent();
        line_height_ = ascent_ + fm_.descent();
        tab_width_ = 8 * std::max(1, fm_.averageCharWidth());
        strip_prefixes(raw);
        if (format & DT_SINGLELINE) {
            text_.remove(QLatin1Char('\r'));
            text_.remove(QLatin1Char('\n'));
            lines_.push_back(Line{0, int(text_.size())});
        } else {
            split_paragraphs(width);
        }
        for (Line& l : lines_) finish(l);
        if (format & DT_END_ELLIPSIS) add_ellipses(width);
    }

    struct Line {
        Line(int s, int n) : start(s), length(n) {}
        int start;
        int length;
        QString shown;  // the text drawn (with an ellipsis when cut)
        int width = 0;
    };

    int line_height() const { return line_height_; }
    int ascent() const { return ascent_; }
    const std::vector<Line>& lines() const { return lines_; }
    int max_width() const
    {
        int w = 0;
        for (const Line& l : lines_) w = std::max(w, l.width);
        return w;
    }

    int width_of(const QString& s) const
    {
        if (!(format_ & DT_EXPANDTABS)) return fm_.horizontalAdvance(s);
        int x = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            x += fm_.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size()) x = (x / tab_width_ + 1) * tab_width_;
        }
        return x;
    }

    // Whether every line is drawn from its shaped glyphs, which carry their font: the painter's is not used.
    bool drawn_from_glyphs(const QPainter& p) const
    {
        for (const Line& line : lines_)
            if (!glyphs_of(p, line)) return false;
        return true;
    }

    // Whether every line's glyphs were seen drawn by Qt as blend_masks draws them: then the text is drawn
    // without a painter.
    bool blends_alone() const
    {
        if (masks_.size() != lines_.size() || QGuiApplication::layoutDirection() == Qt::RightToLeft) return false;
        for (const LineMasks& m : masks_)
            if (m.state != Blend::Matched) return false;
        return true;
    }

    // Draws the line's glyphs without a painter (blends_alone()): `at` is the line's drawing point in the image.
    void blend(QImage& image, const Line& line, QPoint at, const QRegion& clip, QRgb color) const
    {
        blend_masks(image, masks_[size_t(&line - lines_.data())].masks, at + QPoint(0, ascent_), clip, color);
    }

    // Draws the line with the painter (see draw()). From its second drawing on, until that is settled, also
    // tells whether blend_masks gives the same pixels: the line's masks blended over a copy of what was there,
    // compared with what Qt drew. `at` is the line's drawing point in the image (the painter is translated by
    // at - (x, y)).
    void draw_and_match(QPainter& p, QImage& image, const Line& line, int x, int y, QPoint at, const QRegion& clip,
                        QRgb color) const
    {
        if (image.format() != QImage::Format_RGB32) {
            draw(p, line, x, y);
            return;
        }
        if (masks_.size() != lines_.size()) masks_.assign(lines_.size(), LineMasks());
        LineMasks& m = masks_[size_t(&line - lines_.data())];
        // A line drawn once only is not worth its masks.
        if (m.state == Blend::Unknown && m.drawings++ > 0 && !m.captured) capture(p, line, m);
        const QPoint origin = at + QPoint(0, ascent_);
        QRect ink;
        for (const GlyphMasks::Glyph& g : m.masks.glyphs) ink |= g.box.translated(origin);
        // Only a drawing that shows every glyph whole is compared: then no pixel blend_masks changes goes unseen.
        if (m.state != Blend::Unknown || !m.captured || !QRegion(ink).subtracted(clip).isEmpty()) {
            draw(p, line, x, y);
            return;
        }
        // Qt's pixels around the glyphs too: any it draws where the masks have none differ.
        const QRect area = (ink | QRect(at, QSize(line.width, line_height_))) & clip.boundingRect();
        QImage before = image.copy(area);
        draw(p, line, x, y);
        // Pixels where a wrong blend would show: part coverage over another colour.
        int telling = 0;
        for (const GlyphMasks::Glyph& g : m.masks.glyphs) {
            const QRect box = g.box.translated(origin - area.topLeft());
            for (int gy = 0; gy < box.height(); ++gy) {
                const QRgb* under = reinterpret_cast<const QRgb*>(before.constScanLine(box.top() + gy)) + box.left();
                const uchar* a = m.masks.coverage.data() + g.start + size_t(gy) * size_t(box.width());
                for (int gx = 0; gx < box.width(); ++gx) telling += a[gx] > 0 && a[gx] < 255 && under[gx] != color;
            }
        }
        blend_masks(before, m.masks, origin - area.topLeft(), clip.translated(-area.topLeft()), color);
        bool same = true;
        for (int row = 0; row < area.height() && same; ++row) {
            const uchar* drawn = image.constScanLine(area.top() + row) + 4 * size_t(area.left());
            same = std::memcmp(before.constScanLine(row), drawn, 4 * size_t(area.width())) == 0;
        }
        if (!same)
            m.state = Blend::Refused;
        else if (telling >= kTellingPixels)
            m.state = Blend::Matched;
        else if (++m.tries == kTries)
            m.state = Blend::Refused;  // drawn where a wrong blend would not show, again and again
    }

    void draw(QPainter& p, const Line& line, int x, int y) const
    {
        int baseline = y + ascent_;
        if (const QList<QGlyphRun>* runs = glyphs_of(p, line)) {
            for (const QGlyphRun& run : *runs) p.drawGlyphRun(QPointF(x, baseline), run);
        } else if (format_ & DT_EXPANDTABS) {
            int pos = x;
            const QStringList parts = line.shown.split(QLatin1Char('\t'));
            for (int i = 0; i < parts.size(); ++i) {
                p.drawText(QPoint(pos, baseline), parts[i]);
                pos += fm_.horizontalAdvance(parts[i]);
                if (i + 1 < parts.size()) pos = x + ((pos - x) / tab_width_ + 1) * tab_width_;
            }
        } else {
            p.drawText(QPoint(x, baseline), line.shown);
        }
        // Mnemonic underlines of '&' prefixes.
        for (int u : underlines_) {
            int i = u - line.start;
            if (i < 0 || i >= line.length) continue;
            int ux = x + width_of(line.shown.left(i));
            int uw = fm_.horizontalAdvance(line.shown.mid(i, 1));
            int uy = baseline + std::max(1, fm_.underlinePos());
            p.fillRect(QRect(ux, uy, std::max(1, uw), std::max(1, fm_.lineWidth())), p.pen().color());
        }
    }

private:
    // How a line's glyphs are drawn: by Qt until blend_masks was seen to give the same pixels.
    enum class Blend { Unknown, Matched, Refused };
    struct LineMasks {
        Blend state = Blend::Unknown;
        int drawings = 0;
        bool captured = false;
        int tries = 0;  // comparisons that could not tell
        GlyphMasks masks;
    };
    static constexpr int kTellingPixels = 8;
    static constexpr int kTries = 4;

    void capture(const QPainter& p, const Line& line, LineMasks& m) const
    {
        m.captured = true;
        const QList<QGlyphRun>* runs = glyphs_of(p, line);
        bool underlined = false;
        for (int u : underlines_) underlined = underlined || (u >= line.start && u < line.start + line.length);
        std::optional<GlyphMasks> made;
        if (runs && !underlined) made = capture_masks(*runs);
        if (!made) {
            m.state = Blend::Refused;
            return;
        }
        m.masks = std::move(*made);
        if (m.masks.glyphs.empty()) m.state = Blend::Matched;  // nothing to draw either way
    }

    // A line's glyphs as QPainter::drawText would shape and place them (positions relative to the start of
    // its baseline), shaped on its first drawing only: a kept layout is drawn again on every paint. None
    // where drawText does more than place glyphs (tabs, decorations, another direction).
    const QList<QGlyphRun>* glyphs_of(const QPainter& p, const Line& line) const
    {
        const Qt::LayoutDirection direction = p.layoutDirection();
        if ((format_ & DT_EXPANDTABS) || font_.underline() || font_.strikeOut() || font_.overline() ||
            direction == Qt::RightToLeft || p.transform().type() > QTransform::TxTranslate)
            return nullptr;
        const size_t i = size_t(&line - lines_.data());
        if (i >= lines_.size()) return nullptr;
        if (glyphs_.size() != lines_.size()) glyphs_.assign(lines_.size(), std::nullopt);
        std::optional<QList<QGlyphRun>>& runs = glyphs_[i];
        if (!runs) {
            // Left-to-right text only: right-to-left runs and line breaks are left to drawText.
            for (QChar c : line.shown) {
                const QChar::Direction d = c.direction();
                if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN || d == QChar::DirRLE ||
                    d == QChar::DirRLO || d == QChar::DirRLI || d == QChar::DirFSI || d == QChar::DirB ||
                    c == QChar::LineSeparator)
                    return nullptr;
            }
            QTextLayout shaped(line.shown, font_);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(direction);
            shaped.setTextOption(option);
            shaped.beginLayout();
            QTextLine l = shaped.createLine();
            if (l.isValid()) l.setNumColumns(int(line.shown.size()));
            shaped.endLayout();
            QList<QGlyphRun> made = l.isValid() ? shaped.glyphRuns() : QList<QGlyphRun>();
            const qreal base = l.isValid() ? l.y() + l.ascent() : 0;
            for (QGlyphRun& run : made) {
                QList<QPointF> at = run.positions();
                for (QPointF& q : at) q.ry() -= base;
                run.setPositions(at);
            }
            runs = std::move(made);
        }
        return &*runs;
    }

    void strip_prefixes(const QString& raw)
    {
        if (format_ & DT_NOPREFIX) {
            text_ = raw;
        } else {
            text_.reserve(raw.size());
            for (int i = 0; i < raw.size(); ++i) {
                if (raw[i] != QLatin1Char('&')) {
                    text_.append(raw[i]);
                } else if (i + 1 < raw.size()) {
                    ++i;  // "&&" is a literal '&'; "&x" underlines x
                    if (raw[i] != QLatin1Char('&') && !(format_ & DT_HIDEPREFIX))
                        underlines_.push_back(int(text_.size()));
                    text_.append(raw[i]);
                }
            }
        }
        if (!(format_ & DT_EXPANDTABS)) text_.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }

    void split_paragraphs(int width)
    {
        int start = 0;
        const int n = int(text_.size());
        for (int i = 0; i <= n; ++i) {
            if (i < n && text_[i] != QLatin1Char('\r') && text_[i] != QLatin1Char('\n')) continue;
            if (i == n && start == n) break;  // a closing line break starts no further line
            if (format_ & DT_WORDBREAK)
                wrap(start, i - start, width);
            else
                lines_.push_back(Line{start, i - start});
            if (i < n && text_[i] == QLatin1Char('\r') && i + 1 < n && text_[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }

    int trimmed_length(int start, int length) const
    {
        while (length > 0 && text_[start + length - 1].isSpace()) --length;
        return length;
    }

    // Breaks one paragraph at word boundaries (Unicode line breaking, so CJK text breaks between characters);
    // a word wider than the rectangle stays whole on its own line.
    void wrap(int start, int length, int width)
    {
        if (length == 0) {
            lines_.push_back(Line{start, 0});
            return;
        }
        std::vector<int> breaks;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text_.mid(start, length));
        for (int b = finder.toNextBoundary(); b != -1; b = finder.toNextBoundary())
            if (b > 0 && b <= length) breaks.push_back(b);
        if (breaks.empty() || breaks.back() != length) breaks.push_back(length);
        auto fits = [&](int from, int to) {
            return width_of(text_.mid(start + from, trimmed_length(start + from, to - from))) <= width;
        };
        int line_start = 0;
        size_t i = 0;
        while (line_start < length) {
            int end = -1;
            for (; i < breaks.size() && (breaks[i] <= line_start || fits(line_start, breaks[i])); ++i)
                if (breaks[i] > line_start) end = breaks[i];
            if (end < 0) end = breaks[i++];  // the first word alone is too wide
            lines_.push_back(Line{start + line_start, trimmed_length(start + line_start, end - line_start)});
            line_start = end;
        }
    }

    void finish(Line& l) const
    {
        l.shown = text_.mid(l.start, l.length);
        l.width = width_of(l.shown);
    }

    void add_ellipses(int width)
    {
        static const QString kDots = QStringLiteral("...");
        for (Line& l : lines_) {
            if (l.width <= width) continue;
            // Longest start of the line that still fits with the dots.
            int lo = 0, hi = int(l.shown.size());
            while (lo < hi) {
                int mid = (lo + hi + 1) / 2;
                if (width_of(l.shown.left(mid) + kDots) <= width)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            if (lo > 0 && l.shown[lo - 1].isHighSurrogate()) --lo;
            l.length = lo;
            l.shown = l.shown.left(lo) + kDots;
            l.width = width_of(l.shown);
        }
    }

    QFont font_;
    QFontMetrics fm_;
    UINT format_;
    int ascent_ = 0;
    int line_height_ = 0;
    int tab_width_ = 8;
    mutable std::vector<std::optional<QList<QGlyphRun>>> glyphs_;  // by line, once drawn
    mutable std::vector<LineMasks> masks_;                          // by line, once drawn
    QString text_;
    std::vector<int> underlines_;  // indices into text_
    std::vector<Line> lines_;
};

std::shared_ptr<Font> font_of(const std::shared_ptr<Dc>& dc) { return dc->state.font.ptr(); }

// Layouts already made, per thread (fonts are not shared between threads): a skinned window draws the same
// captions on every paint, and fits each one by measuring it in several sizes first. A layout depends only
// on the font's description, the text, the format's layout flags and (for breaking and ellipses) the width.
constexpr UINT kLayoutFlags =
    DT_SINGLELINE | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX | DT_HIDEPREFIX | DT_EXPANDTABS;

struct LayoutKey {
    LOGFONTW lf;
    TextKind kind;
    UINT format;
    int width;
    QString text;

    bool operator==(const LayoutKey& o) const
    {
        return kind == o.kind && format == o.format && width == o.width && std::memcmp(&lf, &o.lf, sizeof lf) == 0 &&
               text == o.text;
    }
};

struct LayoutKeyHash {
    size_t operator()(const LayoutKey& k) const
    {
        size_t h = qHash(k.text);
        h ^= qHashBits(&k.lf, sizeof k.lf) + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= size_t(k.format) * 31 + size_t(k.width) * 131 + size_t(k.kind);
        return h;
    }
};

constexpr size_t kMaxLayouts = 4096;

// `text` may lie over the caller's characters (QString::fromRawData): a new layout keeps a copy of its own.
const TextLayout& layout_of(const Font& font, TextKind kind, const QFont& qfont, const QString& text, UINT format,
                            int width)
{
    using Layouts = std::unordered_map<LayoutKey, std::unique_ptr<const TextLayout>, LayoutKeyHash>;
    thread_local Layouts layouts;
    // The last one found: a caption is measured, then drawn with the same font (no hashing the second time).
    thread_local Layouts::const_pointer last = nullptr;
    format &= kLayoutFlags;
    // The width changes nothing unless lines are broken or cut.
    const int keyWidth = (format & (DT_WORDBREAK | DT_END_ELLIPSIS)) ? width : 0;
    LayoutKey key{font.lf, kind, format, keyWidth, text};
    if (last && last->first == key) return *last->second;
    auto it = layouts.find(key);
    if (it == layouts.end()) {
        if (layouts.size() >= kMaxLayouts) layouts.clear();
        key.text = QString(text.unicode(), text.size());
        auto made = std::make_unique<const TextLayout>(qfont, key.text, format, width);
        it = layouts.emplace(std::move(key), std::move(made)).first;
    }
    last = &*it;
    return *it->second;
}

const QFont& resolve_font_of_kind(Font& font, TextKind kind)
{
    if (const QFont* made = font.resolved[kind].load(std::memory_order_acquire)) return *made;
    ensure_application();
    std::lock_guard<std::mutex> g(font.cache_lock);
    std::unique_ptr<QFont>& slot = font.cache[kind];
    if (!slot) {
        slot = std::make_unique<QFont>(make_qfont(font.lf, kind));
        font.resolved[kind].store(slot.get(), std::memory_order_release);
    }
    return *slot;
}

}  // namespace

const QFont& resolve_font(Font& font, const QString& text) { return resolve_font_of_kind(font, kind_of(text)); }

QStringList fallback_faces(const QString& text)
{
    const QString hangul = QString::fromUtf16(kHangulFace), cjk = QString::fromUtf16(kCjkFace);
    return kind_of(text) == kCjk ? QStringList{cjk, hangul} : QStringList{hangul, cjk};
}

QFont font_for_text(HFONT hfont, const QString& text)
{
    std::shared_ptr<Font> font = lookup_as<Font>(hfont, OBJ_FONT);
    if (!font) return QFont();
    return resolve_font(*font, text);
}

}  // namespace winport::gdi

using namespace winport::gdi;

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->lf = *lf;
    font->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(insert_object(font));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                         DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCWSTR face)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strike_out);
    lf.lfCharSet = BYTE(charset);
    lf.lfOutPrecision = BYTE(out_precision);
    lf.lfClipPrecision = BYTE(clip_precision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch_and_family);
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return 0;
    if (!rect || (!text && count != 0) || count < -1) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (count == 0 || !text[0]) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    if (count < 0) {
        count = 0;
        while (text[count]) ++count;
    }
    // Over the caller's characters: a layout already made is found without copying them.
    const QString str = QString::fromRawData(reinterpret_cast<const QChar*>(text), count);
    const std::shared_ptr<Font> dc_font = font_of(dc);
    const TextKind kind = kind_of(text, count);
    const QFont& font = resolve_font_of_kind(*dc_font, kind);
    const int width = std::max(0, int(rect->right - rect->left));
    const TextLayout& layout = layout_of(*dc_font, kind, font, str, format, width);
    const int line_h = layout.line_height();
    const int total = line_h * int(layout.lines().size());

    if (format & DT_CALCRECT) {
        rect->right = rect->left + layout.max_width();
        rect->bottom = rect->top + total;
        return total;
    }

    // Vertical placement applies to single lines only, as on Windows.
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - line_h) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - line_h;
    }
    const bool placed = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
    const int returned = placed ? y - rect->top + total : total;

    Target t = target_of(*dc);
    if (!t.image) return returned;
    // The pixels the text may change (image coordinates): the DC's clip, within the rectangle unless DT_NOCLIP.
    QRegion clip = t.clip;
    if (!(format & DT_NOCLIP)) {
        const QRect box = to_qrect(rect->left, rect->top, rect->right, rect->bottom);
        if (box.isEmpty()) return returned;
        clip &= box.translated(t.origin);
    }
    if (clip.isEmpty()) return returned;
    const QRgb color = to_qrgb(dc->state.text_color);
    const bool opaque = dc->state.bk_mode == OPAQUE;
    auto line_x = [&](const TextLayout::Line& line) {
        if (format & DT_CENTER) return int(rect->left + (width - line.width) / 2);
        if (format & DT_RIGHT) return int(rect->right - line.width);
        return int(rect->left);
    };
    QRect drawn;
    if (t.image->format() == QImage::Format_RGB32 && layout.blends_alone()) {
        // A painter costs more than the blend of a caption's few glyphs.
        const QRgb bk = to_qrgb(dc->state.bk_color);
        for (const TextLayout::Line& line : layout.lines()) {
            const int x = line_x(line);
            const QRect cell(x, y, line.width, line_h);
            if (opaque) {
                for (const QRect& r : clip.intersected(cell.translated(t.origin)))
                    for (int row = r.top(); row <= r.bottom(); ++row) {
                        QRgb* to = reinterpret_cast<QRgb*>(t.image->scanLine(row)) + r.left();
                        std::fill(to, to + r.width(), bk);
                    }
            }
            layout.blend(*t.image, line, t.origin + QPoint(x, y), clip, color);
            drawn |= cell;
            y += line_h;
        }
        t.changed(clip.intersected(drawn.translated(t.origin)).boundingRect());
        return returned;
    }
    QPainter p;
    if (!p.begin(t.image)) return returned;
    // One rectangle (the usual case) is the raster engine's cheapest clip; the pixels are the same.
    if (clip.rectCount() == 1)
        p.setClipRect(clip.boundingRect());
    else
        p.setClipRegion(clip);
    p.translate(t.origin);
    if (!layout.drawn_from_glyphs(p)) p.setFont(font);
    p.setPen(QColor(color));
    for (const TextLayout::Line& line : layout.lines()) {
        const int x = line_x(line);
        const QRect cell(x, y, line.width, line_h);
        if (opaque) p.fillRect(cell, QColor(to_qrgb(dc->state.bk_color)));
        layout.draw_and_match(p, *t.image, line, x, y, t.origin + QPoint(x, y), clip, color);
        drawn |= cell;
        y += line_h;
    }
    p.end();
    t.changed(clip.intersected(drawn.translated(t.origin)).boundingRect());
    return returned;
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    if (count && !text) return fail(ERROR_INVALID_PARAMETER);
    if (dx && count) return unsupported("ExtTextOutW with character spacing");
    Target t = target_of(*dc);
    QRect box = rect ? to_qrect(rect->left, rect->top, rect->right, rect->bottom) : QRect();
    if (rect && (options & ETO_OPAQUE)) fill_rect(t, box, to_qrgb(dc->state.bk_color));
    if (!count) return TRUE;
    const QString str = QString::fromUtf16(text, qsizetype(count));
    const std::shared_ptr<Font> dc_font = font_of(dc);
    const QFont& font = resolve_font(*dc_font, str);
    QFontMetrics fm(font);
    QRect cell(x, y, fm.horizontalAdvance(str), fm.ascent() + fm.descent());
    TextPainter tp(t);
    if (!tp.ok) return TRUE;
    QPainter& p = tp.p;
    if (rect && (options & ETO_CLIPPED)) {
        if (box.isEmpty()) return TRUE;
        p.setClipRect(box, Qt::IntersectClip);
        cell &= box;
    }
    if (dc->state.bk_mode == OPAQUE) p.fillRect(cell, QColor(to_qrgb(dc->state.bk_color)));
    p.setFont(font);
    p.setPen(QColor(to_qrgb(dc->state.text_color)));
    p.drawText(QPoint(x, y + fm.ascent()), str);
    p.end();
    t.changed(t.clip.intersected(cell.translated(t.origin)).boundingRect());
    return TRUE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count)
{
    if (count < 0) return fail(ERROR_INVALID_PARAMETER);
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    if (!size || count < 0 || (count && !text)) return fail(ERROR_INVALID_PARAMETER);
    const QString str = QString::fromUtf16(text ? text : u"", count);
    QFontMetrics fm(resolve_font(*font_of(dc), str));
    size->cx = fm.horizontalAdvance(str);
    size->cy = fm.ascent() + fm.descent();
    return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    if (!tm) return fail(ERROR_INVALID_PARAMETER);
    std::shared_ptr<Font> font = font_of(dc);
    const QFont& qf = resolve_font(*font, QString());
    QFontMetrics fm(qf);
    *tm = TEXTMETRICW{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = std::max(0, int(tm->tmHeight) - qf.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font->lf.lfWeight == FW_DONTCARE ? FW_NORMAL : font->lf.lfWeight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = font->lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = font->lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = font->lf.lfStrikeOut ? 1 : 0;
    tm->tmPitchAndFamily = font->lf.lfPitchAndFamily;
    tm->tmCharSet = font->lf.lfCharSet;
    return TRUE;
}
