// Keystroke capture of the key assignment panel with the driver's keys going through the low-level hook and
// the fake clock: macro rows and their delays, the limits, the keys told apart, and that the hook is gone
// however the dialog ends.
#include "KeyMapLists.h"
#include "keymap_panel_fixture.h"

#include <gtest/gtest.h>

namespace drv = winport::driver;

namespace {

using RowList = std::vector<std::u16string>;

// A key through the hook: pressed or released, after ms milliseconds.
struct Stroke {
    DWORD vk;
    bool up;
    DWORD ms;
};

class CaptureTest : public KeymapPanelTest {
protected:
    static void Play(const std::vector<Stroke>& strokes)
    {
        for (const Stroke& s : strokes) {
            if (s.up)
                Up(s.vk, s.ms);
            else
                Down(s.vk, s.ms);
        }
    }

    // A panel on the macro page with one empty macro, recording started.
    void StartMacro(CQL60DialogKeyMapSettings& dlg, bool automatic)
    {
        CKeyList macros = Entries({u"M"}, 9, {{}});
        CKeyList steps = macros.childAt(0);
        steps.m_isAutoInterval = automatic;
        steps.m_cycles = 7;
        steps.m_playMode = 2;
        macros.setChild(0, steps);
        theModel.m_predefinedMacro = macros;
        drv::step([&] {
            Click(dlg, 91);  // the macro tab
            Settle();
            ASSERT_EQ(dlg.m_page, KeyMapPage::Macro);
            Click(dlg, 207);
            Settle();
            ASSERT_TRUE(dlg.m_recordingMacro);
            ASSERT_TRUE(winport::keyboard_hook_installed());
        });
    }
};

// A recording shows its rows as they come; a click on any cell only stops it, recorded delays then get a
// final delay row, the entry and the slot's copy agree, and the options survive; OK then stores the macro.
TEST_F(CaptureTest, MacroRecordings)
{
    struct Case {
        const char* name;
        bool automatic;
        std::vector<Stroke> events;
        RowList recorded;
        int stopCell;
        RowList stored;
    };
    std::vector<Stroke> held{{'A', false, 10}};
    for (int i = 0; i < 20; ++i) held.push_back({'A', false, 50});  // auto-repeat
    held.push_back({'A', true, 40});
    const Case cases[] = {
        {"tap A then B, recorded delays",
         false,
         {{'A', false, 500}, {'A', true, 120}, {'B', false, 35}, {'B', true, 70}},
         {u"A Down", u"<120 ms>", u"A UP", u"<35 ms>", u"B Down", u"<70 ms>", u"B UP"},
         241,  // a step row: stops the recording, selects nothing
         {u"A Down", u"<120 ms>", u"A UP", u"<35 ms>", u"B Down", u"<70 ms>", u"B UP", u"<50 ms>"}},
        {"tap A then B, automatic delay",
         true,
         {{'A', false, 10}, {'A', true, 10}, {'B', false, 10}, {'B', true, 10}},
         {u"A Down", u"A UP", u"B Down", u"B UP"},
         88,  // OK: stops the recording only
         {u"A Down", u"A UP", u"B Down", u"B UP"}},
        // Held A repeats its press: one row; the delay before the release counts from the last repeat.
        {"held A", false, held, {u"A Down", u"<40 ms>", u"A UP"}, 89,  // Cancel: stops only
         {u"A Down", u"<40 ms>", u"A UP", u"<50 ms>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CQL60DialogKeyMapSettings dlg;
        StartMacro(dlg, c.automatic);
        drv::step([&] {
            Play(c.events);
            EXPECT_EQ(Rows(dlg.m_macroStepList), c.recorded);
            Click(dlg, c.stopCell);
            Settle();
            EXPECT_FALSE(dlg.m_recordingMacro);
            EXPECT_FALSE(winport::keyboard_hook_installed());
            EXPECT_EQ(dlg.m_page, KeyMapPage::Macro);
            EXPECT_EQ(Rows(dlg.m_macroStepList), c.stored);
            // The click selected no row: the cursor stays on the last row recorded.
            EXPECT_EQ(dlg.m_macroStepList.m_viewStartAt + dlg.m_macroStepList.m_cursorPos,
                      int(c.stored.size()) - 1);
            // The final row reached the entry too, so the predefined macro and the slot's copy agree.
            EXPECT_TRUE(dlg.m_macroNameList.childAt(0).equals(dlg.m_macroStepList));
            // Recording kept the options.
            EXPECT_EQ(dlg.m_macroStepList.m_cycles, 7);
            EXPECT_EQ(dlg.m_macroStepList.m_playMode, 2);
            EXPECT_EQ(dlg.m_macroStepList.m_isAutoInterval, c.automatic);
            ClickLast(dlg, 88);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(theModel.m_keyMode[6], KeyMode::Macro);
        EXPECT_EQ(Rows(theModel.m_comboKeys[6]), c.stored);
        EXPECT_TRUE(theModel.m_comboKeys[6].equals(theModel.m_predefinedMacro.childAt(0)));
    }
}

TEST_F(CaptureTest, KeysToldApart)
{
    CQL60DialogKeyMapSettings dlg;
    StartMacro(dlg, true);
    drv::step([&] {
        Down(VK_LSHIFT, 10);
        Down(VK_RSHIFT, 10);
        Up(VK_RSHIFT, 10);
        Up(VK_LSHIFT, 10);
        Down(VK_RETURN, 10, true);  // numeric pad
        Up(VK_RETURN, 10, true);
        Down(VK_RETURN, 10);
        Up(VK_RETURN, 10);
        EXPECT_EQ(Rows(dlg.m_macroStepList), (RowList{u"LSHIFT Down", u"RSHIFT Down", u"RSHIFT UP", u"LSHIFT UP",
                                                   u"(Enter) Down", u"(Enter) UP", u"ENTER Down", u"ENTER UP"}));
        EXPECT_EQ(dlg.m_lastKeyEvent, 512 + 13);
        // A Shift the hook does not tell apart is resolved by the key states.
        drv::key_down(VK_RSHIFT);
        dlg.SendMessage(WM_HWI_KEYEVENT, 16, 0);
        EXPECT_EQ(dlg.m_lastKeyEvent, 161);
        Click(dlg, 89);
        Settle();
        ClickLast(dlg, 89);
        drv::key_up(VK_RSHIFT);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A single key capture of the numeric-pad Enter keeps its own key code.
TEST_F(CaptureTest, SingleKeyOfNumericPadEnter)
{
    CQL60DialogKeyMapSettings dlg;
    drv::step([&] {
        Click(dlg, 104);
        Settle();
        ASSERT_TRUE(dlg.m_capturingSingle);
        Down(VK_RETURN, 10, true);
        Up(VK_RETURN, 10, true);
        EXPECT_EQ(dlg.m_singleKey, 269);
        ClickLast(dlg, 88);  // stops the capture, then stores
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(theModel.m_keyMode[6], KeyMode::Single);
    EXPECT_EQ(theModel.m_hwCode[6], 107);
}

// A combination and an emulation take six presses: a held key's repeats and releases add nothing, a key
// pressed again after its release is taken again, a seventh key is dropped. A click on another cell only
// stops the capture; OK then stores the keys.
TEST_F(CaptureTest, CombinationAndEmulationTakeSixPresses)
{
    struct Case {
        const char* name;
        int tab;
        int choose;  // a cell clicked before the start, 0 none
        int start;
        int stopCell;
        CKeyList CQL60DialogKeyMapSettings::*keys;
        CKeyList CQL60DialogKeyMapSettings::*names;
        int32_t mode;
    };
    const Case cases[] = {
        {"combination", 90, 102, 107, 90, &CQL60DialogKeyMapSettings::m_comboKeyList,
         &CQL60DialogKeyMapSettings::m_comboNameList, KeyMode::Combo},
        {"emulation", 92, 0, 302, 89, &CQL60DialogKeyMapSettings::m_emuKeyList,
         &CQL60DialogKeyMapSettings::m_emuNameList, KeyMode::Emulation},
    };
    const std::vector<Stroke> events = {
        {VK_LCONTROL, false, 10}, {VK_LSHIFT, false, 10}, {'S', false, 10}, {'S', false, 30},  // S repeats
        {'S', true, 10},          {'S', false, 10},       {'A', false, 10}, {'A', true, 10},
        {'B', false, 10},         {'C', false, 10},       {'D', false, 10},
    };
    const RowList taken = {u"LCTRL", u"LSHIFT", u"S", u"S", u"A", u"B"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The entry's old keys are replaced, not extended.
        theModel.m_predefinedCombo = Entries({u"C"}, 6, {{u"X"}});
        theModel.m_predefinedEmu = Entries({u"E"}, 9, {{u"X"}});
        CQL60DialogKeyMapSettings dlg;
        drv::step([&] {
            Click(dlg, c.tab);
            Settle();
            if (c.choose) {
                Click(dlg, c.choose);
                Settle();
            }
            Click(dlg, c.start);
            Settle();
            ASSERT_TRUE(winport::keyboard_hook_installed());
            EXPECT_TRUE((dlg.*c.keys).m_items.empty());
            Play(events);
            EXPECT_EQ(Rows(dlg.*c.keys), taken);
            Click(dlg, c.stopCell);
            Settle();
            EXPECT_FALSE(winport::keyboard_hook_installed());
            EXPECT_EQ(dlg.m_page, c.tab - 89);
            EXPECT_TRUE((dlg.*c.names).childAt(0).equals(dlg.*c.keys));
            for (DWORD vk : {DWORD(VK_LCONTROL), DWORD(VK_LSHIFT), DWORD('S'), DWORD('B'), DWORD('C'), DWORD('D')})
                drv::key_up(vk);
            ClickLast(dlg, 88);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(theModel.m_keyMode[6], c.mode);
        EXPECT_EQ(Rows(theModel.m_comboKeys[6]), taken);
    }
}

// A recording fills a macro exactly to its limit, also when the limit falls between a press and its release
// (which then goes with the press), and stopping a full macro adds no final delay row.
TEST_F(CaptureTest, RecordingFillsExactlyToTheLimit)
{
    struct Case {
        const char* name;
        bool automatic;
        size_t limit;
        std::vector<Stroke> lead;   // played once first
        std::vector<Stroke> round;  // then played far past the limit
        const char16_t* last;
    };
    const std::vector<Stroke> tap = {{'A', false, 1}, {'A', true, 1}};
    // Two keys overlap: A down, B down, A up, B up.
    const std::vector<Stroke> overlap = {{'A', false, 1}, {'B', false, 1}, {'A', true, 1}, {'B', true, 1}};
    const std::vector<Stroke> tapC = {{'C', false, 1}, {'C', true, 1}};
    const Case cases[] = {
        {"one key, recorded delays", false, 799, {}, tap, u"A UP"},
        {"one key, automatic delay", true, 1600, {}, tap, u"A UP"},
        {"two keys overlapping, recorded delays", false, 799, {}, overlap, u"B UP"},
        {"two keys overlapping, automatic delay", true, 1600, {}, overlap, u"B UP"},
        // After one tap of C the room runs out with A held: B's press is dropped, A's release still fits.
        {"limit within an overlap, recorded delays", false, 799, tapC, overlap, u"A UP"},
        {"limit within an overlap, automatic delay", true, 1600, tapC, overlap, u"A UP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CQL60DialogKeyMapSettings dlg;
        StartMacro(dlg, c.automatic);
        drv::step([&] {
            Play(c.lead);
            for (int i = 0; i < 900; ++i) Play(c.round);
            const CKeyList& steps = dlg.m_macroStepList;
            EXPECT_EQ(steps.m_items.size(), c.limit);
            int downs = 0, ups = 0, delays = 0;
            for (const CString& s : steps.m_items) {
                downs += s.Right(5) == u" Down";
                ups += s.Right(3) == u" UP";
                delays += s.Left(1) == u"<";
            }
            EXPECT_EQ(downs, ups);
            EXPECT_EQ(delays, c.automatic ? 0 : int(c.limit / 2));
            EXPECT_EQ(std::u16string(steps.m_items.back().GetString()), c.last);
            Click(dlg, 241);  // stops only
            Settle();
            EXPECT_FALSE(dlg.m_recordingMacro);
            EXPECT_EQ(steps.m_items.size(), c.limit);
            EXPECT_EQ(std::u16string(steps.m_items.back().GetString()), c.last);
            EXPECT_TRUE(dlg.m_macroNameList.childAt(0).equals(steps));
            ClickLast(dlg, 88);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(theModel.m_comboKeys[6].m_items.size(), c.limit);
    }
}

// However the dialog ends, no hook is left and none starts afterwards.
TEST_F(CaptureTest, EveryWayOutRemovesTheHook)
{
    enum Way { OkCell, CancelCell, CloseCommand, Escape, Quit };
    struct Case {
        Way way;
        int startCell;  // the capture running when the dialog ends
        int expected;
    };
    const Case cases[] = {
        {OkCell, 104, IDOK},           {CancelCell, 104, IDCANCEL},   {CloseCommand, 104, IDCANCEL},
        {CloseCommand, 207, IDCANCEL}, {Escape, 207, IDCANCEL},       {Escape, 302, IDCANCEL},
        {Quit, 104, -1},               {Quit, 207, -1},               {Quit, 302, -1},
    };
    theModel.m_predefinedMacro = Entries({u"M"}, 9, {{}});
    theModel.m_predefinedEmu = Entries({u"E"}, 9, {{}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "way " << c.way << " capture " << c.startCell);
        CQL60DialogKeyMapSettings dlg;
        drv::step([&] {
            if (c.startCell == 207) Click(dlg, 91);
            if (c.startCell == 302) Click(dlg, 92);
            Settle();
            Click(dlg, c.startCell);
            Settle();
            ASSERT_TRUE(winport::keyboard_hook_installed());
            switch (c.way) {
            case OkCell: Click(dlg, 88); break;
            case CancelCell: Click(dlg, 89); break;
            case CloseCommand: dlg.PostMessage(WM_CLOSE); break;
            case Escape: dlg.PostMessage(WM_COMMAND, IDCANCEL); break;
            case Quit: ::PostQuitMessage(0); break;
            }
            // A start arriving as the dialog goes must not install the hook again.
            Click(dlg, c.startCell);
        });
        EXPECT_EQ(dlg.DoModal(), c.expected);
        EXPECT_FALSE(winport::keyboard_hook_installed());
        drv::run_until_idle();
        EXPECT_FALSE(winport::keyboard_hook_installed());
        EXPECT_EQ(drv::pending_steps(), 0u);
        // The quit the modal loop passed on is the program's, not the next dialog's.
        MSG m;
        while (::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
}

}  // namespace
