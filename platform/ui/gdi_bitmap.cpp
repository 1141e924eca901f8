// Bitmaps: 32-bit colour images (QImage RGB32) behind HBITMAP.
#include "gdi_private.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace winport::gdi {

namespace {
// Larger pictures are refused rather than risking an overflowing allocation.
constexpr qint64 kMaxPixels = qint64(1) << 28;
// Images from this size on get memory of their own, mapped in at once (see new_image).
constexpr size_t kMappedBytes = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

// Up to this size the memory of the last image given back is kept for the next one that fits it, as the C
// library's allocator keeps freed memory: a window opened again then does not take all its pages anew.
constexpr size_t kSpareBytes = size_t(4) << 20;

struct Mapping {
    void* start;
    size_t length;
    size_t bytes() const { return length - kHugePage; }
};

std::mutex g_spare_lock;
Mapping* g_spare = nullptr;

void release(Mapping* m)
{
    munmap(m->start, m->length);
    delete m;
}

void unmap(void* info)
{
    auto* m = static_cast<Mapping*>(info);
    if (m->bytes() <= kSpareBytes) {
        std::unique_lock<std::mutex> g(g_spare_lock);
        m = std::exchange(g_spare, m);
    }
    if (m) release(m);
}

// The kept memory when it holds `bytes` without wasting more than half of itself.
Mapping* take_spare(size_t bytes)
{
    std::lock_guard<std::mutex> g(g_spare_lock);
    if (!g_spare || g_spare->bytes() < bytes || g_spare->bytes() / 2 > bytes) return nullptr;
    return std::exchange(g_spare, nullptr);
}
}  // namespace

void populate(const void* start, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(start) + page - 1) & ~(page - 1);
    const uintptr_t last = (uintptr_t(start) + bytes) & ~(page - 1);
    if (last <= first) return;
    // Memory handed back by the allocator is mostly still there: asking again walks every page for nothing.
    const size_t pages = (last - first) / page;
    std::vector<unsigned char> resident(pages);
    if (mincore(reinterpret_cast<void*>(first), last - first, resident.data()) == 0 &&
        std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; }))
        return;
    // Old kernels refuse the advice: the pages then come one fault at a time, as without it.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

void drop_spare_image_memory()
{
    Mapping* m = nullptr;
    {
        std::lock_guard<std::mutex> g(g_spare_lock);
        m = std::exchange(g_spare, nullptr);
    }
    if (m) release(m);
}

QImage new_image(QSize size)
{
    const qsizetype stride = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(std::max(size.height(), 0));
    if (size.isEmpty() || bytes < kMappedBytes) return QImage(size, QImage::Format_RGB32);
    // Room to start on a huge-page boundary. The room left over is address space only: never touched, it
    // takes no memory (and unmapping it now would cost more than it gives).
    Mapping* mapping = take_spare(bytes);
    if (!mapping) {
        const size_t length = bytes + kHugePage;
        void* raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) return QImage(size, QImage::Format_RGB32);
        mapping = new Mapping{raw, length};
    }
    auto* pixels = reinterpret_cast<uchar*>((uintptr_t(mapping->start) + kHugePage - 1) & ~(kHugePage - 1));
    // Whole huge pages only, so the image takes no more memory than its own pixels.
    if (const size_t huge = bytes & ~(kHugePage - 1)) madvise(pixels, huge, MADV_HUGEPAGE);
    populate(pixels, bytes);
    QImage image(pixels, size.width(), size.height(), stride, QImage::Format_RGB32, unmap, mapping);
    if (image.isNull()) unmap(mapping);
    return image;
}

QImage* bitmap_image(HBITMAP bitmap)
{
    std::shared_ptr<Bitmap> bmp = lookup_as<Bitmap>(bitmap, OBJ_BITMAP);
    return bmp ? &bmp->pixels() : nullptr;  // the table keeps the object alive until DeleteObject
}

HBITMAP create_bitmap(const QImage& image)
{
    if (image.isNull()) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bmp = std::make_shared<Bitmap>();
    bmp->image = image.convertToFormat(QImage::Format_RGB32);
    if (bmp->image.isNull()) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HBITMAP>(insert_object(bmp));
}

bool save_png(HBITMAP bitmap, const std::string& path)
{
    QImage* image = bitmap_image(bitmap);
    return image && image->save(QString::fromStdString(path), "PNG");
}

}  // namespace winport::gdi

using namespace winport::gdi;

// Always a 32-bit colour bitmap: unlike Windows, a DC that still holds its 1x1 default bitmap does not make
// the new bitmap monochrome.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    if (!lookup_dc(hdc)) return nullptr;
    if (width < 0 || height < 0) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) return static_cast<HBITMAP>(default_bitmap()->handle);  // as Windows
    if (qint64(width) * height > kMaxPixels) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bmp = std::make_shared<Bitmap>();
    bmp->image = new_image(QSize(width, height));
    if (bmp->image.isNull()) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bmp->image.fill(qRgb(0, 0, 0));
    return static_cast<HBITMAP>(insert_object(bmp));
}
