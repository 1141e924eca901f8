#include "CQL60DialogBkLightSettings.h"

#include "CKeyboardModel.h"
#include "CQL60DialogBkLightMultiSelect.h"
#include "CQL60DialogProgress.h"
#include "DeviceOps.h"

#include <afxdlgs.h>

#include <algorithm>
#include <cstring>
#include <mutex>

IMPLEMENT_DYNAMIC(CQL60DialogBkLightSettings, CDialogEx)

BEGIN_MESSAGE_MAP(CQL60DialogBkLightSettings, CSkinDialog)
    ON_WM_PAINT()
    // WM_NCHITTEST, WM_LBUTTONUP and WM_ERASEBKGND: the skinned-dialog handlers.
END_MESSAGE_MAP()

namespace {

// Template 134: a popup with a system menu holding the edit 1001; the initialisation sizes it to its picture.
const AFX_DLGITEM kItems[] = {
    {u"EDIT", u"", IDC_BACKLIGHT_EDIT, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 100, 7, 40, 14},
};
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 316, 183, u"", kItems, 1};

const CSkinDialog::Parameters kParameters = {kPanelColorKey, true, SkinCaptionScaling::Labels, SkinRectScaling::All};

const WCHAR kCaption[] = u"Tarvik";
constexpr int kLastFont = 49;
constexpr int kEditFont = 13;

static_assert(sizeof(KeyColorTable) == sizeof(theModel.m_areaColors), "one entry per key ID");

void copyColors(const int32_t (*from)[3], int32_t (*to)[3]) { std::memcpy(to, from, sizeof(KeyColorTable)); }

}  // namespace

CQL60DialogBkLightSettings::CQL60DialogBkLightSettings()
    : CSkinDialog(IDD_BACKLIGHT, nullptr, m_cells, kBacklightCellCount, kParameters)
{
    static std::once_flag registered;
    std::call_once(registered, [] { AfxRegisterDialogTemplate(IDD_BACKLIGHT, &kTemplate); });
}

CQL60DialogBkLightSettings::~CQL60DialogBkLightSettings() = default;

void CQL60DialogBkLightSettings::DoDataExchange(CDataExchange* dx)
{
    CSkinDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BACKLIGHT_EDIT, m_edit);
}

const SkinPictureSet& CQL60DialogBkLightSettings::pictures() const { return BacklightPictures(); }

void CQL60DialogBkLightSettings::BuildCells()
{
    BacklightCells layout;
    if (buildBacklightPanel(theModel.m_deviceType, layout)) SkinCellsFromLayout(layout.data(), m_cells, kBacklightCellCount);
}

void CQL60DialogBkLightSettings::OnSkinInit()
{
    // Without a family there are no keys and no picture to size the window from: it never shows.
    if (layoutFamilyOf(theModel.m_deviceType) == LayoutFamily::None || !pictures().m_base.m_hObject) {
        EndDialog(IDCANCEL);
        return;
    }
    for (CSkinCell& c : m_cells)
        if (c.m_isLabel) c.m_fontSize = std::min(c.m_fontSize, kLastFont);
    if (m_edit.m_hWnd) {
        m_edit.ShowWindow(SW_HIDE);
        m_edit.SetFont(SkinFont(kEditFont), TRUE);
    }
    copyColors(theModel.m_areaColors, m_keyColors);
}

void CQL60DialogBkLightSettings::OnCellClicked(int index, int id)
{
    const CSkinCell& cell = m_cells[index];
    if (isKeyCellId(id)) {
        if (cell.m_keyId > 0 && cell.m_keyId <= kMaxKeyId) ChooseKeyColor(cell.m_keyId);
        return;
    }
    switch (id) {
    case kBacklightClose:
    case kBacklightCancel: OnCancel(); break;
    case kBacklightRead: ReadFromKeyboard(); break;
    case kBacklightDefault:
        std::memset(m_keyColors, 0, sizeof(m_keyColors));
        Invalidate(FALSE);
        break;
    case kBacklightWrite: WriteToKeyboard(); break;
    case kBacklightOk:
        copyColors(m_keyColors, theModel.m_areaColors);
        OnOK();
        break;
    case kBacklightSetAll: SetAllKeys(); break;
    case kBacklightMultiKey: ColourMarkedKeys(); break;
    default: break;
    }
}

void CQL60DialogBkLightSettings::ChooseKeyColor(int keyId)
{
    const COLORREF current = KeyColorRef(m_keyColors[keyId]);
    CColorDialog dlg;
    dlg.m_cc.Flags |= CC_RGBINIT | CC_FULLOPEN;
    dlg.m_cc.rgbResult = current;
    if (dlg.DoModal() != IDOK || dlg.GetColor() == current) return;
    StoreKeyColor(dlg.GetColor(), m_keyColors[keyId]);
    Invalidate(FALSE);
}

void CQL60DialogBkLightSettings::SetAllKeys()
{
    CColorDialog dlg;
    dlg.m_cc.Flags |= CC_RGBINIT | CC_FULLOPEN;
    if (dlg.DoModal() != IDOK) return;
    for (auto& rgb : m_keyColors) StoreKeyColor(dlg.GetColor(), rgb);
    Invalidate(FALSE);
}

INT_PTR CQL60DialogBkLightSettings::RunLightOperation(int32_t op)
{
    CQL60DialogProgress dlg;
    dlg.m_op = op;
    const INT_PTR result = dlg.DoModal();
    // -1: a quit ended the loop (the keyboard went away, which the main window says); the program is ending.
    if (result == IDPROGRESS_FAILED && m_hWnd)
        MessageBox(ProgressFailureText(op, theModel.m_language), kCaption, MB_OK | MB_ICONEXCLAMATION);
    return result;
}

void CQL60DialogBkLightSettings::ReadFromKeyboard()
{
    // A failed read leaves the model as it was, so the colours being edited stay.
    if (RunLightOperation(ProgressOp::ReadLight) == IDOK) copyColors(theModel.m_areaColors, m_keyColors);
    if (m_hWnd) Invalidate(FALSE);
}

void CQL60DialogBkLightSettings::WriteToKeyboard()
{
    // The worker sends the model's colours. If the keyboard does not take them the panel stays open with the
    // colours being edited, and the model keeps its own, so that Cancel still drops the changes.
    KeyColorTable before;
    copyColors(theModel.m_areaColors, before);
    copyColors(m_keyColors, theModel.m_areaColors);
    if (RunLightOperation(ProgressOp::WriteLight) == IDOK) {
        OnOK();
        return;
    }
    copyColors(before, theModel.m_areaColors);
    if (m_hWnd) Invalidate(FALSE);
}

void CQL60DialogBkLightSettings::ColourMarkedKeys()
{
    std::memset(theModel.m_multiKeyMask, 0, sizeof(theModel.m_multiKeyMask));
    copyColors(m_keyColors, theModel.m_multiKeyColors);
    CQL60DialogBkLightMultiSelect dlg;
    // Enter ends the dialog with IDOK without a colour picked: the marked keys then keep theirs.
    if (dlg.DoModal() == IDOK && dlg.m_colorPicked) {
        for (int k = 0; k < kKeyColorEntries; ++k)
            if (theModel.m_multiKeyMask[k]) std::memcpy(m_keyColors[k], theModel.m_multiKeyColor, sizeof(m_keyColors[k]));
    }
    if (m_hWnd) Invalidate(FALSE);
}

void CQL60DialogBkLightSettings::OnPaint()
{
    CPaintDC dc(this);
    PaintKeyPanel(dc, m_cells, kBacklightCellCount, pictures(), scale(), m_mousePoint, language(), m_keyColors);
}
