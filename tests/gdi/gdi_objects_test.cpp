// GDI objects: selection, deletion, object queries, DC state and device capabilities.
#include "gdi_internal.h"
#include "gdi_test_util.h"

namespace {

TEST(GdiObjects, SelectObjectReturnsThePreviousObject)
{
    MemDc m(4, 4);
    struct Case {
        const char* name;
        HGDIOBJ created;
        HGDIOBJ stock_default;
    };
    const Case cases[] = {
        {"pen", CreatePen(PS_SOLID, 1, RGB(1, 2, 3)), GetStockObject(BLACK_PEN)},
        {"brush", CreateSolidBrush(RGB(4, 5, 6)), GetStockObject(WHITE_BRUSH)},
        {"font", CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u""),
         GetStockObject(SYSTEM_FONT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.created, nullptr);
        EXPECT_EQ(SelectObject(m.dc(), c.created), c.stock_default);
        EXPECT_EQ(SelectObject(m.dc(), c.created), c.created);  // selecting twice gives itself back
        EXPECT_EQ(SelectObject(m.dc(), c.stock_default), c.created);
        EXPECT_TRUE(DeleteObject(c.created));
    }
    // A new memory DC holds a 1x1 bitmap until one is selected.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 3, 2);
    HGDIOBJ first = SelectObject(dc, bmp);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(first, sizeof(bm), &bm), int(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(SelectObject(dc, first), bmp);
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, BitmapLivesInOneDcAndIsNotDeletedWhileSelected)
{
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(a, 8, 8);
    HGDIOBJ old_a = SelectObject(a, bmp);
    ASSERT_NE(old_a, nullptr);
    EXPECT_EQ(SelectObject(b, bmp), nullptr);
    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_EQ(GetObjectType(bmp), DWORD(OBJ_BITMAP));
    SelectObject(a, old_a);
    EXPECT_NE(SelectObject(b, bmp), nullptr);  // free again
    DeleteDC(b);                               // deleting the DC lets the bitmap go
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_EQ(GetObjectType(bmp), 0u);
    DeleteDC(a);
}

TEST(GdiObjects, PenDeletedWhileSelectedGoesWhenTheDcLetsGo)
{
    MemDc m(10, 3);
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(m.dc(), pen);
    SelectObject(dc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));  // still selected: only marked
    MoveToEx(m.dc(), 0, 1, nullptr);
    LineTo(m.dc(), 5, 1);
    EXPECT_EQ(m.at(2, 1), RGB(255, 0, 0));
    SelectObject(m.dc(), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));  // the second DC still holds it
    DeleteDC(dc);
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(GdiObjects, GetObjectAndObjectType)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 37, 21);
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(bmp, 0, nullptr), int(sizeof(BITMAP)));  // size query
    EXPECT_EQ(GetObjectW(bmp, sizeof(bm) - 1, &bm), 0);
    ASSERT_EQ(GetObjectW(bmp, sizeof(bm), &bm), int(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 37);
    EXPECT_EQ(bm.bmHeight, 21);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 37 * 4);

    LOGFONTW in{};
    in.lfHeight = -17;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    std::copy_n(u"NanumGothic", 12, in.lfFaceName);
    HFONT font = CreateFontIndirectW(&in);
    LOGFONTW out{};
    ASSERT_EQ(GetObjectW(font, sizeof(out), &out), int(sizeof(out)));
    EXPECT_EQ(out.lfHeight, -17);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    EXPECT_EQ(std::u16string(out.lfFaceName), u"NanumGothic");

    HDC surface_dc = winport::gdi::create_dc_for_image(nullptr);
    struct Case {
        const char* name;
        HGDIOBJ obj;
        DWORD type;
    };
    const Case cases[] = {
        {"pen", GetStockObject(NULL_PEN), OBJ_PEN},     {"brush", GetStockObject(NULL_BRUSH), OBJ_BRUSH},
        {"font", font, OBJ_FONT},                       {"bitmap", bmp, OBJ_BITMAP},
        {"memory dc", dc, OBJ_MEMDC},                   {"window dc", surface_dc, OBJ_DC},
        {"bad handle", reinterpret_cast<HGDIOBJ>(0x1234), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetObjectType(c.obj), c.type);
    }
    SetLastError(0);
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SelectObject(surface_dc, bmp), nullptr);  // bitmaps go into memory DCs only
    DeleteDC(surface_dc);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(dc);
}

TEST(GdiObjects, StockObjectsSurviveDeletion)
{
    HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), brush);
    EXPECT_EQ(GetStockObject(9), nullptr);   // no stock object at 9
    EXPECT_EQ(GetStockObject(99), nullptr);
    MemDc m(4, 4, RGB(9, 9, 9));
    RECT r{0, 0, 4, 4};
    FillRect(m.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(m.at(1, 1), RGB(9, 9, 9));
    FillRect(m.dc(), &r, static_cast<HBRUSH>(brush));
    EXPECT_EQ(m.at(1, 1), RGB(0, 0, 0));
}

TEST(GdiObjects, NewBitmapsAreBlackAndBadSizesFail)
{
    MemDc m(5, 5, RGB(0, 0, 0));
    HBITMAP bmp = CreateCompatibleBitmap(m.dc(), 5, 5);
    HDC dc = CreateCompatibleDC(m.dc());
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    SetLastError(0);
    EXPECT_EQ(CreateCompatibleBitmap(m.dc(), -1, 5), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateCompatibleBitmap(m.dc(), 100000, 100000), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
}

// Large bitmaps get memory of their own (from 1 MiB, in huge pages where whole ones fit); they must act as
// small ones do: black at first, every row where it belongs, and a copy of the pixels apart from them.
TEST(GdiObjects, LargeBitmapsActAsSmallOnes)
{
    const struct {
        int w, h;
    } sizes[] = {{5, 5}, {511, 512}, {512, 512}, {1100, 700}, {1024, 1024}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(dc, s.w, s.h);
        ASSERT_NE(bmp, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        const POINT corners[] = {{0, 0}, {s.w - 1, 0}, {s.w / 2, s.h / 2}, {0, s.h - 1}, {s.w - 1, s.h - 1}};
        for (POINT p : corners) EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 0));
        SetPixel(dc, s.w - 1, s.h - 1, RGB(200, 10, 20));
        SetPixel(dc, 0, s.h / 2, RGB(10, 200, 20));
        const QImage* image = winport::gdi::bitmap_image(bmp);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format(), QImage::Format_RGB32);
        EXPECT_EQ(image->bytesPerLine(), qsizetype(s.w) * 4);
        EXPECT_EQ(image->pixel(s.w - 1, s.h - 1), qRgb(200, 10, 20));
        EXPECT_EQ(image->pixel(0, s.h / 2), qRgb(10, 200, 20));
        const QImage copy = *image;
        SetPixel(dc, 0, s.h / 2, RGB(0, 0, 250));
        EXPECT_EQ(copy.pixel(0, s.h / 2), qRgb(10, 200, 20));
        EXPECT_EQ(GetPixel(dc, 0, s.h / 2), RGB(0, 0, 250));
        MemDc to(s.w, s.h);
        BitBlt(to.dc(), 0, 0, s.w, s.h, dc, 0, 0, SRCCOPY);
        EXPECT_EQ(to.at(s.w - 1, s.h - 1), RGB(200, 10, 20));
        EXPECT_EQ(to.at(s.w / 2, s.h / 2), RGB(0, 0, 0));
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_TRUE(DeleteObject(bmp));
    }
}

// The memory of a large bitmap given back is kept for the next one that fits it; that one still starts black,
// whatever the first held.
TEST(GdiObjects, ALargeBitmapInReusedMemoryStartsBlack)
{
    winport::gdi::drop_spare_image_memory();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP first = CreateCompatibleBitmap(dc, 1100, 700);
    ASSERT_NE(first, nullptr);
    QImage* image = winport::gdi::bitmap_image(first);
    ASSERT_NE(image, nullptr);
    image->fill(qRgb(255, 255, 255));
    const uchar* firstBits = image->constBits();
    EXPECT_TRUE(DeleteObject(first));

    HBITMAP second = CreateCompatibleBitmap(dc, 1000, 690);
    ASSERT_NE(second, nullptr);
    image = winport::gdi::bitmap_image(second);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->constBits(), firstBits);  // the case this test is about
    int notBlack = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) notBlack += image->pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_EQ(notBlack, 0);
    EXPECT_TRUE(DeleteObject(second));
    DeleteDC(dc);
}

TEST(GdiDc, SaveAndRestoreState)
{
    MemDc m(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    SetTextColor(m.dc(), RGB(1, 1, 1));
    int level = SaveDC(m.dc());
    EXPECT_EQ(level, 1);
    HGDIOBJ before = SelectObject(m.dc(), pen);
    SetTextColor(m.dc(), RGB(2, 2, 2));
    SetBkMode(m.dc(), TRANSPARENT);
    EXPECT_EQ(SaveDC(m.dc()), 2);
    SetTextColor(m.dc(), RGB(3, 3, 3));
    EXPECT_TRUE(RestoreDC(m.dc(), -1));
    EXPECT_EQ(GetTextColor(m.dc()), RGB(2, 2, 2));
    EXPECT_TRUE(RestoreDC(m.dc(), level));
    EXPECT_EQ(GetTextColor(m.dc()), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(m.dc()), OPAQUE);
    EXPECT_EQ(GetCurrentObject(m.dc(), OBJ_PEN), before);
    EXPECT_FALSE(RestoreDC(m.dc(), 1));  // nothing saved any more
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(GdiDc, DefaultsAndDeviceCaps)
{
    MemDc m(2, 2);
    EXPECT_EQ(GetBkMode(m.dc()), OPAQUE);
    EXPECT_EQ(GetBkColor(m.dc()), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(m.dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetStretchBltMode(m.dc()), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(m.dc(), 9), 0);
    EXPECT_EQ(GetDeviceCaps(m.dc(), LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(m.dc(), LOGPIXELSX), 96);
    winport::gdi::set_screen_size_source([] { return SIZE{2560, 1440}; });
    EXPECT_EQ(GetDeviceCaps(m.dc(), HORZRES), 2560);
    EXPECT_EQ(GetDeviceCaps(m.dc(), VERTRES), 1440);
    winport::gdi::set_screen_size_source(nullptr);
    EXPECT_GT(GetDeviceCaps(m.dc(), VERTRES), 0);  // the offscreen screen
}

}  // namespace
