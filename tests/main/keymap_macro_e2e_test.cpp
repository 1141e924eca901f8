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

#include <gtest/gtest.h>
#include <winport_driver.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace driver = winport::driver;

namespace {

constexpr int kType = 21;
constexpr int kKey = 3;

using testscript::Script;
using testscript::Step;
using testscript::act;

// Lets the panel's double-click wait run out.
Step pause(int ms)
{
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return [until, ms] {
        if (*until == std::chrono::steady_clock::time_point()) *until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        return std::chrono::steady_clock::now() >= *until;
    };
}

CPoint centreOf(const CSkinCell& c) { return c.m_rect.CenterPoint(); }

std::u16string str(const CString& s) { return std::u16string(s.GetString()); }

TEST(KeymapMacroEndToEnd, RecordEditStoreWriteSaveLoad)
{
    auto keyboard = start_keyboard(kType);
    prepare_app(kType);
    driver::clear_records();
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
    auto clickPanel = [&](int id) {
        const int i = panel->findCellById(id);
        ASSERT_GE(i, 0);
        const CPoint p = centreOf(panel->m_cells[i]);
        driver::click(panel->m_hWnd, p.x, p.y);
    };
    auto rightClickPanel = [&](int id) {
        const CPoint p = centreOf(panel->m_cells[panel->findCellById(id)]);
        driver::click(panel->m_hWnd, p.x, p.y, 1);
    };
    CKeyList stored;

    Script script({
        act([&] {
            // The main window has loaded its settings by now.
            theModel.m_predefinedMacro = macros;
            theModel.m_currentLevel = 0;
            const CSkinCell* key = nullptr;
            for (const CSkinCell& c : main.m_cells)
                if (c.m_id > 0 && c.m_keyId == kKey) key = &c;
            ASSERT_NE(key, nullptr);
            driver::click(main.m_hWnd, centreOf(*key).x, centreOf(*key).y);
        }),
        [&] {
            for (HWND h : driver::visible_windows()) {
                if (h == main.m_hWnd) continue;
                panel = dynamic_cast<CQL60DialogKeyMapSettings*>(CWnd::FromHandlePermanent(h));
                if (panel) return true;
            }
            return false;
        },
        act([&] { clickPanel(91); }), pause(600),
        act([&] {
            ASSERT_EQ(panel->m_page, KeyMapPage::Macro);
            clickPanel(207);
        }),
        pause(600),
        act([&] {
            ASSERT_TRUE(panel->m_recordingMacro);
            driver::key_down('A');
        }),
        pause(20), act([] { driver::key_up('A'); }),
        pause(20), act([] { driver::key_down('B'); }),
        pause(20), act([] { driver::key_up('B'); }),
        pause(20),
        act([&] { clickPanel(241); }), pause(300),  // stops the recording
        act([&] {
            ASSERT_EQ(panel->m_macroStepList.m_items.size(), 8u);
            clickPanel(242);
        }),
        pause(300), act([&] { clickPanel(242); }), pause(300),
        act([&] {
            ASSERT_TRUE(panel->m_delayEditOpen);
            panel->m_listEdit.SetWindowText(u"250");
            clickPanel(103);
        }),
        pause(300),
        act([&] {
            driver::answer_popup_menu(1137);  // a left click before "A UP"
            rightClickPanel(243);
        }),
        pause(50),
        act([&] {
            ASSERT_EQ(panel->m_macroStepList.m_items.size(), 12u);
            EXPECT_EQ(str(panel->m_macroStepList.m_items[1]), u"<250 ms>");
            clickPanel(88);
        }),
        [&] { return ::IsWindowEnabled(main.m_hWnd) && DeviceWorkersRunning() == 0; },
        act([&] {
            EXPECT_EQ(theModel.m_keyMode[slot], KeyMode::Macro);
            EXPECT_TRUE(theModel.m_comboKeys[slot].equals(theModel.m_predefinedMacro.childAt(0)));
            stored = theModel.m_comboKeys[slot];
            const int i = main.findCellById(93);
            driver::click(main.m_hWnd, centreOf(main.m_cells[i]).x, centreOf(main.m_cells[i]).y);
        }),
        [&] { return ::IsWindowEnabled(main.m_hWnd) && DeviceWorkersRunning() == 0; },
        act([&] {
            driver::answer_file_dialog(std::u16string(profile.begin(), profile.end()));
            const int i = main.findCellById(90);
            driver::click(main.m_hWnd, centreOf(main.m_cells[i]).x, centreOf(main.m_cells[i]).y);
        }),
        pause(100),
        act([&] {
            ASSERT_TRUE(std::filesystem::exists(profile));
            theModel.m_keyMode[slot] = KeyMode::NotSet;
            theModel.m_comboKeys[slot].clear();
            theModel.m_predefinedMacro.clear();
            driver::answer_file_dialog(std::u16string(profile.begin(), profile.end()));
            const int i = main.findCellById(91);
            driver::click(main.m_hWnd, centreOf(main.m_cells[i]).x, centreOf(main.m_cells[i]).y);
        }),
        pause(700),
        act([&] { driver::key(VK_ESCAPE); }),
    });
    script.start();
    main.DoModal();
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
