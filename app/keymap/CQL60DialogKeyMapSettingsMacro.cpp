// The macro options of the key assignment panel (play mode, delay mode) and the steps' popup menu of mouse
// actions.
#include "CQL60DialogKeyMapSettings.h"

#include "CKeyboardModel.h"
#include "KeyMapLists.h"

namespace {

enum : UINT {
    kLeftPress = 1135,
    kWheelDown = 1145,
    kDeleteStep = 1147,
};

struct MouseCommand {
    UINT id;
    int32_t hwCode;
    int events;
};
const MouseCommand kMouseCommands[] = {
    {1135, 130, 1}, {1136, 130, 1}, {1137, 130, 2}, {1138, 131, 1}, {1139, 131, 1}, {1140, 131, 2},
    {1141, 132, 1}, {1142, 132, 1}, {1143, 132, 2}, {1144, 133, 1}, {1145, 134, 1},
};

// Texts by language: "zh-CN", "en-US", "KOREA".
struct MenuTexts {
    const char16_t* left;
    const char16_t* right;
    const char16_t* middle;
    const char16_t* wheel;
    const char16_t* remove;
    const char16_t* press;
    const char16_t* release;
    const char16_t* click;
    const char16_t* up;
    const char16_t* down;
};
const MenuTexts kMenuTexts[3] = {
    {u"鼠标左键", u"鼠标右键", u"鼠标中键", u"滚轮", u"删除", u"按下", u"释放", u"点击", u"前翻", u"后翻"},
    {u"Left Click", u"Right Click", u"Middle Click", u"Wheel", u"Delete", u"Press", u"Release", u"Click", u"Up",
     u"Down"},
    {u"좌클릭", u"우클릭", u"휠클릭", u"휠", u"삭제", u"누름", u"해제", u"클릭", u"휠올림", u"휠내림"},
};

const MenuTexts* menuTexts(const std::string& language)
{
    if (language == "zh-CN") return &kMenuTexts[0];
    if (language == "en-US") return &kMenuTexts[1];
    if (language == "KOREA") return &kMenuTexts[2];
    return nullptr;
}

}  // namespace

void CQL60DialogKeyMapSettings::choosePlayMode(int id)
{
    const int mode = id == 201 ? 0 : id == 208 ? 1 : 2;
    for (int cell : {201, 208, 209}) {
        const int i = findCellById(cell);
        if (i >= 0) m_cells[i].m_selected = cell == id;
    }
    m_macroStepList.m_playMode = mode;
    KeyMapWriteBack(m_macroNameList, m_macroStepList);
    if (!m_numberEdit.m_hWnd) return;
    m_numberEdit.EnableWindow(mode == 0);
    if (mode == 0) m_numberEdit.SetFocus();
}

void CQL60DialogKeyMapSettings::useAutomaticDelay()
{
    if (m_macroStepList.m_isAutoInterval) return;
    for (int cell : {203, 210}) {
        const int i = findCellById(cell);
        if (i >= 0) m_cells[i].m_selected = cell == 203;
    }
    OnEnChangeDelayEdit();
    adjustScrollRange(&m_stepScroll, KeyMapUseAutomaticDelay(m_macroStepList));
    KeyMapWriteBack(m_macroNameList, m_macroStepList);
    if (!m_delayEdit.m_hWnd) return;
    m_delayEdit.EnableWindow(TRUE);
    m_delayEdit.SetFocus();
}

void CQL60DialogKeyMapSettings::useRecordedDelays()
{
    if (!m_macroStepList.m_isAutoInterval) return;
    for (int cell : {203, 210}) {
        const int i = findCellById(cell);
        if (i >= 0) m_cells[i].m_selected = cell == 210;
    }
    adjustScrollRange(&m_stepScroll, KeyMapUseRecordedDelays(m_macroStepList));
    KeyMapWriteBack(m_macroNameList, m_macroStepList);
    if (m_delayEdit.m_hWnd) m_delayEdit.EnableWindow(FALSE);
}

void CQL60DialogKeyMapSettings::OnRButtonUp(UINT flags, CPoint point)
{
    int cell = -1;
    for (const CSkinCell& c : m_cells) {
        if (c.inUse() && c.m_id / 100 == m_page && c.m_rect.PtInRect(point)) {
            cell = c.m_id;
            break;
        }
    }
    const int r = cell - 241;
    const int64_t index = static_cast<int64_t>(m_macroStepList.m_viewStartAt) + r;
    // Also during a recording: hooked keystrokes go on arriving while the menu is open.
    const bool onStep = cell >= 241 && cell <= 249 && index >= 0 &&
                        index < static_cast<int64_t>(m_macroStepList.m_items.size()) && m_hWnd && !m_bEnded;
    if (onStep) {
        // The editor's row could move under an insert: its text goes in first.
        if (m_nameEditOpen || m_delayEditOpen) commitListEdit();
        m_menuRowCell = cell;
        m_menuRowIndex = static_cast<int>(index);
        CMenu menu;
        menu.CreatePopupMenu();
        if (const MenuTexts* t = menuTexts(theModel.m_language)) {
            const char16_t* names[3] = {t->left, t->right, t->middle};
            for (int b = 0; b < 3; ++b) {
                CMenu sub;
                sub.CreatePopupMenu();
                const UINT first = kLeftPress + 3 * static_cast<UINT>(b);
                sub.AppendMenu(MF_STRING, first, t->press);
                sub.AppendMenu(MF_STRING, first + 1, t->release);
                sub.AppendMenu(MF_STRING, first + 2, t->click);
                menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), names[b]);
            }
            CMenu wheel;
            wheel.CreatePopupMenu();
            wheel.AppendMenu(MF_STRING, kWheelDown - 1, t->up);
            wheel.AppendMenu(MF_STRING, kWheelDown, t->down);
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(wheel.Detach()), t->wheel);
            menu.AppendMenu(MF_STRING, kDeleteStep, t->remove);
        }
        CPoint at = point;
        ClientToScreen(&at);
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y, this);
    }
    if (m_hWnd) CDialogEx::OnRButtonUp(flags, point);
}

BOOL CQL60DialogKeyMapSettings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT command = LOWORD(wParam);
    if ((command >= kLeftPress && command <= kWheelDown) || command == kDeleteStep) runStepCommand(command);
    return CDialogEx::OnCommand(wParam, lParam);
}

void CQL60DialogKeyMapSettings::runStepCommand(UINT command)
{
    const int64_t index = m_menuRowIndex;
    m_menuRowCell = -1;
    m_menuRowIndex = -1;
    // Only the row the menu was opened on, and only while it still exists.
    if (index < 0 || index >= static_cast<int64_t>(m_macroStepList.m_items.size())) return;
    int delta = 0;
    if (command == kDeleteStep) {
        delta -= KeyMapDeleteStep(m_macroStepList, index);
    } else {
        for (const MouseCommand& c : kMouseCommands)
            if (c.id == command)
                delta += KeyMapInsertMouseSteps(m_macroStepList, index, theModel.hardwareCodeName(c.hwCode), c.events);
    }
    delta -= KeyMapTrimSteps(m_macroStepList);
    if (m_recordingMacro) delta -= keepHeldKeysPaired();
    adjustScrollRange(&m_stepScroll, delta);
    KeyMapWriteBack(m_macroNameList, m_macroStepList);
    if (m_hWnd) Invalidate(FALSE);
}
