// LoadBitmapW over a module's resource directory, and the directory's error cases.
#include "gdi_internal.h"
#include "gdi_test_util.h"
#include "test_pictures.h"

#include <string>

namespace {

std::u16string wide(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

class ResourceModule : public testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryW(wide(GDI_TEST_RES).c_str());
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (module_) FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};

TEST_F(ResourceModule, LoadsEveryPictureWithItsPixels)
{
    for (const TestPicture& p : kTestPictures) {
        SCOPED_TRACE(p.id);
        HBITMAP bmp = LoadBitmapW(module_, MAKEINTRESOURCEW(p.id));
        ASSERT_NE(bmp, nullptr) << GetLastError();
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(bmp, sizeof(bm), &bm), int(sizeof(bm)));
        EXPECT_EQ(bm.bmWidth, LONG(p.width));
        EXPECT_EQ(bm.bmHeight, LONG(p.height));
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        int wrong = 0;
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                uint32_t c = p.pixel(x, y);
                wrong += GetPixel(dc, int(x), int(y)) != RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_TRUE(DeleteObject(bmp));
    }
    // Identical pictures are stored once.
    auto dir = reinterpret_cast<const winport_resource_directory*>(
        reinterpret_cast<const void*>(GetProcAddress(module_, WINPORT_RES_SYMBOL)));
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->blob_count, kTestBlobs);
}

TEST_F(ResourceModule, MissingIdAndMissingDirectory)
{
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(module_, MAKEINTRESOURCEW(104)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));

    HMODULE plain = LoadLibraryW(wide(GDI_PLAIN_MODULE).c_str());
    ASSERT_NE(plain, nullptr);
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(plain, MAKEINTRESOURCEW(101)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
    FreeLibrary(plain);
}

TEST_F(ResourceModule, BitmapOutlivesTheModule)
{
    HBITMAP bmp = LoadBitmapW(module_, MAKEINTRESOURCEW(150));
    ASSERT_NE(bmp, nullptr);
    FreeLibrary(module_);
    module_ = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetPixel(dc, 50, 40), RGB(200, 200, 200));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

// Pictures are decoded on first use, once for every bitmap of the same blob, and a drawn-on copy is its own.
TEST_F(ResourceModule, SharedPicturesDecodeOnceAndCopyOnWrite)
{
    HBITMAP a = LoadBitmapW(module_, MAKEINTRESOURCEW(101));
    HBITMAP b = LoadBitmapW(module_, MAKEINTRESOURCEW(102));
    HBITMAP c = LoadBitmapW(module_, MAKEINTRESOURCEW(101));
    ASSERT_TRUE(a && b && c);
    const QImage* ia = winport::gdi::bitmap_image(a);
    const QImage* ib = winport::gdi::bitmap_image(b);
    ASSERT_TRUE(ia && ib);
    EXPECT_EQ(ia->constBits(), ib->constBits());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, c);
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(18, 16, 77));
    SetPixel(dc, 3, 2, RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(1, 2, 3));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(qRed(ia->pixel(3, 2)), 18);
    EXPECT_EQ(qRed(ib->pixel(3, 2)), 18);
    for (HBITMAP h : {a, b, c}) DeleteObject(h);
}

TEST(ResourceDirectory, DamagedTablesFailCleanly)
{
    static const unsigned char kFourPixels[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    static const unsigned char kNotZlib[8] = {0x78, 0x9c, 1, 2, 3, 4, 5, 6};
    static const unsigned char kFourPixelsZlib[24] = {0x78, 0x9c, 0x63, 0x64, 0x62, 0x66, 0x60, 0x61,
                                                      0x65, 0x63, 0x60, 0xe7, 0xe0, 0x64, 0xe0, 0xe2,
                                                      0xe6, 0x61, 0x00, 0x00, 0x02, 0x12, 0x00, 0x4f};
    const winport_res_blob blobs[] = {
        {WINPORT_RES_RAW, 16, kFourPixels},
        {WINPORT_RES_ZLIB, 8, kNotZlib},
        {7, 16, kFourPixels},  // unknown encoding
        {WINPORT_RES_DEFLATE, 8, kNotZlib},
        {WINPORT_RES_ZLIB, 24, kFourPixelsZlib},
    };
    const winport_res_bitmap bitmaps[] = {
        {1, 2, 2, 0},          // good
        {2, 3, 2, 0},          // blob shorter than the picture
        {3, 2, 2, 1},          // broken zlib stream
        {4, 2, 2, 9},          // no such blob
        {5, 2, 2, 2},          // unknown encoding
        {6, 0x10000, 0x10000, 0},  // absurd size
        {7, 2, 2, 3},          // broken DEFLATE stream (not in a module, so decoded at once)
        {8, 2, 2, 4},          // good, as a zlib stream
    };
    const winport_resource_directory good = {WINPORT_RES_MAGIC, WINPORT_RES_VERSION, 8, bitmaps, 5, blobs};
    struct Case {
        const char* name;
        const winport_resource_directory* dir;
        UINT id;
        DWORD error;  // 0: loads
    };
    winport_resource_directory bad_magic = good;
    bad_magic.magic = 0;
    winport_resource_directory newer = good;
    newer.version = 2;
    const Case cases[] = {
        {"good", &good, 1, 0},
        {"good zlib", &good, 8, 0},
        {"short blob", &good, 2, ERROR_INVALID_DATA},
        {"broken zlib", &good, 3, ERROR_INVALID_DATA},
        {"blob index out of range", &good, 4, ERROR_INVALID_DATA},
        {"unknown encoding", &good, 5, ERROR_INVALID_DATA},
        {"absurd size", &good, 6, ERROR_INVALID_DATA},
        {"broken deflate", &good, 7, ERROR_INVALID_DATA},
        {"missing id", &good, 77, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"not a directory", &bad_magic, 1, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"unknown version", &newer, 1, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"null", nullptr, 1, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0xdeadbeef);
        HBITMAP bmp = winport::gdi::load_bitmap_from(c.dir, c.id);
        if (c.error) {
            EXPECT_EQ(bmp, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
        } else {
            ASSERT_NE(bmp, nullptr);
            EXPECT_EQ(GetLastError(), 0xdeadbeefu);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bmp);
            EXPECT_EQ(GetPixel(dc, 1, 0), RGB(6, 5, 4));
            // RGB32 wants the unused byte opaque (pixel() would hide it).
            EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(winport::gdi::bitmap_image(bmp)->constBits())[1]), 255);
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bmp);
        }
    }
}

}  // namespace
