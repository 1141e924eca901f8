// The key assignment panel's lists: new-entry names, the macro step edits of the popup menu and of the
// delay modes (pure list rules), and through the dialog the number fields, the in-place editor and the popup.
#include "KeyMapLists.h"
#include "keymap_panel_fixture.h"
#include "../support/language_script.h"

#include <gtest/gtest.h>

namespace drv = winport::driver;

namespace {

using RowList = std::vector<std::u16string>;

CKeyList Steps(const RowList& rows, bool automatic = false)
{
    CKeyList list;
    list.m_sizeOfView = 9;
    list.m_isAutoInterval = automatic;
    for (const auto& r : rows) KeyMapAppend(list, CString(r.c_str()));
    return list;
}

TEST(KeyMapLists, NewEntryNames)
{
    struct Case {
        int page;
        const char* language;
        RowList taken;
        std::u16string expected;
    };
    const Case cases[] = {
        {2, "zh-CN", {u"宏定义1", u"宏定义3"}, u"宏定义2"},
        {2, "en-US", {u"宏定义1", u"宏定义3"}, u"New Macro 1"},
        {2, "en-US", {u"New Macro 1", u"new macro 2"}, u"New Macro 2"},  // case counts
        {1, "en-US", {u"New Combo 1", u"New Combo 2"}, u"New Combo 3"},
        {1, "zh-CN", {}, u"组合键1"},
        {1, "KOREA", {u"키 조합1"}, u"키 조합2"},
        {3, "KOREA", {}, u"애뮬레이터1"},
        {3, "zh-CN", {u"模拟击键1"}, u"模拟击键2"},
        {3, "en-US", {u"New Emu 2"}, u"New Emu 1"},
        {2, "KOREA", {u"매크로1", u"매크로2"}, u"매크로3"},
        {2, "fr-FR", {}, u"매크로1"},  // any other language key speaks Korean
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        CKeyList names = Steps(c.taken);
        EXPECT_EQ(std::u16string(KeyMapNewEntryName(names, c.page, c.language).GetString()), c.expected);
    }
}

TEST(KeyMapLists, InsertMouseSteps)
{
    struct Case {
        RowList rows;
        bool automatic;
        int64_t at;
        int events;
        RowList expected;
    };
    const std::u16string L = u"Mouse Key Left";
    const Case cases[] = {
        // A click before a key row: the name, its delay, the name, its delay.
        {{u"A Down", u"<5 ms>", u"A UP"}, false, 2, 2,
         {u"A Down", u"<5 ms>", L, u"<0 ms>", L, u"<0 ms>", u"A UP"}},
        // On a delay row the delay comes first.
        {{u"A Down", u"<5 ms>", u"A UP"}, false, 1, 1, {u"A Down", u"<0 ms>", L, u"<5 ms>", u"A UP"}},
        // With the automatic delay only the name.
        {{u"A Down", u"A UP"}, true, 0, 1, {L, u"A Down", u"A UP"}},
        {{u"A Down", u"A UP"}, true, 1, 2, {u"A Down", L, L, u"A UP"}},
    };
    for (const Case& c : cases) {
        CKeyList steps = Steps(c.rows, c.automatic);
        const int inserted = KeyMapInsertMouseSteps(steps, c.at, CString(L.c_str()), c.events);
        EXPECT_EQ(Rows(steps), c.expected);
        EXPECT_EQ(inserted, static_cast<int>(c.expected.size() - c.rows.size()));
    }
}

TEST(KeyMapLists, DeleteStep)
{
    struct Case {
        RowList rows;
        bool automatic;
        int64_t at;
        RowList expected;
    };
    const Case cases[] = {
        {{u"A Down", u"<5 ms>", u"A UP", u"<7 ms>"}, false, 0, {u"A UP", u"<7 ms>"}},
        {{u"A Down", u"A UP", u"B Down"}, true, 1, {u"A Down", u"B Down"}},
        // The last step has no partner: only it goes, never the row before it.
        {{u"A Down", u"<5 ms>", u"A UP"}, false, 2, {u"A Down", u"<5 ms>"}},
        {{u"A Down"}, false, 0, {}},
        // No row there: nothing goes.
        {{u"A Down", u"<5 ms>"}, false, 2, {u"A Down", u"<5 ms>"}},
        {{u"A Down", u"<5 ms>"}, false, -1, {u"A Down", u"<5 ms>"}},
    };
    for (const Case& c : cases) {
        CKeyList steps = Steps(c.rows, c.automatic);
        const int removed = KeyMapDeleteStep(steps, c.at);
        EXPECT_EQ(Rows(steps), c.expected);
        EXPECT_EQ(removed, static_cast<int>(c.rows.size() - c.expected.size()));
    }
}

TEST(KeyMapLists, DelayModes)
{
    CKeyList steps = Steps({u"A Down", u"<12 ms>", u"A UP", u"<50 ms>"});
    steps.m_cycles = 4;
    EXPECT_EQ(KeyMapUseAutomaticDelay(steps), -2);
    EXPECT_EQ(Rows(steps), (RowList{u"A Down", u"A UP"}));
    EXPECT_TRUE(steps.m_isAutoInterval);
    EXPECT_EQ(steps.m_cycles, 4);
    steps.m_delay = 30;
    EXPECT_EQ(KeyMapUseRecordedDelays(steps), 1);
    EXPECT_EQ(Rows(steps), (RowList{u"A Down", u"<30 ms>", u"A UP"}));
    EXPECT_FALSE(steps.m_isAutoInterval);
    // The view ends at the last row with the cursor on it.
    EXPECT_EQ(steps.m_viewStartAt + steps.m_cursorPos, 2);
}

// Trimming to the limits never leaves a press without its release.
TEST(KeyMapLists, LimitsKeepPressesMatched)
{
    // 1600 automatic rows of overlapping taps: A down, B down, A up, B up, ...
    CKeyList steps = Steps({}, true);
    for (int i = 0; i < 400; ++i)
        for (const char16_t* r : {u"A Down", u"B Down", u"A UP", u"B UP"}) KeyMapAppend(steps, CString(r));
    ASSERT_EQ(steps.m_items.size(), 1600u);
    steps.m_delay = 70000;  // a loaded delay beyond a row's range
    KeyMapUseRecordedDelays(steps);
    // Whole taps go from the end until the rows fit: exactly the limit, ending with a release.
    EXPECT_EQ(steps.m_items.size(), 799u);
    EXPECT_EQ(std::u16string(steps.m_items.back().GetString()), u"B UP");
    EXPECT_EQ(std::u16string(steps.m_items[1].GetString()), u"<65535 ms>");
    auto balanced = [](const CKeyList& l) {
        int a = 0, b = 0;
        for (const CString& s : l.m_items) {
            if (s == u"A Down") ++a;
            if (s == u"A UP") --a;
            if (s == u"B Down") ++b;
            if (s == u"B UP") --b;
            if (a < 0 || b < 0 || a > 1 || b > 1) return false;
        }
        return a == 0 && b == 0;
    };
    EXPECT_TRUE(balanced(steps));
    // Rows keep alternating: every odd row a delay.
    for (size_t i = 0; i < steps.m_items.size(); ++i) EXPECT_EQ(KeyMapIsDelayRow(steps.m_items[i]), i % 2 == 1) << i;

    // Inserting into a full macro: the last rows fall off, pairs kept.
    KeyMapInsertMouseSteps(steps, 0, CString(u"Mouse Key Left"), 2);
    EXPECT_EQ(KeyMapTrimSteps(steps), 4);
    EXPECT_EQ(steps.m_items.size(), 799u);
    EXPECT_EQ(std::u16string(steps.m_items[0].GetString()), u"Mouse Key Left");
    EXPECT_TRUE(balanced(steps));
}

class ListsDialogTest : public KeymapPanelTest {};

// Numbers typed into the fields and the delay editor saturate into their ranges.
TEST_F(ListsDialogTest, FieldsClamp)
{
    theModel.m_predefinedMacro = Entries({u"M"}, 9, {{u"A Down", u"<35 ms>", u"A UP"}});
    theModel.m_predefinedEmu = Entries({u"E"}, 9, {{u"A"}});
    CQL60DialogKeyMapSettings dlg;
    struct Case {
        int tab;
        CEdit CQL60DialogKeyMapSettings::*edit;
        const char16_t* typed;
        const char16_t* shown;
        int32_t CKeyList::*field;
        int32_t stored;
    };
    const Case cases[] = {
        {91, &CQL60DialogKeyMapSettings::m_numberEdit, u"0", u"1", &CKeyList::m_cycles, 1},
        {91, &CQL60DialogKeyMapSettings::m_numberEdit, u"300", u"255", &CKeyList::m_cycles, 255},
        {91, &CQL60DialogKeyMapSettings::m_numberEdit, u"99999999999", u"255", &CKeyList::m_cycles, 255},
        {91, &CQL60DialogKeyMapSettings::m_numberEdit, u"17", u"17", &CKeyList::m_cycles, 17},
        {91, &CQL60DialogKeyMapSettings::m_delayEdit, u"70000", u"60000", &CKeyList::m_delay, 60000},
        {91, &CQL60DialogKeyMapSettings::m_delayEdit, u"4294967296", u"60000", &CKeyList::m_delay, 60000},
        {91, &CQL60DialogKeyMapSettings::m_delayEdit, u"0", u"0", &CKeyList::m_delay, 0},
        {92, &CQL60DialogKeyMapSettings::m_numberEdit, u"7000", u"6000", &CKeyList::m_delay, 6000},
        {92, &CQL60DialogKeyMapSettings::m_numberEdit, u"0", u"0", &CKeyList::m_delay, 0},
    };
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::u16string(c.typed).size());
            Click(dlg, c.tab);
            Settle();
            (dlg.*c.edit).SetWindowText(c.typed);
            drv::run_until_idle();
            CString shown;
            (dlg.*c.edit).GetWindowText(shown);
            EXPECT_EQ(std::u16string(shown.GetString()), c.shown);
            const CKeyList& editor = c.tab == 91 ? dlg.m_macroStepList : dlg.m_emuKeyList;
            const CKeyList entry = c.tab == 91 ? dlg.m_macroNameList.childAt(0) : dlg.m_emuNameList.childAt(0);
            EXPECT_EQ(editor.*c.field, c.stored);
            EXPECT_EQ(entry.*c.field, c.stored);  // written back
        }
        // A delay row: the selected row's editor takes 70000 as 65535.
        Click(dlg, 91);
        Settle();
        Click(dlg, 242);
        Settle();
        Click(dlg, 242);
        Settle();
        ASSERT_TRUE(dlg.m_delayEditOpen);
        CString text;
        dlg.m_listEdit.GetWindowText(text);
        EXPECT_EQ(std::u16string(text.GetString()), u"35");
        dlg.m_listEdit.SetWindowText(u"70000");
        Click(dlg, 103);  // anywhere: commits
        Settle();
        EXPECT_FALSE(dlg.m_delayEditOpen);
        EXPECT_EQ(std::u16string(dlg.m_macroStepList.m_items[1].GetString()), u"<65535 ms>");
        EXPECT_EQ(std::u16string(dlg.m_macroNameList.childAt(0).m_items[1].GetString()), u"<65535 ms>");
        ClickLast(dlg, 89);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The name editor writes to the entry it was opened on, also when the name bar moved meanwhile.
TEST_F(ListsDialogTest, EditorCommitsToItsEntry)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < 12; ++i) names.push_back(u"M" + std::u16string(1, char16_t(u'a' + i)));
    theModel.m_predefinedMacro = Entries(names, 9);
    CQL60DialogKeyMapSettings dlg;
    drv::step([&] {
        Click(dlg, 91);
        Settle();
        Click(dlg, 205);  // New: the 13th entry, last visible row, editor open with its name
        Settle();
        ASSERT_TRUE(dlg.m_nameEditOpen);
        EXPECT_EQ(dlg.m_macroNameList.m_items.size(), 13u);
        EXPECT_EQ(dlg.m_macroNameList.m_viewStartAt, 4);
        EXPECT_EQ(dlg.m_macroNameList.m_cursorPos, 8);
        CString text;
        dlg.m_listEdit.GetWindowText(text);
        EXPECT_EQ(std::u16string(text.GetString()), u"New Macro 1");
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        dlg.m_nameScroll.GetScrollInfo(&info, SIF_ALL);
        EXPECT_EQ(info.nMax, 13 + 9 - 1);
        dlg.m_listEdit.SetWindowText(u"Renamed");
        // The bar moves to the top before the editor is closed.
        dlg.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), reinterpret_cast<LPARAM>(dlg.m_nameScroll.m_hWnd));
        drv::run_until_idle();
        EXPECT_FALSE(dlg.m_nameEditOpen);
        EXPECT_EQ(std::u16string(dlg.m_macroNameList.m_items[12].GetString()), u"Renamed");
        EXPECT_EQ(std::u16string(dlg.m_macroNameList.m_items[0].GetString()), u"Ma");
        // Delete the entry under the cursor (now the first): exactly it goes.
        Click(dlg, 206);
        Settle();
        EXPECT_EQ(dlg.m_macroNameList.m_items.size(), 12u);
        EXPECT_EQ(std::u16string(dlg.m_macroNameList.m_items[0].GetString()), u"Mb");
        ClickLast(dlg, 89);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The popup menu in each language: four submenus of the mouse actions and Delete, every text in the
// language's own script, a few as the user reads them; closing it without a choice changes no row.
TEST_F(ListsDialogTest, PopupMenuTextsInEachLanguage)
{
    struct Case {
        const char* language;
        const char16_t* left;     // the left button's submenu
        const char16_t* click;    // its third item
        const char16_t* wheelUp;  // the wheel's first item
        const char16_t* remove;
    };
    const Case cases[] = {
        {"KOREA", u"좌클릭", u"클릭", u"휠올림", u"삭제"},
        {"zh-CN", u"鼠标左键", u"点击", u"前翻", u"删除"},
        {"en-US", u"Left Click", u"Click", u"Up", u"Delete"},
    };
    const std::vector<std::vector<UINT_PTR>> commands = {
        {1135, 1136, 1137}, {1138, 1139, 1140}, {1141, 1142, 1143}, {1144, 1145}};
    const RowList rows = {u"A Down", u"<5 ms>", u"A UP"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetUp();
        theModel.m_predefinedMacro = Entries({u"M"}, 9, {rows});
        theModel.m_language = c.language;
        CQL60DialogKeyMapSettings dlg;
        drv::step([&] {
            Click(dlg, 91);
            Settle();
            drv::clear_records();
            RightClick(dlg, 241);
            drv::run_until_idle();
            const auto menu = drv::last_popup_menu();
            ASSERT_EQ(menu.size(), 5u);
            for (size_t i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_TRUE(written_in(menu[i].text, c.language));
                ASSERT_EQ(menu[i].submenu.size(), commands[i].size());
                for (size_t k = 0; k < commands[i].size(); ++k) {
                    EXPECT_EQ(menu[i].submenu[k].id, commands[i][k]);
                    EXPECT_TRUE(written_in(menu[i].submenu[k].text, c.language)) << k;
                }
            }
            EXPECT_EQ(menu[4].id, 1147u);
            EXPECT_TRUE(menu[4].submenu.empty());
            EXPECT_TRUE(written_in(menu[4].text, c.language));
            EXPECT_EQ(menu[0].text, c.left);
            EXPECT_EQ(menu[0].submenu[2].text, c.click);
            EXPECT_EQ(menu[3].submenu[0].text, c.wheelUp);
            EXPECT_EQ(menu[4].text, c.remove);
            EXPECT_EQ(Rows(dlg.m_macroStepList), rows);
            ClickLast(dlg, 89);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// The popup menu: its texts, insert and delete on the row it opened on, also during a recording.
TEST_F(ListsDialogTest, PopupMenu)
{
    theModel.m_predefinedMacro = Entries({u"M"}, 9, {{u"A Down", u"<5 ms>", u"A UP"}});
    theModel.m_language = "zh-CN";
    CQL60DialogKeyMapSettings dlg;
    drv::step([&] {
        Click(dlg, 91);
        Settle();
        drv::answer_popup_menu(1137);  // left button, Click
        RightClick(dlg, 243);
        drv::run_until_idle();
        const auto menu = drv::last_popup_menu();
        ASSERT_EQ(menu.size(), 5u);
        EXPECT_EQ(menu[0].text, u"鼠标左键");
        EXPECT_EQ(menu[3].text, u"滚轮");
        EXPECT_EQ(menu[4].text, u"删除");
        EXPECT_EQ(menu[4].id, 1147u);
        ASSERT_EQ(menu[0].submenu.size(), 3u);
        EXPECT_EQ(menu[0].submenu[2].text, u"点击");
        EXPECT_EQ(menu[3].submenu[1].id, 1145u);
        const std::u16string L = theModel.hardwareCodeName(130).GetString();
        EXPECT_EQ(Rows(dlg.m_macroStepList), (RowList{u"A Down", u"<5 ms>", L, u"<0 ms>", L, u"<0 ms>", u"A UP"}));
        EXPECT_TRUE(dlg.m_macroNameList.childAt(0).equals(dlg.m_macroStepList));
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        dlg.m_stepScroll.GetScrollInfo(&info, SIF_ALL);
        EXPECT_EQ(info.nMax, 7 + 9 - 1);

        // Delete on the last row: it alone goes.
        drv::answer_popup_menu(1147);
        RightClick(dlg, 247);
        drv::run_until_idle();
        EXPECT_EQ(Rows(dlg.m_macroStepList), (RowList{u"A Down", u"<5 ms>", L, u"<0 ms>", L, u"<0 ms>"}));
        // A row without an item opens nothing.
        drv::clear_records();
        RightClick(dlg, 249);
        drv::run_until_idle();
        EXPECT_TRUE(drv::last_popup_menu().empty());

        // While recording the menu works as when stopped, and a key held across it keeps its release.
        Click(dlg, 207);
        Settle();
        ASSERT_TRUE(dlg.m_recordingMacro);
        Down('A', 10);
        drv::clear_records();
        drv::answer_popup_menu(1140);  // right button, Click
        RightClick(dlg, 241);
        drv::run_until_idle();
        EXPECT_EQ(drv::last_popup_menu().size(), 5u);
        Up('A', 20);
        const std::u16string R = theModel.hardwareCodeName(131).GetString();
        EXPECT_EQ(Rows(dlg.m_macroStepList),
                  (RowList{R, u"<0 ms>", R, u"<0 ms>", u"A Down", u"<1020 ms>", u"A UP"}));
        // Delete on a held key's press: its release is not taken either, and no delay row is left last.
        Down('B', 10);
        drv::answer_popup_menu(1147);
        RightClick(dlg, 249);  // "B Down", the last row
        drv::run_until_idle();
        Up('B', 10);
        EXPECT_EQ(Rows(dlg.m_macroStepList),
                  (RowList{R, u"<0 ms>", R, u"<0 ms>", u"A Down", u"<1020 ms>", u"A UP"}));
        EXPECT_TRUE(dlg.m_recordingMacro);
        Click(dlg, 89);  // stops the recording
        Settle();
        EXPECT_FALSE(dlg.m_recordingMacro);
        ClickLast(dlg, 89);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// At the row limit a mouse row inserted during a recording still leaves room for the release of a key held, or
// else the held key's press goes (with its delay) and its release is not taken: never a press without release.
TEST_F(ListsDialogTest, PopupMenuDuringRecordingAtTheLimit)
{
    struct Case {
        const char* name;
        int pairs;  // delay and key rows put after a first recorded key
        size_t rows;
        bool aRecorded;
    };
    const Case cases[] = {
        {"room for the release", 395, 799, true},
        {"no room: the press goes", 396, 797, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theModel.m_predefinedMacro = Entries({u"M"}, 9, {{u"A Down"}});
        CQL60DialogKeyMapSettings dlg;
        drv::step([&] {
            Click(dlg, 91);
            Settle();
            Click(dlg, 207);
            Settle();
            ASSERT_TRUE(dlg.m_recordingMacro);
            Down('Q', 10);
            Up('Q', 10);
            for (int r = 0; r < c.pairs; ++r) {
                KeyMapAppend(dlg.m_macroStepList, u"<1 ms>");
                KeyMapAppend(dlg.m_macroStepList, u"Filler");
            }
            Down('A', 10);
            ASSERT_EQ(std::u16string(dlg.m_macroStepList.m_items.back().GetString()), u"A Down");
            drv::answer_popup_menu(1135);  // left button, Press
            RightClick(dlg, 241);
            drv::run_until_idle();
            Up('A', 10);
            const RowList rows = Rows(dlg.m_macroStepList);
            EXPECT_EQ(rows.size(), c.rows);
            if (c.aRecorded) {
                EXPECT_EQ(RowList(rows.end() - 3, rows.end()), (RowList{u"A Down", u"<1010 ms>", u"A UP"}));
            }
            EXPECT_EQ(std::count(rows.begin(), rows.end(), u"A Down"), c.aRecorded ? 1 : 0);
            EXPECT_EQ(std::count(rows.begin(), rows.end(), u"A UP"), c.aRecorded ? 1 : 0);
            EXPECT_FALSE(KeyMapIsDelayRow(CString(rows.back().c_str())));
            Click(dlg, 89);
            Settle();
            ClickLast(dlg, 89);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

}  // namespace
