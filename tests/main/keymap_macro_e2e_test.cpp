// A macro from the real keyboard to the simulated one: recorded in the key assignment panel through the hook,
// edited (a delay changed, a mouse click inserted), stored with OK, written by the main window's write
// button byte for byte, then saved to a profile and loaded back unchanged.
#include "CKeyboardModel.h"
#include "CQL60App.h"
#include "CQL60DialogKeyMapSettings.h"
#include "CQL60Dlg.h"
#include "DeviceWorkers.h"
#include "main_test_util.h"
#include "../support/driver_script.h"
#include "../support/time_out_passer.h"

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace driver = winport::driver;

namespace {

constexpr int kType = 21;
constexpr int kKey = 3;

using testscript::Script;
using testscript::Step;
using testscript::act;

CPoint centreOf(const CSkinCell& c) { return c.m_rect.CenterPoint(); }

std::u16string str(const CString& s) { return std::u16string(s.GetString()); }

TEST(KeymapMacroEndToEnd, RecordEditStoreWriteSaveLoad)
{
    auto keyboard = start_keyboard(kType);
    prepare_app(kType);
    driver::clear_records();
    // The panel's double-click wait and the recorded delays follow it.
    driver::use_fake_clock();
    CKeyList macros;
    macros.m_sizeOfView = 9;
    macros.setItem(20000, CString(u"M"));
    const int slot = 2 * kKey;

    char dirPattern[] = "/tmp/tarvik-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dirPattern), nullptr);
    const std::string profile = std::string(dirPattern) + "/macro.pro";

    CQL60Dlg main;
    theApp.m_pMainWnd = &main;
    CQL60DialogKeyMapSettings* panel = nullptr;
    // Clicks on the fake clock: each a second after the last input, so never a double-click.
    auto clickAt = [](HWND hwnd, CPoint p, int button) {
        driver::advance_clock(1000);
        driver::click(hwnd, p.x, p.y, button);
    };
    auto clickMain = [&](int id) {
        const int i = main.findCellById(id);
        ASSERT_GE(i, 0);
        clickAt(main.m_hWnd, centreOf(main.m_cells[i]), 0);
    };
    // The panel acts on a click once its double-click wait has run out: the button-up handled, then the
    // wait's time passed, so the click acts as soon as the modal loop takes the timer.
    auto clickPanel = [&](int id, int button = 0) {
        const int i = panel->findCellById(id);
        ASSERT_GE(i, 0);
        clickAt(panel->m_hWnd, centreOf(panel->m_cells[i]), button);
        driver::run_until_idle();
        driver::advance_clock(kKeyMapDoubleClickWaitMs);
    };
    // A key through the panel's hook, after ms of fake clock.
    auto keyAfter = [](int ms, DWORD vk, bool down) {
        return act([ms, vk, down] {
            driver::advance_clock(ms);
            down ? driver::key_down(vk) : driver::key_up(vk);
        });
    };
    CKeyList stored;
    std::unique_ptr<TimeOutPasser> passer;

    Script script({
        act([&] {
            // The main window has loaded its settings by now.
            theModel.m_predefinedMacro = macros;
            theModel.m_currentLevel = 0;
            const CSkinCell* key = nullptr;
            for (const CSkinCell& c : main.m_cells)
                if (c.m_id > 0 && c.m_keyId == kKey) key = &c;
            ASSERT_NE(key, nullptr);
            clickAt(main.m_hWnd, centreOf(*key), 0);
        }),
        [&] {
            for (HWND h : driver::visible_windows()) {
                if (h == main.m_hWnd) continue;
                panel = dynamic_cast<CQL60DialogKeyMapSettings*>(CWnd::FromHandlePermanent(h));
                if (panel) return true;
            }
            return false;
        },
        act([&] { clickPanel(91); }),
        [&] { return panel->m_page == KeyMapPage::Macro; },
        act([&] { clickPanel(207); }),
        [&] { return panel->m_recordingMacro != 0; },
        keyAfter(0, 'A', true),
        keyAfter(20, 'A', false),
        keyAfter(20, 'B', true),
        keyAfter(20, 'B', false),
        act([&] {
            driver::advance_clock(20);
            clickPanel(241);  // stops the recording
        }),
        [&] { return !panel->m_recordingMacro; },
        act([&] {
            ASSERT_EQ(panel->m_macroStepList.m_items.size(), 8u);
            clickPanel(242);
        }),
        act([&] { clickPanel(242); }),
        [&] { return panel->m_delayEditOpen; },
        act([&] {
            panel->m_listEdit.SetWindowText(u"250");
            clickPanel(103);
        }),
        [&] { return !panel->m_delayEditOpen; },
        act([&] {
            driver::answer_popup_menu(1137);  // a left click before "A UP"
            clickPanel(243, 1);
        }),
        [&] { return panel->m_macroStepList.m_items.size() == 12u; },
        act([&] {
            EXPECT_EQ(str(panel->m_macroStepList.m_items[1]), u"<250 ms>");
            clickPanel(88);
        }),
        [&] { return ::IsWindowEnabled(main.m_hWnd) && DeviceWorkersRunning() == 0; },
        act([&] {
            EXPECT_EQ(theModel.m_keyMode[slot], KeyMode::Macro);
            EXPECT_TRUE(theModel.m_comboKeys[slot].equals(theModel.m_predefinedMacro.childAt(0)));
            stored = theModel.m_comboKeys[slot];
            clickMain(93);
            // The write's pause before its dialog ends waits on the fake clock: let it, and only it, pass.
            passer = std::make_unique<TimeOutPasser>();
        }),
        [&] {
            if (!::IsWindowEnabled(main.m_hWnd) || DeviceWorkersRunning() != 0) return false;
            passer.reset();
            return true;
        },
        act([&] {
            driver::answer_file_dialog(std::u16string(profile.begin(), profile.end()));
            clickMain(90);
        }),
        [&] { return driver::file_dialogs().size() == 1; },
        act([&] {
            ASSERT_TRUE(std::filesystem::exists(profile));
            theModel.m_keyMode[slot] = KeyMode::NotSet;
            theModel.m_comboKeys[slot].clear();
            theModel.m_predefinedMacro.clear();
            driver::answer_file_dialog(std::u16string(profile.begin(), profile.end()));
            clickMain(91);
        }),
        [&] { return driver::file_dialogs().size() == 2; },
        act([&] { driver::key(VK_ESCAPE); }),
    });
    script.start();
    main.DoModal();
    passer.reset();
    driver::use_real_clock();
    theApp.m_pMainWnd = nullptr;
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(winport::driver::pending_steps());

    // The profile brought the macro back as it was stored.
    EXPECT_EQ(theModel.m_keyMode[slot], KeyMode::Macro);
    EXPECT_TRUE(theModel.m_comboKeys[slot].equals(stored));
    ASSERT_EQ(theModel.m_predefinedMacro.m_items.size(), 1u);
    EXPECT_TRUE(theModel.m_predefinedMacro.childAt(0).equals(stored));

    // The keyboard got the record byte for byte: code, 0xC8, delay high, delay low per pair of rows.
    ASSERT_EQ(stored.m_items.size(), 12u);
    std::vector<uint8_t> data;
    for (size_t r = 0; r + 1 < stored.m_items.size(); r += 2) {
        const std::u16string row = str(stored.m_items[r]);
        int code = 130;  // the inserted left button
        if (row.rfind(u"A ", 0) == 0) code = theModel.m_keyCodeToHw['A'];
        if (row.rfind(u"B ", 0) == 0) code = theModel.m_keyCodeToHw['B'];
        const std::u16string delayRow = str(stored.m_items[r + 1]);
        const int delay = std::stoi(std::string(delayRow.begin() + 1, delayRow.end() - 4));
        data.insert(data.end(), {uint8_t(code), 0xC8, uint8_t(delay >> 8), uint8_t(delay & 0xFF)});
    }
    EXPECT_EQ(data[0], 43);
    EXPECT_EQ(data[3], 250);
    EXPECT_EQ(data[4], 130);
    EXPECT_EQ(data.back(), 50);
    const kbsim::Memory memory = keyboard->memory();
    ASSERT_TRUE(memory.key_records.count(kKey - 1));
    const auto& packets = memory.key_records.at(kKey - 1);
    ASSERT_EQ(packets.size(), 1u);
    const kbsim::Packet& p = packets[0];
    const std::vector<uint8_t> head = {0x00, 0xF0, 1, kKey, 2, 1, 1, 0, 0, 0, uint8_t(data.size())};
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 11), head);
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 11, p.begin() + 11 + data.size()), data);
    for (size_t i = 11 + data.size(); i < p.size(); ++i) EXPECT_EQ(p[i], 0) << i;

    release_app();
    keyboard.reset();
    std::filesystem::remove_all(dirPattern);
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace
