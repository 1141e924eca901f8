#pragma once
// The backlight settings panel: the family's keyboard picture with every key framed in its colour, and the
// buttons that colour one key, all keys or marked keys, restore black, read the colours from the keyboard,
// write them to it, and close keeping or dropping the changes. The colours being edited live in m_keyColors;
// the model's m_areaColors take them only on OK and on a Write the keyboard took.
//   IDOK      OK, a Write that succeeded, or Enter (which copies nothing)
//   IDCANCEL  the close button, Cancel, Esc, or a device type without a layout family (the window never shows)
//   -1        a quit message (the keyboard went away) ended the modal loop
#include "KeyPanel.h"
#include "PanelLayout.h"
#include "SkinDialog.h"

#include <cstdint>

constexpr UINT IDD_BACKLIGHT = 134;
constexpr int IDC_BACKLIGHT_EDIT = 1001;

class CQL60DialogBkLightSettings : public CSkinDialog {
    DECLARE_DYNAMIC(CQL60DialogBkLightSettings)

public:
    CQL60DialogBkLightSettings();
    ~CQL60DialogBkLightSettings() override;

    CSkinCell m_cells[kBacklightCellCount];
    KeyColorTable m_keyColors{};
    // The template's edit: bound and hidden, never shown or read.
    CEdit m_edit;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    const SkinPictureSet& pictures() const override;
    // layoutBacklightPanel: the cells of the device type's family.
    void BuildCells() override;
    void OnSkinInit() override;
    void OnCellClicked(int index, int id) override;

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void ChooseKeyColor(int keyId);
    void SetAllKeys();
    void ReadFromKeyboard();
    void WriteToKeyboard();
    void ColourMarkedKeys();
    // Runs the progress dialog for one light operation and says so when the keyboard failed it.
    INT_PTR RunLightOperation(int32_t op);
};
