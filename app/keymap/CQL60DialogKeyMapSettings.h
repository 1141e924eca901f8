#pragma once
// The key assignment panel: gives one key slot (theModel.m_currentKey on layer m_currentLevel) its assignment
// on one of seven pages. It edits copies and writes theModel only from its OK cell; the opener reads the modal
// result (IDOK: the slot changed).
#include <afxcmn.h>

#include "CKeyList.h"
#include "CSkinScrollBar.h"
#include "KeyMapCells.h"
#include "SkinDialog.h"

#include <cstdint>

constexpr UINT IDD_KEYMAP_SETTINGS = 129;
constexpr UINT IDC_KEYMAP_NUMBER_EDIT = 1001;
constexpr UINT IDC_KEYMAP_DELAY_EDIT = 1002;
constexpr UINT IDC_KEYMAP_LIST_EDIT = 1003;
constexpr UINT IDC_KEYMAP_COMBO_EDIT = 1005;
constexpr UINT IDC_KEYMAP_NAME_SCROLL = 1006;
constexpr UINT IDC_KEYMAP_STEP_SCROLL = 1007;
// The pending click of the double-click wait.
constexpr UINT_PTR TIMER_KEYMAP_CLICK = 300;
constexpr UINT kKeyMapDoubleClickWaitMs = 200;

// The page shown, 1 to 7; page p has tab cell 89 + p.
namespace KeyMapPage {
enum Value : int32_t {
    SingleOrCombo = 1,
    Macro = 2,
    Emulation = 3,
    Multimedia = 4,
    Mouse = 5,
    Function = 6,
    Power = 7,
};
}

class CQL60DialogKeyMapSettings : public CDialogEx {
public:
    CQL60DialogKeyMapSettings();
    ~CQL60DialogKeyMapSettings() override;

    // Index in m_cells of the first cell with the id, -1 for none.
    int findCellById(int id) const;
    // Invalidates the cells from the first id's cell on, last - first + 1 of them in array order (-1: the first
    // alone).
    void invalidateCells(int firstId, int lastId);
    // Shows page index + 1 (index 0 to 6).
    void selectPage(int pageIndex);

    CSkinCell m_cells[kKeyMapCellCount];
    CPoint m_mousePoint{0, 0};
    int32_t m_page = KeyMapPage::SingleOrCombo;
    const SkinPictureSet* m_pageSkin = nullptr;
    bool m_nameEditOpen = false;
    int64_t m_lastEventTime = 0;
    HWND m_hookWnd = nullptr;
    CToolTipCtrl m_toolTip;
    CKeyList m_comboNameList;
    CKeyList m_comboKeyList;
    CKeyList m_macroNameList;
    CKeyList m_macroStepList;
    CKeyList m_emuNameList;
    CKeyList m_emuKeyList;
    int32_t m_singleKey = -1;
    int32_t m_singleMode = 1;
    int32_t m_capturingSingle = 0;
    int32_t m_capturingCombo = 0;
    int32_t m_delayEditOpen = 0;
    int32_t m_lastKeyEvent = -1;
    BYTE m_keyDown[256] = {};
    int32_t m_recordingMacro = 0;
    int32_t m_menuRowCell = -1;
    int32_t m_recordingEmu = 0;
    int32_t m_chosenMedia = -1;
    int32_t m_chosenMouse = -1;
    int32_t m_chosenFunction = -1;
    int32_t m_chosenPower = -1;
    CEdit m_numberEdit;
    CEdit m_delayEdit;
    CEdit m_listEdit;
    CEdit m_comboEdit;
    CSkinScrollBar m_nameScroll;
    CSkinScrollBar m_stepScroll;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnEnSetfocusComboEdit();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnEnChangeNumberEdit();
    afx_msg void OnEnChangeDelayEdit();
    afx_msg void OnEnKillfocusListEdit();
    afx_msg LRESULT OnHookKeyEvent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    float scale() const;
    // Page 1's picture at the scale; the template's size without it.
    CSize windowSize() const;
    bool onPageShown(const CSkinCell& cell) const;
    // Fills the list editors from theModel's predefined lists and shows the slot's current assignment.
    void loadSlot();
    void buildCellsAndScale();
    void placeEdits();
    // Texts and selections that follow the page's state, just before a paint.
    void refreshPageContents();
    void setEditNumber(CEdit& edit, int32_t value);
    void showSingleChoice(bool single);

    // Closes the in-place list editor, keeping what it holds.
    void commitListEdit();
    // Stops whichever keystroke capture runs.
    void stopCaptures();
    // Removes the hook and clears the capture flags without touching the lists (the dialog is going away).
    void endCaptures();

    // The action of one click (after the double-click wait), at a client point.
    void handleClick(CPoint point);
    int clickedCell(CPoint point) const;
    void chooseFunction(int index, int first, int last, int32_t& chosen);
    void runVirtualKeyboardSingle();
    void runVirtualKeyboardCombo();
    void restoreDefault();
    void clearAssignment();
    void storeAssignment();
    int32_t hardwareCodeOfKey(int32_t keyCode) const;
    int32_t keyCodeOfHardware(int32_t hwCode) const;

    // Lists: the copies kept in step, the row clicks, New and Delete, the in-place editor.
    CKeyList* nameListOfPage();
    CKeyList* editorListOfPage();
    void writeBack();
    void loadEditorList();
    void clickNameRow(int id, int firstId);
    void clickStepRow(int id, int firstId, bool macro);
    void newEntry();
    void deleteEntry();
    void openListEdit(int cellId, int row, const CString& text, bool delayRow);
    void resetStepBar();

    // Captures (the hook is installed exactly while one runs).
    bool captureRunning() const;
    void startSingleCapture();
    void startComboCapture();
    void startMacroRecording();
    void startEmuRecording();
    void showCaptureLabels(int buttonId, int idleLabel, int runLabel, bool running);
    // After the steps were edited during a recording; returns the rows it removed.
    int keepHeldKeysPaired();
    bool pressRowPending(int vk) const;

    // Macro options and the steps' popup menu.
    void choosePlayMode(int id);
    void useAutomaticDelay();
    void useRecordedDelays();
    void runStepCommand(UINT command);

    // The in-place editor's target: which list and the absolute index it was opened on (-1 closed).
    CKeyList* m_listEditList = nullptr;
    int m_listEditIndex = -1;
    // The absolute step index the popup menu was opened on.
    int m_menuRowIndex = -1;

    // A click waiting for the double-click time: at most one; released in arrival order.
    bool m_clickPending = false;
    CPoint m_pendingPoint{0, 0};
    int m_cellsBuilt = 0;
};
