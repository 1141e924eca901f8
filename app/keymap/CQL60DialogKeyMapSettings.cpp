#include "CQL60DialogKeyMapSettings.h"

#include "CKeyboardModel.h"
#include "KeyMapSkinCells.h"
#include "KeymapPictures.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CQL60DialogKeyMapSettings, CDialogEx)
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_MESSAGE(WM_NCMOUSELEAVE, OnMouseLeave)
    ON_WM_CTLCOLOR()
    ON_EN_SETFOCUS(IDC_KEYMAP_COMBO_EDIT, OnEnSetfocusComboEdit)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_VSCROLL()
    ON_WM_RBUTTONUP()
    ON_EN_CHANGE(IDC_KEYMAP_NUMBER_EDIT, OnEnChangeNumberEdit)
    ON_EN_CHANGE(IDC_KEYMAP_DELAY_EDIT, OnEnChangeDelayEdit)
    ON_EN_KILLFOCUS(IDC_KEYMAP_LIST_EDIT, OnEnKillfocusListEdit)
    ON_MESSAGE(WM_HWI_KEYEVENT, OnHookKeyEvent)
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kEditTextColor = RGB(255, 111, 0);
constexpr COLORREF kEditBackColor = RGB(20, 20, 20);
constexpr COLORREF kTipTextColor = 0x00FF0000;
constexpr COLORREF kTipBackColor = 0x0000FFFF;
constexpr COLORREF kColorKey = RGB(0, 0, 255);

// The dialog template: six controls, placed at run time.
const AFX_DLGITEM kItems[] = {
    {u"EDIT", u"", IDC_KEYMAP_NUMBER_EDIT, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 36, 18},
    {u"EDIT", u"", IDC_KEYMAP_DELAY_EDIT, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 30, 36, 18},
    {u"EDIT", u"", IDC_KEYMAP_LIST_EDIT, ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP, 0, 10, 50, 100, 14},
    {u"EDIT", u"", IDC_KEYMAP_COMBO_EDIT, ES_MULTILINE | ES_READONLY | WS_TABSTOP | WS_VISIBLE, 0, 10, 70, 141, 52},
    {u"SCROLLBAR", u"", IDC_KEYMAP_NAME_SCROLL, SBS_VERT | WS_VISIBLE, 0, 200, 10, 12, 96},
    {u"SCROLLBAR", u"", IDC_KEYMAP_STEP_SCROLL, SBS_VERT | WS_VISIBLE, 0, 220, 10, 12, 96},
};
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 579, 370, u"", kItems, 6};
// The template registered: kTemplate at the size the initialisation gives the window, so that the window is
// made at that size once instead of at the template's and then again (a second backing image, filled).
AFX_DLGTEMPLATE g_template = kTemplate;

int32_t truncate(long double v) { return static_cast<int32_t>(v); }

// Where edits 1001 and 1002 go (x, y, width, height in picture pixels); "en-US" captions are longer.
struct EditPlace {
    int x, y, cx, cy;
};
constexpr EditPlace kNumberEditPlace = {470, 112, 36, 18};
constexpr EditPlace kNumberEditPlaceEnglish = {485, 112, 36, 18};
constexpr EditPlace kDelayEditPlace = {470, 176, 36, 18};
constexpr EditPlace kDelayEditPlaceEnglish = {480, 176, 36, 18};
constexpr EditPlace kComboEditPlace = {380, 138, 141, 52};
constexpr int kNumberFontSize = 13;
constexpr int kComboFontSize = 11;

bool hasTip(int id) { return (id >= 401 && id <= 418) || (id >= 601 && id <= 638) || (id >= 701 && id <= 703); }

}  // namespace

CQL60DialogKeyMapSettings::CQL60DialogKeyMapSettings() : CDialogEx(IDD_KEYMAP_SETTINGS, nullptr)
{
    static const bool registered = (AfxRegisterDialogTemplate(IDD_KEYMAP_SETTINGS, &g_template), true);
    (void)registered;
    const CSize size = windowSize();
    g_template.cx = size.cx;
    g_template.cy = size.cy;
    for (CKeyList* list : {&m_comboNameList, &m_comboKeyList, &m_macroNameList, &m_macroStepList, &m_emuNameList,
                           &m_emuKeyList})
        list->clear();
}

CQL60DialogKeyMapSettings::~CQL60DialogKeyMapSettings() = default;

float CQL60DialogKeyMapSettings::scale() const { return theModel.m_uiScale > 0 ? theModel.m_uiScale : 1.0f; }

CSize CQL60DialogKeyMapSettings::windowSize() const
{
    BITMAP bm{};
    const CBitmap& first = KeymapPagePictures(0).m_base;
    if (!first.m_hObject || !first.GetBitmap(&bm)) return CSize(kTemplate.cx, kTemplate.cy);
    const double s = scale();
    const double w = bm.bmWidth, h = bm.bmHeight;
    return CSize(static_cast<int>(w * s), static_cast<int>(h * s));
}

bool CQL60DialogKeyMapSettings::onPageShown(const CSkinCell& c) const
{
    return c.inUse() && (c.m_id < 100 || c.m_id / 100 == m_page);
}

void CQL60DialogKeyMapSettings::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_KEYMAP_NUMBER_EDIT, m_numberEdit);
    DDX_Control(dx, IDC_KEYMAP_DELAY_EDIT, m_delayEdit);
    DDX_Control(dx, IDC_KEYMAP_LIST_EDIT, m_listEdit);
    DDX_Control(dx, IDC_KEYMAP_COMBO_EDIT, m_comboEdit);
    DDX_Control(dx, IDC_KEYMAP_NAME_SCROLL, m_nameScroll);
    DDX_Control(dx, IDC_KEYMAP_STEP_SCROLL, m_stepScroll);
}

int CQL60DialogKeyMapSettings::findCellById(int id) const
{
    for (int i = 0; i < kKeyMapCellCount; ++i)
        if (m_cells[i].m_id == id) return i;
    return -1;
}

void CQL60DialogKeyMapSettings::invalidateCells(int firstId, int lastId)
{
    int count = lastId == -1 ? 1 : lastId - firstId + 1;
    int first = findCellById(firstId);
    if (first < 0 || count <= 0 || !m_hWnd) return;
    for (int i = first; i < std::min(first + count, kKeyMapCellCount); ++i) InvalidateRect(&m_cells[i].m_rect, TRUE);
}

BOOL CQL60DialogKeyMapSettings::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_hookWnd = m_hWnd;

    m_toolTip.Create(this);
    m_toolTip.Activate(FALSE);
    m_toolTip.SetTipTextColor(kTipTextColor);
    m_toolTip.SetTipBkColor(kTipBackColor);
    m_toolTip.SetDelayTime(TTDT_AUTOMATIC, 100);
    m_toolTip.AddTool(this, u"");

    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(kColorKey, 0, LWA_COLORKEY);
    BITMAP bm{};
    const CBitmap& first = KeymapPagePictures(0).m_base;
    // Without page 1's picture the window keeps the size of its template.
    if (first.m_hObject && first.GetBitmap(&bm)) {
        const double s = scale();
        const double w = bm.bmWidth, h = bm.bmHeight;
        int x = static_cast<int>((GetSystemMetrics(SM_CXSCREEN) - w * s) * 0.5);
        int y = static_cast<int>((GetSystemMetrics(SM_CYSCREEN) - h * s) * 0.5);
        const CSize size = windowSize();
        MoveWindow(x, y, size.cx, size.cy, TRUE);
        CenterWindow();
    }

    buildCellsAndScale();

    m_nameEditOpen = false;
    m_delayEditOpen = 0;
    m_capturingSingle = m_capturingCombo = m_recordingMacro = m_recordingEmu = 0;
    m_lastKeyEvent = -1;
    m_singleKey = -1;
    m_chosenMedia = m_chosenMouse = m_chosenFunction = m_chosenPower = -1;

    placeEdits();
    m_nameScroll.setSkinBitmap(KeymapScrollBarSkin());
    m_stepScroll.setSkinBitmap(KeymapScrollBarSkin());

    loadSlot();
    return TRUE;
}

void CQL60DialogKeyMapSettings::buildCellsAndScale()
{
    m_cellsBuilt = fillKeyMapCells(m_cells, theModel.m_deviceType);
    // Labels and list rows scale their captions; every rectangle scales.
    SkinScaleCells(m_cells, kKeyMapCellCount, scale(), SkinCaptionScaling::LabelsAndDrawText, SkinRectScaling::All);
}

void CQL60DialogKeyMapSettings::placeEdits()
{
    const long double s = scale();
    auto move = [&](CEdit& edit, const EditPlace& p) {
        if (edit.m_hWnd)
            edit.MoveWindow(truncate(p.x * s), truncate(p.y * s), truncate(p.cx * s), truncate(p.cy * s), TRUE);
    };
    auto font = [&](CEdit& edit, int size) {
        CFont* f = SkinFont(truncate(size * s));
        if (edit.m_hWnd && f) edit.SetFont(f, TRUE);
    };
    const std::string& language = theModel.m_language;
    const bool english = language == "en-US";
    const bool asian = language == "zh-CN" || language == "KOREA";
    if (english || asian) move(m_numberEdit, english ? kNumberEditPlaceEnglish : kNumberEditPlace);
    font(m_numberEdit, kNumberFontSize);
    if (english || asian) move(m_delayEdit, english ? kDelayEditPlaceEnglish : kDelayEditPlace);
    font(m_delayEdit, kNumberFontSize);
    font(m_listEdit, kNumberFontSize);
    move(m_comboEdit, kComboEditPlace);
    font(m_comboEdit, kComboFontSize);
}

void CQL60DialogKeyMapSettings::showSingleChoice(bool single)
{
    m_singleMode = single ? 1 : 0;
    for (int id : {101, 151}) {
        int i = findCellById(id);
        if (i >= 0) m_cells[i].m_selected = single;
    }
    for (int id : {102, 152}) {
        int i = findCellById(id);
        if (i >= 0) m_cells[i].m_selected = !single;
    }
}

int32_t CQL60DialogKeyMapSettings::hardwareCodeOfKey(int32_t keyCode) const
{
    if (keyCode < 0) return -1;
    return theModel.m_keyCodeToHw[keyCode & 0x1FF];
}

int32_t CQL60DialogKeyMapSettings::keyCodeOfHardware(int32_t hwCode) const
{
    // A damaged profile or keyboard can hold any code: outside the table there is no key.
    if (hwCode < 0 || hwCode >= kCodeTableSize) return -1;
    return theModel.m_hwToKeyCode[hwCode];
}

void CQL60DialogKeyMapSettings::loadSlot()
{
    m_comboNameList.assign(theModel.m_predefinedCombo);
    m_comboNameList.m_sizeOfView = 6;
    m_macroNameList.assign(theModel.m_predefinedMacro);
    m_macroNameList.m_sizeOfView = 9;
    m_emuNameList.assign(theModel.m_predefinedEmu);
    m_emuNameList.m_sizeOfView = 9;
    m_comboKeyList.assign(m_comboNameList.childAt(m_comboNameList.m_cursorPos));
    m_macroStepList.assign(m_macroNameList.childAt(m_macroNameList.m_cursorPos));
    m_emuKeyList.assign(m_emuNameList.childAt(m_emuNameList.m_cursorPos));

    const int32_t key = theModel.m_currentKey, level = theModel.m_currentLevel;
    const int64_t slot = 2 * static_cast<int64_t>(key) + level;
    // A key or level that names no slot opens the panel with nothing chosen.
    const bool valid = key >= 0 && (level == 0 || level == 1) && slot < kSlotCount;
    const int32_t mode = valid ? theModel.m_keyMode[slot] : KeyMode::NotSet;
    const int32_t hwCode = valid ? theModel.m_hwCode[slot] : -1;

    int page = KeyMapPage::SingleOrCombo;
    switch (mode) {
    case KeyMode::Single:
        showSingleChoice(true);
        m_singleKey = keyCodeOfHardware(hwCode);
        break;
    case KeyMode::Combo:
        showSingleChoice(false);
        m_comboNameList.selectOrAppendChild(theModel.m_comboKeys[slot]);
        m_comboKeyList.assign(m_comboNameList.childAt(m_comboNameList.m_cursorPos));
        break;
    case KeyMode::Macro:
    case KeyMode::Emulation: {
        // Button 101 stays selected as built; its label and the combination's pair are not.
        for (int id : {151, 102, 152}) {
            int i = findCellById(id);
            if (i >= 0) m_cells[i].m_selected = false;
        }
        CKeyList& names = mode == KeyMode::Macro ? m_macroNameList : m_emuNameList;
        CKeyList& steps = mode == KeyMode::Macro ? m_macroStepList : m_emuKeyList;
        names.selectOrAppendChild(theModel.m_comboKeys[slot]);
        steps.assign(names.childAt(names.m_cursorPos));
        page = mode == KeyMode::Macro ? KeyMapPage::Macro : KeyMapPage::Emulation;
        break;
    }
    case KeyMode::Multimedia:
    case KeyMode::Mouse:
    case KeyMode::Function:
    case KeyMode::Power: {
        for (int id : {151, 102, 152}) {
            int i = findCellById(id);
            if (i >= 0) m_cells[i].m_selected = false;
        }
        int32_t* chosen[] = {&m_chosenMedia, &m_chosenMouse, &m_chosenFunction, &m_chosenPower};
        *chosen[mode - KeyMode::Multimedia] = hwCode;
        page = KeyMapPage::Multimedia + (mode - KeyMode::Multimedia);
        break;
    }
    default:
        showSingleChoice(true);
        break;
    }
    selectPage(page - 1);
}

void CQL60DialogKeyMapSettings::selectPage(int pageIndex)
{
    if (pageIndex < 0 || pageIndex > 6) return;
    m_page = pageIndex + 1;
    m_pageSkin = &KeymapPagePictures(pageIndex);

    struct ControlState {
        bool shown, enabled;
    };
    // 1001, 1002, 1003, 1005 by page; the bars are shown or hidden only.
    static const ControlState kEdits[7][4] = {
        {{false, false}, {false, false}, {false, false}, {true, true}},
        {{true, true}, {true, false}, {false, false}, {false, false}},
        {{true, true}, {false, false}, {false, false}, {false, false}},
        {{false, false}, {false, false}, {false, false}, {false, false}},
        {{false, false}, {false, false}, {false, false}, {false, false}},
        {{false, false}, {false, false}, {false, false}, {false, false}},
        {{false, false}, {false, false}, {false, false}, {false, false}},
    };
    static const bool kBars[7][2] = {{true, false}, {true, true}, {true, true}, {}, {}, {}, {}};
    CEdit* edits[] = {&m_numberEdit, &m_delayEdit, &m_listEdit, &m_comboEdit};
    for (int i = 0; i < 4; ++i) {
        if (!edits[i]->m_hWnd) continue;
        edits[i]->ShowWindow(kEdits[pageIndex][i].shown ? SW_SHOW : SW_HIDE);
        edits[i]->EnableWindow(kEdits[pageIndex][i].enabled);
    }
    CSkinScrollBar* bars[] = {&m_nameScroll, &m_stepScroll};
    for (int i = 0; i < 2; ++i)
        if (bars[i]->m_hWnd) bars[i]->ShowWindow(kBars[pageIndex][i] ? SW_SHOW : SW_HIDE);

    if (m_page <= KeyMapPage::Emulation) {
        const long double s = scale();
        struct BarPlace {
            const CKeyList* list;
            int visible;
            int x, y, height;
        };
        BarPlace names, steps;
        if (m_page == KeyMapPage::SingleOrCombo) {
            names = {&m_comboNameList, 6, 357, 136, 96};
            steps = {nullptr, 6, 523, 136, 48};
        } else {
            const bool macro = m_page == KeyMapPage::Macro;
            names = {macro ? &m_macroNameList : &m_emuNameList, 9, 181, 115, 126};
            steps = {macro ? &m_macroStepList : &m_emuKeyList, 9, 357, 115, 126};
        }
        auto place = [&](CSkinScrollBar& bar, const BarPlace& p) {
            if (!bar.m_hWnd) return;
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_ALL;
            info.nMin = 0;
            // The position runs from 0 to the item count.
            info.nMax = p.list ? static_cast<int>(p.list->m_items.size()) + p.visible - 1 : 0;
            info.nPage = static_cast<UINT>(p.visible);
            info.nPos = 0;
            bar.SetScrollInfo(&info, TRUE);
            bar.MoveWindow(truncate(p.x * s), truncate(p.y * s) + 1, truncate(12 * s), truncate(p.height * s) + 1,
                           TRUE);
        };
        place(m_nameScroll, names);
        place(m_stepScroll, steps);
    }
    m_toolTip.Activate(FALSE);
    if (m_hWnd) Invalidate(FALSE);
}

void CQL60DialogKeyMapSettings::setEditNumber(CEdit& edit, int32_t value)
{
    CString text;
    text.Format(u"%d", value);
    if (!edit.m_hWnd) return;
    // Rewriting an unchanged value would move the caret under the user's typing.
    CString now;
    edit.GetWindowText(now);
    if (now != text) edit.SetWindowText(text);
}

void CQL60DialogKeyMapSettings::refreshPageContents()
{
    const std::string& language = theModel.m_language;
    auto rows = [&](int firstId, int count, const CKeyList& list) {
        for (int r = 0; r < count; ++r) {
            int i = findCellById(firstId + r);
            if (i < 0) continue;
            m_cells[i].m_caption[language] = list.itemText(r);
            m_cells[i].m_selected = r == list.m_cursorPos;
        }
    };
    auto select = [&](int id, bool on) {
        int i = findCellById(id);
        if (i >= 0) m_cells[i].m_selected = on;
    };
    switch (m_page) {
    case KeyMapPage::SingleOrCombo: {
        int i = findCellById(158);
        if (i >= 0) {
            CString name = m_singleKey >= 0 ? theModel.keyCodeName(m_singleKey, false) : CString();
            m_cells[i].m_caption[language] = name.IsEmpty() ? CString(u"-- --") : name;
        }
        rows(121, 6, m_comboNameList);
        CString keys;
        for (size_t k = 0; k < m_comboKeyList.m_items.size(); ++k) {
            if (k) keys += u" + ";
            keys += m_comboKeyList.m_items[k];
        }
        if (m_comboEdit.m_hWnd) {
            CString now;
            m_comboEdit.GetWindowText(now);
            if (now != keys) m_comboEdit.SetWindowText(keys);
        }
        break;
    }
    case KeyMapPage::Macro:
        rows(221, 9, m_macroNameList);
        rows(241, 9, m_macroStepList);
        setEditNumber(m_numberEdit, m_macroStepList.m_cycles);
        setEditNumber(m_delayEdit, m_macroStepList.m_delay);
        select(201, m_macroStepList.m_playMode == 0);
        select(208, m_macroStepList.m_playMode == 1);
        select(209, m_macroStepList.m_playMode == 2);
        select(203, m_macroStepList.m_isAutoInterval);
        select(210, !m_macroStepList.m_isAutoInterval);
        if (m_macroStepList.m_isAutoInterval && m_delayEdit.m_hWnd) m_delayEdit.EnableWindow(TRUE);
        break;
    case KeyMapPage::Emulation:
        rows(321, 9, m_emuNameList);
        rows(341, 9, m_emuKeyList);
        setEditNumber(m_numberEdit, m_emuKeyList.m_delay);
        break;
    default: {
        struct Range {
            int first, last;
            int32_t chosen;
        };
        const Range ranges[] = {{401, 418, m_chosenMedia},
                                {502, 514, m_chosenMouse},
                                {601, 638, m_chosenFunction},
                                {701, 703, m_chosenPower}};
        const Range& r = ranges[m_page - KeyMapPage::Multimedia];
        for (CSkinCell& c : m_cells)
            if (c.m_id >= r.first && c.m_id <= r.last) c.m_selected = r.chosen != -1 && c.m_hwCode == r.chosen;
        break;
    }
    }
}

void CQL60DialogKeyMapSettings::OnPaint()
{
    CPaintDC dc(this);
    m_toolTip.Activate(FALSE);
    refreshPageContents();
    const std::string& language = theModel.m_language;
    for (const CSkinCell& c : m_cells) {
        if (!onPageShown(c) || c.m_isLabel || c.m_selected || !c.m_rect.PtInRect(m_mousePoint)) continue;
        if (hasTip(c.m_id)) {
            m_toolTip.Activate(TRUE);
            m_toolTip.UpdateTipText(c.tip(language), this);
        }
    }
    if (!m_pageSkin) return;
    SkinPaintOptions options;
    options.showsLooks = [this](const CSkinCell& c) { return onPageShown(c) && !c.m_isLabel; };
    options.drawsCaption = [this](const CSkinCell& c) {
        return onPageShown(c) && (c.m_isLabel || c.m_drawText) && c.m_visible;
    };
    options.faces = [this](const CSkinCell& c) { return onPageShown(c) && keyMapCellHasFace(c); };
    SkinPaint(dc, m_cells, kKeyMapCellCount, *m_pageSkin, scale(), m_mousePoint, language, options);
}

LRESULT CQL60DialogKeyMapSettings::OnNcHitTest(CPoint point)
{
    ScreenToClient(&point);
    m_mousePoint = point;
    CRect client;
    GetClientRect(&client);
    std::vector<int> changed;
    LRESULT hit = SkinHitTest(m_cells, kKeyMapCellCount, point, client.Size(), &changed,
                              [this](const CSkinCell& c) { return onPageShown(c); });
    for (int i : changed) InvalidateRect(&m_cells[i].m_rect, TRUE);
    return hit;
}

BOOL CQL60DialogKeyMapSettings::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        HWND target = msg->hwnd;
        if (m_listEdit.m_hWnd && target == m_listEdit.m_hWnd && (m_nameEditOpen || m_delayEditOpen)) {
            commitListEdit();
            return TRUE;
        }
        if ((m_numberEdit.m_hWnd && target == m_numberEdit.m_hWnd) ||
            (m_delayEdit.m_hWnd && target == m_delayEdit.m_hWnd))
            return TRUE;
    }
    if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
    return CDialogEx::PreTranslateMessage(msg);
}

HBRUSH CQL60DialogKeyMapSettings::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CDialogEx::OnCtlColor(dc, wnd, ctlColor);
    const int id = wnd ? wnd->GetDlgCtrlID() : 0;
    if (id == IDC_KEYMAP_NUMBER_EDIT || id == IDC_KEYMAP_DELAY_EDIT || id == IDC_KEYMAP_LIST_EDIT ||
        id == IDC_KEYMAP_COMBO_EDIT) {
        dc->SetTextColor(kEditTextColor);
        dc->SetBkColor(kEditBackColor);
        if (SkinEditBrush()) return SkinEditBrush();
    }
    return brush;
}

void CQL60DialogKeyMapSettings::OnEnSetfocusComboEdit()
{
    if (m_comboEdit.m_hWnd) ::HideCaret(m_comboEdit.m_hWnd);
}

BOOL CQL60DialogKeyMapSettings::OnEraseBkgnd(CDC*) { return TRUE; }

void CQL60DialogKeyMapSettings::OnMouseMove(UINT flags, CPoint point) { CDialogEx::OnMouseMove(flags, point); }

LRESULT CQL60DialogKeyMapSettings::OnMouseLeave(WPARAM, LPARAM) { return Default(); }
