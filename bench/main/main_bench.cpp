// The main window's paints as a user causes them, at scale 1.5 (1920x1080 screen), offscreen under the test
// driver with the real window class, pictures and cells:
//
//     build/bin/main_bench [runs] [device type]      (default 41 runs, device type 11)
//
// - open: DoModal to the first idle moment (window creation, the first paint of every picture, first flush);
// - cold repaint: the whole window again with no kept scaling results;
// - info text: the pointer moves from one key to the next, to the moment the window is painted again; a key's
//   picture does not change under the pointer, so what changes is the info text that describes the key;
// - language switch: a click on the language button, to the moment the window is painted again;
// - full changed repaint: the main picture replaced by one that differs in every non-keyed pixel, the whole
//   window painted (UpdateWindow), against Qt's own smooth scaling of the same picture to the same size, the
//   two in turn in every round (the ratio is the median of the rounds' ratios).
// Every figure is a median; the targets are printed beside them. With MAIN_BENCH_SHOT=PREFIX the window is
// also saved as PREFIX-hover.png (after the pointer moves) and PREFIX-end.png (after the changed repaints),
// to check that a change to painting leaves the pixels as they were.
#include "../../tests/support/median.h"
#include "../../tests/support/private_keyboard.h"

#include "CQL60App.h"
#include "CQL60Dlg.h"
#include "CKeyboardModel.h"
#include "gdi_internal.h"

#include <winport_driver.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace driver = winport::driver;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A copy of the picture whose every pixel but the colour key differs.
HBITMAP changed_copy(const CBitmap& picture)
{
    QImage* from = winport::gdi::bitmap_image(static_cast<HBITMAP>(picture.m_hObject));
    if (!from) return nullptr;
    QImage copy = from->copy();
    for (int y = 0; y < copy.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0x0000FF) line[x] ^= 0x010101;
    }
    return winport::gdi::create_bitmap(copy);
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    const int type = argc > 2 ? std::atoi(argv[2]) : 11;
    // The keyboard, simulated, in a runtime directory of our own; real devices stay out.
    const PrivateKeyboard keyboard("main_bench", type);
    if (!keyboard.started()) return 1;

    driver::init();
    theModel.m_deviceType = type;
    if (!theApp.LoadSkins(type)) return 1;
    theApp.CreateBrushAndFonts();
    theModel.initTables();
    CQL60Dlg dlg;
    theApp.m_pMainWnd = &dlg;

    double open_ms = -1;
    std::vector<double> cold, hover, language, changed, qt_scaled;  // hover: the info text steps
    std::vector<CPoint> keys;
    CPoint language_button;
    Clock::time_point t0;
    driver::step([&] {
        open_ms = ms_since(t0);
        for (const CSkinCell& c : dlg.m_cells)
            if (c.inUse() && c.m_keyId > 0) keys.push_back(c.m_rect.CenterPoint());
        const int lang = dlg.findCellById(85);
        if (lang >= 0) language_button = dlg.m_cells[lang].m_rect.CenterPoint();
    });
    for (int i = 0; i < runs; ++i)
        driver::step([&] {
            winport::gdi::drop_stretch_cache();
            dlg.Invalidate(FALSE);
            const auto t = Clock::now();
            dlg.UpdateWindow();
            cold.push_back(ms_since(t));
        });
    for (int i = 0; i < runs; ++i)
        driver::step([&, i] {
            if (keys.size() < 2) return;
            const CPoint p = keys[size_t(i) % keys.size()];
            const auto t = Clock::now();
            driver::move_to(dlg.m_hWnd, p.x, p.y);
            driver::run_until_idle();
            hover.push_back(ms_since(t));
        });
    for (int i = 0; i < runs; ++i)
        driver::step([&] {
            const auto t = Clock::now();
            driver::click(dlg.m_hWnd, language_button.x, language_button.y);
            driver::run_until_idle();
            language.push_back(ms_since(t));
        });
    // Pointer away from the keys, then the two pictures in turn.
    CBitmap other;
    driver::step([&] {
        if (const char* shot = std::getenv("MAIN_BENCH_SHOT")) driver::capture_png(dlg.m_hWnd, std::string(shot) + "-hover.png");
        driver::move_to(dlg.m_hWnd, 2, 2);
        other.Attach(changed_copy(theApp.m_mainSkin.m_base));
    });
    // Each round: the other picture in, then the window's repaint and Qt's scaling of that picture, in turn.
    for (int i = 0; i < runs; ++i)
        driver::step([&, i] {
            const HGDIOBJ a = theApp.m_mainSkin.m_base.Detach(), b = other.Detach();
            theApp.m_mainSkin.m_base.Attach(b);
            other.Attach(a);
            BITMAP bm{};
            theApp.m_mainSkin.m_base.GetBitmap(&bm);
            const QImage picture =
                *winport::gdi::bitmap_image(static_cast<HBITMAP>(theApp.m_mainSkin.m_base.m_hObject));
            const QSize to(int(bm.bmWidth * theModel.m_uiScale), int(bm.bmHeight * theModel.m_uiScale));
            auto repaint = [&] {
                dlg.Invalidate(FALSE);
                const auto t = Clock::now();
                dlg.UpdateWindow();
                changed.push_back(ms_since(t));
            };
            auto qt = [&] {
                const auto t = Clock::now();
                const QImage scaled = picture.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                qt_scaled.push_back(ms_since(t));
                if (scaled.isNull()) std::abort();
            };
            if (i % 2 == 0) {
                repaint();
                qt();
            } else {
                qt();
                repaint();
            }
        });
    driver::step([&] {
        if (const char* shot = std::getenv("MAIN_BENCH_SHOT")) driver::capture_png(dlg.m_hWnd, std::string(shot) + "-end.png");
        driver::key(VK_ESCAPE);
    });
    t0 = Clock::now();
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    if (open_ms < 0 || hover.empty() || language.empty()) {
        std::fprintf(stderr, "main_bench: the main window did not run its steps\n");
        for (const auto& m : driver::message_boxes())
            std::fprintf(stderr, "message box: %s\n", std::string(m.text.begin(), m.text.end()).c_str());
        return 1;
    }

    BITMAP bm{};
    theApp.m_mainSkin.m_base.GetBitmap(&bm);
    std::printf("main window of device type %d, picture %ldx%ld, scale %.1f; medians of %d runs\n", type,
                long(bm.bmWidth), long(bm.bmHeight), theModel.m_uiScale, runs);
    std::printf("%-52s %8.2f ms\n", "open: DoModal to first idle (one run)", open_ms);
    std::printf("%-52s %8.2f ms\n", "cold repaint of the whole window (no kept scaling)", median(cold));
    const double h = median(hover);
    std::printf("%-52s %8.2f ms   target 2 ms: %s\n", "info text, pointer from key to key", h,
                h <= 2 ? "met" : "MISSED");
    std::printf("%-52s %8.2f ms\n", "language switch, click to painted", median(language));
    std::vector<double> ratios;
    for (size_t i = 0; i < changed.size() && i < qt_scaled.size(); ++i) ratios.push_back(changed[i] / qt_scaled[i]);
    const double r = median(ratios);
    std::printf("%-52s %8.2f ms\n", "full changed repaint (UpdateWindow)", median(changed));
    std::printf("%-52s %8.2f ms\n", "Qt smooth scaling of the same picture, same size", median(qt_scaled));
    std::printf("%-52s %8.2fx   target 1.5x: %s\n", "ratio (median of the rounds' ratios)", r,
                r <= 1.5 ? "met" : "MISSED");
    return 0;
}
