#pragma once
// What the window backend, the test driver and the tests of winport-ui use of the GDI beyond Win32.
#include <windows.h>
#include <winport_res.h>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace winport::gdi {

// Creates the process's QApplication (on first call; call it from the GUI thread) so that fonts and widgets
// work. Every part of winport-ui that needs Qt's application object goes through here.
void ensure_application();
// Deletes the QApplication that ensure_application created (the end of WinMain); nothing Qt works after it.
void destroy_application();
// Moves the QApplication's deletion at exit after everything Qt has made so far (see gdi_dc.cpp).
void defer_application_teardown();
// WinMain deletes the QApplication on its return path (destroy_application); from then on nothing of Qt is
// deleted at exit, also when the program ends through exit() before WinMain returns.
void leave_teardown_to_winmain();

// Where a device context draws. A DC always draws into an image (a bitmap, or a window's backing image), so
// that reads (GetPixel, BitBlt from a window DC) see what was drawn.
class Surface {
public:
    virtual ~Surface() = default;
    // The pixels; null when there is nothing to draw on any more (drawing then does nothing and succeeds).
    virtual QImage* image() = 0;
    // The image's rectangle (empty without one), known without waiting for its pixels.
    virtual QRect bounds()
    {
        const QImage* i = image();
        return i ? i->rect() : QRect();
    }
    // Position of the DC's (0, 0) in the image (a child window drawing into its top-level's backing image).
    virtual QPoint origin() const { return QPoint(0, 0); }
    // Image pixels the DC may touch (a window's visible part, a paint's update region); none = the whole image.
    virtual std::optional<QRegion> clip() const { return std::nullopt; }
    // Called after a drawing call changed pixels inside `image_rect` (image coordinates, already clipped).
    virtual void changed(const QRect& image_rect) { (void)image_rect; }
    // Whether no pixel of `image_rect` was shown yet since the image was made: what is drawn there is shown
    // whole anyway, so a drawing call may write it without comparing (and report it all changed).
    virtual bool unshown(const QRect& image_rect)
    {
        (void)image_rect;
        return false;
    }
    // The colour key of the layered window the surface shows, if it has one. A smoothed (HALFTONE) stretch
    // onto such a surface keeps the keyed areas exact: every pixel the key-coloured source pixels would blend
    // into takes its nearest source pixel instead, so the key region is the nearest-scaled one and no
    // key-tinted fringe is left around it.
    virtual std::optional<COLORREF> color_key() const { return std::nullopt; }
};

// A window-style DC (GetObjectType OBJ_DC) over a surface. Release it with DeleteDC.
HDC create_dc(std::shared_ptr<Surface> surface);
// A DC drawing straight into `image` (which must outlive the DC).
HDC create_dc_for_image(QImage* image);

// The image behind a bitmap, or null for a bad handle. Stays valid while the bitmap exists.
QImage* bitmap_image(HBITMAP bitmap);
// A new bitmap holding a copy of `image` (converted to RGB32).
HBITMAP create_bitmap(const QImage& image);
// The image a DC draws into (a memory DC's selected bitmap, a surface's image); null for a bad handle.
QImage* dc_image(HDC dc);

// HALFTONE StretchBlt keeps its last large results of Qt's whole-picture scaling (shrinking) per thread and
// scales again only when source rows changed. Forgets them (tests compare a kept result with a fresh one).
void drop_stretch_cache();

// A new RGB32 image, its pixels not set. A large one gets its memory mapped in at once (in huge pages where
// whole ones fit): taking the pages one fault at a time is most of what a large new image costs.
QImage new_image(QSize size);
// Maps in the pages of [start, start + bytes) that lie wholly inside it, for writing, at once.
void populate(const void* start, size_t bytes);
// Gives back the memory kept from the last large image freed (benches that time a first opening).
void drop_spare_image_memory();
// HALFTONE enlarging uses wider vector instructions where the processor has them (the default); false keeps
// it to the ones every processor has, so that tests check both against Qt.
void use_wide_stretch_kernels(bool wide);

// LoadBitmapW's work once the module's resource directory is found (see winport_res.h).
HBITMAP load_bitmap_from(const winport_resource_directory* directory, UINT id);

// The font a DC call would draw `text` with: the face chosen for that text (one face per text: Hangul →
// NanumBarunGothic, CJK → WenQuanYi Micro Hei, else Liberation Sans, unless the LOGFONT names an installed
// face), pixel size, weight, italic, underline. An empty text gives the face for Latin text.
QFont font_for_text(HFONT font, const QString& text);
// The faces, in order, for glyphs of `text` that a control's own face lacks: the program's Hangul and CJK faces,
// the one for the script `text` is mostly in first.
QStringList fallback_faces(const QString& text);

// PNG snapshots for tests and the test driver. False when the handle is bad or the file cannot be written.
bool save_png(HBITMAP bitmap, const std::string& path);
bool save_png(HDC dc, const std::string& path);

// GetDeviceCaps(HORZRES/VERTRES) ask this (the primary screen's size by default; the test driver sets its own).
using ScreenSizeSource = SIZE (*)();
void set_screen_size_source(ScreenSizeSource source);

// COLORREF ↔ Qt colour (RGB32: alpha always 0xFF).
inline QRgb to_qrgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF to_colorref(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

}  // namespace winport::gdi
