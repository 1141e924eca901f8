// Under Xvfb, without the test driver: the steps' popup menu on the real display during a macro recording, its
// mouse action chosen with the real pointer. The recording's keyboard grab outlives the menu: a key held across
// the menu (auto-repeating) is recorded once with its release, and later keys reach the recording, not the
// program with the focus.
#include "CQL60DialogKeyMapSettings.h"
#include "keymap_test_app.h"
#include "x11_other_client.h"
#include "x11_user.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

// A click the dialog handles as a click (its double-click wait runs on the real clock).
void postClick(CQL60DialogKeyMapSettings& dlg, int id, UINT message = WM_LBUTTONUP)
{
    const CPoint p = dlg.m_cells[dlg.findCellById(id)].m_rect.CenterPoint();
    ::PostMessageW(dlg.m_hWnd, message, 0, MAKELPARAM(p.x, p.y));
}

// The steps shown, read after the GUI thread has handled what came before.
size_t stepCount(CQL60DialogKeyMapSettings& dlg)
{
    ::SendMessageW(dlg.m_hWnd, WM_NULL, 0, 0);
    return dlg.m_macroStepList.m_items.size();
}

TEST(RealMenu, MouseActionDuringARecording)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    theApp.prepare();
    theModel.initTables();
    theModel.m_uiScale = SkinScaleFactor(1080);
    theModel.m_language = "en-US";
    theModel.m_deviceType = 0;
    theApp.usePagePictures(0);
    CKeyList names;
    names.m_sizeOfView = 9;
    names.setItem(20000, CString(u"M"));
    CKeyList steps;
    steps.m_sizeOfView = 9;
    steps.m_isAutoInterval = true;
    names.setChild(0, steps);
    names.moveCursor(0);
    theModel.m_predefinedMacro = names;

    CQL60DialogKeyMapSettings dlg;
    std::string stuck;  // the first thing the user waited for in vain (user thread until joined)
    int otherPresses = -1;
    std::thread user([&] {
        x11user::User u;
        x11user::OtherClient other;
        auto until = [&](const char* what, const std::function<bool()>& ready) {
            if (!stuck.empty()) return false;
            if (x11user::User::wait_until(ready, 10000)) return true;
            stuck = what;
            return false;
        };
        auto menus = [&](const char* what, size_t n) { return until(what, [&] { return u.popup_menus().size() == n; }); };
        if (!u.connected() || !other.connected()) stuck = "no X connection";
        // A held while the menu is used repeats many times: still one press and one release recorded.
        u.fast_auto_repeat();
        if (until("the dialog", [&] { return dlg.m_hWnd && ::IsWindowVisible(dlg.m_hWnd); })) postClick(dlg, 91);
        if (until("the macro page", [&] { return dlg.m_page == KeyMapPage::Macro; })) {
            ::Sleep(300);  // no double-click with the next
            postClick(dlg, 207);
        }
        // Another program takes the focus; A goes down once the recording has the keyboard, and stays down.
        if (until("the recording", [&] { return dlg.m_recordingMacro != 0; })) other.take_focus();
        if (until("the recording's grab", [&] { return other.keyboard_taken(); })) u.press_key("a", true);
        if (until("A pressed", [&] { return stepCount(dlg) == 1; })) postClick(dlg, 241, WM_RBUTTONUP);
        // Left Click, then Press in its submenu.
        if (menus("the menu", 1)) {
            const auto m = u.popup_menus().front();
            u.click_at(m.x + m.width / 2, m.y + m.height / 10);
        }
        if (menus("the submenu", 2)) {
            const auto s = u.popup_menus().back();
            u.click_at(s.x + s.width / 2, s.y + s.height / 6);
        }
        if (menus("the menus closed", 0) && until("the mouse row", [&] { return stepCount(dlg) == 2; })) {
            u.press_key("a", false);
            u.press_key("b", true);
            u.press_key("b", false);
        }
        until("A released and B typed", [&] { return stepCount(dlg) == 5; });
        otherPresses = other.key_presses();
        // Whatever happened: A up, the recording stopped by a click, the dialog closed by the next (apart by
        // more than the double-click time).
        u.press_key("a", false);
        postClick(dlg, 89);
        x11user::User::wait_until([&] { return !dlg.m_recordingMacro || !dlg.m_hWnd; }, 10000);
        for (int i = 0; i < 3 && dlg.m_hWnd; ++i) {
            ::Sleep(300);
            postClick(dlg, 89);
            x11user::User::wait_until([&] { return !dlg.m_hWnd; }, 2000);
        }
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    user.join();
    EXPECT_EQ(stuck, "") << "waited in vain";
    const std::u16string left = theModel.hardwareCodeName(130).GetString();
    EXPECT_EQ(Rows(dlg.m_macroStepList), (std::vector<std::u16string>{left, u"A Down", u"A UP", u"B Down", u"B UP"}));
    EXPECT_EQ(otherPresses, 0);
}

}  // namespace
