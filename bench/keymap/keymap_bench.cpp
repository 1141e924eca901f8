// The key assignment panel at scale 1.5, device type 21, against the simulated keyboard, on an X server:
//
//  - a click on a key of the main window to the panel's first paint on screen, against a minimal Qt 6 dialog of
//    the same size that shows the same picture (page 1's base picture, stretched smoothly) when a plain Qt
//    widget is clicked; the two alternate in one run, and the ratio of each round is printed. Every round
//    starts cold: the layer's stretch cache is dropped, as when the panel opens for the first time (a second
//    opening of the same page, warm, is printed beside it);
//  - a page switch: from the moment the tab's click is released (after its double-click wait) to the new
//    page on screen, cycling through all seven pages; timed first, with the allocator as the program has it.
//
//     build/bin/keymap_bench [rounds]                                (default 31)
//     QT_QPA_PLATFORM=offscreen build/bin/keymap_bench [rounds]
//
// Without QT_QPA_PLATFORM it runs on an X server (xcb), under xvfb-run with a 1920x1080 screen when there is
// no $DISPLAY; offscreen, window creation and exposure cost next to nothing.
//
// Both sides start every timed click from the same state of the allocator, in two ways, one after the
// other in each round: with all freed memory given back to the system first, so that each pays for the
// fresh pages it touches, as at a first opening; and with the allocator keeping what is freed, so that both
// reuse pages they had before (an opening not timed comes first, as the memory was given back before). Left
// to chance, the reference reused the pages the panel had just freed while the cold panel (whose dropped
// stretch cache shrank the heap) faulted in new ones, and on a machine where a fresh page costs some
// microseconds that alone made most of the difference.
//
// The first paint is the end of the first repaint of the window on screen (Qt's expose or update of its
// top-level widget, painted and flushed, and on an X server a round trip after it, so that the server has
// taken the picture) that shows the finished picture: for the panel, one after which no part of it or its
// controls is still waiting for WM_PAINT. The figures "to idle" run on until the GUI thread has nothing left
// to do.
#include "../../tests/support/median.h"
#include "../../tests/support/private_keyboard.h"

#include "CQL60App.h"
#include "CQL60Dlg.h"
#include "CQL60DialogKeyMapSettings.h"
#include "KeyMapSkinCells.h"
#include "gdi_internal.h"

#include <winport_driver.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QWidget>
#include <QWindow>

#include <malloc.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace driver = winport::driver;
using Clock = std::chrono::steady_clock;

namespace {

// On an X server, what Qt flushed is on screen once the server has answered a request sent after it.
void wait_for_x_server()
{
    static xcb_connection_t* const connection = [] {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }();
    if (connection) std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Watches the repaints on screen of top-level widgets of one size (the panel's): each expose or update of
// such a window is delivered here, so that its end (all paint events and the flush) is seen. Counts the
// repaints and notes the end of the first one after arm() that painted while ready() held.
class FirstPaintWatch : public QObject {
public:
    QSize size;
    std::function<bool()> ready = [] { return true; };
    int repaints = 0;
    bool done = false;
    Clock::time_point end;

    void arm()
    {
        done = false;
        repaints = 0;
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::Expose && t != QEvent::UpdateRequest && t != QEvent::Paint) return false;
        if (!watched(obj)) return false;
        if (t == QEvent::Paint && m_inside) {
            if (ready()) m_paintedReady = true;
            return false;
        }
        m_inside = true;
        m_paintedReady = t == QEvent::Paint && ready();
        const bool handled = obj->event(e);
        m_inside = false;
        if (m_paintedReady) {
            ++repaints;
            if (!done) {
                wait_for_x_server();
                done = true;
                end = Clock::now();
            }
        }
        (void)handled;
        return true;
    }

private:
    bool watched(QObject* obj) const
    {
        if (obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            return w->isWindow() && w->size() == size;
        }
        if (obj->isWindowType()) return static_cast<QWindow*>(obj)->size() == size;
        return false;
    }
    bool m_inside = false;
    bool m_paintedReady = false;
};

// The reference: the least a Qt 6 program does to show the picture in a dialog of that size.
class MinimalDialog : public QDialog {
public:
    MinimalDialog(const QImage& picture, QSize size)
        : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_picture(picture)
    {
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_picture);
    }

private:
    const QImage& m_picture;
};

// A plain widget whose click opens the reference dialog.
class Opener : public QWidget {
public:
    Opener(const QImage& picture, QSize size) : m_picture(picture), m_size(size) {}
    std::unique_ptr<MinimalDialog> m_dialog;

protected:
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_dialog = std::make_unique<MinimalDialog>(m_picture, m_size);
        m_dialog->setModal(true);
        m_dialog->show();
    }

private:
    const QImage& m_picture;
    QSize m_size;
};

struct Figures {
    // First paint, and to idle.
    std::vector<double> panelCold, panelWarm, qt, panelColdIdle, qtIdle, pageSwitch;
    // The same, the allocator keeping freed memory.
    std::vector<double> panelColdKept, qtKept;
    bool ok = true;
    std::string error;
    void fail(const std::string& what)
    {
        if (ok) error = what;
        ok = false;
    }
};

// The panel's window: the visible top-level window other than the main window.
HWND panel_window(HWND main)
{
    for (HWND h : driver::visible_windows())
        if (h != main) return h;
    return nullptr;
}

// Whether a window and its controls have nothing left to paint.
bool painted_through(HWND hwnd)
{
    if (!hwnd || ::GetUpdateRect(hwnd, nullptr, FALSE)) return false;
    for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::IsWindowVisible(c) && !painted_through(c)) return false;
    return true;
}

// What either side finds when its click comes: either no freed memory kept for reuse, or all of it (the
// allocator set to keep it), or whatever the allocator left.
enum class Memory { Fresh, Kept, AsItIs };

void prepare_memory(Memory m)
{
    if (m != Memory::Fresh) return;
    winport::gdi::drop_spare_image_memory();
    malloc_trim(0);
}

double ms_between(Clock::time_point t0, Clock::time_point t1)
{
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void run(int rounds, Figures& f)
{
    driver::init();
    // Timers follow a fake clock: the tab's double-click wait ends exactly when the bench says.
    driver::use_fake_clock();
    theModel.m_deviceType = 21;
    if (!theApp.LoadSkins(21)) {
        f.fail("no pictures for device type 21");
        return;
    }
    theApp.CreateBrushAndFonts();
    theModel.initTables();

    const CBitmap& base = theApp.m_keyMapPageSkins[0].m_base;
    const QImage* pictureImage = winport::gdi::bitmap_image(static_cast<HBITMAP>(base.m_hObject));
    if (!pictureImage) {
        f.fail("no page 1 picture");
        return;
    }
    const QImage picture = pictureImage->copy();

    CQL60Dlg dlg;
    theApp.m_pMainWnd = &dlg;
    FirstPaintWatch watch;
    std::unique_ptr<Opener> opener;
    CPoint key;
    CSkinCell tabs[kKeyMapCellCount];

    driver::step([&] {
        const float s = theModel.m_uiScale;
        watch.size = QSize(static_cast<int>(picture.width() * s), static_cast<int>(picture.height() * s));
        qApp->installEventFilter(&watch);
        opener = std::make_unique<Opener>(picture, watch.size);
        opener->resize(400, 300);
        opener->show();
        // A key of the picture; the pointer rests on it before every click.
        for (int i = 0; i < dlg.cellCount(); ++i)
            if (dlg.cells()[i].m_keyId > 0) {
                key = dlg.cells()[i].m_rect.CenterPoint();
                break;
            }
        driver::move_to(dlg.m_hWnd, key.x, key.y);
        fillKeyMapCells(tabs, 21);
        SkinScaleCells(tabs, kKeyMapCellCount, s, SkinCaptionScaling::LabelsAndDrawText, SkinRectScaling::All);
    });

    // One opening of the panel from the main window: the click, then (in the panel's own loop, once idle) the
    // figures and Esc.
    auto open_panel = [&](bool cold, Memory memory, std::vector<double>* first, std::vector<double>* idle) {
        auto t0 = std::make_shared<Clock::time_point>();
        driver::step([&, t0, cold, memory] {
            driver::run_until_idle();  // what the last round left
            driver::advance_clock(1000);  // no double-click with the last round's click
            if (cold) winport::gdi::drop_stretch_cache();
            prepare_memory(memory);
            watch.ready = [&] { return painted_through(panel_window(dlg.m_hWnd)); };
            watch.arm();
            *t0 = Clock::now();
            driver::click(dlg.m_hWnd, key.x, key.y);
        });
        driver::step([&, t0, first, idle] {
            // Under an X server the window's exposure comes when the server sends it.
            const auto limit = Clock::now() + std::chrono::seconds(2);
            do
                driver::run_until_idle();
            while (!watch.done && Clock::now() < limit);
            const auto t1 = Clock::now();
            if (!panel_window(dlg.m_hWnd) || !watch.done) {
                f.fail("the panel did not open and paint");
                return;
            }
            if (first) first->push_back(ms_between(*t0, watch.end));
            if (idle) idle->push_back(ms_between(*t0, t1));
        });
    };
    auto close_panel = [&] { driver::step([] { driver::key(VK_ESCAPE); }); };

    auto open_reference = [&](Memory memory, std::vector<double>* first, std::vector<double>* idle) {
        driver::step([&, memory, first, idle] {
            driver::run_until_idle();
            driver::advance_clock(1000);
            watch.ready = [] { return true; };
            watch.arm();
            prepare_memory(memory);
            const auto t0 = Clock::now();
            QPointF at(20, 20);
            QCoreApplication::postEvent(opener.get(), new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                                      opener->mapToGlobal(at), Qt::LeftButton,
                                                                      Qt::NoButton, Qt::NoModifier));
            const auto limit = t0 + std::chrono::seconds(2);
            while (!watch.done && Clock::now() < limit) driver::run_until_idle();
            driver::run_until_idle();
            const auto t1 = Clock::now();
            if (!opener->m_dialog || !watch.done) {
                f.fail("the Qt dialog did not paint");
                return;
            }
            first->push_back(ms_between(t0, watch.end));
            if (idle) idle->push_back(ms_between(t0, t1));
            opener->m_dialog.reset();
            driver::run_until_idle();
        });
    };

    // Page switches, first, with the allocator as the program has it: the panel open on page 1; each tab
    // click waits out its double-click time untimed up to its last moment, then the clock reaches it and the
    // switch runs.
    open_panel(false, Memory::AsItIs, nullptr, nullptr);
    for (int i = 0; i < rounds; ++i)
        for (int page = 2; page <= 8; ++page) {
            const int tab = 90 + (page - 1) % 7;  // 91 ... 96, then 90
            driver::step([&, tab] {
                HWND panel = panel_window(dlg.m_hWnd);
                const CSkinCell* cell = nullptr;
                for (const CSkinCell& c : tabs)
                    if (c.m_id == tab) cell = &c;
                if (!panel || !cell) {
                    f.fail("no panel or no tab cell");
                    return;
                }
                const CPoint at = cell->m_rect.CenterPoint();
                driver::click(panel, at.x, at.y);
                driver::run_until_idle();  // the tab's hover look
            });
            driver::step([&] {
                watch.arm();
                const auto t0 = Clock::now();
                driver::advance_clock(kKeyMapDoubleClickWaitMs);
                const auto limit = t0 + std::chrono::seconds(2);
                do
                    driver::run_until_idle();
                while (!watch.done && Clock::now() < limit);
                if (!watch.done)
                    f.fail("the page switch painted nothing in its time");
                else
                    f.pageSwitch.push_back(ms_between(t0, watch.end));
            });
        }
    close_panel();

    // The allocator keeps what is freed (for the rounds that want it); the others give it all back first.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    for (int i = 0; i < rounds; ++i) {
        open_panel(true, Memory::Fresh, &f.panelCold, &f.panelColdIdle);
        close_panel();
        // The same click with the panel's last picture still kept.
        open_panel(false, Memory::Fresh, &f.panelWarm, nullptr);
        close_panel();
        open_reference(Memory::Fresh, &f.qt, &f.qtIdle);
        // After the memory given back, an opening not timed leaves freed what the panel takes.
        open_panel(true, Memory::Kept, nullptr, nullptr);
        close_panel();
        open_panel(true, Memory::Kept, &f.panelColdKept, nullptr);
        close_panel();
        open_reference(Memory::Kept, &f.qtKept, nullptr);
    }

    driver::step([&] {
        qApp->removeEventFilter(&watch);
        opener.reset();
        driver::key(VK_ESCAPE);
    });
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    theApp.ReleaseSkins();
    driver::use_real_clock();
    // The mouse Qt made up for the reference's click goes now: at exit Qt's list of devices is gone before
    // the application object that owns it.
    delete QPointingDevice::primaryPointingDevice();
}

}  // namespace

int main(int argc, char** argv)
{
    // On an X server unless told otherwise; without a display, under Xvfb.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        if (!std::getenv("DISPLAY")) {
            const std::string self = std::filesystem::canonical("/proc/self/exe").string();
            std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", self};
            for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
            std::vector<char*> c;
            for (std::string& a : args) c.push_back(a.data());
            c.push_back(nullptr);
            execvp("xvfb-run", c.data());
            std::perror("keymap_bench: xvfb-run");
            return 1;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 31;

    // One keyboard for the whole run, in a runtime directory of our own; real devices stay out.
    const PrivateKeyboard keyboard("keymap_bench", 21);
    if (!keyboard.started()) return 1;

    Figures f;
    run(rounds, f);
    if (!f.ok) {
        std::fprintf(stderr, "keymap_bench: %s\n", f.error.c_str());
        return 1;
    }

    // Each round's ratio, the panel's time over the Qt dialog's next to it.
    auto ratios = [](const std::vector<double>& ours, const std::vector<double>& theirs) {
        std::vector<double> r;
        for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) r.push_back(ours[i] / theirs[i]);
        return r;
    };
    auto list = [](const std::vector<double>& v) {
        std::string out;
        char b[16];
        for (double x : v) {
            std::snprintf(b, sizeof b, "%s%.2f", out.empty() ? "" : " ", x);
            out += b;
        }
        return out;
    };
    auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("device type 21, scale %.1f, panel %dx%d, %d rounds, platform %s\n", theModel.m_uiScale,
                static_cast<int>(kKeyMapPictureWidth * theModel.m_uiScale),
                static_cast<int>(kKeyMapPictureHeight * theModel.m_uiScale), rounds,
                std::getenv("QT_QPA_PLATFORM"));
    const std::vector<double> fresh = ratios(f.panelCold, f.qt), kept = ratios(f.panelColdKept, f.qtKept);
    std::printf("every page fresh, as at a first opening:\n");
    std::printf("  key click to the panel's first paint: median %.2f ms, min %.2f (to idle %.2f; a second opening %.2f)\n",
                median(f.panelCold), least(f.panelCold), median(f.panelColdIdle), median(f.panelWarm));
    std::printf("  click to a minimal Qt 6 dialog's first paint, same size and picture: median %.2f ms, min %.2f "
                "(to idle %.2f)\n", median(f.qt), least(f.qt), median(f.qtIdle));
    std::printf("  ratio by round: %s\n", list(fresh).c_str());
    std::printf("  median ratio %.2f, target 1.5: %s\n", median(fresh), median(fresh) <= 1.5 ? "met" : "MISSED");
    std::printf("freed memory reused:\n");
    std::printf("  key click to the panel's first paint: median %.2f ms, min %.2f\n", median(f.panelColdKept),
                least(f.panelColdKept));
    std::printf("  click to the minimal Qt 6 dialog's first paint: median %.2f ms, min %.2f\n", median(f.qtKept),
                least(f.qtKept));
    std::printf("  ratio by round: %s\n", list(kept).c_str());
    std::printf("  median ratio %.2f, target 1.5: %s\n", median(kept), median(kept) <= 1.5 ? "met" : "MISSED");
    const double page = median(f.pageSwitch);
    std::printf("page switch: median %.2f ms over %zu (min %.2f, max %.2f), target 4 ms: %s\n", page,
                f.pageSwitch.size(), least(f.pageSwitch),
                *std::max_element(f.pageSwitch.begin(), f.pageSwitch.end()), page <= 4 ? "met" : "MISSED");
    return 0;
}
