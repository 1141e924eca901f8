// Bitmap resources of a module: LoadBitmapW over the directory a module exports (winport_res.h).
//
// A program loads many pictures at start and shows few of them soon, so RAW and DEFLATE pictures are only
// checked at LoadBitmapW and decoded when their pixels are first used; the bitmap keeps the module mapped
// until then. Decoded pictures are shared (QImage copies on write) by every bitmap made from the same blob
// at the same size, as long as one of them lives.
#include "gdi_private.h"

#include <winport_res.h>

#include <libdeflate.h>
#include <zlib.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace winport::gdi {

namespace {
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// The fourth byte of a pixel is unused in the resource; RGB32 wants it opaque.
void make_opaque(QImage& image)
{
    QRgb* p = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype n = qsizetype(image.width()) * image.height();
    for (qsizetype i = 0; i < n; ++i) p[i] |= 0xFF000000u;
}

// Decodes a checked blob into `image` (of the entry's size); false for a broken stream. RGB32 rows of whole
// 32-bit pixels carry no padding, so the decoded bytes go straight in.
bool decode(const winport_res_blob& blob, QImage& image)
{
    const size_t need = size_t(image.width()) * image.height() * 4;
    if (blob.encoding == WINPORT_RES_RAW) {
        std::memcpy(image.bits(), blob.data, need);
    } else if (blob.encoding == WINPORT_RES_ZLIB) {
        uLongf got = need;
        if (uncompress(image.bits(), &got, blob.data, uLong(blob.size)) != Z_OK || got != need) return false;
    } else {
        thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!d || libdeflate_deflate_decompress(d.get(), blob.data, blob.size, image.bits(), need, nullptr) !=
                      LIBDEFLATE_SUCCESS)
            return false;
    }
    make_opaque(image);
    return true;
}

// A reference on the module holding `data` (dlclose releases it); null when there is none to take.
void* module_reference(const void* data)
{
    Dl_info info{};
    if (!dladdr(data, &info) || !info.dli_fname || !info.dli_fname[0]) return nullptr;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// Decoded pictures by (blob data, width, height). An entry keeps its module mapped (its key stays unique)
// and goes once no bitmap shares its image.
struct Decoded {
    QImage image;
    void* module;
};
std::mutex g_decoded_lock;
std::map<std::tuple<const unsigned char*, int, int>, Decoded>& decoded()
{
    static auto* map = new std::map<std::tuple<const unsigned char*, int, int>, Decoded>;
    return *map;
}

void sweep_decoded()
{
    auto& map = decoded();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.image.isDetached()) {
            if (it->second.module) dlclose(it->second.module);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

Bitmap::Pending::~Pending()
{
    if (module) dlclose(module);
}

QImage& Bitmap::pixels()
{
    std::lock_guard<std::mutex> hold(pending_lock);
    if (!pending) return image;
    const auto key = std::make_tuple(pending->data, pending_size.width(), pending_size.height());
    std::lock_guard<std::mutex> hold_decoded(g_decoded_lock);
    sweep_decoded();
    auto found = decoded().find(key);
    if (found != decoded().end()) {
        image = found->second.image;
    } else {
        QImage fresh = new_image(pending_size);
        if (fresh.isNull()) {
            std::fprintf(stderr, "winport: no memory to decode a %dx%d picture\n", pending_size.width(),
                         pending_size.height());
            fresh = QImage(1, 1, QImage::Format_RGB32);
            fresh.fill(qRgb(0, 0, 0));
        } else if (!decode(winport_res_blob{pending->encoding, pending->size, pending->data}, fresh)) {
            std::fprintf(stderr, "winport: a picture resource is damaged; it shows black\n");
            fresh.fill(qRgb(0, 0, 0));
        }
        image = fresh;
        decoded().emplace(key, Decoded{fresh, std::exchange(pending->module, nullptr)});
    }
    pending.reset();
    return image;
}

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
    const uint64_t need = pixels * 4;
    if ((!blob.data && blob.size) || (blob.encoding == WINPORT_RES_RAW && blob.size != need) ||
        (blob.encoding != WINPORT_RES_RAW && blob.encoding != WINPORT_RES_ZLIB &&
         blob.encoding != WINPORT_RES_DEFLATE)) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
    const QSize size(int(entry->width), int(entry->height));
    if (blob.encoding != WINPORT_RES_ZLIB && blob.size) {
        // Decoded on first use while the module stays mapped; data that no module holds is decoded now.
        if (void* module = module_reference(blob.data)) {
            auto bmp = std::make_shared<Bitmap>();
            bmp->pending.reset(new Bitmap::Pending{blob.data, blob.size, blob.encoding, module});
            bmp->pending_size = size;
            return static_cast<HBITMAP>(insert_object(bmp));
        }
    }
    QImage image = new_image(size);
    if (image.isNull()) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!decode(blob, image)) {
        fail(ERROR_INVALID_DATA);
        return nullptr;
    }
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
