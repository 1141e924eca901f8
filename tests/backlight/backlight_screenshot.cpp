// Saves a picture of the backlight panel and of the multi-key dialog above it for one device type of each
// family, the keys in a spread of colours, a button hovered and three keys marked:
//     QT_QPA_PLATFORM=offscreen build/bin/backlight_screenshot docs/screenshots
#include "CKeyboardModel.h"
#include "CQL60App.h"
#include "CQL60DialogBkLightSettings.h"
#include "DeviceOps.h"
#include "MultiKeyLayout.h"
#include "main_test_util.h"

#include <QColor>
#include <winport_driver.h>

#include <cstdio>
#include <string>

namespace driver = winport::driver;

namespace {

constexpr float kScale = 1.5f;

int scaled(int v) { return static_cast<int>(static_cast<long double>(v) * kScale); }

CPoint scaled_centre(const CellRect& r) { return CPoint((scaled(r.left) + scaled(r.right)) / 2, (scaled(r.top) + scaled(r.bottom)) / 2); }

// A rainbow from left to right over the keys of the family.
void spread_colours(int type)
{
    const PanelKeyTable keys = panelKeyRowsOf(layoutFamilyOf(type));
    for (int i = 0; i < keys.count; ++i) {
        const CellRect& r = keys.rows[i].rect;
        const QColor c = QColor::fromHsv((r.left * 300 / 1150 + r.top / 4) % 360, 230, 255);
        int32_t* rgb = theModel.m_areaColors[keys.rows[i].keyId];
        rgb[0] = c.red();
        rgb[1] = c.green();
        rgb[2] = c.blue();
    }
}

bool shoot(int type, const std::string& dir)
{
    prepare_app(type);
    theModel.m_uiScale = kScale;
    theModel.m_language = "en-US";
    KeyPanelSetPictures(&theApp.m_backlightSkin, &theApp.m_multiKeySkin);
    DevopsSetPictures(&theApp.m_progressSkin, &theApp.m_firmwareSkin);
    spread_colours(type);

    bool ok = true;
    const std::string suffix = "-" + std::to_string(type) + ".png";
    CQL60DialogBkLightSettings panel;
    BacklightCells cells;
    buildBacklightPanel(type, cells);
    MultiKeyCells multi;
    buildMultiKeyPanel(type, multi);
    HWND multiWnd = nullptr;
    driver::step([&] {
        const CPoint setAll = scaled_centre(cells[6].rect);
        driver::move_to(panel.m_hWnd, setAll.x, setAll.y);
    });
    driver::step([&] {
        ok = driver::capture_png(panel.m_hWnd, dir + "/backlight" + suffix) && ok;
        const CPoint multiKey = scaled_centre(cells[7].rect);
        driver::click(panel.m_hWnd, multiKey.x, multiKey.y);
    });
    driver::step([&] {
        multiWnd = driver::visible_windows().front();
        for (int keyId : {2, 3, 4}) {
            const CPoint p = scaled_centre(multi[kMultiKeyUiCellCount - 1 + keyId].rect);
            driver::click(multiWnd, p.x, p.y);
        }
        const CPoint colour = scaled_centre(multi[1].rect);
        driver::move_to(multiWnd, colour.x, colour.y);
    });
    driver::step([&] {
        ok = driver::capture_png(multiWnd, dir + "/multikey" + suffix) && ok;
        driver::key(VK_ESCAPE);
    });
    driver::step([] { driver::key(VK_ESCAPE); });
    panel.DoModal();
    release_app();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: backlight_screenshot DIR\n");
        return 2;
    }
    bool ok = true;
    for (int type : {1, 11, 21, 31, 41}) ok = shoot(type, argv[1]) && ok;
    std::printf("%s\n", ok ? "saved" : "failed");
    return ok ? 0 : 1;
}
