// The on-screen keyboard through the test driver: picking one key, a combination of up to six, the
// double-click pick, OK and Cancel, and its status line in three languages.
#include "QL60DialogVirtual.h"
#include "keymap_test_app.h"

#include <user_internal.h>
#include <winport_driver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace drv = winport::driver;

namespace {

constexpr float kScale = 1.5f;  // a 1920 x 1080 screen

// The centre of a key's cell in the window at the test scale, by its hardware code.
CPoint KeyCentre(int code)
{
    for (const VirtualCellRow& r : kVirtualCells) {
        if (r.id < 100 || r.keyId != code) continue;
        auto t = [](int v) { return static_cast<int>(v * kScale); };
        return CPoint((t(r.rect.left) + t(r.rect.right)) / 2, (t(r.rect.top) + t(r.rect.bottom)) / 2);
    }
    ADD_FAILURE() << "no key " << code;
    return CPoint();
}

CPoint ButtonCentre(int index)
{
    const CellRect& r = kVirtualCells[index].rect;
    auto t = [](int v) { return static_cast<int>(v * kScale); };
    return CPoint((t(r.left) + t(r.right)) / 2, (t(r.top) + t(r.bottom)) / 2);
}

// Hardware codes of some keys.
enum : int { kEnter = 54, kA = 43, kB = 60, kC = 58, kD = 45, kE = 31, kF = 46, kG = 47, kH = 48, kQ = 29 };

std::vector<int> Picked()
{
    return std::vector<int>(theModel.m_virtualComboKeys, theModel.m_virtualComboKeys + 6);
}

class VirtualKeyboardTest : public KeymapTest {
protected:
    // Input takes its time from the fake clock: clicks a second apart never make a double-click.
    void SetUp() override
    {
        KeymapTest::SetUp();
        winport::use_fake_clock(100000);
    }
    void TearDown() override
    {
        winport::use_real_clock();
        KeymapTest::TearDown();
    }
    void Click(QL60DialogVirtual& dlg, CPoint p)
    {
        winport::advance_fake_clock(1000);
        drv::click(dlg.m_hWnd, p.x, p.y);
    }
    std::vector<int> Selected(const QL60DialogVirtual& dlg)
    {
        std::vector<int> codes;
        for (const CSkinCell& c : dlg.m_cells)
            if (c.m_id >= 100 && c.m_selected) codes.push_back(c.m_keyId);
        return codes;
    }
    CString Shown(QL60DialogVirtual& dlg)
    {
        CString text;
        dlg.m_statusEdit.GetWindowText(text);
        return text;
    }
};

TEST_F(VirtualKeyboardTest, SingleKeyPick)
{
    QL60DialogVirtual dlg;
    dlg.m_mode = VirtualKeyboardMode::SingleKey;
    theModel.m_virtualKey = kEnter;
    drv::step([&] {
        EXPECT_EQ(Selected(dlg), std::vector<int>{kEnter});
        EXPECT_EQ(Shown(dlg), CString(u"Single:") + theModel.hardwareCodeName(kEnter));
        // The status line sits below the keys, scaled, one pixel lower and taller.
        CRect r;
        dlg.m_statusEdit.GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        EXPECT_EQ(r, CRect(30, 458, 30 + 750, 458 + 49));
        Click(dlg, KeyCentre(kA));
    });
    drv::step([&] {
        EXPECT_EQ(theModel.m_virtualKey, kA);
        EXPECT_EQ(Selected(dlg), std::vector<int>{kA});
        Click(dlg, KeyCentre(kA));  // the picked key again: none picked
    });
    drv::step([&] {
        EXPECT_EQ(theModel.m_virtualKey, 0);
        EXPECT_TRUE(Selected(dlg).empty());
        EXPECT_EQ(Shown(dlg), CString(u"Single:-- --"));
        Click(dlg, KeyCentre(kB));
    });
    drv::step([&] { Click(dlg, ButtonCentre(1)); });  // OK
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(theModel.m_virtualKey, kB);
}

// Six keys in the order picked; a key clicked again leaves and the rest close up; the seventh is refused.
TEST_F(VirtualKeyboardTest, CombinationOfSix)
{
    QL60DialogVirtual dlg;
    dlg.m_mode = VirtualKeyboardMode::Combination;
    theModel.m_virtualComboKeys[0] = kQ;
    theModel.m_virtualComboKeys[1] = kA;
    theModel.m_virtualComboCount = 2;
    drv::step([&] {
        // A combination always starts empty.
        EXPECT_EQ(theModel.m_virtualComboCount, 0);
        EXPECT_EQ(Picked(), std::vector<int>(6, 0));
        EXPECT_EQ(Shown(dlg), CString(u"Combo:-- --"));
    });
    // One click a step: a release that comes during another's double-click wait is handled first.
    for (int code : {int(kA), int(kB), int(kC), int(kB)}) drv::step([&, code] { Click(dlg, KeyCentre(code)); });
    drv::step([&] {
        EXPECT_EQ(Picked(), (std::vector<int>{kA, kC, 0, 0, 0, 0}));
        EXPECT_EQ(theModel.m_virtualComboCount, 2);
        EXPECT_EQ(std::u16string(Shown(dlg).GetString()),
                  u"Combo:" + std::u16string(theModel.hardwareCodeName(kA).GetString()) + u"+" +
                      theModel.hardwareCodeName(kC).GetString());
    });
    for (int code : {int(kD), int(kE), int(kF), int(kG), int(kH)})
        drv::step([&, code] { Click(dlg, KeyCentre(code)); });
    drv::step([&] {
        EXPECT_EQ(Picked(), (std::vector<int>{kA, kC, kD, kE, kF, kG}));
        EXPECT_EQ(theModel.m_virtualComboCount, 6);
        std::vector<int> selected = Selected(dlg);
        EXPECT_EQ(selected.size(), 6u);
        EXPECT_EQ(std::count(selected.begin(), selected.end(), kH), 0);
        // A quick double-click in this mode counts once.
        winport::advance_fake_clock(1000);
        drv::double_click(dlg.m_hWnd, KeyCentre(kA).x, KeyCentre(kA).y);
    });
    drv::step([&] {
        EXPECT_EQ(Picked(), (std::vector<int>{kC, kD, kE, kF, kG, 0}));
        EXPECT_EQ(theModel.m_virtualComboCount, 5);
        Click(dlg, ButtonCentre(1));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// In single-key mode a double-click on a key picks it and ends the dialog with OK, also a key picked before.
TEST_F(VirtualKeyboardTest, DoubleClickPicks)
{
    for (int preselected : {0, int(kQ)}) {
        SCOPED_TRACE(preselected);
        QL60DialogVirtual dlg;
        dlg.m_mode = VirtualKeyboardMode::SingleKey;
        theModel.m_virtualKey = preselected;
        drv::step([&] { drv::double_click(dlg.m_hWnd, KeyCentre(kQ).x, KeyCentre(kQ).y); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(theModel.m_virtualKey, kQ);
    }
}

// Cancel and the close button end with IDCANCEL; what the clicks wrote stays in the model.
TEST_F(VirtualKeyboardTest, Cancel)
{
    for (int button : {2, 0}) {
        SCOPED_TRACE(button);
        QL60DialogVirtual dlg;
        dlg.m_mode = VirtualKeyboardMode::SingleKey;
        theModel.m_virtualKey = kEnter;
        drv::step([&] { Click(dlg, KeyCentre(kD)); });
        drv::step([&] { Click(dlg, ButtonCentre(button)); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(theModel.m_virtualKey, kD);
    }
}

// A picked key of 0 or less (or one no key carries) is nothing picked; the dialog never looks it up.
TEST_F(VirtualKeyboardTest, NothingPicked)
{
    for (int code : {0, -1, -5000, 75, 77, 108, 5000}) {
        SCOPED_TRACE(code);
        QL60DialogVirtual dlg;
        dlg.m_mode = VirtualKeyboardMode::SingleKey;
        theModel.m_virtualKey = code;
        drv::step([&] {
            EXPECT_EQ(dlg.findCellByKeyCode(code), 0);
            EXPECT_TRUE(Selected(dlg).empty());
            if (code <= 0) {
                EXPECT_EQ(Shown(dlg), CString(u"Single:-- --"));
            }
            Click(dlg, KeyCentre(kA));
        });
        drv::step([&] { drv::key(VK_RETURN); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(theModel.m_virtualKey, kA);
    }
}

// A quit message that comes during a click's double-click wait still ends the modal loop; the click is dropped.
TEST_F(VirtualKeyboardTest, QuitDuringTheWait)
{
    QL60DialogVirtual dlg;
    dlg.m_mode = VirtualKeyboardMode::SingleKey;
    theModel.m_virtualKey = 0;
    drv::step([&] {
        Click(dlg, KeyCentre(kA));
        ::PostQuitMessage(0);
    });
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(theModel.m_virtualKey, 0);
}

TEST_F(VirtualKeyboardTest, StatusLineLanguages)
{
    struct Case {
        const char* language;
        int mode;
        std::u16string prefix;
    };
    const Case cases[] = {
        {"zh-CN", VirtualKeyboardMode::SingleKey, u"单键："},
        {"en-US", VirtualKeyboardMode::SingleKey, u"Single:"},
        {"KOREA", VirtualKeyboardMode::SingleKey, u"단일 매크로:"},
        {"zh-CN", VirtualKeyboardMode::Combination, u"组合键："},
        {"en-US", VirtualKeyboardMode::Combination, u"Combo:"},
        {"KOREA", VirtualKeyboardMode::Combination, u"키 조합:"},
        {"fr-FR", VirtualKeyboardMode::Combination, u"키 조합:"},  // any other key: Korean
    };
    QL60DialogVirtual dlg;
    drv::step([&] {
        theModel.m_virtualKey = kQ;
        std::fill(std::begin(theModel.m_virtualComboKeys), std::end(theModel.m_virtualComboKeys), 0);
        theModel.m_virtualComboCount = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.language);
            theModel.m_language = c.language;
            dlg.m_mode = c.mode;
            const CString name = c.mode == VirtualKeyboardMode::SingleKey ? theModel.hardwareCodeName(kQ)
                                                                             : CString(u"-- --");
            EXPECT_EQ(std::u16string(dlg.statusText().GetString()), c.prefix + name.GetString());
        }
        theModel.m_language = "en-US";
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Every key of the table is found by its code, and the scaled cells keep each coordinate truncated alone.
TEST_F(VirtualKeyboardTest, KeyCellsAfterScaling)
{
    QL60DialogVirtual dlg;
    theModel.m_virtualKey = 0;
    drv::step([&] {
        for (int code = 1; code <= 107; ++code) {
            const int index = dlg.findCellByKeyCode(code);
            if (code >= 75 && code <= 77) {
                EXPECT_EQ(index, 0) << code;
                continue;
            }
            ASSERT_GT(index, 0) << code;
            EXPECT_EQ(dlg.m_cells[index].m_keyId, code);
        }
        EXPECT_EQ(dlg.m_cells[6].m_rect, CRect(45, 97, 94, 147));  // Esc
        EXPECT_EQ(dlg.m_cells[3].m_fontSize, 25);                   // the title: 17 x 1.5
        drv::key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
