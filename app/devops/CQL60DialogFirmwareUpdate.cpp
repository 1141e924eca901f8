#include "CQL60DialogFirmwareUpdate.h"

#include "CKeyboardModel.h"
#include "DeviceWorkers.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CQL60DialogFirmwareUpdate, CSkinDialog)
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONUP()
    ON_EN_SETFOCUS(IDC_PATH_EDIT, OnEnSetfocusPathEdit)
    ON_WM_CTLCOLOR()
    ON_EN_SETFOCUS(IDC_VERSION_EDIT, OnEnSetfocusVersionEdit)
    ON_MESSAGE(WM_HWI_PROGRESS, OnHwiProgress)
    ON_MESSAGE(WM_HWI_DONE, OnHwiDone)
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kLabelColor = RGB(200, 200, 200);
constexpr COLORREF kEditTextColor = RGB(255, 111, 0);
constexpr COLORREF kEditBackColor = RGB(20, 20, 20);
constexpr int kVersionChars = 62;
// WM_HWI_PROGRESS runs from 1 to 150 during a download.
constexpr int kProgressSteps = 150;

// Two borderless read-only edits; the initialisation places them on the picture.
const AFX_DLGITEM kItems[] = {
    {u"EDIT", u"", IDC_VERSION_EDIT, ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 120, 14},
    {u"EDIT", u"", IDC_PATH_EDIT, ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 10, 30, 120, 14},
};
const AFX_DLGTEMPLATE kTemplate = {WS_POPUP | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 474, 297, u"", kItems, 2};

const CSkinDialog::Parameters kParameters = {RGB(0, 0, 255), true, SkinCaptionScaling::Labels, SkinRectScaling::All};

int32_t truncate(long double v) { return static_cast<int32_t>(v); }

}  // namespace

CQL60DialogFirmwareUpdate::CQL60DialogFirmwareUpdate()
    : CSkinDialog(IDD_FIRMWARE_UPDATE, nullptr, m_cells, kDevopsCellCount, kParameters)
{
    static const bool registered = (AfxRegisterDialogTemplate(IDD_FIRMWARE_UPDATE, &kTemplate), true);
    (void)registered;
}

CQL60DialogFirmwareUpdate::~CQL60DialogFirmwareUpdate() { waitForDownload(); }

INT_PTR CQL60DialogFirmwareUpdate::DoModal()
{
    INT_PTR result = CSkinDialog::DoModal();
    // Only a quit ends the loop during a download; the thread still uses the device object of theModel.
    waitForDownload();
    return result;
}

void CQL60DialogFirmwareUpdate::waitForDownload()
{
    if (!m_download) return;
    ::WaitForSingleObject(m_download->m_hThread, INFINITE);
    delete m_download;
    m_download = nullptr;
}

FirmwareVersion CQL60DialogFirmwareUpdate::keyboardVersion() const
{
    FirmwareVersion v;
    v.major = static_cast<uint32_t>(m_versionMajor);
    v.minor = static_cast<uint32_t>(m_versionMinor);
    v.patch = static_cast<uint32_t>(m_versionPatch);
    return v;
}

void CQL60DialogFirmwareUpdate::DoDataExchange(CDataExchange* dx)
{
    CSkinDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_VERSION_EDIT, m_versionEdit);
    DDX_Control(dx, IDC_PATH_EDIT, m_pathEdit);
}

const SkinPictureSet& CQL60DialogFirmwareUpdate::pictures() const { return DevopsFirmwarePictures(); }

void CQL60DialogFirmwareUpdate::BuildCells()
{
    for (const DialogCellRow& row : kFirmwareCells) {
        CSkinCell& c = m_cells[row.index];
        c.m_id = row.id;
        c.m_isLabel = row.isLabel;
        c.m_rect = CRect(row.rect.left, row.rect.top, row.rect.right, row.rect.bottom);
        c.m_fontSize = row.fontSize;
        c.m_caption["KOREA"] = row.korea;
        c.m_caption["zh-CN"] = row.chinese;
        c.m_caption["en-US"] = row.english;
        c.m_tip["zh-CN"] = u"tip";
    }
}

void CQL60DialogFirmwareUpdate::OnSkinInit()
{
    // Update starts a download only once Open has accepted a file.
    m_ready = 0;
    m_progress = 0;
    theModel.m_progressWnd = m_hWnd;

    const long double s = scale();
    CFont* editFont = SkinFont(truncate(kFirmwareEditFontSize * s));
    auto place = [&](CEdit& edit, const CellRect& r) {
        if (!edit.m_hWnd) return;
        int left = truncate(r.left * s), top = truncate(r.top * s);
        edit.MoveWindow(left, top, truncate(r.right * s) - left, truncate(r.bottom * s) - top, TRUE);
        if (editFont) edit.SetFont(editFont);
    };
    place(m_versionEdit, kFirmwareVersionEdit);
    place(m_pathEdit, kFirmwarePathEdit);

    CString text;
    if (!readVersion(&text)) return;
    if (m_versionEdit.m_hWnd) m_versionEdit.SetWindowText(text);
    FirmwareVersion v;
    if (parseKeyboardVersion(text.GetString(), size_t(text.GetLength()), &v)) {
        m_versionMajor = static_cast<int32_t>(v.major);
        m_versionMinor = static_cast<int32_t>(v.minor);
        m_versionPatch = static_cast<int32_t>(v.patch);
    }
}

bool CQL60DialogFirmwareUpdate::readVersion(CString* text)
{
    WCHAR buffer[kVersionChars];
    if (!theModel.m_hwi.ReadKeyboardVersion(buffer)) {
        AfxMessageBox(DevopsText(theModel.m_language, u"키보드 버전 읽기 실패", u"读取键盘版本失败",
                                 u"Failed on reading keyboard version infomation"),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    int length = 0;
    while (length < kVersionChars && buffer[length] != 0) ++length;
    *text = CString(buffer, length);
    return true;
}

void CQL60DialogFirmwareUpdate::OnOK()
{
    if (m_downloading) return;
    CSkinDialog::OnOK();
}

void CQL60DialogFirmwareUpdate::OnCancel()
{
    if (m_downloading) return;
    CSkinDialog::OnCancel();
}

void CQL60DialogFirmwareUpdate::OnCellClicked(int, int id)
{
    // While a download runs, nothing talks to the keyboard and nothing ends the dialog.
    if (m_downloading) return;
    switch (id) {
    case kFirmwareClose:
    case kFirmwareCancel: OnCancel(); break;
    case kFirmwareGetVersion: OnGetVersion(); break;
    case kFirmwareOpen: OnOpenFile(); break;
    case kFirmwareUpdate: OnUpdateFirmware(); break;
    default: break;
    }
}

void CQL60DialogFirmwareUpdate::OnGetVersion()
{
    // The version that Open checks against stays the one read when the dialog opened.
    CString text;
    if (readVersion(&text) && m_versionEdit.m_hWnd) m_versionEdit.SetWindowText(text);
}

void CQL60DialogFirmwareUpdate::OnEnSetfocusPathEdit()
{
    if (m_pathEdit.m_hWnd) m_pathEdit.HideCaret();
}

void CQL60DialogFirmwareUpdate::OnEnSetfocusVersionEdit()
{
    if (m_versionEdit.m_hWnd) m_versionEdit.HideCaret();
}

HBRUSH CQL60DialogFirmwareUpdate::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CWnd::OnCtlColor(dc, wnd, ctlColor);
    if (!wnd || !dc) return brush;
    int id = wnd->GetDlgCtrlID();
    if ((id == static_cast<int>(IDC_VERSION_EDIT) || id == static_cast<int>(IDC_PATH_EDIT)) && SkinEditBrush()) {
        dc->SetTextColor(kEditTextColor);
        dc->SetBkColor(kEditBackColor);
        return SkinEditBrush();
    }
    return brush;
}

LRESULT CQL60DialogFirmwareUpdate::OnHwiProgress(WPARAM wParam, LPARAM)
{
    const WPARAM value = std::min<WPARAM>(wParam, kProgressSteps);
    m_progress = static_cast<int32_t>(value * 100 / kProgressSteps);
    m_ready = 0;
    const long double s = scale();
    CRect bar(truncate(kFirmwareBar.left * s), truncate(kFirmwareBar.top * s), truncate(kFirmwareBar.right * s),
              truncate(kFirmwareBar.bottom * s));
    InvalidateRect(&bar, TRUE);
    return 0;
}

LRESULT CQL60DialogFirmwareUpdate::OnHwiDone(WPARAM wParam, LPARAM)
{
    m_downloading = false;
    const std::string& language = theModel.m_language;
    LPCTSTR text = nullptr;
    switch (wParam) {
    case FirmwareResult::Done:
        m_ready = 1;
        text = DevopsText(language,
                          u"펌웨어 다운로드가 시작됩니다.\r\n모든 작업이 완료될 때까지 USB 연결을 끊지 마세요.\r\n키보드가 다시 시작됩니다.",
                          u"固件下载完成。\r\n请勿插拔USB直至更新完成，然后键盘重新启动。",
                          u"The Firmware is downloaded successfully.\r\nPlease keep the USB plug in until Update "
                          u"complete\r\nKeyboard will be restarted.");
        break;
    case FirmwareResult::WriteFailed:
        m_ready = 1;
        text = DevopsText(language, u"펌웨어 다운로드 실패!", u"固件下载失败!", u"Firmware download failed.");
        break;
    case FirmwareResult::OpenFailed:
        text = DevopsText(language, u"펌웨어 파일을 열지 못했습니다", u"打开固件文件失败", u"Can't open firmware file");
        break;
    default: break;
    }
    if (text) AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CQL60DialogFirmwareUpdate::OnTimer(UINT_PTR id) { CWnd::OnTimer(id); }

void CQL60DialogFirmwareUpdate::OnPaint()
{
    CPaintDC dc(this);
    const SkinPictureSet& pics = pictures();
    BITMAP bm{};
    if (!pics.m_base.m_hObject || !pics.m_base.GetBitmap(&bm)) return;
    const int W = bm.bmWidth, H = bm.bmHeight;
    const float s = scale();

    CDC memory, picture;
    memory.CreateCompatibleDC(&dc);
    picture.CreateCompatibleDC(&dc);
    CBitmap frame;
    frame.CreateCompatibleBitmap(&dc, W, H);
    CBitmap* oldFrame = memory.SelectObject(&frame);
    CBitmap* oldPicture = picture.SelectObject(const_cast<CBitmap*>(&pics.m_base));
    memory.BitBlt(0, 0, W, H, &picture, 0, 0, SRCCOPY);

    if (pics.m_hover.m_hObject) {
        picture.SelectObject(const_cast<CBitmap*>(&pics.m_hover));
        for (const CSkinCell& c : m_cells) {
            if (!c.inUse() || c.m_isLabel || !c.m_rect.PtInRect(m_mousePoint)) continue;
            CRect a = SkinPictureRect(c.m_rect, s);
            memory.BitBlt(a.left, a.top, a.Width(), a.Height(), &picture, a.left, a.top, SRCCOPY);
        }
    }
    const int barWidth = m_progress * (kFirmwareBar.right - kFirmwareBar.left) / 100;
    if (barWidth > 0 && pics.m_selected.m_hObject) {
        picture.SelectObject(const_cast<CBitmap*>(&pics.m_selected));
        memory.BitBlt(kFirmwareBar.left, kFirmwareBar.top, barWidth, kFirmwareBar.bottom - kFirmwareBar.top, &picture,
                      kFirmwareBar.left, kFirmwareBar.top, SRCCOPY);
    }

    dc.SetStretchBltMode(HALFTONE);
    const long double ls = s;
    dc.StretchBlt(0, 0, truncate(W * ls), truncate(H * ls), &memory, 0, 0, W, H, SRCCOPY);
    picture.SelectObject(oldPicture);
    memory.SelectObject(oldFrame);

    // Labels at screen resolution, after the stretch; on a button, inside its border.
    for (int i = 0; i < kDevopsCellCount; ++i) {
        const CSkinCell& c = m_cells[i];
        if (!c.inUse() || !c.m_isLabel) continue;
        CRect r = SkinCaptionRect(m_cells, kDevopsCellCount, i, scale());
        CFont* font = SkinFont(SkinCaptionFontSize(dc, c.caption(language()), r, DT_CENTER, c.m_fontSize));
        CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
        dc.SetTextColor(kLabelColor);
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(c.caption(language()), &r, DT_CENTER);
        if (oldFont) dc.SelectObject(oldFont);
    }
}
