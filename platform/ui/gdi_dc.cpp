// Device contexts: memory DCs, DCs over surfaces, their state, SaveDC/RestoreDC and device capabilities.
#include "gdi_private.h"

#include <QApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QScreen>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace winport::gdi {

namespace {

QApplication* g_app = nullptr;
// Set once WinMain runs: its return path deletes the application, and nothing Qt is deleted at exit.
std::atomic<bool> g_teardown_in_winmain{false};
std::atomic<ScreenSizeSource> g_screen_size{nullptr};

SIZE primary_screen_size()
{
    ensure_application();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return SIZE{1920, 1080};
    QSize s = screen->geometry().size();
    return SIZE{s.width(), s.height()};
}

// A surface over an image the caller keeps.
class ImageSurface : public Surface {
public:
    explicit ImageSurface(QImage* image) : image_(image) {}
    QImage* image() override { return image_; }

private:
    QImage* image_;
};

void init_state(DcState& s, bool memory)
{
    s.pen = Selected<Pen>(std::static_pointer_cast<Pen>(stock_object(BLACK_PEN)));
    s.brush = Selected<Brush>(std::static_pointer_cast<Brush>(stock_object(WHITE_BRUSH)));
    s.font = Selected<Font>(std::static_pointer_cast<Font>(stock_object(SYSTEM_FONT)));
    if (memory) s.bitmap = Selected<Bitmap>(default_bitmap());
}

// The part of `bounds` (the target image's rectangle) a DC may draw on.
QRegion clip_within(const Dc& dc, const QRect& bounds)
{
    const std::optional<QRegion> clip = dc.type != OBJ_MEMDC && dc.surface ? dc.surface->clip() : std::nullopt;
    return clip ? clip->intersected(bounds) : QRegion(bounds);
}

}  // namespace

void ensure_application()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance()) return;
        // A write to a display whose server went away would raise SIGPIPE, which Windows programs never meet:
        // ignored (unless the program handles it), the write fails, xcb marks the connection broken and Qt's
        // X11 plugin ends the program as for any other broken connection.
        struct sigaction pipe_action {};
        if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
        // The program scales its windows itself.
        if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        // The program's own file name (not a link's it was started by) names its windows' class and icon.
        static char exe[4096] = {};
        ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        const char* slash = n > 0 ? strrchr(exe, '/') : nullptr;
        static int argc = 1;
        static char* argv[] = {slash && slash[1] ? const_cast<char*>(slash + 1) : program_invocation_short_name,
                               nullptr};
        g_app = new QApplication(argc, argv);
        // Qt makes its input device list on first input; made now, it outlives the application's deletion.
        QPointingDevice::primaryPointingDevice();
        QInputDevice::primaryKeyboard();
        defer_application_teardown();
    });
}

void defer_application_teardown()
{
    // For programs that never reach the end of WinMain (test binaries). Exit handlers and static destructors
    // run in reverse order: registered again after Qt made globals of its own (icons, dialogs), the deletion
    // runs while those still exist. A program in WinMain registers none: when it ends through exit() without
    // returning (Qt's X11 plugin does so once the display is gone), Qt's globals made after such a
    // registration would be gone before it, and the application stays as it is until the process ends.
    if (g_app && !g_teardown_in_winmain)
        std::atexit([] {
            if (g_teardown_in_winmain) return;
            delete g_app;
            g_app = nullptr;
        });
}

void leave_teardown_to_winmain() { g_teardown_in_winmain = true; }

void destroy_application()
{
    if (!g_app) return;
    // Widgets whose deletion was deferred go before the application that owns their event queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete g_app;
    g_app = nullptr;
}

void set_screen_size_source(ScreenSizeSource source) { g_screen_size.store(source); }

HDC create_dc(std::shared_ptr<Surface> surface)
{
    auto dc = std::make_shared<Dc>(false);
    dc->surface = std::move(surface);
    init_state(dc->state, false);
    return static_cast<HDC>(insert_object(dc));
}

HDC create_dc_for_image(QImage* image) { return create_dc(std::make_shared<ImageSurface>(image)); }

QImage* dc_image(HDC hdc)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return nullptr;
    return target_of(*dc).image;
}

bool save_png(HDC hdc, const std::string& path)
{
    QImage* image = dc_image(hdc);
    return image && image->save(QString::fromStdString(path), "PNG");
}

Target target_of(Dc& dc)
{
    Target t;
    if (dc.type == OBJ_MEMDC) {
        if (dc.state.bitmap.get()) t.image = &dc.state.bitmap->pixels();
    } else if (dc.surface) {
        t.image = dc.surface->image();
        t.origin = dc.surface->origin();
        t.surface = dc.surface.get();
    }
    if (!t.image || t.image->isNull()) {
        t.image = nullptr;
        return t;
    }
    t.clip = clip_within(dc, t.image->rect());
    return t;
}

void Target::changed(const QRect& image_rect) const
{
    if (surface && !image_rect.isEmpty()) surface->changed(image_rect);
}

QRect to_qrect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) return QRect();
    return QRect(left, top, right - left, bottom - top);
}

void fill_rect(const Target& t, const QRect& logical, QRgb color)
{
    if (!t.image || logical.isEmpty()) return;
    QRegion area = t.clip.intersected(logical.translated(t.origin));
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(t.image->scanLine(y));
            std::fill(line + r.left(), line + r.left() + r.width(), color);
        }
    }
    t.changed(area.boundingRect());
}

}  // namespace winport::gdi

using namespace winport::gdi;

HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    if (hdc && !lookup_dc(hdc)) return nullptr;
    auto dc = std::make_shared<Dc>(true);
    init_state(dc->state, true);
    return static_cast<HDC>(insert_object(dc));
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    erase_object(hdc);  // the selected objects are let go when the last user of the DC drops it
    return TRUE;
}

int WINAPI SaveDC(HDC hdc)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    return int(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int saved)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return FALSE;
    int depth = int(dc->saved.size());
    int index = saved < 0 ? depth + saved : saved - 1;  // negative: relative to the latest SaveDC
    if (index < 0 || index >= depth) return fail(ERROR_INVALID_PARAMETER);
    dc->state = dc->saved[size_t(index)];
    dc->saved.resize(size_t(index));
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    if (!lookup_dc(hdc)) return 0;
    auto screen = [] {
        ScreenSizeSource source = g_screen_size.load();
        return source ? source() : primary_screen_size();
    };
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES:
    case DESKTOPHORZRES: return screen().cx;
    case VERTRES:
    case DESKTOPVERTRES: return screen().cy;
    case HORZSIZE: return screen().cx * 254 / 960;  // millimetres at 96 dpi
    case VERTSIZE: return screen().cy * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->state.text_color;
    dc->state.text_color = color & 0xFFFFFF;
    return old;
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    return dc ? dc->state.text_color : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->state.bk_color;
    dc->state.bk_color = color & 0xFFFFFF;
    return old;
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    return dc ? dc->state.bk_color : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return 0;
    if (mode != TRANSPARENT && mode != OPAQUE) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->state.bk_mode;
    dc->state.bk_mode = mode;
    return old;
}

int WINAPI GetBkMode(HDC hdc)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    return dc ? dc->state.bk_mode : 0;
}

int WINAPI SetStretchBltMode(HDC hdc, int mode)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc) return 0;
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->state.stretch_mode;
    dc->state.stretch_mode = mode;
    return old;
}

int WINAPI GetStretchBltMode(HDC hdc)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    return dc ? dc->state.stretch_mode : 0;
}

int WINAPI GetClipBox(HDC hdc, LPRECT rect)
{
    std::shared_ptr<Dc> dc = lookup_dc(hdc);
    if (!dc || !rect) return ERROR;
    // The clip box alone: a window's pixels are not waited for.
    QRect bounds;
    QPoint origin;
    if (dc->type == OBJ_MEMDC) {
        if (dc->state.bitmap.get()) bounds = dc->state.bitmap->pixels().rect();
    } else if (dc->surface) {
        bounds = dc->surface->bounds();
        origin = dc->surface->origin();
    }
    const QRegion region = bounds.isEmpty() ? QRegion() : clip_within(*dc, bounds);
    const QRect box = region.boundingRect().translated(-origin);
    *rect = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    if (box.isEmpty()) return NULLREGION;
    return region.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}
