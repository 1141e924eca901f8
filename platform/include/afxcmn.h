#pragma once
// MFC's common-control wrappers: the tooltip control.
#include "afxwin.h"
#include "commctrl.h"

#include <vector>

// Tooltips for areas of windows. RelayEvent takes the owner's mouse messages (from PreTranslateMessage)
// and shows the tip of the tool under the mouse.
class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR id = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR id = 0) const;
    void SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect);
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    void Activate(BOOL activate);
    void RelayEvent(LPMSG msg);
    int SetMaxTipWidth(int width);
    void SetDelayTime(UINT delay) { m_delay = delay; }
    void SetDelayTime(DWORD, int delay) { m_delay = static_cast<UINT>(delay); }
    // The tip's colours; until set, the system's tooltip colours.
    void SetTipTextColor(COLORREF color);
    void SetTipBkColor(COLORREF color);
    COLORREF GetTipTextColor() const;
    COLORREF GetTipBkColor() const;
    // The text shown now (empty when no tip is up).
    const CString& ShownText() const { return m_shown; }

private:
    struct Tool {
        HWND hwnd;
        UINT_PTR id;
        CRect rect;
        CString text;
    };
    Tool* find(HWND hwnd, UINT_PTR id);
    const Tool* find(HWND hwnd, UINT_PTR id) const;
    std::vector<Tool> m_tools;
    bool m_active = true;
    int m_maxWidth = -1;
    void show(const CString& text, POINT screen);
    UINT m_delay = 0;
    CString m_shown;
    COLORREF m_textColor = CLR_INVALID;
    COLORREF m_bkColor = CLR_INVALID;
    // Where the last relayed mouse move was (client point of m_mouseWnd); m_mouseWnd is null after a leave.
    HWND m_mouseWnd = nullptr;
    POINT m_mousePoint{0, 0};
    POINT m_mouseScreen{0, 0};
};
