#pragma once
// MFC's common-dialog wrappers: the file dialog and the colour dialog.
#include "afxwin.h"
#include "commdlg.h"

class CFileDialog : public CObject {
public:
    // filter: "name|patterns|name|patterns||", as MFC takes it.
    CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr,
                DWORD size = 0, BOOL vistaStyle = TRUE);
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    OPENFILENAMEW m_ofn;

private:
    BOOL m_open;
    CString m_defExt, m_fileName, m_filter, m_path;
    CWnd* m_parent;
};

class CColorDialog : public CObject {
public:
    CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF color) { m_cc.rgbResult = color; }
    CHOOSECOLORW m_cc;

private:
    CWnd* m_parent;
};
