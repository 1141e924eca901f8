// Keystroke capture of the key assignment panel with the driver's keys going through the low-level hook and
// the fake clock: macro rows and their delays, the limits, the keys told apart, and that the hook is gone
// however the dialog ends.
#include "KeyMapLists.h"
#include "keymap_panel_fixture.h"

#include <gtest/gtest.h>

namespace drv = winport::driver;

namespace {

using RowList = std::vector<std::u16string>;

class CaptureTest : public KeymapPanelTest {
protected:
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

TEST_F(CaptureTest, TappingAThenBRecordsRowsWithDelays)
{
    CQL60DialogKeyMapSettings dlg;
    StartMacro(dlg, false);
    drv::step([&] {
        Down('A', 500);
        Up('A', 120);
        Down('B', 35);
        Up('B', 70);
        EXPECT_EQ(Rows(dlg.m_macroStepList),
                  (RowList{u"A Down", u"<120 ms>", u"A UP", u"<35 ms>", u"B Down", u"<70 ms>", u"B UP"}));
        // Keys typed during the recording reach no window: the hook swallows them.
        Click(dlg, 241);  // any click only stops the recording
        Settle();
        EXPECT_FALSE(dlg.m_recordingMacro);
        EXPECT_FALSE(winport::keyboard_hook_installed());
        EXPECT_EQ(dlg.m_macroStepList.m_items.size(), 8u);
        EXPECT_EQ(std::u16string(dlg.m_macroStepList.m_items.back().GetString()), u"<50 ms>");
        // The final row reached the entry too, so the predefined macro and the slot's copy agree.
        EXPECT_TRUE(dlg.m_macroNameList.childAt(0).equals(dlg.m_macroStepList));
        // Recording kept the options.
        EXPECT_EQ(dlg.m_macroStepList.m_cycles, 7);
        EXPECT_EQ(dlg.m_macroStepList.m_playMode, 2);
        ClickLast(dlg, 88);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(theModel.m_keyMode[6], KeyMode::Macro);
    EXPECT_TRUE(theModel.m_comboKeys[6].equals(theModel.m_predefinedMacro.childAt(0)));
    EXPECT_EQ(theModel.m_comboKeys[6].m_items.size(), 8u);
}

TEST_F(CaptureTest, AutomaticDelayRecordsKeyRowsOnly)
{
    CQL60DialogKeyMapSettings dlg;
    StartMacro(dlg, true);
    drv::step([&] {
        Down('A', 10);
        Up('A', 10);
        Down('B', 10);
        Up('B', 10);
        Click(dlg, 88);  // stops the recording only
        Settle();
        EXPECT_EQ(Rows(dlg.m_macroStepList), (RowList{u"A Down", u"A UP", u"B Down", u"B UP"}));
        ClickLast(dlg, 89);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Held A repeats its press: one row; the delay before the release counts from the last repeat.
TEST_F(CaptureTest, AutoRepeatGivesOnePress)
{
    CQL60DialogKeyMapSettings dlg;
    StartMacro(dlg, false);
    drv::step([&] {
        Down('A', 10);
        for (int i = 0; i < 20; ++i) Down('A', 50);
        Up('A', 40);
        EXPECT_EQ(Rows(dlg.m_macroStepList), (RowList{u"A Down", u"<40 ms>", u"A UP"}));
        Click(dlg, 89);
        Settle();
        ClickLast(dlg, 89);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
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

TEST_F(CaptureTest, CombinationTakesSixKeys)
{
    theModel.m_predefinedCombo = Entries({u"C"}, 6, {{u"X"}});
    CQL60DialogKeyMapSettings dlg;
    drv::step([&] {
        Click(dlg, 102);  // the combination
        Settle();
        Click(dlg, 107);
        Settle();
        ASSERT_TRUE(dlg.m_capturingCombo);
        EXPECT_TRUE(dlg.m_comboKeyList.m_items.empty());  // replaced, not extended
        for (DWORD vk : {DWORD(VK_LCONTROL), DWORD(VK_LSHIFT), DWORD('S')}) Down(vk, 10);
        Up('S', 10);
        Down('S', 10);  // again after its release: taken again
        for (DWORD vk : {DWORD('A'), DWORD('B'), DWORD('C')}) Down(vk, 10);
        EXPECT_EQ(Rows(dlg.m_comboKeyList), (RowList{u"LCTRL", u"LSHIFT", u"S", u"S", u"A", u"B"}));
        Click(dlg, 90);  // a tab only stops the capture
        Settle();
        EXPECT_EQ(dlg.m_page, KeyMapPage::SingleOrCombo);
        EXPECT_TRUE(dlg.m_comboNameList.childAt(0).equals(dlg.m_comboKeyList));
        for (DWORD vk : {DWORD(VK_LCONTROL), DWORD(VK_LSHIFT), DWORD('S'), DWORD('A'), DWORD('B'), DWORD('C')})
            drv::key_up(vk);
        ClickLast(dlg, 89);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(CaptureTest, EmulationTakesSixPresses)
{
    theModel.m_predefinedEmu = Entries({u"E"}, 9, {{}});
    CQL60DialogKeyMapSettings dlg;
    drv::step([&] {
        Click(dlg, 92);
        Settle();
        Click(dlg, 302);
        Settle();
        ASSERT_TRUE(dlg.m_recordingEmu);
        for (DWORD vk : {DWORD('A'), DWORD('A'), DWORD('B'), DWORD('C'), DWORD('D'), DWORD('E'), DWORD('F'),
                         DWORD('G')}) {
            Down(vk, 10);
            Up(vk, 10);
        }
        EXPECT_EQ(Rows(dlg.m_emuKeyList), (RowList{u"A", u"A", u"B", u"C", u"D", u"E"}));
        Click(dlg, 89);
        Settle();
        ClickLast(dlg, 89);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// At the row limits every recorded press keeps its release, also with keys held at the limit.
TEST_F(CaptureTest, RowLimitsKeepPressesWithReleases)
{
    struct Case {
        bool automatic;
        size_t limit;
    };
    for (Case c : {Case{false, 799}, Case{true, 1600}}) {
        SCOPED_TRACE(c.automatic);
        CQL60DialogKeyMapSettings dlg;
        StartMacro(dlg, c.automatic);
        drv::step([&] {
            for (int i = 0; i < 900; ++i) {
                // Two keys overlap, so the limit can fall between a press and its release.
                Down('A', 1);
                Down('B', 1);
                Up('A', 1);
                Up('B', 1);
            }
            const CKeyList& steps = dlg.m_macroStepList;
            EXPECT_LE(steps.m_items.size(), c.limit);
            EXPECT_GE(steps.m_items.size(), c.limit - 8);
            int downs = 0, ups = 0;
            for (const CString& s : steps.m_items) {
                downs += s.Right(5) == u" Down";
                ups += s.Right(3) == u" UP";
            }
            EXPECT_EQ(downs, ups);
            EXPECT_EQ(std::u16string(steps.m_items.back().GetString()).substr(2), u"UP");
            Click(dlg, 89);
            Settle();
            ClickLast(dlg, 89);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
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
