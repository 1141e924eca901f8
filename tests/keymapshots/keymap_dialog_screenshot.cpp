// Saves the key assignment panel as the main window opens it for a click on a key (device type 21, scale 1.5,
// against the simulated keyboard), one picture per page, each reached through its tab:
//     build/bin/keymap_dialog_screenshot DIR [en-US|KOREA|zh-CN]
// writes DIR/keymap-dialog-page1.png ... keymap-dialog-page7.png (English by default; another language adds
// its name to the file names). Offscreen by default; under xvfb-run with QT_QPA_PLATFORM=xcb it shows the
// windows too.
#include "../support/private_keyboard.h"

#include "CQL60App.h"
#include "CQL60Dlg.h"
#include "CQL60DialogKeyMapSettings.h"
#include "KeyMapSkinCells.h"

#include <winport_driver.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace driver = winport::driver;

namespace {

// The panel: the visible top-level window other than the main window.
HWND panel_window(HWND main)
{
    for (HWND h : driver::visible_windows())
        if (h != main) return h;
    return nullptr;
}

bool take(const std::string& dir, const std::string& language)
{
    driver::init();
    // The tab's double-click wait ends when the tool says.
    driver::use_fake_clock();
    theModel.m_deviceType = 21;
    if (!theApp.LoadSkins(21)) return false;
    theApp.CreateBrushAndFonts();
    theModel.initTables();

    CQL60Dlg dlg;
    theApp.m_pMainWnd = &dlg;
    CSkinCell cells[kKeyMapCellCount];
    bool ok = true;
    const std::string suffix = language == "en-US" ? "" : "-" + language;

    // The first key of the picture, on the top layer.
    driver::step([&] {
        theModel.m_language = language;
        CPoint key(-1, -1);
        for (int i = 0; i < dlg.cellCount(); ++i)
            if (dlg.cells()[i].m_keyId > 0) {
                key = dlg.cells()[i].m_rect.CenterPoint();
                break;
            }
        fillKeyMapCells(cells, 21);
        SkinScaleCells(cells, kKeyMapCellCount, theModel.m_uiScale, SkinCaptionScaling::LabelsAndDrawText,
                       SkinRectScaling::All);
        if (key.x < 0) {
            ok = false;
            driver::key(VK_ESCAPE);
            return;
        }
        driver::click(dlg.m_hWnd, key.x, key.y);
    });
    for (int page = 1; page <= 7; ++page) {
        driver::step([&, page] {
            HWND panel = panel_window(dlg.m_hWnd);
            const CSkinCell* tab = nullptr;
            for (const CSkinCell& c : cells)
                if (c.m_id == 89 + page) tab = &c;
            if (!panel || !tab) {
                ok = false;
                return;
            }
            driver::click(panel, tab->m_rect.CenterPoint().x, tab->m_rect.CenterPoint().y);
            driver::run_until_idle();  // the button-up starts the wait
            driver::advance_clock(kKeyMapDoubleClickWaitMs + 1);
            driver::run_until_idle();
            // The pointer off the cells, so that no hover look shows: the frame's empty top-left corner.
            driver::move_to(panel, 12, 12);
        });
        driver::step([&, page] {
            HWND panel = panel_window(dlg.m_hWnd);
            const std::string path = dir + "/keymap-dialog-page" + std::to_string(page) + suffix + ".png";
            if (!panel || !driver::capture_png(panel, path)) {
                std::fprintf(stderr, "keymap_dialog_screenshot: cannot save %s\n", path.c_str());
                ok = false;
            } else {
                std::printf("%s\n", path.c_str());
            }
        });
    }
    driver::step([] { driver::key(VK_ESCAPE); });
    driver::step([] { driver::key(VK_ESCAPE); });
    dlg.DoModal();
    theApp.m_pMainWnd = nullptr;
    theApp.ReleaseSkins();
    driver::use_real_clock();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: keymap_dialog_screenshot DIR [en-US|KOREA|zh-CN]\n");
        return 2;
    }
    const std::string language = argc == 3 ? argv[2] : "en-US";

    // A runtime directory of our own for the simulated keyboard; real devices stay out.
    const PrivateKeyboard keyboard("keymap_dialog_screenshot", 21);
    if (!keyboard.started()) return 1;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return take(argv[1], language) ? 0 : 1;
}
