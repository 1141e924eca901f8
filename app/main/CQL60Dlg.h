#pragma once
// The main window: a borderless picture of the connected keyboard with its command buttons, run modally for
// the program's whole interactive life. Opening connects the keyboard (or says why it cannot and closes);
// painting shows the assignments of the current layer and the info text.
#include <afxdialogex.h>
#include <shellapi.h>

#include "CKeyboardModel.h"
#include "MainLayout.h"
#include "MainInfoText.h"
#include "SkinDialog.h"

#define WM_TRAY_NOTIFY (WM_USER + 101)

constexpr UINT IDD_TARVIK_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;
constexpr int IDC_INFO_EDIT = 1001;
constexpr UINT kTrayIconId = 128;
// After the profile open dialog has closed, clicks do nothing for this long.
constexpr UINT_PTR TIMER_UNBLOCK_INPUT = 1;
constexpr UINT kUnblockInputMs = 500;

// Texts of the failed openings (English in every language).
extern const WCHAR kTextNotConnected[];
extern const WCHAR kTextMacMode[];
extern const WCHAR kTextOccupied[];
// A keyboard that opens although the start-up found no picture for it.
extern const WCHAR kTextNotRecognised[];

class CQL60Dlg : public CSkinDialog {
public:
    CQL60Dlg();
    ~CQL60Dlg() override;

    // Index of the first cell with the id, or -1.
    int findCellById(int id) const;
    // Key count of the device type's layout family (0 from 50 up).
    int keyCount() const;

    HICON m_hIcon = nullptr;
    CSkinCell m_cells[kMainCellCount];
    COLORREF m_modeColors[KeyMode::Count] = {};
    NOTIFYICONDATAW m_trayIcon = {};
    CEdit m_infoEdit;

    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnDeviceChange(UINT eventType, DWORD_PTR data);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    const SkinPictureSet& pictures() const override;
    // layoutMainWindow: the cells of the device type's family and the info edit's place and font.
    void BuildCells() override;
    // The click dispatcher's commands, one per cell id (CQL60DlgCommands.cpp).
    void OnCellClicked(int index, int id) override;
    SkinPaintOptions paintOptions() override;

    // Opens the keyboard and reads its version; false after telling the user why not.
    bool OpenKeyboard();
    // Selected looks of the key cells follow the assignments of the current layer.
    void SelectAssignedKeys();
    void UpdateInfoText();
    bool m_editShown = false;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseHover(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnNcMouseLeave();
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnInfoEditSetFocus();
    // Commands, tray and device removal (CQL60DlgCommands.cpp).
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void CycleLanguage();
    // Runs one operation of the progress dialog and tells the user when it failed; its DoModal result.
    INT_PTR RunDeviceOperation(int32_t op);
    void ShowDone();
    void OpenHelp();
    void MinimiseToTray();
    void RemoveTrayIcon();
    // The exit button: the questions, then the end of the window.
    void ExitWithQuestions();
    // The profile file dialog; false when cancelled.
    bool ChooseProfile(bool open, CString* path);
    // Asks for a file and saves the profile there; false when the file could not be written (said).
    bool SaveProfileAs();
    void OpenProfile();
    void ToggleLayer();
    // What a click on a key cell or on the backlight button opens.
    void OnKeyCellClicked(const CSkinCell& cell);
    void OnBacklightClicked();

    bool m_trayIconShown = false;
    // The keyboard went away: the program is ending, nothing more is said.
    bool m_keyboardGone = false;
};
