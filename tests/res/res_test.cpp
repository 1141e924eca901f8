// The skin library as the program loads it: LoadLibraryW(u"TarvikRES.dll") from the program's folder, then
// LoadBitmapW by id.
#include "MainLayout.h"
#include "SkinTables.h"

#include <windows.h>
#include <winport_res.h>
#include <libdeflate.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kKeyBlue = RGB(0, 0, 255);
constexpr COLORREF kKeyPanel = RGB(1, 3, 255);

struct Size {
    int width;
    int height;
};

class SkinLibrary : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        module_ = LoadLibraryW(u"TarvikRES.dll");
        ASSERT_NE(module_, nullptr) << GetLastError();
        for (int id = kFirstSkinId; id <= kLastSkinId; ++id) {
            if (!isSkinId(id)) continue;
            HBITMAP bmp = LoadBitmapW(module_, MAKEINTRESOURCEW(id));
            if (!bmp) continue;
            BITMAP bm{};
            if (GetObjectW(bmp, sizeof(bm), &bm) == int(sizeof(bm))) sizes_[id] = {int(bm.bmWidth), int(bm.bmHeight)};
            bitmaps_[id] = bmp;
        }
    }

    static void TearDownTestSuite()
    {
        for (auto& b : bitmaps_) DeleteObject(b.second);
        bitmaps_.clear();
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }

    static Size size(int id)
    {
        auto found = sizes_.find(id);
        return found == sizes_.end() ? Size{0, 0} : found->second;
    }

    // The pixels of a picture as 0x00RRGGBB, read from the directory LoadBitmapW reads.
    static std::vector<uint32_t> pixels(int id)
    {
        auto dir = reinterpret_cast<const winport_resource_directory*>(
            reinterpret_cast<const void*>(GetProcAddress(module_, WINPORT_RES_SYMBOL)));
        std::vector<uint32_t> out;
        if (!dir) return out;
        for (uint32_t i = 0; i < dir->bitmap_count; ++i) {
            const winport_res_bitmap& e = dir->bitmaps[i];
            if (int(e.id) != id) continue;
            const winport_res_blob& blob = dir->blobs[e.blob];
            std::vector<unsigned char> raw(size_t(e.width) * e.height * 4);
            uLongf got = uLongf(raw.size());
            if (blob.encoding == WINPORT_RES_ZLIB) {
                if (uncompress(raw.data(), &got, blob.data, blob.size) != Z_OK || got != raw.size()) return out;
            } else if (blob.encoding == WINPORT_RES_DEFLATE) {
                libdeflate_decompressor* d = libdeflate_alloc_decompressor();
                const bool ok = d && libdeflate_deflate_decompress(d, blob.data, blob.size, raw.data(), raw.size(),
                                                                   nullptr) == LIBDEFLATE_SUCCESS;
                if (d) libdeflate_free_decompressor(d);
                if (!ok) return out;
            } else if (blob.size == raw.size()) {
                std::copy(blob.data, blob.data + blob.size, raw.begin());
            } else {
                return out;
            }
            out.resize(size_t(e.width) * e.height);
            for (size_t p = 0; p < out.size(); ++p)
                out[p] = uint32_t(raw[p * 4]) | uint32_t(raw[p * 4 + 1]) << 8 | uint32_t(raw[p * 4 + 2]) << 16;
        }
        return out;
    }

    static COLORREF pixel(int id, int x, int y)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmaps_[id]);
        const COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        return c;
    }

    static HMODULE module_;
    static std::map<int, HBITMAP> bitmaps_;
    static std::map<int, Size> sizes_;
};

HMODULE SkinLibrary::module_ = nullptr;
std::map<int, HBITMAP> SkinLibrary::bitmaps_;
std::map<int, Size> SkinLibrary::sizes_;

TEST_F(SkinLibrary, EveryIdLoads)
{
    int count = 0;
    for (int id = kFirstSkinId; id <= kLastSkinId; ++id) {
        if (!isSkinId(id)) continue;
        ++count;
        EXPECT_EQ(bitmaps_.count(id), 1u) << id;
        EXPECT_GT(size(id).width, 0) << id;
    }
    EXPECT_EQ(count, 169);
    for (int id : {104, 105, 106, 100, 273}) {
        SetLastError(0);
        EXPECT_EQ(LoadBitmapW(module_, MAKEINTRESOURCEW(id)), nullptr) << id;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND)) << id;
    }
}

TEST_F(SkinLibrary, FixedSizes)
{
    const struct {
        int first, last;
        Size size;
    } cases[] = {
        {101, 103, {1199, 701}}, {107, 127, {579, 370}}, {128, 130, {369, 251}}, {131, 137, {1034, 470}},
        {138, 138, {117, 39}},   {139, 141, {369, 251}}, {142, 144, {1034, 470}}, {151, 153, {579, 370}},
        {177, 182, {579, 370}},  {270, 272, {579, 370}},
    };
    for (const auto& c : cases)
        for (int id = c.first; id <= c.last; ++id) {
            EXPECT_EQ(size(id).width, c.size.width) << id;
            EXPECT_EQ(size(id).height, c.size.height) << id;
        }
}

// A set's pictures share one size, the size of the window. The third pictures of the 108-key family's backlight
// and multi-key sets (134-137) are fixed at 1034 x 470 while the keys of that family need a wider picture; they
// are loaded but never shown, so only they are exempt.
TEST_F(SkinLibrary, SetsShareOneSize)
{
    auto same = [&](const SkinSetIds& s, bool thirdShown) {
        if (!s.base) return;
        SCOPED_TRACE(std::to_string(s.base) + "," + std::to_string(s.hover) + "," + std::to_string(s.selected));
        EXPECT_EQ(size(s.hover).width, size(s.base).width);
        EXPECT_EQ(size(s.hover).height, size(s.base).height);
        if (!thirdShown && s.selected >= 134 && s.selected <= 137) return;
        EXPECT_EQ(size(s.selected).width, size(s.base).width);
        EXPECT_EQ(size(s.selected).height, size(s.base).height);
    };
    for (int type = 0; type <= 50; ++type) {
        SCOPED_TRACE("device type " + std::to_string(type));
        const SkinIds ids = skinIdsFor(type);
        same(ids.main, true);
        for (const SkinSetIds& page : ids.keyMapPages) {
            same(page, true);
            EXPECT_EQ(size(page.base).width, 579);  // every page has page 1's size
            EXPECT_EQ(size(page.base).height, 370);
        }
        same(ids.firmware, true);
        same(ids.progress, true);
        same(ids.virtualKeyboard, true);
        same(ids.backlight, false);
        same(ids.multiKey, false);
        // The 68-key family's multi-key dialog has its buttons as far right as the wide families (to 1238).
        const bool wideMultiKey = layoutFamilyOf(type) == LayoutFamily::Layout68;
        EXPECT_EQ(size(ids.multiKey.base).width, wideMultiKey ? 1250 : size(ids.backlight.base).width);
        EXPECT_EQ(size(ids.multiKey.base).height, size(ids.backlight.base).height);
    }
}

TEST_F(SkinLibrary, CornersInTheColourKey)
{
    std::vector<std::pair<int, COLORREF>> cases = {{101, kKeyBlue}, {107, kKeyBlue}, {128, kKeyBlue}};
    for (int type : {0, 14, 24, 34, 44, 11, 21, 31, 41}) {
        const SkinIds ids = skinIdsFor(type);
        for (int id : {ids.backlight.base, ids.backlight.hover, ids.multiKey.base, ids.multiKey.hover})
            cases.push_back({id, kKeyPanel});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const Size s = size(c.first);
        ASSERT_GT(s.width, 0);
        EXPECT_EQ(pixel(c.first, 0, 0), c.second);
        EXPECT_EQ(pixel(c.first, s.width - 1, 0), c.second);
        EXPECT_EQ(pixel(c.first, 0, s.height - 1), c.second);
        EXPECT_EQ(pixel(c.first, s.width - 1, s.height - 1), c.second);
    }
}

// Every pixel is either exactly the window's colour key or clearly apart from it, so that smoothing or a
// stray anti-aliased edge never shows as a blue fringe or a hole.
TEST_F(SkinLibrary, NothingNearTheColourKey)
{
    std::map<int, uint32_t> keyOf;
    for (int type = 0; type <= 50; ++type) {
        const SkinIds ids = skinIdsFor(type);
        for (const SkinSetIds& s : {ids.backlight, ids.multiKey})
            for (int id : {s.base, s.hover, s.selected})
                if (id) keyOf[id] = 0x0103FF;
    }
    auto dir = reinterpret_cast<const winport_resource_directory*>(
        reinterpret_cast<const void*>(GetProcAddress(module_, WINPORT_RES_SYMBOL)));
    ASSERT_NE(dir, nullptr);
    std::set<std::pair<uint32_t, uint32_t>> checked;  // (blob, key): a shared picture is checked once
    for (uint32_t i = 0; i < dir->bitmap_count; ++i) {
        const int id = int(dir->bitmaps[i].id);
        const uint32_t key = keyOf.count(id) ? keyOf[id] : 0x0000FF;
        if (!checked.insert({dir->bitmaps[i].blob, key}).second) continue;
        const std::vector<uint32_t> px = pixels(id);
        ASSERT_FALSE(px.empty()) << id;
        int nearKey = 0;
        for (uint32_t c : px) {
            if (c == key) continue;
            const int dr = std::abs(int(c >> 16) - int(key >> 16));
            const int dg = std::abs(int((c >> 8) & 0xFF) - int((key >> 8) & 0xFF));
            const int db = std::abs(int(c & 0xFF) - int(key & 0xFF));
            nearKey += dr <= 16 && dg <= 16 && db <= 16 ? 1 : 0;
        }
        EXPECT_EQ(nearKey, 0) << "picture " << id;
    }
}

// Clicks and looks happen inside the cells: no cell of any main-window layout may be transparent anywhere, in
// any of its three pictures.
TEST_F(SkinLibrary, MainCellsAreOpaque)
{
    for (int type = 0; type <= 49; ++type) {
        const SkinIds ids = skinIdsFor(type);
        if (!ids.main.base) continue;
        MainLayout layout;
        ASSERT_TRUE(buildMainLayout(type, layout));
        for (int id : {ids.main.base, ids.main.hover, ids.main.selected}) {
            SCOPED_TRACE("device type " + std::to_string(type) + " picture " + std::to_string(id));
            const Size s = size(id);
            const std::vector<uint32_t> px = pixels(id);
            ASSERT_EQ(px.size(), size_t(s.width) * s.height);
            std::vector<CellRect> areas{layout.infoEdit};
            for (const MainCell& c : layout.cells)
                if (c.id > 0) areas.push_back(c.rect);
            for (const CellRect& r : areas) {
                ASSERT_LE(r.right, s.width);
                ASSERT_LE(r.bottom, s.height);
                int keyed = 0;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) keyed += px[size_t(y) * s.width + x] == 0x0000FF;
                EXPECT_EQ(keyed, 0) << "cell at " << r.left << "," << r.top;
            }
        }
    }
}

// The pictures of one look are stored once.
TEST_F(SkinLibrary, IdenticalPicturesStoredOnce)
{
    auto dir = reinterpret_cast<const winport_resource_directory*>(
        reinterpret_cast<const void*>(GetProcAddress(module_, WINPORT_RES_SYMBOL)));
    ASSERT_NE(dir, nullptr);
    std::map<int, uint32_t> blobOf;
    for (uint32_t i = 0; i < dir->bitmap_count; ++i) blobOf[int(dir->bitmaps[i].id)] = dir->bitmaps[i].blob;
    // Device types 1 and 4 share the full 82-key layout, 2 and 3 the one without the backlight button.
    EXPECT_EQ(blobOf[101], blobOf[155]);
    EXPECT_EQ(blobOf[146], blobOf[149]);
    EXPECT_NE(blobOf[101], blobOf[146]);
    // Device types 11 and 14 show the same 108-key backlight panel.
    EXPECT_EQ(blobOf[169], blobOf[171]);
    EXPECT_LT(dir->blob_count, dir->bitmap_count);
}

}  // namespace
