#pragma once
// MFC's extended dialog: a CDialog with a background colour of its own.
#include "afxwin.h"

class CDialogEx : public CDialog {
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    void SetBackgroundColor(COLORREF color, BOOL repaint = TRUE)
    {
        m_backgroundColor = color;
        if (repaint && m_hWnd) Invalidate();
    }

protected:
    COLORREF m_backgroundColor = CLR_INVALID;
};
