// Pixel rules of fills, rectangles, lines and copies, and drawing through a window-style surface.
#include "gdi_internal.h"
#include "gdi_test_util.h"

#include <QImage>
#include <QPainter>

#include <cstdint>

#include <memory>
#include <optional>
#include <string>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Rectangle fills [left, right) x [top, bottom): the outline in the pen, the inside in the brush.
TEST(GdiDraw, RectangleAndFillEdges)
{
    struct Case {
        const char* name;
        int pen_style;
        bool null_brush;
        // Expected colour at x = 2 (left edge), 3 (inside), 7 (right edge), 8 (right, outside) on row 4, and
        // at (4, 6) (bottom edge row).
        COLORREF left, inside, right, outside, bottom;
    };
    const Case cases[] = {
        {"pen and brush", PS_SOLID, false, kRed, kBlue, kRed, kWhite, kRed},
        {"null pen: one pixel less right and bottom", PS_NULL, false, kBlue, kBlue, kWhite, kWhite, kWhite},
        {"null brush: outline only", PS_SOLID, true, kRed, kWhite, kRed, kWhite, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemDc m(12, 10);
        HPEN pen = CreatePen(c.pen_style, 1, kRed);
        HBRUSH brush = CreateSolidBrush(kBlue);
        HGDIOBJ old_pen = SelectObject(m.dc(), pen);
        HGDIOBJ old_brush = SelectObject(m.dc(), c.null_brush ? GetStockObject(NULL_BRUSH) : brush);
        EXPECT_TRUE(Rectangle(m.dc(), 2, 1, 8, 7));
        EXPECT_EQ(m.at(2, 4), c.left);
        EXPECT_EQ(m.at(3, 4), c.inside);
        EXPECT_EQ(m.at(7, 4), c.right);
        EXPECT_EQ(m.at(8, 4), c.outside);
        EXPECT_EQ(m.at(4, 6), c.bottom);
        EXPECT_EQ(m.at(4, 7), kWhite);
        EXPECT_EQ(m.at(1, 4), kWhite);
        SelectObject(m.dc(), old_pen);
        SelectObject(m.dc(), old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

TEST(GdiDraw, FillAndFrameStayInsideAndClipAtTheBitmapEdge)
{
    MemDc m(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT inside{2, 3, 5, 6};
    FillRect(m.dc(), &inside, red);
    EXPECT_EQ(m.count([](COLORREF c) { return c == kRed; }), 3 * 3);
    EXPECT_EQ(m.at(4, 5), kRed);
    EXPECT_EQ(m.at(5, 5), kWhite);
    RECT past{-5, -5, 3, 200};  // partly outside the bitmap
    EXPECT_TRUE(FillRect(m.dc(), &past, red));
    EXPECT_EQ(m.at(0, 9), kRed);
    EXPECT_EQ(m.at(3, 0), kWhite);

    MemDc f(10, 10);
    RECT frame{1, 1, 6, 5};
    FrameRect(f.dc(), &frame, red);
    EXPECT_EQ(f.count([](COLORREF c) { return c == kRed; }), 2 * 5 + 2 * 2);
    EXPECT_EQ(f.at(5, 4), kRed);
    EXPECT_EQ(f.at(3, 3), kWhite);
    EXPECT_EQ(FillRect(f.dc(), &frame, reinterpret_cast<HBRUSH>(0x999)), FALSE);
    DeleteObject(red);
}

TEST(GdiDraw, LinesLeaveOutTheirEndPoint)
{
    MemDc m(30, 30);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(m.dc(), pen);
    POINT before{};
    MoveToEx(m.dc(), 2, 2, nullptr);
    LineTo(m.dc(), 12, 2);
    LineTo(m.dc(), 12, 12);  // continues from the current position
    MoveToEx(m.dc(), 20, 20, &before);
    EXPECT_EQ(before.x, 12);
    EXPECT_EQ(before.y, 12);
    EXPECT_EQ(m.at(2, 2), kRed);
    EXPECT_EQ(m.at(11, 2), kRed);
    EXPECT_EQ(m.at(12, 2), kRed);   // drawn as the start of the second line
    EXPECT_EQ(m.at(12, 11), kRed);
    EXPECT_EQ(m.at(12, 12), kWhite);
    EXPECT_EQ(m.count([](COLORREF c) { return c == kRed; }), 20);

    // A dotted pen leaves gaps, filled with the background colour only when the mode is OPAQUE.
    MemDc d(30, 4);
    HPEN dot = CreatePen(PS_DOT, 1, kRed);
    SelectObject(d.dc(), dot);
    SetBkColor(d.dc(), kBlue);
    MoveToEx(d.dc(), 0, 1, nullptr);
    LineTo(d.dc(), 24, 1);
    int ink = d.count([](COLORREF c) { return c == kRed; });
    EXPECT_GT(ink, 6);
    EXPECT_LT(ink, 18);
    EXPECT_EQ(ink + d.count([](COLORREF c) { return c == kBlue; }), 24);
    SetBkMode(d.dc(), TRANSPARENT);
    MoveToEx(d.dc(), 0, 2, nullptr);
    LineTo(d.dc(), 24, 2);
    EXPECT_EQ(d.count([](COLORREF c) { return c == kRed; }), 2 * ink);
    EXPECT_EQ(d.count([](COLORREF c) { return c == kBlue; }), 24 - ink);
    SelectObject(d.dc(), GetStockObject(BLACK_PEN));
    SelectObject(m.dc(), old);
    DeleteObject(dot);
    DeleteObject(pen);
}

TEST(GdiDraw, PixelsOutsideTheBitmapAreInvalid)
{
    MemDc m(4, 4);
    EXPECT_EQ(SetPixel(m.dc(), 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(m.dc(), 1, 2), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(m.dc(), 4, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc(), -1, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(m.dc(), 0, 4, kRed), CLR_INVALID);
}

// A source picture whose every pixel is distinct.
void paint_pattern(const MemDc& m)
{
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) SetPixel(m.dc(), x, y, RGB(x * 10, y * 10, 100));
}

TEST(GdiBlit, BitBltCopiesExactlyAndOnlyWhatTheSourceHas)
{
    MemDc src(10, 8);
    paint_pattern(src);
    MemDc dst(12, 12, kWhite);
    // Source area (6, 4, 8 x 8) runs past the source's right and bottom edges.
    EXPECT_TRUE(BitBlt(dst.dc(), 1, 2, 8, 8, src.dc(), 6, 4, SRCCOPY));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            int sx = x - 1 + 6, sy = y - 2 + 4;
            bool copied = x >= 1 && x < 9 && y >= 2 && y < 10 && sx < 10 && sy < 8;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(dst.at(x, y), copied ? src.at(sx, sy) : kWhite);
        }
    }
}

TEST(GdiBlit, BitBltWithinOneBitmapHandlesOverlap)
{
    MemDc m(10, 1);
    paint_pattern(m);
    COLORREF before[10];
    for (int x = 0; x < 10; ++x) before[x] = m.at(x, 0);
    EXPECT_TRUE(BitBlt(m.dc(), 2, 0, 8, 1, m.dc(), 0, 0, SRCCOPY));  // shift right by two
    for (int x = 2; x < 10; ++x) EXPECT_EQ(m.at(x, 0), before[x - 2]) << x;
    EXPECT_EQ(BitBlt(m.dc(), 0, 0, 2, 1, m.dc(), 0, 0, SRCPAINT), FALSE);  // not implemented: says so
}

TEST(GdiBlit, StretchModes)
{
    // Enlarging two pixels to eight: nearest repeats each, HALFTONE blends across the middle.
    MemDc two(2, 1);
    SetPixel(two.dc(), 0, 0, RGB(0, 0, 0));
    SetPixel(two.dc(), 1, 0, RGB(255, 255, 255));
    MemDc near8(8, 1, kRed), smooth8(8, 1, kRed);
    SetStretchBltMode(near8.dc(), COLORONCOLOR);
    SetStretchBltMode(smooth8.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(near8.dc(), 0, 0, 8, 1, two.dc(), 0, 0, 2, 1, SRCCOPY));
    ASSERT_TRUE(StretchBlt(smooth8.dc(), 0, 0, 8, 1, two.dc(), 0, 0, 2, 1, SRCCOPY));
    int previous = -1, blended = 0;
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(near8.at(x, 0), x < 4 ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x;
        int v = GetRValue(smooth8.at(x, 0));
        EXPECT_EQ(smooth8.at(x, 0), RGB(v, v, v)) << x;
        EXPECT_GE(v, previous) << x;
        previous = v;
        blended += (v > 20 && v < 235) ? 1 : 0;
    }
    EXPECT_GE(blended, 2);

    // Shrinking a one-pixel checkerboard by half: nearest keeps pure black or white, HALFTONE gives grey.
    MemDc board(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(board.dc(), x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    MemDc near4(4, 4, kRed), smooth4(4, 4, kRed);
    SetStretchBltMode(near4.dc(), COLORONCOLOR);
    SetStretchBltMode(smooth4.dc(), HALFTONE);
    StretchBlt(near4.dc(), 0, 0, 4, 4, board.dc(), 0, 0, 8, 8, SRCCOPY);
    StretchBlt(smooth4.dc(), 0, 0, 4, 4, board.dc(), 0, 0, 8, 8, SRCCOPY);
    EXPECT_EQ(near4.count([](COLORREF c) { return c == RGB(0, 0, 0) || c == RGB(255, 255, 255); }), 16);
    EXPECT_EQ(smooth4.count([](COLORREF c) {
        int v = GetRValue(c);
        return v > 100 && v < 156 && c == RGB(v, v, v);
    }), 16);
}

TEST(GdiBlit, StretchStaysInsideTheDestination)
{
    MemDc src(5, 5, kBlue);
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        SCOPED_TRACE(mode);
        MemDc dst(20, 20);
        SetStretchBltMode(dst.dc(), mode);
        EXPECT_TRUE(StretchBlt(dst.dc(), 3, 4, 10, 12, src.dc(), 0, 0, 5, 5, SRCCOPY));
        RECT ink = dst.ink();
        EXPECT_EQ(ink.left, 3);
        EXPECT_EQ(ink.top, 4);
        EXPECT_EQ(ink.right, 13);
        EXPECT_EQ(ink.bottom, 16);
        EXPECT_TRUE(StretchBlt(dst.dc(), 15, 15, 30, 30, src.dc(), 0, 0, 5, 5, SRCCOPY));  // past the edge
        EXPECT_EQ(dst.at(19, 19), kBlue);
    }
}

// A window-style DC over an image: drawing is offset by the surface's origin, limited to its clip, and
// reported as changed.
class TestSurface : public winport::gdi::Surface {
public:
    QImage pixels{20, 20, QImage::Format_RGB32};
    QRect changed_area;
    QImage* image() override { return &pixels; }
    QPoint origin() const override { return QPoint(5, 5); }
    std::optional<QRegion> clip() const override { return QRegion(5, 5, 10, 10); }
    void changed(const QRect& r) override { changed_area |= r; }
};

TEST(GdiSurface, DrawsAtTheOriginInsideTheClip)
{
    auto surface = std::make_shared<TestSurface>();
    surface->pixels.fill(qRgb(255, 255, 255));
    HDC dc = winport::gdi::create_dc(surface);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{-3, -3, 4, 4};
    FillRect(dc, &r, red);
    EXPECT_EQ(surface->pixels.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(surface->pixels.pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(surface->pixels.pixel(9, 9), qRgb(255, 255, 255));
    EXPECT_EQ(surface->pixels.pixel(4, 4), qRgb(255, 255, 255));  // outside the clip
    EXPECT_EQ(surface->changed_area, QRect(5, 5, 4, 4));
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);
    EXPECT_TRUE(winport::gdi::dc_image(dc) == &surface->pixels);
    DeleteObject(red);
    DeleteDC(dc);
}

// A layered window's surface with a colour key.
class KeyedSurface : public winport::gdi::Surface {
public:
    KeyedSurface(int width, int height, std::optional<COLORREF> key) : pixels(width, height, QImage::Format_RGB32), key_(key)
    {
        pixels.fill(qRgb(255, 255, 255));
    }
    QImage pixels;
    QRect changed_area;
    QRegion reported;  // every rectangle the drawing said it changed
    bool fresh = false;  // nothing shown yet: drawing may write without comparing
    QImage* image() override { return &pixels; }
    std::optional<COLORREF> color_key() const override { return key_; }
    void changed(const QRect& r) override
    {
        changed_area |= r;
        reported |= r;
    }
    bool unshown(const QRect&) override { return fresh; }

private:
    std::optional<COLORREF> key_;
};

// A smoothed stretch onto a colour-keyed window keeps the key region exactly the nearest-scaled one and
// blends no key into the picture: with a picture free of blue, every pixel is either exactly the key or
// has no blue at all (a key-tinted fringe would show some).
TEST(GdiBlit, HalftoneOntoAColourKeyLeavesNoFringe)
{
    constexpr int W = 40, H = 30;
    MemDc picture(W, H, kBlue);  // the key all around
    picture.fill({3, 3, W - 3, H - 3}, RGB(200, 60, 0));     // the body
    picture.fill({3, 14, W - 3, 20}, RGB(40, 180, 0));       // a band in a second colour, touching the key at both ends
    picture.fill({12, 9, 19, 16}, kBlue);                    // a hole through body and band
    for (int i = 0; i < 8; ++i) picture.fill({25 + i, 5, 26 + i, 6 + i}, kBlue);  // a staircase edge

    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"1.5", 60, 45},
        {"2", 80, 60},
        {"1.25", 50, 37},
        {"0.75: shrinking", 30, 22},
        {"wider only", 52, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemDc nearest(c.width, c.height);
        SetStretchBltMode(nearest.dc(), COLORONCOLOR);
        ASSERT_TRUE(StretchBlt(nearest.dc(), 0, 0, c.width, c.height, picture.dc(), 0, 0, W, H, SRCCOPY));

        auto keyed = std::make_shared<KeyedSurface>(c.width, c.height, kBlue);
        auto plain = std::make_shared<KeyedSurface>(c.width, c.height, std::nullopt);
        // Written unread into a window not shown yet: the same pixels.
        auto unshown = std::make_shared<KeyedSurface>(c.width, c.height, kBlue);
        unshown->fresh = true;
        for (auto& surface : {keyed, plain, unshown}) {
            HDC dc = winport::gdi::create_dc(surface);
            SetStretchBltMode(dc, HALFTONE);
            ASSERT_TRUE(StretchBlt(dc, 0, 0, c.width, c.height, picture.dc(), 0, 0, W, H, SRCCOPY));
            DeleteDC(dc);
        }
        int fringe = 0, plain_fringe = 0, wrong_key = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                QRgb p = keyed->pixels.pixel(x, y);
                bool is_key = (p & 0xFFFFFF) == 0x0000FF;
                if (is_key != (nearest.at(x, y) == kBlue)) ++wrong_key;
                if (!is_key && qBlue(p) != 0) ++fringe;
                QRgb q = plain->pixels.pixel(x, y);
                if ((q & 0xFFFFFF) != 0x0000FF && qBlue(q) != 0) ++plain_fringe;
            }
        EXPECT_TRUE(unshown->pixels == keyed->pixels);
        EXPECT_EQ(wrong_key, 0) << "the key region differs from the nearest-scaled one";
        EXPECT_EQ(fringe, 0) << "pixels blended with the key";
        EXPECT_GT(plain_fringe, 0) << "without a key the stretch is smooth everywhere";
    }
}

// HALFTONE enlarges straight from the source, and shrinking keeps its last large results and scales again
// only when source rows changed: either way, after every kind of edit the window holds what a fresh scaling
// gives, keyed or not, a window kept on screen is told of every pixel that changed, and a stretch of an
// unchanged picture reports no changed pixels (a repaint with the same picture has nothing to show again).
// The large size is shared out to several threads.
TEST(GdiBlit, HalftoneOfAnEditedPictureEqualsAFreshStretch)
{
    struct Size {
        QSize picture;
        int num, den;  // the scale
    };
    for (const Size& size : {Size{{240, 160}, 3, 2}, Size{{1200, 640}, 3, 2}, Size{{240, 160}, 3, 4}}) {
        const int W = size.picture.width(), H = size.picture.height();
        const int DW = W * size.num / size.den, DH = H * size.num / size.den;
        SCOPED_TRACE(::testing::Message() << W << " at " << size.num << "/" << size.den);
        MemDc picture(W, H, kBlue);
        picture.fill({6, 6, W - 6, H - 6}, RGB(200, 60, 0));
        for (int i = 0; i < 12; ++i) picture.fill({10 + i * 18, 20, 24 + i * 18, 34}, RGB(20 * i, 120, 40));

        struct Edit {
            const char* name;
            RECT rect;
            COLORREF color;
        };
        const Edit edits[] = {
            {"nothing changed", {0, 0, 0, 0}, 0},
            {"a cell's look", {46, 20, 60, 34}, RGB(0, 200, 0)},
            {"a keyed hole", {100, 70, 130, 90}, kBlue},
            {"the hole filled again", {100, 70, 130, 90}, RGB(200, 60, 0)},
            {"the first row", {0, 0, W, 1}, RGB(90, 90, 90)},
            {"the last pixel", {W - 1, H - 1, W, H}, RGB(10, 200, 200)},
            {"two distant rows", {0, 40, W, 41}, RGB(1, 2, 3)},
            {"a band across the middle", {0, H / 2 - 20, W, H / 2 + 20}, RGB(7, 8, 9)},
            {"every third row", {0, 0, 0, 0}, 0},
            {"the whole picture", {0, 0, W, H}, RGB(50, 50, 50)},
        };
        for (std::optional<COLORREF> key : {std::optional<COLORREF>(kBlue), std::optional<COLORREF>()}) {
            SCOPED_TRACE(key ? "keyed" : "plain");
            winport::gdi::drop_stretch_cache();
            KeyedSurface shown(DW, DH, key);
            for (const Edit& e : edits) {
                SCOPED_TRACE(e.name);
                picture.fill(e.rect, e.color);
                if (std::string(e.name) == "two distant rows") picture.fill({0, 150, W, 151}, RGB(4, 5, 6));
                if (std::string(e.name) == "every third row")
                    for (int y = 0; y < H; y += 3) picture.fill({0, y, W, y + 1}, RGB(9, 9, 9));
                auto stretch = [&](KeyedSurface& into) {
                    HDC dc = winport::gdi::create_dc(std::shared_ptr<winport::gdi::Surface>(&into, [](auto*) {}));
                    SetStretchBltMode(dc, HALFTONE);
                    EXPECT_TRUE(StretchBlt(dc, 0, 0, DW, DH, picture.dc(), 0, 0, W, H, SRCCOPY));
                    DeleteDC(dc);
                };
                const QImage before = shown.pixels.copy();
                shown.reported = QRegion();
                stretch(shown);
                int unreported = 0;
                for (int y = 0; y < DH; ++y)
                    for (int x = 0; x < DW; ++x)
                        unreported += before.pixel(x, y) != shown.pixels.pixel(x, y) && !shown.reported.contains(QPoint(x, y));
                EXPECT_EQ(unreported, 0) << "changed pixels the window was not told of";
                shown.changed_area = QRect();
                stretch(shown);
                EXPECT_TRUE(shown.changed_area.isEmpty()) << "the same picture again changed pixels";
                KeyedSurface fresh(DW, DH, key);
                winport::gdi::drop_stretch_cache();
                stretch(fresh);
                EXPECT_TRUE(shown.pixels == fresh.pixels);
                stretch(shown);  // the kept results are those of `shown` again
            }
        }
    }
}

// A stretch looks only at the source rows that reach its clip: pixels drawn inside the clip are those of a
// fresh whole stretch however the rows outside it changed, and GetClipBox gives the clip's bounds.
TEST(GdiBlit, ClippedHalftoneDrawsWhatAFreshStretchDrawsThere)
{
    constexpr int W = 240, H = 160, DW = 360, DH = 240;
    class ClippedSurface : public KeyedSurface {
    public:
        ClippedSurface() : KeyedSurface(DW, DH, kBlue) {}
        std::optional<QRegion> clip() const override { return region; }
        QRegion region{0, 0, DW, DH};
    };
    MemDc picture(W, H, RGB(200, 60, 0));
    for (int i = 0; i < 12; ++i) picture.fill({10 + i * 18, 20, 24 + i * 18, 34}, kBlue);
    auto stretch = [&](winport::gdi::Surface& into, RECT* box = nullptr) {
        HDC dc = winport::gdi::create_dc(std::shared_ptr<winport::gdi::Surface>(&into, [](auto*) {}));
        if (box) {
            EXPECT_NE(GetClipBox(dc, box), NULLREGION);
        }
        SetStretchBltMode(dc, HALFTONE);
        EXPECT_TRUE(StretchBlt(dc, 0, 0, DW, DH, picture.dc(), 0, 0, W, H, SRCCOPY));
        DeleteDC(dc);
    };
    winport::gdi::drop_stretch_cache();
    ClippedSurface shown;
    stretch(shown);  // no clip yet: the whole picture
    // Rows far from the clip change and stay out of it; rows inside it change too.
    picture.fill({0, 100, W, 120}, RGB(10, 200, 10));
    picture.fill({40, 20, 60, 34}, RGB(0, 0, 90));
    shown.region = QRegion(QRect(30, 20, 90, 40));
    RECT box{};
    stretch(shown, &box);
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 120);
    EXPECT_EQ(box.bottom, 60);
    KeyedSurface fresh(DW, DH, kBlue);
    winport::gdi::drop_stretch_cache();
    stretch(fresh);
    int wrong = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 120; ++x) wrong += shown.pixels.pixel(x, y) != fresh.pixels.pixel(x, y);
    EXPECT_EQ(wrong, 0);
    // The rows left out earlier are brought up to date once the clip reaches them.
    shown.region = QRegion(QRect(0, 0, DW, DH));
    stretch(shown);
    EXPECT_TRUE(shown.pixels == fresh.pixels);
}

// HALFTONE enlarging draws exactly what Qt's smooth drawImage draws for the same target (drawn into the
// rectangle the target covers), inside the clip, whatever the size, place, clip and part of the picture: noise
// pictures make every rounding step show. The window hears of every pixel that changed, whether it compared
// them or, not shown yet, wrote them unread.
TEST(GdiBlit, HalftoneEnlargingIsQtsSmoothScaling)
{
    class Window : public winport::gdi::Surface {
    public:
        Window(int width, int height, const QRegion& clip, bool fresh)
            : pixels(width, height, QImage::Format_RGB32), clip_(clip), fresh_(fresh)
        {
            pixels.fill(qRgb(1, 2, 3));
        }
        QImage pixels;
        QRegion reported;
        QImage* image() override { return &pixels; }
        std::optional<QRegion> clip() const override { return clip_; }
        void changed(const QRect& r) override { reported |= r; }
        bool unshown(const QRect&) override { return fresh_; }

    private:
        QRegion clip_;
        bool fresh_;
    };
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // What the stretch should leave in `window`: the picture drawn by Qt onto the target, inside the clip, on
    // the pixels whose centres the target covers.
    const auto expected = [](const QImage& window, const QImage& picture, const QRect& whole, const QRect& dest,
                             const QRegion& clip) {
        const QRect from = whole.intersected(picture.rect());
        const double fx = double(dest.width()) / whole.width(), fy = double(dest.height()) / whole.height();
        const QRectF target(dest.left() + (from.left() - whole.left()) * fx, dest.top() + (from.top() - whole.top()) * fy,
                            from.width() * fx, from.height() * fy);
        const QRect drawn = target.toAlignedRect();
        QImage scaled(drawn.size(), QImage::Format_RGB32);
        scaled.fill(qRgb(0, 0, 0));
        {
            QPainter p(&scaled);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target.translated(-drawn.topLeft()), picture.copy(from));
        }
        QImage out = window.copy();
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x)
                if (out.rect().contains(x, y) && clip.contains(QPoint(x, y)) && x + 0.5 >= target.left() &&
                    x + 0.5 < target.right() && y + 0.5 >= target.top() && y + 0.5 < target.bottom())
                    out.setPixel(x, y, scaled.pixel(x - drawn.left(), y - drawn.top()));
        return out;
    };
    struct Case {
        const char* name;
        QSize picture;
        QRect whole, dest;  // StretchBlt's source and destination rectangles
        QSize window;
        QRegion clip;
    };
    std::vector<Case> cases = {
        {"1.5", {40, 30}, {0, 0, 40, 30}, {0, 0, 60, 45}, {60, 45}, QRegion(0, 0, 60, 45)},
        {"1.5 at an offset, clipped", {40, 30}, {0, 0, 40, 30}, {7, 5, 60, 45}, {80, 60},
         QRegion(10, 8, 30, 20) + QRegion(45, 30, 30, 25)},
        {"the main window's size", {1247, 672}, {0, 0, 1247, 672}, {0, 0, 1870, 1008}, {1870, 1008},
         QRegion(0, 0, 1870, 1008)},
        {"wider than Qt's span buffer", {700, 20}, {0, 0, 700, 20}, {3, 0, 2600, 31}, {2610, 31},
         QRegion(0, 0, 2610, 31)},
        {"part of the rows of a wide one", {700, 20}, {0, 0, 700, 20}, {3, 0, 2600, 31}, {2610, 31},
         QRegion(2040, 10, 500, 7)},
        {"source past the top-left edge", {30, 25}, {-5, -3, 40, 30}, {2, 1, 61, 47}, {70, 50}, QRegion(0, 0, 70, 50)},
        {"source past the bottom-right edge", {30, 25}, {10, 8, 40, 30}, {0, 0, 70, 53}, {70, 53}, QRegion(0, 0, 70, 53)},
        {"wider only", {40, 30}, {0, 0, 40, 30}, {0, 0, 52, 30}, {52, 30}, QRegion(0, 0, 52, 30)},
        {"taller only", {40, 30}, {0, 0, 40, 30}, {0, 0, 40, 47}, {40, 47}, QRegion(0, 0, 40, 47)},
        {"one pixel", {1, 1}, {0, 0, 1, 1}, {0, 0, 9, 7}, {9, 7}, QRegion(0, 0, 9, 7)},
        {"past the window's edge", {20, 20}, {0, 0, 20, 20}, {-7, -5, 50, 50}, {30, 30}, QRegion(0, 0, 30, 30)},
    };
    // And small random ones.
    for (int i = 0; i < 150; ++i) {
        const QSize picture(1 + int(next() % 40), 1 + int(next() % 30));
        const QRect whole(int(next() % 9) - 4, int(next() % 9) - 4, 1 + int(next() % 45), 1 + int(next() % 35));
        const QRect dest(int(next() % 7) - 2, int(next() % 7) - 2, whole.width() + int(next() % 90),
                         whole.height() + int(next() % 70));
        const QSize window(dest.right() + 3, dest.bottom() + 3);
        if (whole.intersected(QRect(QPoint(0, 0), picture)).isEmpty() || dest.size() == whole.size()) continue;
        const QRect clip(int(next() % window.width()), int(next() % window.height()), 1 + int(next() % window.width()),
                         1 + int(next() % window.height()));
        cases.push_back({"random", picture, whole, dest, window, QRegion(clip) + QRegion(0, 0, window.width(), 3)});
    }
    for (const bool wide : {true, false}) {
        winport::gdi::use_wide_stretch_kernels(wide);
        for (const Case& c : cases)
        for (const bool fresh : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (wide ? "" : "narrow kernels, ") << (fresh ? "not shown yet, " : "")
                                              << c.name << ": " << c.picture.width()
                                              << "x" << c.picture.height() << " (" << c.whole.x() << "," << c.whole.y()
                                              << " " << c.whole.width() << "x" << c.whole.height() << ") onto ("
                                              << c.dest.x() << "," << c.dest.y() << " " << c.dest.width() << "x"
                                              << c.dest.height() << ")");
            MemDc picture(c.picture.width(), c.picture.height());
            QImage& pixels = *winport::gdi::bitmap_image(picture.bitmap());
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x) pixels.setPixel(x, y, 0xFF000000u | next());
            auto window = std::make_shared<Window>(c.window.width(), c.window.height(), c.clip, fresh);
            const QImage want = expected(window->pixels, pixels, c.whole, c.dest, c.clip & QRect(QPoint(0, 0), c.window));
            HDC dc = winport::gdi::create_dc(window);
            SetStretchBltMode(dc, HALFTONE);
            EXPECT_TRUE(StretchBlt(dc, c.dest.x(), c.dest.y(), c.dest.width(), c.dest.height(), picture.dc(), c.whole.x(),
                                   c.whole.y(), c.whole.width(), c.whole.height(), SRCCOPY));
            DeleteDC(dc);
            int wrong = 0, unreported = 0;
            QPoint first_wrong;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x) {
                    if (want.pixel(x, y) != window->pixels.pixel(x, y) && wrong++ == 0) first_wrong = QPoint(x, y);
                    if (want.pixel(x, y) != qRgb(1, 2, 3) && !window->reported.contains(QPoint(x, y))) ++unreported;
                }
            EXPECT_EQ(wrong, 0) << "first at " << first_wrong.x() << "," << first_wrong.y();
            EXPECT_EQ(unreported, 0);
        }
    }
    winport::gdi::use_wide_stretch_kernels(true);
}

}  // namespace
