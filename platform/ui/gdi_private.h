#pragma once
// GDI objects behind the handles, shared by the gdi_*.cpp files of winport-ui.
#include "gdi_internal.h"

#include <QFont>
#include <QImage>
#include <QRegion>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace winport::gdi {

// SetLastError(code) and FALSE.
BOOL fail(DWORD code);
// A call or argument this layer does not implement: says so on stderr (once per kind), sets
// ERROR_CALL_NOT_IMPLEMENTED and returns FALSE.
BOOL unsupported(const char* what);

struct GdiObject {
    explicit GdiObject(DWORD t) : type(t) {}
    virtual ~GdiObject() = default;
    const DWORD type;  // OBJ_*
    HGDIOBJ handle = nullptr;
    bool stock = false;
    // How many DC slots (current or saved by SaveDC) hold the object. DeleteObject on a selected pen, brush or
    // font only marks it; it goes when the last DC lets it go, as on Windows.
    std::atomic<int> selections{0};
    std::atomic<bool> delete_pending{false};
};

struct Pen : GdiObject {
    Pen() : GdiObject(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : GdiObject {
    Brush() : GdiObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct Font : GdiObject {
    Font() : GdiObject(OBJ_FONT) {}
    LOGFONTW lf{};
    // Resolved Qt fonts per kind of text (Latin, Hangul, CJK): resolving asks the font database. Each is made
    // once under the lock and never replaced, so a made one is read without it.
    std::mutex cache_lock;
    std::unique_ptr<QFont> cache[3];
    std::atomic<const QFont*> resolved[3] = {};
};

struct Bitmap : GdiObject {
    Bitmap() : GdiObject(OBJ_BITMAP) {}
    QImage image;  // Format_RGB32; read and write it through pixels()
    // A resource picture is decoded when its pixels are first wanted (most pictures a program loads at
    // start are shown much later, or never): until then `pending` holds what decodes it.
    struct Pending {
        const unsigned char* data;
        uint32_t size;
        uint32_t encoding;
        void* module;  // a reference (dlopen) keeping `data` mapped until the picture is decoded
        ~Pending();
    };
    std::unique_ptr<Pending> pending;
    QSize pending_size;
    mutable std::mutex pending_lock;
    QImage& pixels();
    // Under the lock: another thread's pixels() may be decoding the picture meanwhile.
    QSize size() const
    {
        std::lock_guard<std::mutex> hold(pending_lock);
        return pending ? pending_size : image.size();
    }
    // A bitmap is selected into one memory DC at a time (the stock 1x1 bitmap into any number).
    std::atomic<const void*> owner{nullptr};
};

// Handle table. Handle values are never reused.
HGDIOBJ insert_object(std::shared_ptr<GdiObject> obj);
std::shared_ptr<GdiObject> lookup_object(HGDIOBJ h);  // sets ERROR_INVALID_HANDLE when absent
template <class T> std::shared_ptr<T> lookup_as(HGDIOBJ h, DWORD type)
{
    std::shared_ptr<GdiObject> obj = lookup_object(h);
    if (!obj) return nullptr;
    if (obj->type != type) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(obj);
}
void erase_object(HGDIOBJ h);

// Stock objects (GetStockObject indices) and the 1x1 bitmap of a new memory DC.
std::shared_ptr<GdiObject> stock_object(int index);
std::shared_ptr<Bitmap> default_bitmap();

// One DC slot holding a selected object; copying it (SaveDC) counts as one more selection.
template <class T> class Selected {
public:
    Selected() = default;
    explicit Selected(std::shared_ptr<T> p) : p_(std::move(p)) { if (p_) ++p_->selections; }
    Selected(const Selected& o) : Selected(o.p_) {}
    Selected(Selected&& o) noexcept : p_(std::move(o.p_)) {}
    Selected& operator=(Selected o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Selected() { release(); }
    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    const std::shared_ptr<T>& ptr() const { return p_; }

private:
    void release()
    {
        if (p_ && --p_->selections == 0 && p_->delete_pending) erase_object(p_->handle);
    }
    std::shared_ptr<T> p_;
};

struct DcState {
    Selected<Pen> pen;
    Selected<Brush> brush;
    Selected<Font> font;
    Selected<Bitmap> bitmap;  // memory DCs only
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    int stretch_mode = BLACKONWHITE;
    POINT position{0, 0};
};

struct Dc : GdiObject {
    explicit Dc(bool is_memory) : GdiObject(is_memory ? OBJ_MEMDC : OBJ_DC) {}
    std::shared_ptr<Surface> surface;  // window-style DCs
    DcState state;
    std::vector<DcState> saved;  // SaveDC stack
};

std::shared_ptr<Dc> lookup_dc(HDC dc);  // sets ERROR_INVALID_HANDLE when absent

// What a drawing call on a DC touches: the image, the DC's origin in it and the pixels it may change
// (image coordinates, inside the image).
struct Target {
    QImage* image = nullptr;
    QPoint origin;
    QRegion clip;
    Surface* surface = nullptr;
    // Tells the surface which pixels changed (image coordinates).
    void changed(const QRect& image_rect) const;
};
Target target_of(Dc& dc);

// Fills the logical rectangle (right and bottom excluded) of the target, clipped.
void fill_rect(const Target& t, const QRect& logical, QRgb color);
QRect to_qrect(int left, int top, int right, int bottom);

// StretchBlt's HALFTONE work: `source` rectangle `whole` of `image` (image coordinates; `from` is its part
// inside the image) scaled onto `dest` (target image coordinates), inside the target's clip.
void stretch_halftone(const Target& dt, const QImage& image, const QRect& whole, const QRect& from,
                      const QRect& dest);

// Font resolution shared by text calls and the backend (the reference lives as long as `font`).
const QFont& resolve_font(Font& font, const QString& text);

}  // namespace winport::gdi
