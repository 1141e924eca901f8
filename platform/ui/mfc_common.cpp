// The common-dialog and common-control wrappers: CFileDialog, CColorDialog, CToolTipCtrl.
#include <afxcmn.h>
#include <afxdlgs.h>

#include "window_internal.h"

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(*init)) return FALSE;
    winport::ui::ensure_gui_thread();
    return TRUE;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : m_ofn{}, m_open(openFileDialog), m_defExt(defExt), m_fileName(fileName), m_filter(filter), m_parent(parent)
{
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = flags;
    m_ofn.lpstrDefExt = m_defExt.GetString();
}

INT_PTR CFileDialog::DoModal()
{
    HWND owner = m_parent ? m_parent->m_hWnd : ::GetActiveWindow();
    auto chosen = winport::ui::file_dialog(owner, m_open != FALSE, std::u16string(m_filter.GetString()),
                                           std::u16string(m_defExt.GetString()), std::u16string(m_fileName.GetString()));
    if (!chosen) return IDCANCEL;
    m_path = chosen->c_str();
    // A save dialog adds the default extension to a name without one, as Windows does.
    if (!m_open && !m_defExt.IsEmpty() && GetFileExt().IsEmpty()) m_path += CString(u".") + m_defExt;
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    int slash = std::max(m_path.ReverseFind(u'/'), m_path.ReverseFind(u'\\'));
    return m_path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    int slash = std::max(m_path.ReverseFind(u'/'), m_path.ReverseFind(u'\\'));
    return slash < 0 ? CString() : m_path.Left(slash);
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_cc{}, m_parent(parent)
{
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.rgbResult = initial;
    m_cc.Flags = flags | CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal()
{
    HWND owner = m_parent ? m_parent->m_hWnd : ::GetActiveWindow();
    // Without CC_RGBINIT the dialog opens on black, as Windows' does.
    auto chosen = winport::ui::color_dialog(owner, (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : RGB(0, 0, 0));
    if (!chosen) return IDCANCEL;
    m_cc.rgbResult = *chosen;
    return IDOK;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, u"", WS_POPUP | style, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr,
                          nullptr);
}

CToolTipCtrl::Tool* CToolTipCtrl::find(HWND hwnd, UINT_PTR id)
{
    for (Tool& t : m_tools)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

const CToolTipCtrl::Tool* CToolTipCtrl::find(HWND hwnd, UINT_PTR id) const
{
    for (const Tool& t : m_tools)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect, UINT_PTR id)
{
    if (!wnd) return FALSE;
    Tool t{wnd->m_hWnd, id, rect ? CRect(*rect) : CRect(), CString(text)};
    if (Tool* old = find(t.hwnd, id))
        *old = t;
    else
        m_tools.push_back(t);
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    if (!wnd) return;
    for (auto it = m_tools.begin(); it != m_tools.end(); ++it)
        if (it->hwnd == wnd->m_hWnd && it->id == id) {
            m_tools.erase(it);
            return;
        }
}

// A new text for the tool under the pointer shows at once, as Windows updates a tip that is up.
void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR id)
{
    Tool* t = wnd ? find(wnd->m_hWnd, id) : nullptr;
    if (!t) return;
    t->text = text;
    if (!m_active || t->hwnd != m_mouseWnd) return;
    RECT r = t->rect;
    if (t->rect.IsRectNull()) ::GetClientRect(t->hwnd, &r);
    if (::PtInRect(&r, m_mousePoint)) show(t->text, m_mouseScreen);
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR id) const
{
    const Tool* t = wnd ? find(wnd->m_hWnd, id) : nullptr;
    text = t ? t->text : CString();
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect)
{
    if (Tool* t = wnd ? find(wnd->m_hWnd, id) : nullptr) t->rect = *rect;
}

void CToolTipCtrl::Activate(BOOL activate)
{
    m_active = activate != FALSE;
    if (!m_active) show(CString(), POINT{0, 0});
}

void CToolTipCtrl::show(const CString& text, POINT screen)
{
    if (text == m_shown) return;
    m_shown = text;
    winport::ui::show_tooltip(std::u16string(text.GetString()), screen, m_maxWidth, m_textColor, m_bkColor);
}

// Windows' tooltips default to the system's info colours: black on light yellow.
void CToolTipCtrl::SetTipTextColor(COLORREF color) { m_textColor = color; }
void CToolTipCtrl::SetTipBkColor(COLORREF color) { m_bkColor = color; }
COLORREF CToolTipCtrl::GetTipTextColor() const { return m_textColor == CLR_INVALID ? RGB(0, 0, 0) : m_textColor; }
COLORREF CToolTipCtrl::GetTipBkColor() const { return m_bkColor == CLR_INVALID ? RGB(255, 255, 225) : m_bkColor; }

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    int old = m_maxWidth;
    m_maxWidth = width;
    return old;
}

void CToolTipCtrl::RelayEvent(LPMSG msg)
{
    if (!msg) return;
    bool mouse = msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP ||
                 msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONUP || msg->message == WM_MOUSELEAVE;
    if (!mouse) return;
    CString text;
    if (msg->message == WM_MOUSEMOVE) {
        m_mouseWnd = msg->hwnd;
        m_mousePoint = POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        m_mouseScreen = msg->pt;
    } else if (msg->message == WM_MOUSELEAVE) {
        m_mouseWnd = nullptr;
    }
    if (m_active && msg->message == WM_MOUSEMOVE) {
        POINT p = m_mousePoint;
        for (const Tool& t : m_tools) {
            if (t.hwnd != msg->hwnd) continue;
            RECT r = t.rect;
            if (t.rect.IsRectNull()) ::GetClientRect(t.hwnd, &r);
            if (::PtInRect(&r, p)) {
                text = t.text;
                break;
            }
        }
    }
    show(text, msg->pt);
}
