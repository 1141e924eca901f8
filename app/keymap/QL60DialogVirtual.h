#pragma once
// The on-screen keyboard: a small skinned dialog in which the user picks one key, or a combination of up to
// six keys, with the mouse. It hands its choice over through theModel at every click (m_virtualKey, or
// m_virtualComboKeys and m_virtualComboCount); the opener reads it after IDOK. Opener's protocol: construct
// on the stack, set m_mode, in single-key mode set theModel.m_virtualKey to the key to show as picked,
// DoModal.
#include "SkinDialog.h"
#include "VirtualKeyTable.h"

constexpr UINT IDD_VIRTUAL_KEYBOARD = 139;
constexpr UINT IDC_VIRTUAL_STATUS = 1001;

namespace VirtualKeyboardMode {
enum Value : int { SingleKey = 1, Combination = 2 };
}

class QL60DialogVirtual : public CSkinDialog {
public:
    QL60DialogVirtual();
    ~QL60DialogVirtual() override;

    // The index of the first key cell carrying the hardware code; 0 (the close button, never a key) for none.
    int findCellByKeyCode(int code) const;
    // The status line for the current mode, choice and language.
    CString statusText() const;

    int m_mode = VirtualKeyboardMode::SingleKey;
    CSkinCell m_cells[kVirtualCellCount];
    CEdit m_statusEdit;

protected:
    const SkinPictureSet& pictures() const override;
    void BuildCells() override;
    void OnSkinInit() override;
    void OnCellClicked(int index, int id) override;
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnEnSetfocusStatusEdit();
    DECLARE_MESSAGE_MAP()

private:
    // Pumps the thread's messages for up to `ms` milliseconds; true when a message of kind `stopAt` was
    // dispatched (the wait ends there). A quit message ends the wait and is posted again.
    bool pumpFor(DWORD ms, UINT stopAt, bool* quit);
    void toggleKey(int index);
};
