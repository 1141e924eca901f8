// The key assignment panel through the test driver: the page and selection it opens on for each key mode,
// what OK stores per page (Clear and the Fn rule included), Default, the ways out and the lists they write,
// the click order around the double-click wait, the placement of its controls and the tooltip.
#include "CQL60DialogKeyMapSettings.h"
#include "KeymapPictures.h"
#include "keymap_test_app.h"

#include <winport_driver.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace drv = winport::driver;

namespace {

constexpr int kType = 21;
constexpr int kKey = 5;  // the edited key; slot 2 * 5 + level
constexpr int kWaitMs = kKeyMapDoubleClickWaitMs;

CKeyList MakeList(std::vector<const char16_t*> items, int view = 6)
{
    CKeyList list;
    list.m_sizeOfView = view;
    for (const char16_t* item : items) list.setItem(static_cast<int>(list.m_items.size()), CString(item));
    return list;
}

CPoint Centre(const CQL60DialogKeyMapSettings& dlg, int id)
{
    int i = dlg.findCellById(id);
    EXPECT_GE(i, 0) << "cell " << id;
    if (i < 0) return CPoint(-100, -100);
    const CRect& r = dlg.m_cells[i].m_rect;
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool Selected(const CQL60DialogKeyMapSettings& dlg, int id)
{
    int i = dlg.findCellById(id);
    return i >= 0 && dlg.m_cells[i].m_selected;
}

class KeymapDialogTest : public KeymapTest {
protected:
    void SetUp() override
    {
        KeymapTest::SetUp();
        theApp.usePagePictures(kType);
        drv::use_fake_clock(100000);
        theModel.m_deviceType = kType;
        theModel.resetToDefaults();
        std::fill(std::begin(theModel.m_keyMode), std::end(theModel.m_keyMode), KeyMode::NotSet);
        std::fill(std::begin(theModel.m_hwCode), std::end(theModel.m_hwCode), 0);
        for (CKeyList& l : theModel.m_comboKeys) l.clear();
        theModel.m_currentKey = kKey;
        theModel.m_currentLevel = 0;
    }
    void TearDown() override
    {
        drv::use_real_clock();
        KeymapTest::TearDown();
    }

public:
    // A click on a cell, then the double-click wait running out: two steps.
    void Click(CQL60DialogKeyMapSettings& dlg, int id)
    {
        drv::step([&dlg, id] {
            CPoint p = Centre(dlg, id);
            drv::click(dlg.m_hWnd, p.x, p.y);
        });
        drv::step([] { drv::advance_clock(kWaitMs + 50); });
    }
    void Step(std::function<void()> fn) { drv::step(std::move(fn)); }

    int slot(int level = 0) const { return 2 * kKey + level; }
};

// The page and the selection the panel opens on, by the slot's mode.
struct OpenCase {
    const char* name;
    int32_t mode;
    int32_t hwCode;
    int page;
    bool singleChosen;
    int32_t chosen;  // the chosen code of pages 4 to 7 (-1 none)
    int selectedFunctionCell;  // drawn selected on pages 4 to 7, 0 none
    const char16_t* singleShown;  // cell 158 on page 1: the chosen single key's name
};

const OpenCase kOpenCases[] = {
    {"single key F3", KeyMode::Single, 4, 1, true, -1, 0, u"F3"},
    {"single key with a negative code", KeyMode::Single, -3, 1, true, -1, 0, u"-- --"},
    {"single key with a code past the tables", KeyMode::Single, 5000, 1, true, -1, 0, u"-- --"},
    {"multimedia Stop", KeyMode::Multimedia, 110, 4, true, 110, 403, nullptr},
    {"multimedia code no cell carries", KeyMode::Multimedia, 60, 4, true, 60, 0, nullptr},
    {"mouse", KeyMode::Mouse, 126, 5, true, 126, 0, nullptr},
    {"function Fn", KeyMode::Function, 156, 6, true, 156, 0, nullptr},
    {"power", KeyMode::Power, 76, 7, true, 76, 0, nullptr},
    {"not set", KeyMode::NotSet, 4, 1, true, -1, 0, u"-- --"},
    {"a mode out of range", 42, 4, 1, true, -1, 0, u"-- --"},
};

// What a cell shows in the panel's language.
std::u16string Shown(const CQL60DialogKeyMapSettings& dlg, int id)
{
    const int i = dlg.findCellById(id);
    if (i < 0) return u"(no cell)";
    const CString text = dlg.m_cells[i].caption(theModel.m_language);
    return std::u16string(text.GetString(), text.GetLength());
}

TEST_F(KeymapDialogTest, OpensOnTheSlotsPage)
{
    for (const OpenCase& c : kOpenCases) {
        SCOPED_TRACE(c.name);
        theModel.m_keyMode[slot()] = c.mode;
        theModel.m_hwCode[slot()] = c.hwCode;
        CQL60DialogKeyMapSettings dlg;
        Step([&] {
            EXPECT_EQ(dlg.m_page, c.page);
            EXPECT_EQ(dlg.m_singleMode, c.singleChosen ? 1 : 0);
            EXPECT_TRUE(Selected(dlg, 101));
            EXPECT_FALSE(Selected(dlg, 102));
            EXPECT_EQ(Selected(dlg, 151), c.page == 1);
            int32_t chosen[] = {dlg.m_chosenMedia, dlg.m_chosenMouse, dlg.m_chosenFunction, dlg.m_chosenPower};
            for (int p = 4; p <= 7; ++p) EXPECT_EQ(chosen[p - 4], p == c.page ? c.chosen : -1) << "page " << p;
            if (c.singleShown) {
                EXPECT_EQ(Shown(dlg, 158), c.singleShown);
            }
            if (c.selectedFunctionCell) {
                EXPECT_TRUE(Selected(dlg, c.selectedFunctionCell));
            }
            // On pages 4 to 7 exactly the cells carrying the chosen code are drawn selected.
            for (const CSkinCell& cell : dlg.m_cells) {
                if (cell.m_id < 400 || cell.m_isLabel || cell.m_id / 100 != c.page) continue;
                EXPECT_EQ(cell.m_selected, cell.m_hwCode == c.chosen) << cell.m_id;
            }
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// A combination, macro or emulation slot selects the predefined entry whose list equals it, or appends
// "default" holding it; the step list shows the entry's child.
TEST_F(KeymapDialogTest, OpensListSlotsOnTheirEntry)
{
    struct Case {
        const char* name;
        int32_t mode;
        int page;
        CKeyList* predefined;
    };
    const Case cases[] = {
        {"combination", KeyMode::Combo, 1, &theModel.m_predefinedCombo},
        {"macro", KeyMode::Macro, 2, &theModel.m_predefinedMacro},
        {"emulation", KeyMode::Emulation, 3, &theModel.m_predefinedEmu},
    };
    for (const Case& c : cases) {
        for (bool known : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (known ? " known" : " unknown"));
            theModel.resetToDefaults();
            CKeyList keys = MakeList({u"A", u"B"});
            const int view = c.page == 1 ? 6 : 9;
            for (int i = 0; i < 12; ++i) {
                CString name;
                name.Format(u"entry %d", i);
                c.predefined->m_items.push_back(name);
                c.predefined->m_children.push_back(MakeList({u"Z"}));
            }
            if (known) c.predefined->m_children[11] = keys;
            c.predefined->moveCursor(0);
            theModel.m_keyMode[slot()] = c.mode;
            theModel.m_comboKeys[slot()] = keys;
            CQL60DialogKeyMapSettings dlg;
            Step([&] {
                EXPECT_EQ(dlg.m_page, c.page);
                const CKeyList& names = c.page == 1 ? dlg.m_comboNameList : c.page == 2 ? dlg.m_macroNameList
                                                                                         : dlg.m_emuNameList;
                const CKeyList& steps = c.page == 1 ? dlg.m_comboKeyList : c.page == 2 ? dlg.m_macroStepList
                                                                                        : dlg.m_emuKeyList;
                EXPECT_EQ(names.m_sizeOfView, view);
                ASSERT_EQ(names.m_items.size(), known ? 12u : 13u);
                const int absolute = names.m_viewStartAt + names.m_cursorPos;
                EXPECT_EQ(absolute, known ? 11 : 12);
                if (!known) {
                    EXPECT_EQ(std::u16string(names.m_items[12].GetString()), u"default");
                }
                EXPECT_EQ(Rows(steps), (std::vector<std::u16string>{u"A", u"B"}));
                EXPECT_EQ(Selected(dlg, 102), c.mode == KeyMode::Combo);
                EXPECT_EQ(Selected(dlg, 101), c.mode != KeyMode::Combo);
                drv::key(VK_ESCAPE);
            });
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
            // What the panel appended lives only in its copies.
            EXPECT_EQ(c.predefined->m_items.size(), 12u);
        }
    }
}

// OK stores what the page shown holds, as the user made it; nothing else of the model changes but the Fn
// rule's other layer.
struct StoreCase {
    const char* name;
    int level;
    std::function<void(KeymapDialogTest&, CQL60DialogKeyMapSettings&)> act;
    int32_t mode;
    int32_t hwCode;  // checked when mode is not NotSet
    std::vector<std::u16string> list;  // checked for list modes
    bool otherLayerFn;
    int32_t startMode = KeyMode::NotSet;  // the slot before, with the code 77
};

TEST_F(KeymapDialogTest, OkStoresThePageShown)
{
    auto tabThen = [](int tab, std::vector<int> cells) {
        return [tab, cells](KeymapDialogTest& t, CQL60DialogKeyMapSettings& dlg) {
            t.Click(dlg, tab);
            for (int id : cells) t.Click(dlg, id);
        };
    };
    // Clicks, then keys typed while the capture they started runs.
    auto typed = [](std::vector<int> cells, std::vector<DWORD> keys, std::vector<int> after) {
        return [cells, keys, after](KeymapDialogTest& t, CQL60DialogKeyMapSettings& dlg) {
            for (int id : cells) t.Click(dlg, id);
            t.Step([keys, &dlg] {
                ASSERT_TRUE(dlg.m_capturingSingle || dlg.m_capturingCombo || dlg.m_recordingMacro ||
                            dlg.m_recordingEmu);
                for (DWORD vk : keys) drv::key(vk);
            });
            for (int id : after) t.Click(dlg, id);
        };
    };
    const StoreCase cases[] = {
        // The capture runs when OK is clicked: OK stops it, then stores.
        {"single key A", 0, typed({104}, {'A'}, {}), KeyMode::Single, 43, {}, false},
        {"single key without one", 0, tabThen(90, {}), KeyMode::NotSet, 0, {}, false},
        {"combination", 0, typed({101, 107}, {VK_LCONTROL, 'C'}, {}), KeyMode::Combo, 0, {u"LCTRL", u"C"}, false},
        {"empty combination", 0, tabThen(90, {102}), KeyMode::NotSet, 0, {}, false},
        // A recording is stopped by a click of its own before OK.
        {"macro", 0, typed({91, 207}, {'A'}, {88}), KeyMode::Macro, 0, {u"A Down", u"A UP"}, false},
        {"emulation", 1, typed({92, 302}, {'Q', 'W'}, {88}), KeyMode::Emulation, 0, {u"Q", u"W"}, false},
        {"multimedia Stop", 0, tabThen(93, {403}), KeyMode::Multimedia, 110, {}, false},
        {"multimedia chosen then unchosen", 0, tabThen(93, {403, 403}), KeyMode::NotSet, 0, {}, false},
        {"one multimedia cell replaces another", 0, tabThen(93, {403, 408}), KeyMode::Multimedia, 112, {}, false},
        {"mouse", 1, tabThen(94, {502}), KeyMode::Mouse, 126, {}, false},
        {"power", 0, tabThen(96, {701}), KeyMode::Power, 75, {}, false},
        {"choices of other pages are dropped", 0, tabThen(93, {403, 96}), KeyMode::NotSet, 0, {}, false},
        // Fn on one layer gives the other layer of the key Fn too.
        {"Fn on the top layer", 0, tabThen(95, {616}), KeyMode::Function, 156, {}, true},
        {"Fn on the Fn layer", 1, tabThen(95, {616}), KeyMode::Function, 156, {}, true},
        {"another function stays on its layer", 1, tabThen(95, {610}), KeyMode::Function, 153, {}, false},
        // Clear: page 1 with no single key; the other pages keep their choices.
        {"Clear", 0, tabThen(86, {}), KeyMode::NotSet, 0, {}, false, KeyMode::Multimedia},
        {"Clear, then the multimedia page", 0, tabThen(86, {93}), KeyMode::Multimedia, 77, {}, false,
         KeyMode::Multimedia},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        theModel.m_currentLevel = c.level;
        theModel.m_keyMode[slot(c.level)] = c.startMode;
        theModel.m_hwCode[slot(c.level)] = 77;
        theModel.m_predefinedCombo = MakeList({u"c1"});
        CKeyList macros = MakeList({u"m1"}, 9);
        CKeyList steps = macros.childAt(0);
        steps.m_isAutoInterval = true;
        macros.setChild(0, steps);
        theModel.m_predefinedMacro = macros;
        theModel.m_predefinedEmu = MakeList({u"e1"}, 9);
        CQL60DialogKeyMapSettings dlg;
        c.act(*this, dlg);
        Click(dlg, 88);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        const int s = slot(c.level), other = slot(1 - c.level);
        EXPECT_EQ(theModel.m_keyMode[s], c.mode);
        // A slot left NotSet keeps its old code, unused.
        EXPECT_EQ(theModel.m_hwCode[s], c.mode == KeyMode::NotSet ? 77 : c.hwCode);
        if (!c.list.empty()) {
            EXPECT_EQ(Rows(theModel.m_comboKeys[s]), c.list);
        }
        EXPECT_EQ(theModel.m_keyMode[other], c.otherLayerFn ? KeyMode::Function : KeyMode::NotSet);
        if (c.otherLayerFn) {
            EXPECT_EQ(theModel.m_hwCode[other], 156);
        }
    }
}

// Default shows the factory code of the slot without storing it; a type without defaults (-1) shows page 1
// with no key.
TEST_F(KeymapDialogTest, DefaultShowsTheFactoryCode)
{
    struct Where {
        int type = -1, key = -1, level = -1;
    };
    // A device type, key and layer whose factory code is the code.
    auto withFactory = [](int32_t code) {
        static const int kTypes[] = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 41, 42, 43, 44};
        for (int type : kTypes) {
            theModel.m_deviceType = type;
            for (int k = 1; k <= 108; ++k)
                for (int l : {0, 1})
                    if (theModel.defaultHardwareCode(k, l) == code) return Where{type, k, l};
        }
        return Where{};
    };
    struct Case {
        const char* name;
        int32_t factory;  // -1: a device type without a factory table
        int page;
        int selectedCell;           // 0: none checked
        const char16_t* singleShown;  // cell 158 on page 1
        int32_t chosenMedia, chosenMouse;
    };
    const Case cases[] = {
        {"F3", 4, 1, 101, u"F3", -1, -1},
        {"Stop", 110, 4, 403, nullptr, 110, -1},
        {"mouse", 126, 5, 0, nullptr, -1, 126},
        {"no factory table", -1, 1, 101, u"-- --", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Where w{50, kKey, 0};
        if (c.factory >= 0) {
            w = withFactory(c.factory);
            ASSERT_GT(w.type, 0) << "no keyboard has this factory code";
        }
        theModel.m_deviceType = w.type;
        theModel.m_currentKey = w.key;
        theModel.m_currentLevel = w.level;
        const int s = 2 * w.key + w.level;
        theModel.m_keyMode[s] = KeyMode::Power;
        theModel.m_hwCode[s] = 76;
        CQL60DialogKeyMapSettings dlg;
        Click(dlg, 87);
        Step([&] {
            EXPECT_EQ(dlg.m_page, c.page);
            if (c.singleShown) {
                EXPECT_EQ(Shown(dlg, 158), c.singleShown);
                EXPECT_EQ(dlg.m_singleMode, 1);
            }
            EXPECT_EQ(dlg.m_chosenMedia, c.chosenMedia);
            EXPECT_EQ(dlg.m_chosenMouse, c.chosenMouse);
            if (c.selectedCell) {
                EXPECT_TRUE(Selected(dlg, c.selectedCell));
            }
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Shown, not stored.
        EXPECT_EQ(theModel.m_keyMode[s], KeyMode::Power);
        EXPECT_EQ(theModel.m_hwCode[s], 76);
    }
}

// Every way out: each list gets a new entry, the way out leaves from the emulation page. Only OK writes a
// list back, that of the page shown (also with the slot left NotSet); Cancel, the close cell and Esc drop
// every edit, and Enter outside the number fields ends with IDOK storing nothing.
TEST_F(KeymapDialogTest, WaysOutAndTheListsTheyWrite)
{
    struct Case {
        const char* name;
        int cell;  // 0: a key instead
        DWORD key;
        INT_PTR result;
        bool writesEmulations;
    };
    const Case cases[] = {
        {"OK", 88, 0, IDOK, true},
        {"Cancel", 89, 0, IDCANCEL, false},
        {"close", 97, 0, IDCANCEL, false},
        {"Esc", 0, VK_ESCAPE, IDCANCEL, false},
        {"Enter", 0, VK_RETURN, IDOK, false},
    };
    using Names = std::vector<std::u16string>;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        theModel.m_predefinedCombo = MakeList({u"c1"});
        theModel.m_predefinedMacro = MakeList({u"m1"}, 9);
        theModel.m_predefinedEmu = MakeList({u"e1"}, 9);
        CQL60DialogKeyMapSettings dlg;
        Click(dlg, 93);
        Click(dlg, 403);  // a choice the way out must not store either
        // New opens the name editor on the new entry; the next click commits it and does nothing else.
        for (int cell : {90, 101, 105, 91, 91, 205, 92, 92, 305, 92}) Click(dlg, cell);
        Step([&] {
            EXPECT_EQ(dlg.m_page, 3);
            EXPECT_FALSE(dlg.m_nameEditOpen);
            EXPECT_EQ(Rows(dlg.m_comboNameList), (Names{u"c1", u"New Combo 1"}));
            EXPECT_EQ(Rows(dlg.m_macroNameList), (Names{u"m1", u"New Macro 1"}));
            EXPECT_EQ(Rows(dlg.m_emuNameList), (Names{u"e1", u"New Emu 1"}));
        });
        if (c.cell) {
            Click(dlg, c.cell);
        } else {
            Step([&] {
                dlg.SetFocus();  // not a number field, where Enter does nothing
                drv::key(c.key);
            });
        }
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(theModel.m_keyMode[slot()], KeyMode::NotSet);
        EXPECT_EQ(Rows(theModel.m_predefinedCombo), Names{u"c1"});
        EXPECT_EQ(Rows(theModel.m_predefinedMacro), Names{u"m1"});
        EXPECT_EQ(Rows(theModel.m_predefinedEmu), c.writesEmulations ? (Names{u"e1", u"New Emu 1"}) : Names{u"e1"});
    }
}

// Enter in a number field keeps the dialog open.
TEST_F(KeymapDialogTest, EnterInANumberFieldKeepsTheDialog)
{
    CQL60DialogKeyMapSettings dlg;
    Click(dlg, 91);
    Step([&] {
        dlg.m_numberEdit.SetFocus();
        drv::key(VK_RETURN);
    });
    Step([&] {
        EXPECT_NE(dlg.m_hWnd, nullptr);
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A double-click acts once; a second click during the first one's wait acts after the first; nothing acts
// after the dialog ended.
TEST_F(KeymapDialogTest, ClickOrder)
{
    {
        SCOPED_TRACE("double-click on a function cell");
        CQL60DialogKeyMapSettings dlg;
        Click(dlg, 93);
        Step([&] {
            CPoint p = Centre(dlg, 403);
            drv::double_click(dlg.m_hWnd, p.x, p.y);
        });
        Step([] { drv::advance_clock(kWaitMs + 50); });
        // Acting twice would have chosen and unchosen Stop.
        Step([&] {
            EXPECT_EQ(dlg.m_chosenMedia, 110);
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    {
        SCOPED_TRACE("quick second click");
        SetUp();
        CQL60DialogKeyMapSettings dlg;
        Step([&] {
            // Two tabs at once: in arrival order the second one's page is the one shown.
            for (int id : {93, 96}) {
                CPoint tab = Centre(dlg, id);
                drv::click(dlg.m_hWnd, tab.x, tab.y);
            }
        });
        Step([] { drv::advance_clock(kWaitMs + 50); });
        Step([&] {
            EXPECT_EQ(dlg.m_page, 7);
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    {
        SCOPED_TRACE("a click waiting when OK ends the dialog");
        SetUp();
        CQL60DialogKeyMapSettings dlg;
        Click(dlg, 93);
        Step([&] {
            // OK, then at once the close cell: OK acts first and ends the dialog; the close cell never acts.
            CPoint ok = Centre(dlg, 88);
            drv::click(dlg.m_hWnd, ok.x, ok.y);
            CPoint close = Centre(dlg, 97);
            drv::click(dlg.m_hWnd, close.x, close.y);
        });
        // The close cell's arrival releases OK, which ends the dialog: no step is left to run.
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
}

// The window is page 1's picture at the scale, whatever the scale of the panel opened before it, and the
// template's size when there is no picture.
TEST_F(KeymapDialogTest, WindowSize)
{
    struct Case {
        const char* name;
        float scale;
        bool pictures;
        CSize size;
    };
    const Case cases[] = {
        {"1.5", 1.5f, true, CSize(868, 555)},
        {"2", 2.0f, true, CSize(1158, 740)},
        {"1", 1.0f, true, CSize(579, 370)},
        {"no picture", 2.0f, false, CSize(579, 370)},
        {"1.5 again", 1.5f, true, CSize(868, 555)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        theModel.m_uiScale = c.scale;
        if (!c.pictures) KeymapSetPagePictures(nullptr, nullptr);
        CQL60DialogKeyMapSettings dlg;
        Step([&] {
            CRect client;
            dlg.GetClientRect(&client);
            EXPECT_EQ(client.Size(), c.size);
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// Controls at their places at scale 1.5: the name bar on page 1, edit 1001 by language.
TEST_F(KeymapDialogTest, ControlPlaces)
{
    auto place = [](CWnd& w, CWnd& parent) {
        CRect r;
        w.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return r;
    };
    struct Case {
        const char* language;
        CRect number;
        CRect delay;
    };
    const Case cases[] = {
        {"zh-CN", CRect(705, 168, 705 + 54, 168 + 27), CRect(705, 264, 705 + 54, 264 + 27)},
        {"KOREA", CRect(705, 168, 705 + 54, 168 + 27), CRect(705, 264, 705 + 54, 264 + 27)},
        {"en-US", CRect(727, 168, 727 + 54, 168 + 27), CRect(720, 264, 720 + 54, 264 + 27)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetUp();
        theModel.m_language = c.language;
        CQL60DialogKeyMapSettings dlg;
        Step([&] {
            EXPECT_EQ(place(dlg.m_nameScroll, dlg), CRect(535, 205, 535 + 18, 205 + 145));
            EXPECT_EQ(place(dlg.m_comboEdit, dlg), CRect(570, 207, 570 + 211, 207 + 78));
            EXPECT_TRUE(dlg.m_comboEdit.IsWindowVisible());
            EXPECT_FALSE(dlg.m_numberEdit.IsWindowVisible());
        });
        Click(dlg, 91);
        Step([&] {
            EXPECT_EQ(place(dlg.m_numberEdit, dlg), c.number);
            EXPECT_EQ(place(dlg.m_delayEdit, dlg), c.delay);
            EXPECT_TRUE(dlg.m_numberEdit.IsWindowVisible());
            EXPECT_FALSE(dlg.m_comboEdit.IsWindowVisible());
            EXPECT_EQ(place(dlg.m_nameScroll, dlg), CRect(271, 173, 271 + 18, 173 + 190));
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// Painting writes an edit's text only when its value changed, so the caret stays where the user put it.
TEST_F(KeymapDialogTest, PaintKeepsAnUnchangedEdit)
{
    theModel.m_predefinedMacro = MakeList({u"m1"}, 9);
    CKeyList steps = MakeList({u"A Down"}, 9);
    steps.m_cycles = 12;
    theModel.m_predefinedMacro.setChild(0, steps);
    CQL60DialogKeyMapSettings dlg;
    Click(dlg, 91);
    Step([&] {
        CString text;
        dlg.m_numberEdit.GetWindowText(text);
        EXPECT_EQ(text, CString(u"12"));
        dlg.m_numberEdit.SetSel(1, 1);
        dlg.Invalidate(FALSE);
        dlg.UpdateWindow();
        int start = -1, end = -1;
        dlg.m_numberEdit.GetSel(start, end);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 1);
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The pointer over a multimedia cell shows its tip in the current language; over a mouse cell none.
TEST_F(KeymapDialogTest, Tooltip)
{
    for (const char* language : {"KOREA", "en-US"}) {
        SCOPED_TRACE(language);
        SetUp();
        theModel.m_language = language;
        CQL60DialogKeyMapSettings dlg;
        Click(dlg, 93);
        Step([&] {
            CPoint p = Centre(dlg, 403);
            drv::move_to(dlg.m_hWnd, p.x, p.y);
        });
        // The tip shows when the pointer moves on over the cell that the last paint found hovered.
        Step([&] {
            CPoint p = Centre(dlg, 403);
            drv::move_to(dlg.m_hWnd, p.x + 1, p.y);
        });
        Step([&] {
            auto tip = drv::tooltip();
            EXPECT_EQ(tip.text, std::string(language) == "KOREA" ? u"정지" : u"Stop");
            EXPECT_EQ(tip.text_color, COLORREF(0x00FF0000));
            EXPECT_EQ(tip.bk_color, COLORREF(0x0000FFFF));
        });
        Click(dlg, 94);
        Step([&] {
            CPoint p = Centre(dlg, 502);
            drv::move_to(dlg.m_hWnd, p.x, p.y);
        });
        Step([&] {
            CPoint p = Centre(dlg, 502);
            drv::move_to(dlg.m_hWnd, p.x + 1, p.y);
        });
        Step([&] {
            EXPECT_EQ(drv::tooltip().text, u"");
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// The pointer near the right and bottom edges over no cell resizes; elsewhere it drags.
TEST_F(KeymapDialogTest, HitCodes)
{
    CQL60DialogKeyMapSettings dlg;
    Step([&] {
        CRect client;
        dlg.GetClientRect(&client);
        auto at = [&](int x, int y) {
            CPoint p(x, y);
            dlg.ClientToScreen(&p);
            return dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        };
        EXPECT_EQ(at(client.right - 2, client.bottom - 2), HTBOTTOMRIGHT);
        EXPECT_EQ(at(client.right - 2, client.bottom / 3), HTRIGHT);
        EXPECT_EQ(at(client.right / 7, client.bottom - 2), HTBOTTOM);
        EXPECT_EQ(at(3, 3), HTCAPTION);
        CPoint ok = Centre(dlg, 88);
        EXPECT_EQ(at(ok.x, ok.y), HTCLIENT);
        // A cell of another page is not hit.
        CPoint media = Centre(dlg, 403);
        EXPECT_NE(at(media.x, media.y), HTCLIENT);
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
