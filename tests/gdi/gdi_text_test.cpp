// Fonts and text: pixel heights, DrawTextW's layout flags and clipping, and the faces for Korean and Chinese.
#include "gdi_internal.h"
#include "gdi_test_util.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

HFONT make_font(int height, const char16_t* face = u"")
{
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// A memory DC with a font selected; black text on white.
class TextDc : public MemDc {
public:
    TextDc(int width, int height, int font_height) : MemDc(width, height)
    {
        font_ = make_font(font_height);
        old_ = SelectObject(dc(), font_);
    }
    ~TextDc()
    {
        SelectObject(dc(), old_);
        DeleteObject(font_);
    }
    int line_height() const
    {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc(), &tm);
        return tm.tmHeight;
    }
    SIZE extent(const std::u16string& s) const
    {
        SIZE sz{};
        GetTextExtentPoint32W(dc(), s.c_str(), int(s.size()), &sz);
        return sz;
    }
    // DT_CALCRECT of `s` in a rectangle `width` wide: the rectangle DrawTextW would fill.
    RECT calc(const std::u16string& s, int width, UINT format, int* ret = nullptr) const
    {
        RECT r{10, 20, 10 + width, 20};
        int h = DrawTextW(dc(), s.c_str(), -1, &r, format | DT_CALCRECT);
        if (ret) *ret = h;
        return r;
    }

private:
    HFONT font_;
    HGDIOBJ old_;
};

TEST(GdiFont, NegativeHeightIsTheCharacterHeightInPixels)
{
    for (int px : {9, 13, 20, 49}) {
        SCOPED_TRACE(px);
        TextDc t(4 * px, 2 * px, -px);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(t.dc(), &tm));
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, px);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(t.extent(u"Hg").cy, tm.tmHeight);
        // A capital letter is about seven tenths of the character height (not points, not the cell).
        RECT r{0, 0, 4 * px, 2 * px};
        DrawTextW(t.dc(), u"H", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
        RECT ink = t.ink();
        EXPECT_GE(ink.bottom - ink.top, px * 6 / 10);
        EXPECT_LE(ink.bottom - ink.top, px * 8 / 10 + 1);
    }
    TextDc cell(100, 100, 30);  // positive: the cell height
    EXPECT_NEAR(cell.line_height(), 30, 1);
}

TEST(GdiFont, OneFacePerTextByScript)
{
    HFONT font = make_font(-13);
    struct Case {
        const char* name;
        const char16_t* text;
        const char* family;
    };
    const Case cases[] = {
        {"latin", u"Counter: 12", "Liberation Sans"},
        {"korean with latin and full-width colon", u"Tarvik 설정 프로그램 [Ver. 1.3.0]：", "NanumBarunGothic"},
        {"chinese with latin", u"Tarvik 编程软件 [版本 1.3.0]", "WenQuanYi Micro Hei"},
        {"korean and chinese together", u"기본키 中", "NanumBarunGothic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont f = winport::gdi::font_for_text(font, QString::fromUtf16(c.text));
        EXPECT_EQ(QFontInfo(f).family().toStdString(), c.family);
        EXPECT_EQ(f.pixelSize(), 13);
    }
    DeleteObject(font);
}

TEST(GdiFont, KoreanAndChineseDrawRealGlyphs)
{
    // Missing glyphs would all draw as the same box; real ones differ from each other.
    struct Case {
        const char* name;
        const char16_t* a;
        const char16_t* b;
    };
    const Case cases[] = {{"hangul", u"가", u"나"}, {"hanzi", u"中", u"文"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDc ta(40, 40, -24), tb(40, 40, -24);
        RECT r{0, 0, 40, 40};
        DrawTextW(ta.dc(), c.a, -1, &r, DT_NOPREFIX);
        DrawTextW(tb.dc(), c.b, -1, &r, DT_NOPREFIX);
        auto dark = [](COLORREF col) { return GetRValue(col) < 128; };
        EXPECT_GT(ta.count(dark), 20);
        EXPECT_GT(tb.count(dark), 20);
        int differ = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) differ += dark(ta.at(x, y)) != dark(tb.at(x, y)) ? 1 : 0;
        EXPECT_GT(differ, 20);
    }
}

TEST(GdiText, CalcRect)
{
    TextDc t(10, 10, -13);
    const int line = t.line_height();
    int ret = 0;
    RECT one = t.calc(u"Keyboard", 300, DT_SINGLELINE, &ret);
    EXPECT_EQ(one.left, 10);
    EXPECT_EQ(one.right - one.left, t.extent(u"Keyboard").cx);
    EXPECT_EQ(one.bottom - one.top, line);
    EXPECT_EQ(ret, line);

    struct Case {
        const char* name;
        const char16_t* text;
        UINT format;
        int lines;
    };
    const Case cases[] = {
        {"CR LF, LF and CR break lines", u"one\r\ntwo\nthree\rfour", 0, 4},
        {"empty lines count", u"a\r\n\r\nb", 0, 3},
        {"a closing line break adds no line", u"a\r\n", 0, 1},
        {"single line ignores breaks", u"one\r\ntwo", DT_SINGLELINE, 1},
        {"word break wraps at blanks", u"aaa bbb ccc ddd", DT_WORDBREAK, 2},
        {"word break and CR LF", u"aaa bbb ccc\r\nddd", DT_WORDBREAK, 3},
    };
    // Wide enough for two of the words.
    const int width = t.extent(u"aaa bbb").cx + 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r = t.calc(c.text, width, c.format, &ret);
        EXPECT_EQ(r.bottom - r.top, c.lines * line);
        EXPECT_EQ(ret, c.lines * line);
        EXPECT_LE(r.right - r.left, std::max(width, int(t.extent(c.text).cx)));
    }
    // A word wider than the rectangle is not split; the rectangle grows to hold it.
    RECT wide = t.calc(u"ab Keyboardkeyboard cd", t.extent(u"ab").cx + 2, DT_WORDBREAK);
    EXPECT_EQ(wide.bottom - wide.top, 3 * line);
    EXPECT_EQ(wide.right - wide.left, t.extent(u"Keyboardkeyboard").cx);
    // Chinese wraps between characters.
    RECT zh = t.calc(u"编程软件编程软件", t.extent(u"编程软件").cx + 1, DT_WORDBREAK);
    EXPECT_EQ(zh.bottom - zh.top, 2 * line);
    // Prefixes: '&' marks a mnemonic and is not drawn; "&&" is one '&'; DT_NOPREFIX draws it.
    EXPECT_EQ(t.calc(u"&File", 300, DT_SINGLELINE).right - 10, t.extent(u"File").cx);
    EXPECT_EQ(t.calc(u"A&&B", 300, DT_SINGLELINE).right - 10, t.extent(u"A&B").cx);
    EXPECT_EQ(t.calc(u"&File", 300, DT_SINGLELINE | DT_NOPREFIX).right - 10, t.extent(u"&File").cx);
    // Tabs expand to stops of eight average characters.
    TEXTMETRICW tm{};
    GetTextMetricsW(t.dc(), &tm);
    EXPECT_EQ(t.calc(u"a\tb", 300, DT_SINGLELINE | DT_EXPANDTABS).right - 10,
              8 * tm.tmAveCharWidth + t.extent(u"b").cx);
    // Nothing to draw.
    RECT empty = t.calc(u"", 300, 0, &ret);
    EXPECT_EQ(ret, 0);
    EXPECT_EQ(empty.bottom, empty.top);
}

// A text laid out once is laid out again for another width, font or format: each measure is its own.
TEST(GdiText, LayoutsFollowWidthFontAndFormat)
{
    TextDc t(10, 10, -13);
    const int line = t.line_height();
    const std::u16string words = u"aaa bbb ccc ddd";
    struct Case {
        const char* name;
        const char16_t* wide_as;  // the rectangle holds this much
        UINT format;
        int lines;
    };
    const Case cases[] = {
        {"one word a line", u"aaa", DT_WORDBREAK, 4},
        {"two words a line", u"aaa bbb", DT_WORDBREAK, 2},
        {"all on one line", u"aaa bbb ccc ddd", DT_WORDBREAK, 1},
        {"narrow again", u"aaa", DT_WORDBREAK, 4},
        {"narrow, unbroken", u"aaa", 0, 1},
        {"narrow, broken again", u"aaa", DT_WORDBREAK, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r = t.calc(words, t.extent(c.wide_as).cx + 2, c.format);
        EXPECT_EQ(r.bottom - r.top, c.lines * line);
    }
    // Ellipses: cut where the rectangle is narrow, whole where it is wide.
    const std::u16string long_text = u"Keyboard settings";
    const int whole = t.extent(long_text).cx;
    for (int width : {whole / 2, whole + 10, whole / 3}) {
        SCOPED_TRACE(width);
        RECT r = t.calc(long_text, width, DT_SINGLELINE | DT_END_ELLIPSIS);
        if (width > whole)
            EXPECT_EQ(r.right - r.left, whole);
        else
            EXPECT_LE(r.right - r.left, width);
    }
    // Another height, then the first again.
    const SIZE small = t.extent(long_text);
    HFONT big = make_font(-26);
    HGDIOBJ old = SelectObject(t.dc(), big);
    EXPECT_GT(t.extent(long_text).cx, small.cx);
    EXPECT_GT(t.calc(long_text, 1000, DT_SINGLELINE).right - 10, small.cx);
    SelectObject(t.dc(), old);
    DeleteObject(big);
    EXPECT_EQ(t.calc(long_text, 1000, DT_SINGLELINE).right - 10, small.cx);
}

// DrawTextW draws a line from its kept, shaped glyphs: the pixels must be those QPainter::drawText puts for
// the same font at the same baseline, on the first drawing and on later ones.
TEST(GdiText, DrawsWhatQtDrawTextDraws)
{
    const char16_t* texts[] = {u"Keyboard", u"  leading and trailing  ", u"키 설정", u"按键设置", u"Fn + 키",
                               u"Macro 1 (2)", u"A-Z 0.9 %"};
    for (int height : {-13, -20}) {
        for (const char16_t* text : texts) {
            SCOPED_TRACE(testing::Message() << height << " " << QString::fromUtf16(text).toStdString());
            const QString q = QString::fromUtf16(text);
            QImage want(160, 40, QImage::Format_RGB32);
            want.fill(Qt::white);
            for (int pass = 0; pass < 2; ++pass) {
                TextDc t(160, 40, height);
                SetBkMode(t.dc(), TRANSPARENT);
                SetTextColor(t.dc(), RGB(0, 0, 0));
                RECT r{4, 3, 160, 40};
                DrawTextW(t.dc(), text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
                if (pass == 0) {
                    HFONT font = static_cast<HFONT>(GetCurrentObject(t.dc(), OBJ_FONT));
                    const QFont f = winport::gdi::font_for_text(font, q);
                    QPainter p(&want);
                    p.setFont(f);
                    p.setPen(Qt::black);
                    p.drawText(QPoint(4, 3 + QFontMetrics(f).ascent()), q);
                }
                const QImage* got = winport::gdi::bitmap_image(t.bitmap());
                ASSERT_TRUE(got);
                int differ = 0;
                for (int y = 0; y < want.height(); ++y)
                    for (int x = 0; x < want.width(); ++x)
                        differ += (got->pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF);
                EXPECT_EQ(differ, 0) << "pass " << pass;
                EXPECT_GT(t.count([](COLORREF c) { return c != RGB(255, 255, 255); }), 10);
            }
        }
    }
}

// A window-style surface: the DC's origin and clip in its image, and the rectangles reported changed.
class RecordingSurface : public winport::gdi::Surface {
public:
    QImage pixels;
    QPoint at;
    std::optional<QRegion> region;
    std::vector<QRect> changes;
    QImage* image() override { return &pixels; }
    QPoint origin() const override { return at; }
    std::optional<QRegion> clip() const override { return region; }
    void changed(const QRect& r) override { changes.push_back(r); }
};

// A caption drawn again and again: from its third drawing on, once its glyphs were seen blended as Qt blends
// them, DrawTextW blends them itself. Every drawing, on another background each time, must put the pixels
// QPainter::drawText puts with the same clip (and a wrong blend rounds differently over some background).
TEST(GdiText, RepeatedDrawingsDrawWhatQtDrawTextDraws)
{
    // Stripes through the text, and its end cut off.
    const QRegion holes = QRegion(0, 0, 150, 100).subtracted(QRegion(100, 0, 5, 100) + QRegion(120, 0, 2, 100) +
                                                            QRegion(0, 50, 260, 3));
    struct Case {
        const char* name;
        const char16_t* text;
        int height;
        UINT format;  // DT_LEFT or DT_CENTER | DT_VCENTER, single line
        COLORREF color;
        int mode;
        QPoint origin;
        std::optional<QRegion> clip;  // from the fourth drawing on (the glyphs are blended then)
        int cut_until;                // drawings before this one are cut through the text by the rectangle
    };
    const Case cases[] = {
        {"latin", u"Keyboard settings", -13, DT_LEFT, RGB(0, 0, 0), TRANSPARENT, {0, 0}, std::nullopt, 0},
        {"hangul, centred", u"키 설정 매크로", -19, DT_CENTER | DT_VCENTER, RGB(255, 111, 0), TRANSPARENT, {0, 0},
         std::nullopt, 0},
        {"chinese, opaque", u"按键设置", -20, DT_LEFT, RGB(255, 255, 255), OPAQUE, {0, 0}, std::nullopt, 0},
        {"glyphs reaching into each other", u"fffijj AVAWAY Tj", -30, DT_LEFT, RGB(10, 200, 90), TRANSPARENT,
         {0, 0}, std::nullopt, 0},
        {"a window's origin and a clip with holes", u"Fn + 키 (2)", -20, DT_CENTER | DT_VCENTER, RGB(40, 40, 250),
         TRANSPARENT, {7, 5}, holes, 0},
        {"cut by its rectangle at first", u"Macro 1 (2)", -20, DT_LEFT, RGB(0, 0, 0), TRANSPARENT, {0, 0},
         std::nullopt, 3},
        {"glyphs Qt fills as one outline", u"mnrvw", -70, DT_LEFT, RGB(200, 0, 0), TRANSPARENT, {0, 0},
         std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HFONT font = make_font(c.height);
        const QString q = QString::fromUtf16(c.text);
        const QFont f = winport::gdi::font_for_text(font, q);
        const QFontMetrics fm(f);
        for (int drawing = 0; drawing < 6; ++drawing) {
            SCOPED_TRACE(drawing);
            auto surface = std::make_shared<RecordingSurface>();
            surface->pixels = QImage(260, 100, QImage::Format_RGB32);
            for (int py = 0; py < 100; ++py)
                for (int px = 0; px < 260; ++px)
                    surface->pixels.setPixel(px, py, qRgb((px * 7 + drawing * 40) & 255, (py * 13 + drawing * 90) & 255,
                                                          (px ^ (py + drawing)) & 255));
            surface->at = c.origin;
            const std::optional<QRegion> clip = drawing >= 3 ? c.clip : std::nullopt;
            surface->region = clip;
            QImage want = surface->pixels;
            RECT r{4, 6, 230, 90};
            if (drawing < c.cut_until) r.bottom = r.top + fm.ascent() / 2;
            // What Qt draws: the text at its place, inside the DC's clip and the rectangle; the text's cell there
            // is reported changed.
            const int w = fm.horizontalAdvance(q), h = fm.ascent() + fm.descent();
            const bool centred = c.format & DT_CENTER;
            const int x = centred ? r.left + (r.right - r.left - w) / 2 : r.left;
            const int y = centred ? r.top + (r.bottom - r.top - h) / 2 : r.top;
            const QRegion shown = (clip ? *clip : QRegion(want.rect())) &
                                  QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(c.origin);
            const QRect changed = (shown & QRect(x, y, w, h).translated(c.origin)).boundingRect();
            {
                QPainter p(&want);
                p.setClipRegion(shown);
                p.translate(c.origin);
                if (c.mode == OPAQUE) p.fillRect(QRect(x, y, w, h), QColor(20, 40, 60));
                p.setFont(f);
                p.setPen(QColor(GetRValue(c.color), GetGValue(c.color), GetBValue(c.color)));
                p.drawText(QPoint(x, y + fm.ascent()), q);
            }
            HDC dc = winport::gdi::create_dc(surface);
            HGDIOBJ old = SelectObject(dc, font);
            SetTextColor(dc, c.color);
            SetBkMode(dc, c.mode);
            SetBkColor(dc, RGB(20, 40, 60));
            EXPECT_EQ(DrawTextW(dc, c.text, -1, &r, c.format | DT_SINGLELINE | DT_NOPREFIX), y - r.top + h);
            SelectObject(dc, old);
            DeleteDC(dc);
            int differ = 0;
            for (int py = 0; py < want.height(); ++py)
                for (int px = 0; px < want.width(); ++px)
                    differ += (surface->pixels.pixel(px, py) & 0xFFFFFF) != (want.pixel(px, py) & 0xFFFFFF);
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(surface->changes, std::vector<QRect>{changed});
        }
        DeleteObject(font);
    }
}

TEST(GdiText, AlignmentInsideTheRectangle)
{
    struct Case {
        const char* name;
        UINT format;
        // Where the ink must lie: the ink's left edge within [min_left, max_left], its vertical centre within
        // [min_mid, max_mid] of a 200 x 60 rectangle at (0, 0).
        int min_left, max_left, min_mid, max_mid;
    };
    const Case cases[] = {
        {"left top", DT_LEFT | DT_SINGLELINE, 0, 3, 0, 15},
        {"centred", DT_CENTER | DT_SINGLELINE, 70, 100, 0, 15},
        {"right", DT_RIGHT | DT_SINGLELINE, 140, 199, 0, 15},
        {"vertically centred", DT_SINGLELINE | DT_VCENTER, 0, 3, 24, 36},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, 0, 3, 45, 60},
        {"vertical centring needs a single line", DT_VCENTER, 0, 3, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDc t(200, 60, -13);
        RECT r{0, 0, 200, 60};
        int h = DrawTextW(t.dc(), u"HHHH", -1, &r, c.format);
        RECT ink = t.ink();
        EXPECT_GE(ink.left, c.min_left);
        EXPECT_LE(ink.left, c.max_left);
        int mid = (ink.top + ink.bottom) / 2;
        EXPECT_GE(mid, c.min_mid);
        EXPECT_LE(mid, c.max_mid);
        // With DT_VCENTER or DT_BOTTOM the result reaches from the top to the text's bottom.
        if ((c.format & DT_SINGLELINE) && (c.format & (DT_VCENTER | DT_BOTTOM)))
            EXPECT_GE(h, ink.bottom);
        else
            EXPECT_EQ(h, t.line_height());
    }
}

TEST(GdiText, ClipsToTheRectangleUnlessNoClip)
{
    const std::u16string text = u"Keyboard is not connected! Keyboard is not connected!";
    for (UINT extra : {0u, UINT(DT_NOCLIP)}) {
        SCOPED_TRACE(extra);
        TextDc t(400, 60, -20);
        RECT r{20, 10, 80, 20};  // shorter and narrower than the text
        DrawTextW(t.dc(), text.c_str(), -1, &r, DT_LEFT | DT_WORDBREAK | extra);
        RECT ink = t.ink();
        ASSERT_GT(ink.right, ink.left);
        if (extra) {
            EXPECT_GT(ink.bottom, 20);
        } else {
            EXPECT_GE(ink.left, 20);
            EXPECT_GE(ink.top, 10);
            EXPECT_LE(ink.right, 80);
            EXPECT_LE(ink.bottom, 20);
        }
    }
    // An end ellipsis keeps the line inside the rectangle even without clipping.
    TextDc e(400, 40, -13);
    RECT r{0, 0, 90, 40};
    DrawTextW(e.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    RECT ink = e.ink();
    EXPECT_GT(ink.right, 50);
    EXPECT_LE(ink.right, 90);
    RECT calc = e.calc(text, 90, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(calc.right - calc.left, 90);
}

TEST(GdiText, BackgroundModeAndColours)
{
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        TextDc t(100, 30, -13);
        SetBkMode(t.dc(), mode);
        SetBkColor(t.dc(), RGB(20, 20, 20));
        SetTextColor(t.dc(), RGB(255, 111, 0));
        RECT r{0, 0, 100, 30};
        DrawTextW(t.dc(), u"Tarvik", -1, &r, DT_LEFT);
        EXPECT_GT(t.count([](COLORREF c) { return c == RGB(255, 111, 0); }), 5);
        const int bk = t.count([](COLORREF c) { return c == RGB(20, 20, 20); });
        if (mode == OPAQUE) {
            EXPECT_GT(bk, 50);
            EXPECT_EQ(t.at(1, t.line_height() - 1), RGB(20, 20, 20));  // the whole text cell
            EXPECT_EQ(t.at(1, t.line_height()), kWhite);
        } else {
            EXPECT_EQ(bk, 0);
        }
    }
    // TextOutW puts the cell's top-left at the point.
    TextDc o(100, 40, -13);
    SetBkColor(o.dc(), RGB(0, 0, 255));
    EXPECT_TRUE(TextOutW(o.dc(), 10, 5, u"Hi", 2));
    RECT ink = o.ink();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.bottom, 5 + o.line_height());
}

}  // namespace
