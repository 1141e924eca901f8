#include "CQL60Dlg.h"

#include "CQL60App.h"
#include "DeviceOps.h"
#include "KeymapPictures.h"

#include <afxcmn.h>

#include <mutex>

const WCHAR kTextNotConnected[] = u"Keyboard is not connected!";
const WCHAR kTextMacMode[] =
    u"Keyboard is not connected;Keyboard may be in Mac system mode, please switch to Win system mode and reopen the "
    u"programming software (Switching operation:Fn+LAlt long pressed for 3 seconds,Windows/indicator flashes once, "
    u"Mac/indicator flashes twice)";
const WCHAR kTextOccupied[] =
    u"The keyboard is occupied by other software. Please close other software first and then open it again.";
// The keyboard's node exists but this user may not open it: on Linux the udev rule that gives the logged-in user
// the keyboard's configuration interface is missing.
const WCHAR kTextNoPermissionKo[] =
    u"키보드 설정 인터페이스를 열 권한이 없습니다. 키보드용 udev 규칙(70-tarvik-keyboard.rules)을 "
    u"/etc/udev/rules.d/에 설치한 뒤 키보드를 다시 연결하고 프로그램을 다시 실행하십시오.";
const WCHAR kTextNoPermissionZh[] =
    u"没有打开键盘配置接口的权限。请将键盘的 udev 规则 (70-tarvik-keyboard.rules) 安装到 /etc/udev/rules.d/，"
    u"然后重新连接键盘并重新打开程序。";
const WCHAR kTextNoPermissionEn[] =
    u"You are not permitted to open the keyboard's configuration interface. Install the keyboard's udev rule "
    u"(70-tarvik-keyboard.rules) in /etc/udev/rules.d/, then reconnect the keyboard and start the program again.";
const WCHAR kTextNotRecognised[] =
    u"The keyboard was not recognised when the program started. Please start the program again.";

namespace {

constexpr COLORREF kColorKey = RGB(0, 0, 255);
// The library writes the version as 62 characters without a terminator.
constexpr int kVersionChars = 62;

// Template 102: a visible popup holding the info text, a multi-line read-only edit without border or scroll
// bars (the main window places it itself).
const AFX_DLGITEM kMainItems[] = {
    {u"EDIT", u"", IDC_INFO_EDIT, WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0, 0, 100, 40},
};
const AFX_DLGTEMPLATE kMainTemplate = {WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 300, u"Tarvik", kMainItems, 1};

int32_t truncate(long double v) { return static_cast<int32_t>(v); }

}  // namespace

BEGIN_MESSAGE_MAP(CQL60Dlg, CSkinDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    // WM_NCHITTEST, WM_LBUTTONUP, WM_CTLCOLOR and WM_ERASEBKGND: the skinned-dialog handlers.
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_NCMOUSELEAVE()
    ON_WM_SETFOCUS()
    ON_EN_SETFOCUS(IDC_INFO_EDIT, OnInfoEditSetFocus)
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
    ON_WM_DEVICECHANGE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CQL60Dlg::CQL60Dlg()
    : CSkinDialog(IDD_TARVIK_DIALOG, nullptr, m_cells, kMainCellCount,
                  Parameters{kColorKey, false, SkinCaptionScaling::LabelsPlusOne, SkinRectScaling::All})
{
    static std::once_flag registered;
    std::call_once(registered, [] { AfxRegisterDialogTemplate(IDD_TARVIK_DIALOG, &kMainTemplate); });
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CQL60Dlg::~CQL60Dlg() = default;

void CQL60Dlg::DoDataExchange(CDataExchange* dx)
{
    CSkinDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_INFO_EDIT, m_infoEdit);
}

const SkinPictureSet& CQL60Dlg::pictures() const { return theApp.m_mainSkin; }

int CQL60Dlg::findCellById(int id) const
{
    for (int i = 0; i < kMainCellCount; ++i)
        if (m_cells[i].m_id == id) return i;
    return -1;
}

int CQL60Dlg::keyCount() const { return keyCountOf(layoutFamilyOf(theModel.m_deviceType)); }

bool CQL60Dlg::OpenKeyboard()
{
    if (!theModel.m_hwi.__createDev()) {
        const bool mac = theModel.m_deviceType == 0 && theModel.m_hwi.DetectDeviceForMac() > 0;
        AfxMessageBox(mac ? kTextMacMode : kTextNotConnected, MB_OK);
        OnOK();
        return false;
    }
    WCHAR version[kVersionChars + 2] = {};
    const bool read = theModel.m_hwi.ReadKeyboardVersion(version);
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    version[kVersionChars] = 0;
    if (!read) {
        // Found, but refused to this user (what to do about it, in the current language), or held by another
        // program.
        LPCWSTR noPermission =
            DevopsText(theModel.m_language, kTextNoPermissionKo, kTextNoPermissionZh, kTextNoPermissionEn);
        AfxMessageBox(error == ERROR_ACCESS_DENIED ? noPermission : kTextOccupied, MB_OK);
        OnOK();
        return false;
    }
    return true;
}

BOOL CQL60Dlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_trayIconShown = false;
    m_keyboardGone = false;
    // The device operation dialogs draw from the application's pictures.
    DevopsSetPictures(&theApp.m_progressSkin, &theApp.m_firmwareSkin);
    KeymapSetPagePictures(theApp.m_keyMapPageSkins, &theApp.m_scrollBarSkin);
    KeymapSetVirtualPictures(&theApp.m_virtualSkin);
    if (!OpenKeyboard()) return TRUE;
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // A keyboard that opens although start-up loaded no picture for it (plugged in after the retries, or a
    // type without pictures): there is nothing to size or draw the window from.
    const SkinPictureSet& skin = pictures();
    if (!skin.m_base.m_hObject || !skin.m_hover.m_hObject || !skin.m_selected.m_hObject ||
        layoutFamilyOf(theModel.m_deviceType) == LayoutFamily::None) {
        AfxMessageBox(kTextNotRecognised, MB_OK);
        OnOK();
        return TRUE;
    }

    theModel.m_uiScale = SkinScaleFactor(::GetSystemMetrics(SM_CYSCREEN));
    SetUpWindow();
    BuildCells();
    SkinScaleCells(m_cells, kMainCellCount, scale(), m_parameters.captions, m_parameters.rects);

    int top = findCellById(77), fnButton = findCellById(97);
    if (top >= 0) m_cells[top].m_selected = true;
    if (fnButton >= 0) m_cells[fnButton].m_selected = false;

    // Every start shows the factory assignments, not those stored in the keyboard.
    theModel.m_currentLevel = 0;
    theModel.resetToDefaults();
    theModel.m_configDirty = 0;
    theModel.m_inputBlocked = 0;

    m_trayIcon = NOTIFYICONDATAW{};
    m_trayIcon.cbSize = sizeof(m_trayIcon);
    m_trayIcon.hWnd = m_hWnd;
    m_trayIcon.uID = kTrayIconId;
    m_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_trayIcon.uCallbackMessage = WM_TRAY_NOTIFY;
    m_trayIcon.hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    const char16_t tip[] = u"Tarvik";
    std::copy(std::begin(tip), std::end(tip), m_trayIcon.szTip);

    std::copy(std::begin(kModeColors), std::end(kModeColors), m_modeColors);
    return TRUE;
}

void CQL60Dlg::BuildCells()
{
    MainLayout layout;
    if (!buildMainLayout(theModel.m_deviceType, layout)) return;
    SkinCellsFromLayout(layout.cells, m_cells, kMainCellCount);

    const long double s = scale();
    const CellRect& e = layout.infoEdit;
    const int x = truncate(e.left * s), x2 = truncate(e.right * s);
    const int y = truncate(e.top * s) + layout.editShiftAfterScale;
    const int y2 = truncate(e.bottom * s) + layout.editShiftAfterScale;
    m_infoEdit.MoveWindow(x, y, x2 - x, y2 - y, TRUE);
    // No 1 added here, unlike the labels; past the last font the largest one.
    m_infoEdit.SetFont(SkinFont(truncate(13 * s)), TRUE);
}

void CQL60Dlg::SelectAssignedKeys()
{
    for (CSkinCell& c : m_cells)
        if (c.m_id >= 100) c.m_selected = keyModeOf(theModel, c.m_keyId, theModel.m_currentLevel) > KeyMode::NotSet;
}

SkinPaintOptions CQL60Dlg::paintOptions()
{
    SkinPaintOptions options;
    const float s = scale();
    options.afterCellLook = [this, s](CDC& picture, const CSkinCell& c) {
        if (c.m_keyId <= 0) return;
        const int32_t mode = keyModeOf(theModel, c.m_keyId, theModel.m_currentLevel);
        if (modeHasBar(mode)) picture.FillSolidRect(modeBarRect(c.m_rect, s), m_modeColors[mode]);
    };
    return options;
}

void CQL60Dlg::UpdateInfoText()
{
    if (!m_infoEdit.m_hWnd) return;
    const CString text = infoText(m_cells, kMainCellCount, keyCount(), theModel, m_mousePoint);
    CString shown;
    m_infoEdit.GetWindowText(shown);
    // Written only when it really changes: every hover repaints.
    if (text != shown) m_infoEdit.SetWindowText(text);
}

void CQL60Dlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        const int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }
    SelectAssignedKeys();
    CSkinDialog::OnPaint();
    if (!m_editShown && m_infoEdit.m_hWnd) {
        // The layer leaves a control created under the still hidden dialog hidden until it is shown again.
        m_infoEdit.ShowWindow(SW_SHOW);
        m_editShown = true;
    }
    UpdateInfoText();
}

HCURSOR CQL60Dlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CQL60Dlg::OnMouseMove(UINT flags, CPoint point) { CSkinDialog::OnMouseMove(flags, point); }

void CQL60Dlg::OnMouseHover(UINT flags, CPoint point) { CSkinDialog::OnMouseHover(flags, point); }

void CQL60Dlg::OnMouseLeave() { CSkinDialog::OnMouseLeave(); }

void CQL60Dlg::OnNcMouseLeave() { CSkinDialog::OnNcMouseLeave(); }

void CQL60Dlg::OnSetFocus(CWnd* old) { CSkinDialog::OnSetFocus(old); }

void CQL60Dlg::OnInfoEditSetFocus() { m_infoEdit.HideCaret(); }
