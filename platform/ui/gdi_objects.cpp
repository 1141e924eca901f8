// GDI object handles: the table, stock objects, pens and brushes, selection and deletion.
#include "gdi_private.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace winport::gdi {

namespace {

struct ObjectTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
    // Far above the kernel's handle values, so that a GDI handle given to CloseHandle fails cleanly.
    uintptr_t next = 0x40000000;
};

ObjectTable& table()
{
    static ObjectTable* t = new ObjectTable;  // never destroyed: objects may be deleted during exit
    return *t;
}

std::shared_ptr<Pen> make_pen(int style, int width, COLORREF color)
{
    auto pen = std::make_shared<Pen>();
    pen->style = style;
    pen->width = width;
    pen->color = color & 0xFFFFFF;
    return pen;
}

std::shared_ptr<Brush> make_brush(UINT style, COLORREF color)
{
    auto brush = std::make_shared<Brush>();
    brush->style = style;
    brush->color = color & 0xFFFFFF;
    return brush;
}

std::shared_ptr<Font> make_font(LONG height, LONG weight, const char16_t* face, BYTE pitch)
{
    auto font = std::make_shared<Font>();
    font->lf.lfHeight = height;
    font->lf.lfWeight = weight;
    font->lf.lfCharSet = DEFAULT_CHARSET;
    font->lf.lfPitchAndFamily = pitch;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font->lf.lfFaceName[i] = face[i];
    return font;
}

constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

struct StockObjects {
    std::shared_ptr<GdiObject> objects[kStockCount];
    std::shared_ptr<Bitmap> bitmap;
};

StockObjects& stock()
{
    static StockObjects* s = [] {
        auto* st = new StockObjects;
        st->objects[WHITE_BRUSH] = make_brush(BS_SOLID, RGB(255, 255, 255));
        st->objects[LTGRAY_BRUSH] = make_brush(BS_SOLID, RGB(192, 192, 192));
        st->objects[GRAY_BRUSH] = make_brush(BS_SOLID, RGB(128, 128, 128));
        st->objects[DKGRAY_BRUSH] = make_brush(BS_SOLID, RGB(64, 64, 64));
        st->objects[BLACK_BRUSH] = make_brush(BS_SOLID, RGB(0, 0, 0));
        st->objects[NULL_BRUSH] = make_brush(BS_NULL, 0);
        st->objects[WHITE_PEN] = make_pen(PS_SOLID, 1, RGB(255, 255, 255));
        st->objects[BLACK_PEN] = make_pen(PS_SOLID, 1, RGB(0, 0, 0));
        st->objects[NULL_PEN] = make_pen(PS_NULL, 1, 0);
        // Windows' stock fonts, by height and face; the faces resolve to our default faces.
        st->objects[OEM_FIXED_FONT] = make_font(12, FW_NORMAL, u"Terminal", FIXED_PITCH | FF_MODERN);
        st->objects[ANSI_FIXED_FONT] = make_font(12, FW_NORMAL, u"Courier", FIXED_PITCH | FF_MODERN);
        st->objects[ANSI_VAR_FONT] = make_font(12, FW_NORMAL, u"MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
        st->objects[SYSTEM_FONT] = make_font(16, FW_BOLD, u"System", VARIABLE_PITCH | FF_SWISS);
        st->objects[DEVICE_DEFAULT_FONT] = make_font(16, FW_BOLD, u"System", VARIABLE_PITCH | FF_SWISS);
        st->objects[SYSTEM_FIXED_FONT] = make_font(15, FW_NORMAL, u"Fixedsys", FIXED_PITCH | FF_MODERN);
        st->objects[DEFAULT_GUI_FONT] = make_font(-11, FW_NORMAL, u"MS Shell Dlg", VARIABLE_PITCH | FF_SWISS);
        st->bitmap = std::make_shared<Bitmap>();
        st->bitmap->image = QImage(1, 1, QImage::Format_RGB32);
        st->bitmap->image.fill(qRgb(0, 0, 0));
        for (auto& obj : st->objects) {
            if (!obj) continue;
            obj->stock = true;
            obj->handle = insert_object(obj);
        }
        st->bitmap->stock = true;
        st->bitmap->handle = insert_object(st->bitmap);
        return st;
    }();
    return *s;
}

template <class T> HGDIOBJ select_slot(Selected<T>& slot, std::shared_ptr<T> obj)
{
    HGDIOBJ previous = slot.get() ? slot->handle : nullptr;
    slot = Selected<T>(std::move(obj));
    return previous;
}

}  // namespace

BOOL fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

BOOL unsupported(const char* what)
{
    static std::mutex lock;
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> g(lock);
        if (said.insert(what).second) std::fprintf(stderr, "winport-ui: not implemented: %s\n", what);
    }
    return fail(ERROR_CALL_NOT_IMPLEMENTED);
}

HGDIOBJ insert_object(std::shared_ptr<GdiObject> obj)
{
    ObjectTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    obj->handle = reinterpret_cast<HGDIOBJ>(value);
    t.objects.emplace(value, std::move(obj));
    return reinterpret_cast<HGDIOBJ>(value);
}

std::shared_ptr<GdiObject> lookup_object(HGDIOBJ h)
{
    ObjectTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

void erase_object(HGDIOBJ h)
{
    std::shared_ptr<GdiObject> gone;  // dies after the lock is released
    ObjectTable& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end()) return;
    gone = std::move(it->second);
    t.objects.erase(it);
}

std::shared_ptr<GdiObject> stock_object(int index)
{
    if (index < 0 || index >= kStockCount) return nullptr;
    return stock().objects[index];
}

std::shared_ptr<Bitmap> default_bitmap() { return stock().bitmap; }

std::shared_ptr<Dc> lookup_dc(HDC dc)
{
    std::shared_ptr<GdiObject> obj = lookup_object(dc);
    if (!obj) return nullptr;
    if (obj->type != OBJ_DC && obj->type != OBJ_MEMDC) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<Dc>(obj);
}

}  // namespace winport::gdi

using namespace winport::gdi;

HGDIOBJ WINAPI GetStockObject(int index)
{
    std::shared_ptr<GdiObject> obj = stock_object(index);
    if (!obj) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return obj->handle;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<Brush>();
    brush->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(insert_object(brush));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_shared<Pen>();
    pen->style = style;
    // Windows draws the broken styles one pixel wide whatever the width asked.
    pen->width = (style >= PS_DASH && style <= PS_DASHDOTDOT) ? 1 : (width < 1 ? 1 : width);
    pen->color = color & 0xFFFFFF;
    return static_cast<HPEN>(insert_object(pen));
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return nullptr;
    std::shared_ptr<GdiObject> obj = lookup_object(h);
    if (!obj) return nullptr;
    DcState& s = dc->state;
    switch (obj->type) {
    case OBJ_PEN:
        return select_slot(s.pen, std::static_pointer_cast<Pen>(obj));
    case OBJ_BRUSH:
        return select_slot(s.brush, std::static_pointer_cast<Brush>(obj));
    case OBJ_FONT:
        return select_slot(s.font, std::static_pointer_cast<Font>(obj));
    case OBJ_BITMAP: {
        // Only memory DCs take bitmaps, and a bitmap lives in one DC at a time.
        if (dc->type != OBJ_MEMDC) {
            fail(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto bmp = std::static_pointer_cast<Bitmap>(obj);
        if (!bmp->stock && bmp->selections > 0 && bmp->owner != dc.get()) {
            fail(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        bmp->owner = dc.get();
        return select_slot(s.bitmap, std::move(bmp));
    }
    default:
        unsupported("SelectObject of this object type");
        return nullptr;
    }
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return nullptr;
    const DcState& s = dc->state;
    GdiObject* obj = nullptr;
    switch (type) {
    case OBJ_PEN: obj = s.pen.get(); break;
    case OBJ_BRUSH: obj = s.brush.get(); break;
    case OBJ_FONT: obj = s.font.get(); break;
    case OBJ_BITMAP: obj = s.bitmap.get(); break;
    default: fail(ERROR_INVALID_PARAMETER); return nullptr;
    }
    return obj ? obj->handle : nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ h)
{
    std::shared_ptr<GdiObject> obj = lookup_object(h);
    if (!obj) return FALSE;
    if (obj->stock) return TRUE;  // stock objects ignore deletion
    switch (obj->type) {
    case OBJ_DC:
    case OBJ_MEMDC:
        return fail(ERROR_INVALID_PARAMETER);  // DeleteDC's job
    case OBJ_BITMAP:
        // Windows refuses to delete a bitmap that is still selected into a DC.
        if (obj->selections > 0) return fail(ERROR_INVALID_PARAMETER);
        break;
    default:
        if (obj->selections > 0) {
            obj->delete_pending = true;
            if (obj->selections == 0) erase_object(h);  // let go in the meantime
            return TRUE;
        }
        break;
    }
    erase_object(h);
    return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    std::shared_ptr<GdiObject> obj = lookup_object(h);
    return obj ? obj->type : 0;
}

int WINAPI GetObjectW(HGDIOBJ h, int size, LPVOID out)
{
    std::shared_ptr<GdiObject> obj = lookup_object(h);
    if (!obj) return 0;
    auto give = [&](const void* data, int need) -> int {
        if (!out) return need;
        if (size < need) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::memcpy(out, data, size_t(need));
        return need;
    };
    switch (obj->type) {
    case OBJ_BITMAP: {
        const QSize img = static_cast<Bitmap&>(*obj).size();
        BITMAP bm{};
        bm.bmWidth = img.width();
        bm.bmHeight = img.height();
        bm.bmWidthBytes = img.width() * 4;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        return give(&bm, sizeof(bm));
    }
    case OBJ_PEN: {
        const Pen& pen = static_cast<Pen&>(*obj);
        LOGPEN lp{UINT(pen.style), {pen.width, 0}, pen.color};
        return give(&lp, sizeof(lp));
    }
    case OBJ_BRUSH: {
        const Brush& brush = static_cast<Brush&>(*obj);
        LOGBRUSH lb{brush.style, brush.color, 0};
        return give(&lb, sizeof(lb));
    }
    case OBJ_FONT:
        return give(&static_cast<Font&>(*obj).lf, sizeof(LOGFONTW));
    default:
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
}
