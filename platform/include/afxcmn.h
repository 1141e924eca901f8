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
    UINT m_delay = 0;
    CString m_shown;
};
