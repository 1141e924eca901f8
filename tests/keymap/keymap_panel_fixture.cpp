#include "keymap_panel_fixture.h"

#include "KeymapPictures.h"

namespace drv = winport::driver;

namespace {

CPoint centre(CQL60DialogKeyMapSettings& dlg, int id)
{
    const int i = dlg.findCellById(id);
    if (i < 0) {
        ADD_FAILURE() << "no cell " << id;
        return CPoint();
    }
    return dlg.m_cells[i].m_rect.CenterPoint();
}

}  // namespace

void KeymapPanelTest::SetUp()
{
    KeymapTest::SetUp();
    theApp.usePagePictures(0);
    winport::use_fake_clock(100000);
    theModel.m_deviceType = 0;
    theModel.m_currentKey = 3;
    theModel.m_currentLevel = 0;
    for (int s = 0; s < kSlotCount; ++s) {
        theModel.m_keyMode[s] = KeyMode::NotSet;
        theModel.m_hwCode[s] = 0;
        theModel.m_comboKeys[s].clear();
    }
    theModel.m_predefinedCombo = Entries({}, 6);
    theModel.m_predefinedMacro = Entries({}, 9);
    theModel.m_predefinedEmu = Entries({}, 9);
}

void KeymapPanelTest::TearDown()
{
    // Whatever a test did, no keyboard is left swallowed.
    EXPECT_FALSE(winport::keyboard_hook_installed());
    winport::use_real_clock();
    KeymapTest::TearDown();
}

CKeyList KeymapPanelTest::Entries(const std::vector<std::u16string>& names, int visible,
                                  const std::vector<std::vector<std::u16string>>& rows)
{
    CKeyList list;
    list.m_sizeOfView = visible;
    for (size_t i = 0; i < names.size(); ++i) {
        list.setItem(20000, CString(names[i].c_str()));
        if (i < rows.size()) {
            CKeyList child;
            child.m_sizeOfView = visible;
            for (const auto& r : rows[i]) child.setItem(20000, CString(r.c_str()));
            list.setChild(static_cast<int>(i) - list.m_viewStartAt, child);
        }
    }
    list.moveCursor(0);
    return list;
}

void KeymapPanelTest::Click(CQL60DialogKeyMapSettings& dlg, int id)
{
    winport::advance_fake_clock(1000);
    const CPoint p = centre(dlg, id);
    drv::click(dlg.m_hWnd, p.x, p.y);
}

void KeymapPanelTest::RightClick(CQL60DialogKeyMapSettings& dlg, int id)
{
    winport::advance_fake_clock(1000);
    const CPoint p = centre(dlg, id);
    drv::click(dlg.m_hWnd, p.x, p.y, 1);
}

void KeymapPanelTest::ClickLast(CQL60DialogKeyMapSettings& dlg, int id)
{
    Click(dlg, id);
    drv::run_until_idle();
    winport::advance_fake_clock(300);
}

void KeymapPanelTest::Settle()
{
    drv::run_until_idle();
    winport::advance_fake_clock(300);
    drv::run_until_idle();
}

void KeymapPanelTest::Down(DWORD vk, DWORD ms, bool extended)
{
    winport::advance_fake_clock(ms);
    drv::key_down(vk, extended);
    drv::run_until_idle();
}

void KeymapPanelTest::Up(DWORD vk, DWORD ms, bool extended)
{
    winport::advance_fake_clock(ms);
    drv::key_up(vk, extended);
    drv::run_until_idle();
}


