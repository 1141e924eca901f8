// The key assignment panel's predefined lists: the name and content rows, New and Delete, the in-place
// editor, the two scroll bars and the number fields of pages 2 and 3.
#include "CQL60DialogKeyMapSettings.h"

#include "CKeyboardModel.h"
#include "KeyMapLists.h"

#include <algorithm>
#include <climits>

namespace {

// Visible rows of the name and content columns, by page (page 1 shows its keys in edit 1005).
int visibleRows(int page) { return page == KeyMapPage::SingleOrCombo ? 6 : 9; }

int firstNameRow(int page) { return page == KeyMapPage::SingleOrCombo ? 121 : page == KeyMapPage::Macro ? 221 : 321; }

}  // namespace

CString KeyMapDelayRow(int64_t ms)
{
    CString text;
    text.Format(u"<%d ms>", static_cast<int>(std::clamp<int64_t>(ms, 0, kMaxDelayRowMs)));
    return text;
}

bool KeyMapIsDelayRow(const CString& text) { return !text.IsEmpty() && text[0] == u'<'; }

void KeyMapAppend(CKeyList& list, const CString& text)
{
    // Any row at or past the item count appends; a damaged view start can lie beyond the items.
    const int64_t row = std::max<int64_t>(0, static_cast<int64_t>(list.m_items.size()) - list.m_viewStartAt);
    list.setItem(static_cast<int>(std::min<int64_t>(row, INT_MAX / 2)), text);
}

CString KeyMapNewEntryName(const CKeyList& names, int page, const std::string& language)
{
    static const char16_t* const kPatterns[3][3] = {
        {u"组合键%d", u"New Combo %d", u"키 조합%d"},
        {u"宏定义%d", u"New Macro %d", u"매크로%d"},
        {u"模拟击键%d", u"New Emu %d", u"애뮬레이터%d"},
    };
    const int list = std::clamp(page, 1, 3) - 1;
    const int lang = language == "zh-CN" ? 0 : language == "en-US" ? 1 : 2;
    CString name;
    // Among n + 1 numbers at least one is free.
    for (size_t n = 1; n <= names.m_items.size() + 1; ++n) {
        name.Format(kPatterns[list][lang], static_cast<int>(n));
        if (findString(names.m_items, name) < 0) break;
    }
    return name;
}

CKeyList* CQL60DialogKeyMapSettings::nameListOfPage()
{
    switch (m_page) {
    case KeyMapPage::SingleOrCombo: return &m_comboNameList;
    case KeyMapPage::Macro: return &m_macroNameList;
    case KeyMapPage::Emulation: return &m_emuNameList;
    default: return nullptr;
    }
}

CKeyList* CQL60DialogKeyMapSettings::editorListOfPage()
{
    switch (m_page) {
    case KeyMapPage::SingleOrCombo: return &m_comboKeyList;
    case KeyMapPage::Macro: return &m_macroStepList;
    case KeyMapPage::Emulation: return &m_emuKeyList;
    default: return nullptr;
    }
}

void KeyMapWriteBack(CKeyList& names, const CKeyList& editor)
{
    const int64_t index = static_cast<int64_t>(names.m_viewStartAt) + names.m_cursorPos;
    if (index >= 0 && index < static_cast<int64_t>(names.m_items.size())) names.setChild(names.m_cursorPos, editor);
}

void CQL60DialogKeyMapSettings::writeBack()
{
    CKeyList* names = nameListOfPage();
    CKeyList* editor = editorListOfPage();
    if (names && editor) KeyMapWriteBack(*names, *editor);
}

void CQL60DialogKeyMapSettings::resetStepBar()
{
    const CKeyList* editor = editorListOfPage();
    if (!editor || !m_stepScroll.m_hWnd) return;
    const int visible = visibleRows(m_page);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = static_cast<int>(std::min<size_t>(editor->m_items.size(), INT_MAX / 2)) + visible - 1;
    info.nPage = static_cast<UINT>(visible);
    info.nPos = 0;
    m_stepScroll.SetScrollInfo(&info, TRUE);
}

void CQL60DialogKeyMapSettings::loadEditorList()
{
    CKeyList* names = nameListOfPage();
    CKeyList* editor = editorListOfPage();
    if (!names || !editor) return;
    editor->assign(names->childAt(names->m_cursorPos));
    // A list read from a profile may carry any view size; the panel shows a fixed number of rows.
    editor->m_sizeOfView = visibleRows(m_page);
    resetStepBar();
}

void CQL60DialogKeyMapSettings::clickNameRow(int id, int firstId)
{
    CKeyList* names = nameListOfPage();
    if (!names) return;
    const int r = id - firstId;
    const int64_t index = static_cast<int64_t>(names->m_viewStartAt) + r;
    if (index < 0 || index >= static_cast<int64_t>(names->m_items.size())) return;
    writeBack();
    if (r != names->m_cursorPos) {
        names->m_cursorPos = r;
        loadEditorList();
        return;
    }
    openListEdit(id, r, names->itemText(r), false);
}

void CQL60DialogKeyMapSettings::clickStepRow(int id, int firstId, bool macro)
{
    CKeyList& steps = macro ? m_macroStepList : m_emuKeyList;
    const int r = id - firstId;
    const int64_t index = static_cast<int64_t>(steps.m_viewStartAt) + r;
    if (index < 0 || index >= static_cast<int64_t>(steps.m_items.size())) return;
    if (r != steps.m_cursorPos) {
        steps.m_cursorPos = r;
        return;
    }
    const CString text = steps.itemText(r);
    if (!macro || !KeyMapIsDelayRow(text) || text[text.GetLength() - 1] != u'>') return;
    // "<120 ms>" edits as "120"; a row too short to hold a number edits as empty.
    const int length = text.GetLength() - 5;
    openListEdit(id, r, length > 0 ? text.Mid(1, length) : CString(), true);
}

void CQL60DialogKeyMapSettings::openListEdit(int cellId, int row, const CString& text, bool delayRow)
{
    const int i = findCellById(cellId);
    CKeyList* list = delayRow ? &m_macroStepList : nameListOfPage();
    if (i < 0 || !list || !m_listEdit.m_hWnd) return;
    m_listEditList = list;
    m_listEditIndex = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(list->m_viewStartAt) + row, -1, INT_MAX));
    const CRect& rc = m_cells[i].m_rect;
    m_listEdit.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    m_listEdit.SetWindowText(text);
    m_listEdit.EnableWindow(TRUE);
    m_listEdit.ShowWindow(SW_SHOW);
    m_listEdit.SetFocus();
    m_nameEditOpen = !delayRow;
    m_delayEditOpen = delayRow ? 1 : 0;
}

// Writes to the entry the editor was opened on, wherever the list has scrolled since.
void CQL60DialogKeyMapSettings::commitListEdit()
{
    const bool open = m_nameEditOpen || m_delayEditOpen;
    const bool delayRow = m_delayEditOpen != 0;
    // Hiding the editor takes its focus, which commits again: the flags are down by then.
    m_nameEditOpen = false;
    m_delayEditOpen = 0;
    CKeyList* list = m_listEditList;
    const int index = m_listEditIndex;
    m_listEditList = nullptr;
    m_listEditIndex = -1;
    if (open && list && m_listEdit.m_hWnd && index >= 0 && index < static_cast<int>(list->m_items.size())) {
        CString text;
        m_listEdit.GetWindowText(text);
        if (delayRow) {
            list->m_items[static_cast<size_t>(index)] = KeyMapDelayRow(parseProfileInt(text));
            KeyMapWriteBack(m_macroNameList, m_macroStepList);
        } else {
            list->m_items[static_cast<size_t>(index)] = text;
        }
    }
    if (m_listEdit.m_hWnd) {
        m_listEdit.EnableWindow(FALSE);
        m_listEdit.ShowWindow(SW_HIDE);
    }
    if (open && m_hWnd) Invalidate(FALSE);
}

void CQL60DialogKeyMapSettings::OnEnKillfocusListEdit() { commitListEdit(); }

void CQL60DialogKeyMapSettings::newEntry()
{
    CKeyList* names = nameListOfPage();
    if (!names) return;
    writeBack();
    const CString name = KeyMapNewEntryName(*names, m_page, theModel.m_language);
    KeyMapAppend(*names, CString());
    adjustScrollRange(&m_nameScroll, 1);
    loadEditorList();
    Invalidate(FALSE);
    openListEdit(firstNameRow(m_page) + names->m_cursorPos, names->m_cursorPos, name, false);
}

void CQL60DialogKeyMapSettings::deleteEntry()
{
    CKeyList* names = nameListOfPage();
    if (!names || names->m_items.empty()) return;
    const int64_t index = static_cast<int64_t>(names->m_viewStartAt) + names->m_cursorPos;
    // Only the entry the cursor shows goes; a cursor on no entry deletes nothing.
    if (index >= 0 && index < static_cast<int64_t>(names->m_items.size())) {
        names->removeItem(names->m_cursorPos);
        adjustScrollRange(&m_nameScroll, -1);
    }
    loadEditorList();
}

void CQL60DialogKeyMapSettings::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    const int barId = bar && bar->m_hWnd ? bar->GetDlgCtrlID() : 0;
    if (barId != static_cast<int>(IDC_KEYMAP_NAME_SCROLL) && barId != static_cast<int>(IDC_KEYMAP_STEP_SCROLL)) {
        CDialogEx::OnVScroll(code, pos, bar);
        return;
    }
    // The editor's row may scroll away: take its text first.
    if (m_nameEditOpen || m_delayEditOpen) commitListEdit();
    // Another entry under the name cursor would take the keys meant for this one.
    if (barId == static_cast<int>(IDC_KEYMAP_NAME_SCROLL) && (m_capturingCombo || m_recordingMacro || m_recordingEmu))
        stopCaptures();

    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    bar->GetScrollInfo(&info, SIF_ALL);
    int64_t p = info.nPos;
    switch (code) {
    case SB_LINEUP: p -= 1; break;
    case SB_LINEDOWN: p += 1; break;
    case SB_PAGEUP: p -= static_cast<int64_t>(info.nPage); break;
    case SB_PAGEDOWN: p += static_cast<int64_t>(info.nPage); break;
    case SB_THUMBTRACK: p = static_cast<int>(pos); break;
    default: break;
    }
    p = std::min<int64_t>(p, static_cast<int64_t>(info.nMax) - info.nMin - static_cast<int64_t>(info.nPage) + 1);
    p = std::max<int64_t>(p, info.nMin);
    const int position = static_cast<int>(p);
    bar->SetScrollPos(position, TRUE);

    if (m_page < KeyMapPage::SingleOrCombo || m_page > KeyMapPage::Emulation) return;
    if (barId == static_cast<int>(IDC_KEYMAP_NAME_SCROLL)) {
        CKeyList* names = nameListOfPage();
        writeBack();
        names->moveCursor(position);
        loadEditorList();
        if (m_page == KeyMapPage::SingleOrCombo) {
            invalidateCells(121, 126);
            invalidateCells(141, 143);
        } else if (m_page == KeyMapPage::Macro) {
            invalidateCells(221, 229);
            invalidateCells(241, 249);
        } else {
            invalidateCells(321, 329);
            invalidateCells(341, 349);
        }
        return;
    }
    if (m_page == KeyMapPage::Macro) {
        m_macroStepList.moveCursor(position);
        invalidateCells(241, 249);
    } else if (m_page == KeyMapPage::Emulation) {
        m_emuKeyList.moveCursor(position);
        invalidateCells(341, 349);
    }
}

namespace {

int32_t editValue(CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    return parseProfileInt(text);
}

// Clamps the field's value, showing the clamped value when it changed.
int32_t clampField(CEdit& edit, int32_t low, int32_t high)
{
    const int32_t v = editValue(edit);
    const int32_t c = std::clamp(v, low, high);
    if (c != v) {
        CString text;
        text.Format(u"%d", c);
        edit.SetWindowText(text);
    }
    return c;
}

}  // namespace

void CQL60DialogKeyMapSettings::OnEnChangeNumberEdit()
{
    if (!m_numberEdit.m_hWnd) return;
    if (m_page == KeyMapPage::Macro) {
        m_macroStepList.m_cycles = clampField(m_numberEdit, kMinCycles, kMaxCycles);
        KeyMapWriteBack(m_macroNameList, m_macroStepList);
    } else if (m_page == KeyMapPage::Emulation) {
        m_emuKeyList.m_delay = clampField(m_numberEdit, 0, kMaxEmuDelayMs);
        KeyMapWriteBack(m_emuNameList, m_emuKeyList);
    }
}

void CQL60DialogKeyMapSettings::OnEnChangeDelayEdit()
{
    if (!m_delayEdit.m_hWnd || m_page != KeyMapPage::Macro) return;
    m_macroStepList.m_delay = clampField(m_delayEdit, 0, kMaxMacroDelayMs);
    KeyMapWriteBack(m_macroNameList, m_macroStepList);
}
