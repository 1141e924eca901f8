// The key assignment panel's clicks: the double-click wait, the dispatch, and the actions that decide the
// assignment (tabs, single key or combination, functions, on-screen keyboard, Default, Clear, OK).
#include "CQL60DialogKeyMapSettings.h"

#include "CKeyboardModel.h"
#include "QL60DialogVirtual.h"

#include <algorithm>

namespace {

// Hardware code of the keyboard's Fn function: stored on one layer, the other layer of the key gets it too.
constexpr int32_t kFnHardwareCode = 156;
constexpr int kMaxComboKeys = 6;

}  // namespace

// A button-up waits 200 ms for a double-click before it acts. The wait is a timer rather than a nested
// message loop, so clicks act strictly in arrival order: a click arriving while one waits first releases
// the waiting one; a double-click drops the waiting one; nothing acts once the dialog has ended.
void CQL60DialogKeyMapSettings::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_clickPending) {
        m_clickPending = false;
        handleClick(m_pendingPoint);
    }
    if (m_hWnd && !m_bEnded) {
        m_clickPending = true;
        m_pendingPoint = point;
        SetTimer(TIMER_KEYMAP_CLICK, kKeyMapDoubleClickWaitMs, nullptr);
    }
    if (m_hWnd) CDialogEx::OnLButtonUp(flags, point);
}

void CQL60DialogKeyMapSettings::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_clickPending) {
        m_clickPending = false;
        KillTimer(TIMER_KEYMAP_CLICK);
    }
    CDialogEx::OnLButtonDblClk(flags, point);
}

void CQL60DialogKeyMapSettings::OnTimer(UINT_PTR id)
{
    if (id != TIMER_KEYMAP_CLICK) {
        CDialogEx::OnTimer(id);
        return;
    }
    KillTimer(TIMER_KEYMAP_CLICK);
    if (!m_clickPending) return;
    m_clickPending = false;
    handleClick(m_pendingPoint);
}

void CQL60DialogKeyMapSettings::OnDestroy()
{
    m_clickPending = false;
    KillTimer(TIMER_KEYMAP_CLICK);
    // Whatever ends the dialog, the desktop gets its keyboard back.
    endCaptures();
    CDialogEx::OnDestroy();
}

int CQL60DialogKeyMapSettings::clickedCell(CPoint point) const
{
    for (int i = 0; i < kKeyMapCellCount; ++i) {
        const CSkinCell& c = m_cells[i];
        if (!c.inUse() || (c.m_id <= 80)) continue;
        if ((c.m_id >= 81 && c.m_id <= 99) || c.m_id / 100 == m_page)
            if (c.m_rect.PtInRect(point)) return i;
    }
    return -1;
}

void CQL60DialogKeyMapSettings::handleClick(CPoint point)
{
    if (!m_hWnd || m_bEnded) return;
    const int index = clickedCell(point);
    const int id = index >= 0 ? m_cells[index].m_id : -1;
    const bool endsDialog = id == 88 || id == 89;

    if (m_nameEditOpen || m_delayEditOpen) {
        commitListEdit();
        if (!endsDialog) return;
    }
    if (m_capturingSingle && id != 108) {
        stopCaptures();
        if (!endsDialog) return;
    } else if (m_capturingCombo && id != 109) {
        stopCaptures();
        if (!endsDialog) return;
    } else if (m_recordingMacro || m_recordingEmu) {
        stopCaptures();
        return;
    }

    switch (id) {
    case 86: clearAssignment(); break;
    case 87: restoreDefault(); break;
    case 88: storeAssignment(); return;
    case 89:
    case 97: OnCancel(); return;
    case 90: case 91: case 92: case 93: case 94: case 95: case 96: selectPage(id - 90); break;
    case 101:
    case 102: {
        // A click on the chosen button switches to the other choice.
        const bool selected = m_cells[index].m_selected;
        const bool single = id == 101 ? !selected : selected;
        showSingleChoice(single);
        break;
    }
    case 104: startSingleCapture(); break;
    case 105:
    case 205:
    case 305:
        if (id != 105 || m_singleMode == 0) newEntry();
        break;
    case 106:
    case 206:
    case 306:
        if (id != 106 || m_singleMode == 0) deleteEntry();
        break;
    case 107: startComboCapture(); break;
    case 108: runVirtualKeyboardSingle(); break;
    case 109: runVirtualKeyboardCombo(); break;
    case 201: case 208: case 209: choosePlayMode(id); break;
    case 203: useAutomaticDelay(); break;
    case 210: useRecordedDelays(); break;
    case 207: startMacroRecording(); break;
    case 302: startEmuRecording(); break;
    default:
        if (id >= 121 && id <= 126) clickNameRow(id, 121);
        else if (id >= 221 && id <= 229) clickNameRow(id, 221);
        else if (id >= 321 && id <= 329) clickNameRow(id, 321);
        else if (id >= 241 && id <= 249) clickStepRow(id, 241, true);
        else if (id >= 341 && id <= 349) clickStepRow(id, 341, false);
        else if (id >= 401 && id <= 418) chooseFunction(index, 401, 418, m_chosenMedia);
        else if (id >= 502 && id <= 514) chooseFunction(index, 502, 514, m_chosenMouse);
        else if (id >= 601 && id <= 638) chooseFunction(index, 601, 638, m_chosenFunction);
        else if (id >= 701 && id <= 703) chooseFunction(index, 701, 703, m_chosenPower);
        break;
    }
    if (m_hWnd && !m_bEnded) Invalidate(FALSE);
}

void CQL60DialogKeyMapSettings::chooseFunction(int index, int first, int last, int32_t& chosen)
{
    CSkinCell& clicked = m_cells[index];
    if (clicked.m_selected) {
        chosen = -1;
        clicked.m_selected = false;
        return;
    }
    for (CSkinCell& c : m_cells)
        if (c.m_id >= first && c.m_id <= last) c.m_selected = false;
    chosen = clicked.m_hwCode;
    clicked.m_selected = true;
}

void CQL60DialogKeyMapSettings::runVirtualKeyboardSingle()
{
    if (m_singleMode != 1 || m_capturingSingle) return;
    theModel.m_virtualKey = m_singleKey >= 0 ? hardwareCodeOfKey(m_singleKey) : -1;
    QL60DialogVirtual keyboard;
    keyboard.m_mode = VirtualKeyboardMode::SingleKey;
    if (keyboard.DoModal() != IDOK) return;
    m_singleKey = theModel.m_virtualKey < 0 ? -1 : keyCodeOfHardware(theModel.m_virtualKey);
    invalidateCells(158, -1);
}

void CQL60DialogKeyMapSettings::runVirtualKeyboardCombo()
{
    if (m_singleMode != 0 || m_capturingCombo || m_comboNameList.m_items.empty()) return;
    QL60DialogVirtual keyboard;
    keyboard.m_mode = VirtualKeyboardMode::Combination;
    if (keyboard.DoModal() != IDOK) return;
    m_comboKeyList.clear();
    const int count = std::max(0, std::min<int>(theModel.m_virtualComboCount, kMaxComboKeys));
    for (int i = 0; i < count && static_cast<int>(m_comboKeyList.m_items.size()) < kMaxComboKeys; ++i) {
        const int32_t hw = theModel.m_virtualComboKeys[i];
        const int32_t keyCode = hw < 0 ? -1 : keyCodeOfHardware(hw);
        m_comboKeyList.setItem(static_cast<int>(m_comboKeyList.m_items.size()), theModel.keyCodeName(keyCode, false));
    }
    m_comboNameList.setChild(m_comboNameList.m_cursorPos, m_comboKeyList);
    invalidateCells(141, 143);
}

void CQL60DialogKeyMapSettings::clearAssignment()
{
    m_singleKey = -1;
    showSingleChoice(true);
    selectPage(0);
}

void CQL60DialogKeyMapSettings::restoreDefault()
{
    const int32_t code = theModel.defaultHardwareCode(theModel.m_currentKey, theModel.m_currentLevel);
    if (code == 76) {
        m_chosenPower = code;
        selectPage(KeyMapPage::Power - 1);
    } else if (code < 108 || code == 203 || code == 204 || (code >= 210 && code <= 221)) {
        showSingleChoice(true);
        m_singleKey = code < 0 ? -1 : keyCodeOfHardware(code);
        selectPage(KeyMapPage::SingleOrCombo - 1);
    } else if (code <= 125) {
        m_chosenMedia = code;
        selectPage(KeyMapPage::Multimedia - 1);
    } else if (code <= 134 || code == 157 || code == 158 || code == 173) {
        m_chosenMouse = code;
        selectPage(KeyMapPage::Mouse - 1);
    } else if (code >= 199 && code <= 202) {
        // Nothing to show for these.
    } else {
        m_chosenFunction = code;
        selectPage(KeyMapPage::Function - 1);
    }
}

void CQL60DialogKeyMapSettings::storeAssignment()
{
    const int32_t key = theModel.m_currentKey, level = theModel.m_currentLevel;
    const int64_t slot = 2 * static_cast<int64_t>(key) + level;
    // The main window only opens the panel for a key of the picture; anything else stores nothing.
    if (key < 0 || (level != 0 && level != 1) || slot >= kSlotCount) {
        OnOK();
        return;
    }
    const int64_t otherSlot = 2 * static_cast<int64_t>(key) + (1 - level);
    theModel.m_keyMode[slot] = KeyMode::NotSet;
    auto storeCode = [&](int32_t code, KeyMode::Value mode) {
        if (code <= 0) return;
        theModel.m_hwCode[slot] = code;
        theModel.m_keyMode[slot] = mode;
    };
    auto storeList = [&](const CKeyList& list, KeyMode::Value mode) {
        if (list.m_items.empty()) return;
        theModel.m_comboKeys[slot].assign(list);
        theModel.m_keyMode[slot] = mode;
        theModel.m_hwCode[slot] = 0;
    };
    switch (m_page) {
    case KeyMapPage::SingleOrCombo:
        if (m_singleMode == 1) {
            const int32_t hw = m_singleKey >= 0 ? hardwareCodeOfKey(m_singleKey) : -1;
            if (hw > 0) storeCode(hw, KeyMode::Single);
        } else {
            storeList(m_comboKeyList, KeyMode::Combo);
        }
        theModel.m_predefinedCombo.assign(m_comboNameList);
        break;
    case KeyMapPage::Macro:
        storeList(m_macroStepList, KeyMode::Macro);
        theModel.m_predefinedMacro.assign(m_macroNameList);
        break;
    case KeyMapPage::Emulation:
        storeList(m_emuKeyList, KeyMode::Emulation);
        theModel.m_predefinedEmu.assign(m_emuNameList);
        break;
    case KeyMapPage::Multimedia: storeCode(m_chosenMedia, KeyMode::Multimedia); break;
    case KeyMapPage::Mouse: storeCode(m_chosenMouse, KeyMode::Mouse); break;
    case KeyMapPage::Function:
        storeCode(m_chosenFunction, KeyMode::Function);
        if (m_chosenFunction == kFnHardwareCode) {
            theModel.m_hwCode[otherSlot] = kFnHardwareCode;
            theModel.m_keyMode[otherSlot] = KeyMode::Function;
        }
        break;
    case KeyMapPage::Power: storeCode(m_chosenPower, KeyMode::Power); break;
    default: break;
    }
    Invalidate(FALSE);
    OnOK();
}
