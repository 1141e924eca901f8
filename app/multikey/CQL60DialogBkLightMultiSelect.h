#pragma once
// The multi-key colour dialog: the user marks keys on the family's picture and picks one colour for them.
// Opener's protocol, all through theModel: clear m_multiKeyMask, fill m_multiKeyColors, DoModal; on IDOK
// with m_colorPicked, give every key whose mask byte is set the colour m_multiKeyColor.
//   IDOK      a colour was picked (m_colorPicked), or Enter without a pick
//   IDCANCEL  the close button, Esc, or a device type without a layout family (the window never shows)
#include "KeyPanel.h"
#include "MultiKeyLayout.h"
#include "SkinDialog.h"

constexpr UINT IDD_MULTIKEY = 138;

class CQL60DialogBkLightMultiSelect : public CSkinDialog {
    DECLARE_DYNAMIC(CQL60DialogBkLightMultiSelect)

public:
    CQL60DialogBkLightMultiSelect();
    ~CQL60DialogBkLightMultiSelect() override;

    CSkinCell m_cells[kMultiKeyCellCount];
    KeyColorTable m_keyColors{};
    // A colour was chosen in the colour dialog during this run: Enter ends the dialog with IDOK too, and the
    // marked keys must then keep their colours.
    bool m_colorPicked = false;

protected:
    const SkinPictureSet& pictures() const override;
    // layoutMultiKeyPanel: the cells of the device type's family.
    void BuildCells() override;
    void OnSkinInit() override;
    void OnCellClicked(int index, int id) override;

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
