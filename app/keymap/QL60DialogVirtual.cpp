#include "QL60DialogVirtual.h"

#include "CKeyboardModel.h"
#include "KeymapPictures.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(QL60DialogVirtual, CSkinDialog)
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CTLCOLOR()
    ON_EN_SETFOCUS(IDC_VIRTUAL_STATUS, OnEnSetfocusStatusEdit)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr int kMaxComboKeys = 6;
// How long a release waits for the press that would make it a double-click, and how long a double-click
// waits for its own release.
constexpr DWORD kClickWaitMs = 100;
constexpr DWORD kDoubleClickWaitMs = 300;

// A popup with a system menu and no caption, holding the read-only status line; the initialisation sizes and
// places both.
const AFX_DLGITEM kItems[] = {
    {u"EDIT", u"", IDC_VIRTUAL_STATUS, WS_VISIBLE | ES_READONLY | ES_MULTILINE, 0, 24, 24, 101, 14},
};
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 317, 184, u"", kItems, 1};

const CSkinDialog::Parameters kParameters = {RGB(0, 0, 255), true, SkinCaptionScaling::Labels, SkinRectScaling::All};

int truncated(double v) { return static_cast<int>(v); }

// A picked code of 0 or less is "nothing picked": it is never looked up.
CString keyName(int code) { return code > 0 ? theModel.hardwareCodeName(code) : CString(u"-- --"); }

}  // namespace

QL60DialogVirtual::QL60DialogVirtual()
    : CSkinDialog(IDD_VIRTUAL_KEYBOARD, nullptr, m_cells, kVirtualCellCount, kParameters)
{
    static const bool registered = (AfxRegisterDialogTemplate(IDD_VIRTUAL_KEYBOARD, &kTemplate), true);
    (void)registered;
}

QL60DialogVirtual::~QL60DialogVirtual() = default;

const SkinPictureSet& QL60DialogVirtual::pictures() const { return KeymapVirtualPictures(); }

void QL60DialogVirtual::DoDataExchange(CDataExchange* dx)
{
    CSkinDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_VIRTUAL_STATUS, m_statusEdit);
}

void QL60DialogVirtual::BuildCells()
{
    for (int i = 0; i < kVirtualCellCount; ++i) {
        const VirtualCellRow& row = kVirtualCells[i];
        CSkinCell& c = m_cells[i];
        c.m_id = row.id;
        c.m_isLabel = row.isLabel;
        c.m_rect = CRect(row.rect.left, row.rect.top, row.rect.right, row.rect.bottom);
        c.m_keyId = row.keyId;
        c.m_fontSize = row.fontSize;
        if (row.korea) {
            c.m_caption["KOREA"] = row.korea;
            c.m_caption["zh-CN"] = row.chinese;
            c.m_caption["en-US"] = row.english;
        }
    }
}

void QL60DialogVirtual::OnSkinInit()
{
    if (m_mode == VirtualKeyboardMode::Combination) {
        // A combination always starts empty.
        std::fill(std::begin(theModel.m_virtualComboKeys), std::end(theModel.m_virtualComboKeys), 0);
        theModel.m_virtualComboCount = 0;
    } else {
        const int index = findCellByKeyCode(theModel.m_virtualKey);
        if (index > 0) m_cells[index].m_selected = true;
    }
    const double s = scale();
    const CellRect& e = kVirtualStatusEdit;
    m_statusEdit.MoveWindow(truncated(e.left * s), truncated(e.top * s) + 1, truncated((e.right - e.left) * s),
                            truncated((e.bottom - e.top) * s) + 1, TRUE);
    if (CFont* font = SkinFont(truncated(kVirtualStatusFontSize * s))) m_statusEdit.SetFont(font, TRUE);
}

int QL60DialogVirtual::findCellByKeyCode(int code) const
{
    if (code <= 0) return 0;
    for (int i = 0; i < kVirtualCellCount; ++i)
        if (m_cells[i].m_id >= 100 && m_cells[i].m_keyId == code) return i;
    return 0;
}

CString QL60DialogVirtual::statusText() const
{
    const std::string& lang = language();
    const bool chinese = lang == "zh-CN", english = lang == "en-US";
    CString text;
    if (m_mode == VirtualKeyboardMode::Combination) {
        const int count = std::clamp(theModel.m_virtualComboCount, 0, kMaxComboKeys);
        text.Format(chinese ? u"组合键：%s" : english ? u"Combo:%s" : u"키 조합:%s",
                    keyName(theModel.m_virtualComboKeys[0]).GetString());
        for (int i = 1; i < count; ++i) {
            CString more;
            more.Format(u"+%s", keyName(theModel.m_virtualComboKeys[i]).GetString());
            text += more;
        }
    } else {
        text.Format(chinese ? u"单键：%s" : english ? u"Single:%s" : u"단일 매크로:%s",
                    keyName(theModel.m_virtualKey).GetString());
    }
    return text;
}

void QL60DialogVirtual::OnPaint()
{
    CPaintDC dc(this);
    SkinPaint(dc, m_cells, kVirtualCellCount, pictures(), scale(), m_mousePoint, language());
    if (!m_statusEdit.m_hWnd) return;
    // Replaced only when it changes, so the line does not flicker while the pointer moves over the keys.
    const CString status = statusText();
    CString shown;
    m_statusEdit.GetWindowText(shown);
    if (shown != status) m_statusEdit.SetWindowText(status);
}

bool QL60DialogVirtual::pumpFor(DWORD ms, UINT stopAt, bool* quit)
{
    const DWORD t0 = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - t0 <= ms) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::Sleep(1);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The quit belongs to the modal loop around us.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            *quit = true;
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        if (msg.message == stopAt) return true;
    }
    return false;
}

void QL60DialogVirtual::OnLButtonUp(UINT flags, CPoint point)
{
    bool quit = false;
    const bool doubleClick = pumpFor(kClickWaitMs, WM_LBUTTONDBLCLK, &quit);
    if (!doubleClick && !quit && m_hWnd) {
        const int index = SkinFindCell(m_cells, kVirtualCellCount, point);
        if (index >= 0) OnCellClicked(index, m_cells[index].m_id);
    }
    if (m_hWnd) CDialogEx::OnLButtonUp(flags, point);
}

void QL60DialogVirtual::toggleKey(int index)
{
    CSkinCell& cell = m_cells[index];
    const int code = cell.m_keyId;
    cell.m_selected = !cell.m_selected;
    if (m_mode == VirtualKeyboardMode::Combination) {
        int* keys = theModel.m_virtualComboKeys;
        int& count = theModel.m_virtualComboCount;
        count = std::clamp(count, 0, kMaxComboKeys);
        if (cell.m_selected) {
            if (count == kMaxComboKeys)
                cell.m_selected = false;  // the seventh key is refused
            else
                keys[count++] = code;
        } else if (count > 0) {
            int* end = keys + kMaxComboKeys;
            int* found = std::find(keys, keys + count, code);
            if (found != keys + count) {
                std::copy(found + 1, end, found);
                keys[kMaxComboKeys - 1] = 0;
                --count;
            }
        }
    } else {
        const int picked = findCellByKeyCode(theModel.m_virtualKey);
        if (picked > 0) m_cells[picked].m_selected = false;
        theModel.m_virtualKey = cell.m_selected ? code : 0;
    }
    Invalidate(FALSE);
}

void QL60DialogVirtual::OnCellClicked(int index, int id)
{
    if (id >= 100) {
        toggleKey(index);
        return;
    }
    if (id == kVirtualOk)
        OnOK();
    else if (id == kVirtualClose || id == kVirtualCancel)
        OnCancel();
}

void QL60DialogVirtual::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_mode != VirtualKeyboardMode::SingleKey) {
        CDialogEx::OnLButtonDblClk(flags, point);
        return;
    }
    bool quit = false;
    pumpFor(kDoubleClickWaitMs, WM_LBUTTONUP, &quit);
    if (!quit && m_hWnd) {
        const int index = SkinFindCell(m_cells, kVirtualCellCount, point);
        if (index >= 0 && m_cells[index].m_id >= 100) {
            theModel.m_virtualKey = m_cells[index].m_keyId;
            OnOK();
        }
    }
    if (m_hWnd) CDialogEx::OnLButtonDblClk(flags, point);
}

void QL60DialogVirtual::OnEnSetfocusStatusEdit() { m_statusEdit.HideCaret(); }
