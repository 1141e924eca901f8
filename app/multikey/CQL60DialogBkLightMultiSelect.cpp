#include "CQL60DialogBkLightMultiSelect.h"

#include "CKeyboardModel.h"

#include <afxdlgs.h>

#include <cstring>
#include <mutex>

IMPLEMENT_DYNAMIC(CQL60DialogBkLightMultiSelect, CDialogEx)

BEGIN_MESSAGE_MAP(CQL60DialogBkLightMultiSelect, CSkinDialog)
    ON_WM_PAINT()
    // WM_NCHITTEST, WM_LBUTTONUP and WM_ERASEBKGND: the skinned-dialog handlers.
END_MESSAGE_MAP()

namespace {

// Template 138: a popup with a system menu and no controls; the initialisation sizes it to its picture.
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 316, 183, u"", nullptr, 0};

const CSkinDialog::Parameters kParameters = {kPanelColorKey, true, SkinCaptionScaling::Labels, SkinRectScaling::All};

}  // namespace

CQL60DialogBkLightMultiSelect::CQL60DialogBkLightMultiSelect()
    : CSkinDialog(IDD_MULTIKEY, nullptr, m_cells, kMultiKeyCellCount, kParameters)
{
    static std::once_flag registered;
    std::call_once(registered, [] { AfxRegisterDialogTemplate(IDD_MULTIKEY, &kTemplate); });
}

CQL60DialogBkLightMultiSelect::~CQL60DialogBkLightMultiSelect() = default;

const SkinPictureSet& CQL60DialogBkLightMultiSelect::pictures() const { return MultiKeyPictures(); }

void CQL60DialogBkLightMultiSelect::BuildCells()
{
    MultiKeyCells layout;
    if (buildMultiKeyPanel(theModel.m_deviceType, layout)) SkinCellsFromLayout(layout.data(), m_cells, kMultiKeyCellCount);
}

void CQL60DialogBkLightMultiSelect::OnSkinInit()
{
    // Without a family there are no keys to mark and no picture to size the window from: it never shows.
    if (layoutFamilyOf(theModel.m_deviceType) == LayoutFamily::None || !pictures().m_base.m_hObject) {
        EndDialog(IDCANCEL);
        return;
    }
    static_assert(sizeof(m_keyColors) == sizeof(theModel.m_multiKeyColors), "one entry per key ID");
    std::memcpy(m_keyColors, theModel.m_multiKeyColors, sizeof(m_keyColors));
}

void CQL60DialogBkLightMultiSelect::OnCellClicked(int index, int id)
{
    CSkinCell& cell = m_cells[index];
    if (isKeyCellId(id) && cell.m_keyId > 0 && cell.m_keyId <= kMaxKeyId) {
        cell.m_selected = !cell.m_selected;
        theModel.m_multiKeyMask[cell.m_keyId] = cell.m_selected ? 1 : 0;
        Invalidate(FALSE);
        return;
    }
    switch (id) {
    case kMultiKeyClose: OnCancel(); break;
    case kMultiKeyColor: {
        CColorDialog dlg(0, CC_RGBINIT | CC_FULLOPEN);
        if (dlg.DoModal() != IDOK) break;
        StoreKeyColor(dlg.GetColor(), theModel.m_multiKeyColor);
        m_colorPicked = true;
        OnOK();
        break;
    }
    default: break;
    }
}

void CQL60DialogBkLightMultiSelect::OnPaint()
{
    CPaintDC dc(this);
    PaintKeyPanel(dc, m_cells, kMultiKeyCellCount, pictures(), scale(), m_mousePoint, language(), m_keyColors);
}
