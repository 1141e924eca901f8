// Saves pictures of the key assignment panel's macro page: a macro just recorded through the hook, and the
// steps' popup menu open on the real display. Run by hand under Xvfb:
//     xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb
//         build/bin/keymap_macro_screenshot docs/screenshots build/bin/screen_grab
#include "CQL60DialogKeyMapSettings.h"
#include "KeymapPictures.h"
#include "keymap_test_app.h"
#include "x11_user.h"

#include <winport_driver.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace drv = winport::driver;

namespace {

void click(CQL60DialogKeyMapSettings& dlg, int id)
{
    drv::advance_clock(1000);
    const CPoint p = dlg.m_cells[dlg.findCellById(id)].m_rect.CenterPoint();
    drv::click(dlg.m_hWnd, p.x, p.y);
    drv::run_until_idle();
    drv::advance_clock(300);
    drv::run_until_idle();
}

void key(DWORD vk, bool down, DWORD ms)
{
    drv::advance_clock(ms);
    if (down)
        drv::key_down(vk);
    else
        drv::key_up(vk);
    drv::run_until_idle();
}

CKeyList macroEntries()
{
    CKeyList names;
    names.m_sizeOfView = 9;
    for (const char16_t* n : {u"New Macro 1", u"New Macro 2"}) names.setItem(20000, CString(n));
    names.moveCursor(0);
    return names;
}

// The model as both runs show it: device type 0 at the scale of a 1080-pixel screen, English, two macros.
void prepareModel()
{
    theApp.prepare();
    theModel.initTables();
    theModel.m_uiScale = SkinScaleFactor(1080);
    theModel.m_language = "en-US";
    theModel.m_deviceType = 0;
    theModel.m_predefinedMacro = macroEntries();
    theApp.usePagePictures(0);
}

// The recorded macro, through the driver and the fake clock.
bool recorded(const std::string& dir)
{
    drv::init();
    prepareModel();
    drv::use_fake_clock(100000);
    CQL60DialogKeyMapSettings dlg;
    bool saved = false;
    drv::step([&] {
        click(dlg, 91);
        click(dlg, 207);
        key(VK_LCONTROL, true, 400);
        key('C', true, 85);
        key('C', false, 120);
        key(VK_LCONTROL, false, 60);
        key('V', true, 900);
        key('V', false, 95);
        click(dlg, 241);  // stops the recording
        click(dlg, 243);
        saved = drv::capture_png(dlg.m_hWnd, dir + "/keymap-macro-recorded.png");
        drv::advance_clock(1000);
        const CPoint p = dlg.m_cells[dlg.findCellById(89)].m_rect.CenterPoint();
        drv::click(dlg.m_hWnd, p.x, p.y);
        drv::run_until_idle();
        drv::advance_clock(300);
    });
    dlg.DoModal();
    drv::use_real_clock();
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: keymap_macro_screenshot DIR SCREEN_GRAB\n");
        return 2;
    }
    const std::string dir = argv[1], grab = argv[2];
    if (argc == 3) {
        if (!recorded(dir)) return 1;
        // The menu needs the real display without the driver: a second run of this program.
        const std::string self = std::string("\"") + argv[0] + "\" \"" + dir + "\" \"" + grab + "\" popup";
        return std::system(self.c_str()) == 0 ? 0 : 1;
    }

    // The popup menu on the real display, over a macro slot's steps.
    prepareModel();
    CKeyList steps;
    steps.m_sizeOfView = 9;
    for (const char16_t* r : {u"A Down", u"<120 ms>", u"A UP", u"<35 ms>", u"B Down", u"<70 ms>", u"B UP", u"<50 ms>"})
        steps.setItem(20000, CString(r));
    theModel.m_currentKey = 3;
    theModel.m_currentLevel = 0;
    theModel.m_keyMode[6] = KeyMode::Macro;
    theModel.m_comboKeys[6] = steps;

    CQL60DialogKeyMapSettings dlg;
    std::atomic<bool> ok{false};
    std::thread user([&] {
        x11user::User keys;
        x11user::User::wait_until([&] { return dlg.m_hWnd && ::IsWindowVisible(dlg.m_hWnd); }, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const CPoint p = dlg.m_cells[dlg.findCellById(243)].m_rect.CenterPoint();
        ::PostMessageW(dlg.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // Into the first submenu, so both levels show.
        const char* const open[] = {"Right"};
        keys.press_keys(open, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        RECT r{};
        ::GetWindowRect(dlg.m_hWnd, &r);
        const std::string cmd = "\"" + grab + "\" \"" + dir + "/keymap-macro-popup.png\" " + std::to_string(r.left) +
                                " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
                                std::to_string(r.bottom - r.top);
        ok = std::system(cmd.c_str()) == 0;
        const char* const close[] = {"Escape", "Escape"};
        keys.press_keys(close, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::PostMessageW(dlg.m_hWnd, WM_CLOSE, 0, 0);
    });
    dlg.DoModal();
    user.join();
    return ok ? 0 : 1;
}
