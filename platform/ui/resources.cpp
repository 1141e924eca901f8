// Bitmap resources of a module: LoadBitmapW over the directory a module exports (winport_res.h).
#include "gdi_private.h"

#include <winport_res.h>
#include <zlib.h>

namespace winport::gdi {

namespace {
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
}  // namespace

HBITMAP load_bitmap_from(const winport_resource_directory* dir, UINT id)
{
    if (!dir || dir->magic != WINPORT_RES_MAGIC || dir->version != WINPORT_RES_VERSION ||
        (dir->bitmap_count && !dir->bitmaps)) {
        fail(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const winport_res_bitmap* entry = nullptr;
    for (uint32_t i = 0; i < dir->bitmap_count && !entry; ++i)
        if (dir->bitmaps[i].id == id) entry = &dir->bitmaps[i];
    if (!entry) {
        fail(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const uint64_t pixels = uint64_t(entry->width) * entry->height;
    if (entry->blob >= dir->blob_count || !dir->blobs || pixels == 0 || pixels > kMaxPixels) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    const winport_res_blob& blob = dir->blobs[entry->blob];
    if (!blob.data && blob.size) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    QImage image(int(entry->width), int(entry->height), QImage::Format_RGB32);
    if (image.isNull()) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // RGB32 rows of whole 32-bit pixels carry no padding, so the decoded bytes go straight in.
    const uLongf need = uLongf(pixels * 4);
    uLongf got = need;
    bool ok = false;
    if (blob.encoding == WINPORT_RES_RAW) {
        ok = blob.size == need;
        if (ok) std::memcpy(image.bits(), blob.data, need);
    } else if (blob.encoding == WINPORT_RES_ZLIB) {
        ok = uncompress(image.bits(), &got, blob.data, uLong(blob.size)) == Z_OK && got == need;
    }
    if (!ok) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The fourth byte of a pixel is unused in the resource; RGB32 wants it opaque.
    QRgb* p = reinterpret_cast<QRgb*>(image.bits());
    for (uint64_t i = 0; i < pixels; ++i) p[i] |= 0xFF000000u;
    return create_bitmap(image);
}

}  // namespace winport::gdi

// Windows finds the bitmap in the module's resource section; here the module exports winport_resources.
HBITMAP WINAPI LoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name)) {
        winport::gdi::unsupported("LoadBitmapW by resource name");
        return nullptr;
    }
    if (!module) {  // the system's predefined bitmaps
        winport::gdi::unsupported("LoadBitmapW of system bitmaps");
        return nullptr;
    }
    FARPROC symbol = GetProcAddress(module, WINPORT_RES_SYMBOL);
    if (!symbol) {
        winport::gdi::fail(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto dir = reinterpret_cast<const winport_resource_directory*>(reinterpret_cast<const void*>(symbol));
    return winport::gdi::load_bitmap_from(dir, UINT(reinterpret_cast<ULONG_PTR>(name)));
}
