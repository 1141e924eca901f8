// Dialog pieces through the test driver: popup menus with submenus, digits-only edits, the focus a dialog
// gives its first tab stop, tooltip colours and the colour dialog's initial colour.
#include "ui_test_dialog.h"

#include <afxcmn.h>
#include <winport_driver.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace drv = winport::driver;

namespace {

class UiDialogPartsTest : public ::testing::Test {
protected:
    void SetUp() override { start_ui_test(); }
    void TearDown() override { finish_ui_test(); }
};

const AFX_DLGTEMPLATE kPlainDialog = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"plain", nullptr, 0};

// A menu with two submenus and a plain item, the way a context menu of actions is built.
struct NestedMenu {
    CMenu top, buttons, wheel;
    NestedMenu()
    {
        top.CreatePopupMenu();
        buttons.CreatePopupMenu();
        wheel.CreatePopupMenu();
        buttons.AppendMenu(MF_STRING, kCmdFirst, u"Press");
        buttons.AppendMenu(MF_STRING, kCmdFirst + 1, u"Release");
        buttons.AppendMenu(MF_STRING | MF_GRAYED, kCmdFirst + 2, u"Click");
        wheel.AppendMenu(MF_STRING, kCmdFirst + 3, u"휠올림");
        top.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(buttons.Detach()), u"Left Click");
        top.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(wheel.m_hMenu), u"Wheel");
        top.AppendMenu(MF_SEPARATOR);
        top.AppendMenu(MF_STRING, kCmdFirst + 8, u"Delete");
    }
};

// The driver answers with a command anywhere in the tree and records the tree; a command the menu does
// not hold, or a submenu's own handle, dismisses it.
TEST_F(UiDialogPartsTest, NestedPopupMenu)
{
    struct Case {
        const char* name;
        UINT_PTR answer;  // kAnswerWheel: the wheel submenu's handle
        UINT flags;
        BOOL result;
        std::vector<Note> notes;
    };
    constexpr UINT_PTR kAnswerWheel = 1;
    const Case cases[] = {
        {"item of a submenu, posted", kCmdFirst + 1, TPM_LEFTALIGN | TPM_LEFTBUTTON, TRUE, {{kCmdFirst + 1, 0}}},
        {"item of a submenu, returned", kCmdFirst + 3, TPM_RETURNCMD, BOOL(kCmdFirst + 3), {}},
        {"item of the top menu", kCmdFirst + 8, TPM_LEFTALIGN, TRUE, {{kCmdFirst + 8, 0}}},
        {"a command the menu lacks", kCmdFirst + 5, TPM_LEFTALIGN, FALSE, {}},
        {"a submenu is not a command", kAnswerWheel, TPM_RETURNCMD, 0, {}},
        {"dismissed", 0, TPM_LEFTALIGN, FALSE, {}},
    };
    CTestDialog dlg(kPlainDialog);
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            NestedMenu menu;
            dlg.m_notes.clear();
            drv::answer_popup_menu(c.answer == kAnswerWheel ? reinterpret_cast<UINT_PTR>(menu.wheel.m_hMenu) : c.answer);
            EXPECT_EQ(menu.top.TrackPopupMenu(c.flags, 320, 240, &dlg), c.result);
            drv::run_until_idle();
            EXPECT_EQ(dlg.m_notes, c.notes);
            POINT at{};
            auto items = drv::last_popup_menu(&at);
            ASSERT_EQ(items.size(), 4u);
            EXPECT_EQ(at.x, 320);
            EXPECT_EQ(at.y, 240);
            EXPECT_EQ(items[0].text, u"Left Click");
            EXPECT_TRUE(items[0].flags & MF_POPUP);
            ASSERT_EQ(items[0].submenu.size(), 3u);
            EXPECT_EQ(items[0].submenu[1].text, u"Release");
            EXPECT_EQ(items[0].submenu[1].id, UINT_PTR(kCmdFirst + 1));
            EXPECT_TRUE(items[0].submenu[2].flags & MF_GRAYED);
            EXPECT_EQ(items[1].id, reinterpret_cast<UINT_PTR>(menu.wheel.m_hMenu));
            ASSERT_EQ(items[1].submenu.size(), 1u);
            EXPECT_EQ(items[1].submenu[0].text, u"휠올림");
            EXPECT_TRUE(items[2].flags & MF_SEPARATOR);
            EXPECT_TRUE(items[3].submenu.empty());
        }
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Destroying a menu destroys its submenus, as Windows does; destroying one again afterwards (its own CMenu
// going out of scope) fails harmlessly and never reaches a newer menu.
TEST_F(UiDialogPartsTest, MenuHandlesAndSubmenuLifetime)
{
    HMENU top = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, kCmdFirst, u"Press"));
    ASSERT_TRUE(AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Left Click"));
    EXPECT_EQ(GetSubMenu(top, 0), sub);
    EXPECT_EQ(GetSubMenu(top, 1), nullptr);
    SetLastError(0);
    EXPECT_FALSE(AppendMenuW(top, MF_POPUP, 0x1234, u"no such menu"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(GetMenuItemCount(top), 1);

    EXPECT_TRUE(DestroyMenu(top));
    HMENU newer = CreatePopupMenu();
    EXPECT_NE(newer, top);
    EXPECT_NE(newer, sub);
    EXPECT_EQ(GetMenuItemCount(sub), -1);
    EXPECT_FALSE(DestroyMenu(sub));
    EXPECT_EQ(GetMenuItemCount(newer), 0);

    // A menu appended into itself does not send the snapshot round in circles.
    ASSERT_TRUE(AppendMenuW(newer, MF_POPUP, reinterpret_cast<UINT_PTR>(newer), u"loop"));
    drv::answer_popup_menu(0);
    EXPECT_FALSE(TrackPopupMenu(newer, 0, 0, 0, 0, nullptr, nullptr));
    ASSERT_EQ(drv::last_popup_menu().size(), 1u);
    EXPECT_TRUE(DestroyMenu(newer));
}

// ES_NUMBER: typed characters other than digits are refused; text set by the program is not checked.
TEST_F(UiDialogPartsTest, DigitsOnlyEdit)
{
    const AFX_DLGITEM items[] = {
        {u"EDIT", u"", kEdit, WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 0, 10, 10, 100, 20},
        {u"EDIT", u"", kReadOnlyEdit, WS_VISIBLE | ES_AUTOHSCROLL, 0, 10, 40, 100, 20},
    };
    const AFX_DLGTEMPLATE t = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"digits", items, 2};
    struct Case {
        const char* name;
        int id;
        std::vector<DWORD> keys;
        std::u16string text;
    };
    const Case cases[] = {
        {"digits", kEdit, {'1', '2', VK_NUMPAD7}, u"127"},
        {"letters, signs and spaces refused", kEdit, {'A', VK_OEM_MINUS, VK_SPACE, VK_OEM_PERIOD, '0'}, u"1270"},
        {"backspace still edits", kEdit, {VK_BACK, VK_BACK}, u"12"},
        {"a plain edit takes everything", kReadOnlyEdit, {'A', VK_OEM_MINUS, '5'}, u"a-5"},
    };
    CTestDialog dlg(t);
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ::SetFocus(::GetDlgItem(dlg.m_hWnd, c.id));
            for (DWORD vk : c.keys) drv::key(vk);
            drv::run_until_idle();
            WCHAR buf[32] = {};
            GetDlgItemTextW(dlg.m_hWnd, c.id, buf, 32);
            EXPECT_EQ(std::u16string(buf), c.text);
        }
        SetDlgItemTextW(dlg.m_hWnd, kEdit, u"-5 ms");
        WCHAR buf[32] = {};
        GetDlgItemTextW(dlg.m_hWnd, kEdit, buf, 32);
        EXPECT_EQ(std::u16string(buf), u"-5 ms");
    });
    drv::step([&] { drv::key(VK_ESCAPE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

class CInitResultDialog : public CTestDialog {
public:
    CInitResultDialog(const AFX_DLGTEMPLATE& t, BOOL result) : CTestDialog(t), m_result(result) {}

protected:
    BOOL OnInitDialog() override
    {
        CTestDialog::OnInitDialog();
        return m_result;
    }

private:
    BOOL m_result;
};

// OnInitDialog returning TRUE: the first visible, enabled tab stop, as the dialog stands after its
// initialisation, gets the focus (and its EN_SETFOCUS); WM_INITDIALOG's wParam names the first tab stop of
// the template. FALSE leaves the focus alone.
TEST_F(UiDialogPartsTest, FocusGoesToTheFirstTabStop)
{
    const AFX_DLGITEM items[] = {
        {u"SCROLLBAR", u"", kScrollBar, WS_VISIBLE | SBS_VERT, 0, 150, 10, 10, 80},
        {u"EDIT", u"", kReadOnlyEdit, WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 100, 20},
        {u"EDIT", u"", kEdit, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0, 10, 40, 100, 20},
    };
    const AFX_DLGTEMPLATE t = {WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100, u"focus", items, 3};
    struct Case {
        const char* name;
        BOOL result;
        std::function<void(CTestDialog&)> init;
        int focused;  // control id, 0: none of the controls
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"first tab stop", TRUE, nullptr, kReadOnlyEdit, {{kReadOnlyEdit, EN_SETFOCUS}}},
        {"hidden in the initialisation", TRUE, [](CTestDialog& d) { d.GetDlgItem(kReadOnlyEdit)->ShowWindow(SW_HIDE); },
         kEdit, {{kEdit, EN_SETFOCUS}}},
        {"disabled in the initialisation", TRUE,
         [](CTestDialog& d) { d.GetDlgItem(kReadOnlyEdit)->EnableWindow(FALSE); }, kEdit, {{kEdit, EN_SETFOCUS}}},
        {"no tab stop left", TRUE,
         [](CTestDialog& d) {
             d.GetDlgItem(kReadOnlyEdit)->EnableWindow(FALSE);
             d.GetDlgItem(kEdit)->ShowWindow(SW_HIDE);
         },
         0, {}},
        {"OnInitDialog returns FALSE", FALSE, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInitResultDialog dlg(t, c.result);
        dlg.m_onInit = c.init;
        drv::step([&] {
            HWND focus = ::GetFocus();
            EXPECT_EQ(focus ? ::GetDlgCtrlID(focus) : 0, c.focused);
            EXPECT_EQ(dlg.m_notes, c.notes);
            auto init = dlg.logged(WM_INITDIALOG);
            ASSERT_EQ(init.size(), 1u);
            EXPECT_EQ(reinterpret_cast<HWND>(init[0].wParam), ::GetDlgItem(dlg.m_hWnd, kReadOnlyEdit));
            drv::key(VK_ESCAPE);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

// The tooltip's colours go with the tip; a new text for the tool under the pointer shows at once (the
// panel that sets its tip while painting relies on it); deactivating hides it.
TEST_F(UiDialogPartsTest, TooltipTextAndColours)
{
    CTestDialog dlg(kPlainDialog);
    CToolTipCtrl tip;
    drv::step([&] {
        ASSERT_TRUE(tip.Create(&dlg));
        EXPECT_EQ(tip.GetTipTextColor(), RGB(0, 0, 0));
        EXPECT_EQ(tip.GetTipBkColor(), RGB(255, 255, 225));
        tip.SetTipTextColor(0x00FF0000);
        tip.SetTipBkColor(0x0000FFFF);
        EXPECT_EQ(tip.GetTipTextColor(), COLORREF(0x00FF0000));
        EXPECT_EQ(tip.GetTipBkColor(), COLORREF(0x0000FFFF));
        tip.SetDelayTime(TTDT_AUTOMATIC, 100);
        tip.AddTool(&dlg, u"");
        tip.Activate(FALSE);
    });
    auto move = [&](int x, int y) {
        MSG m{dlg.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {100 + x, 100 + y}};
        tip.RelayEvent(&m);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::u16string shown;
    };
    const Case cases[] = {
        {"inactive: nothing", [&] { move(20, 20); }, u""},
        {"activated with a text for the tool under the pointer",
         [&] {
             tip.Activate(TRUE);
             tip.UpdateTipText(u"Play/Pause", &dlg);
         },
         u"Play/Pause"},
        {"a new text replaces it", [&] { tip.UpdateTipText(u"播放/暂停", &dlg); }, u"播放/暂停"},
        {"deactivated", [&] { tip.Activate(FALSE); }, u""},
        {"shown again by a move", [&] {
             tip.Activate(TRUE);
             move(30, 30);
         }, u"播放/暂停"},
        {"the pointer left", [&] {
             MSG m{dlg.m_hWnd, WM_MOUSELEAVE, 0, 0, 0, {0, 0}};
             tip.RelayEvent(&m);
             tip.UpdateTipText(u"Stop", &dlg);
         }, u""},
    };
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.act();
            drv::TooltipShown shown = drv::tooltip();
            EXPECT_EQ(shown.text, c.shown);
            EXPECT_EQ(std::u16string(tip.ShownText().GetString()), c.shown);
            if (!c.shown.empty()) {
                EXPECT_EQ(shown.text_color, COLORREF(0x00FF0000));
                EXPECT_EQ(shown.bk_color, COLORREF(0x0000FFFF));
            }
        }
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The driver records each colour dialog: its owner, the colour it opened with and the answer.
TEST_F(UiDialogPartsTest, ColorDialogInitialColour)
{
    struct Case {
        const char* name;
        COLORREF initial;
        bool rgb_init;
        std::optional<COLORREF> answer;
        COLORREF shown_initial;
        INT_PTR result;
    };
    const Case cases[] = {
        {"opens on the given colour", RGB(10, 200, 30), true, RGB(1, 2, 3), RGB(10, 200, 30), IDOK},
        {"cancelled", RGB(255, 0, 128), true, std::nullopt, RGB(255, 0, 128), IDCANCEL},
        {"without CC_RGBINIT it opens on black", RGB(10, 200, 30), false, RGB(4, 5, 6), RGB(0, 0, 0), IDOK},
    };
    CTestDialog dlg(kPlainDialog);
    drv::step([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            drv::clear_records();
            if (c.answer)
                drv::answer_color_dialog(*c.answer);
            else
                drv::cancel_color_dialog();
            CColorDialog cd(c.initial, CC_FULLOPEN, &dlg);
            if (!c.rgb_init) cd.m_cc.Flags &= ~DWORD(CC_RGBINIT);
            EXPECT_EQ(cd.DoModal(), c.result);
            ASSERT_EQ(drv::color_dialogs().size(), 1u);
            const drv::ColorDialogShown& shown = drv::color_dialogs()[0];
            EXPECT_EQ(shown.owner, dlg.m_hWnd);
            EXPECT_EQ(shown.initial, c.shown_initial);
            EXPECT_EQ(shown.chosen, c.answer.has_value());
            if (c.answer) {
                EXPECT_EQ(shown.result, *c.answer);
                EXPECT_EQ(cd.GetColor(), *c.answer);
            }
        }
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
