// Bitmaps: 32-bit colour images (QImage RGB32) behind HBITMAP.
#include "gdi_private.h"

namespace winport::gdi {

namespace {
// Larger pictures are refused rather than risking an overflowing allocation.
constexpr qint64 kMaxPixels = qint64(1) << 28;
}  // namespace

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
    bmp->image = QImage(width, height, QImage::Format_RGB32);
    if (bmp->image.isNull()) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bmp->image.fill(qRgb(0, 0, 0));
    return static_cast<HBITMAP>(insert_object(bmp));
}
