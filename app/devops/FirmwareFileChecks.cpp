// The firmware dialog's Open and Update buttons: the checks on the chosen file's title and the start of the
// download.
#include "CQL60DialogFirmwareUpdate.h"

#include "CKeyboardModel.h"
#include "DeviceWorkers.h"
#include "FirmwareModelTable.h"

#include <afxdlgs.h>

namespace {

std::u16string title_of(const CString& s) { return std::u16string(s.GetString(), size_t(s.GetLength())); }

CString display_name(const FirmwareModelRow* row)
{
    return row ? CString(firmwareDisplayName(*row).c_str()) : CString(u"Tarvik");
}

}  // namespace

void CQL60DialogFirmwareUpdate::OnOpenFile()
{
    CFileDialog dialog(TRUE, u"bin", nullptr, OFN_HIDEREADONLY, u"bin(*.bin)|*.bin||");
    if (dialog.DoModal() != IDOK) return;
    m_fileTitle = dialog.GetFileTitle();
    const std::u16string title = title_of(m_fileTitle);
    const std::string& language = theModel.m_language;

    if (titleVersionIsLower(title, keyboardVersion())) {
        AfxMessageBox(DevopsText(language,
                                 u"업데이트 버전이 네이티브 버전보다 낮고 일치하지 않을 위험이 있으므로 네이티브 버전보다 높은 "
                                 u"버전을 업데이트하십시오.",
                                 u"更新版本低于本机版本，存在不匹配风险，请更新比本机高的版本",
                                 u"The updated version is lower than the local version,and there is a risk of "
                                 u"mismatch.Please update the version higher than the local verion."),
                      MB_OK | MB_ICONERROR);
        return;
    }

    const FirmwareModelRow* row = findFirmwareModel(theModel.m_deviceType);
    if (firmwareTitleMatches(row, title)) {
        m_filePath = dialog.GetPathName();
        if (m_pathEdit.m_hWnd) {
            m_pathEdit.SetWindowText(m_filePath);
            // The caret at the end: a long path shows the file's name, not the start of its folders.
            const int end = m_filePath.GetLength();
            m_pathEdit.SetSel(end, end);
        }
        m_ready = 1;
        return;
    }
    // These exist in Chinese and English only.
    const bool chinese = language == "zh-CN";
    if (row) {
        const CString name = display_name(row);
        CString text = chinese ? CString(u"固件不匹配，请选择") : CString(u"The firmware does not match,please select ");
        text += name;
        MessageBox(text, name, MB_OK | MB_ICONEXCLAMATION);
    } else {
        MessageBox(chinese ? u"固件不匹配，请选择匹配的固件" : u"The firmware does not match,please select the matching firmware",
                   u"Tarvik", MB_OK | MB_ICONEXCLAMATION);
    }
}

void CQL60DialogFirmwareUpdate::OnUpdateFirmware()
{
    const FirmwareModelRow* row = findFirmwareModel(theModel.m_deviceType);
    if (!firmwareTitleMatches(row, title_of(m_fileTitle))) {
        MessageBox(u"The firmware does not match", display_name(row), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Only a file that Open accepted is ever downloaded.
    if (m_ready == 0 || m_filePath.IsEmpty()) return;

    waitForDownload();  // the last download has posted its end; its thread is finishing
    m_ready = 0;
    theModel.m_firmwarePath = m_filePath;
    m_downloading = true;
    // Suspended, so that the thread object is still ours to wait on when the thread ends.
    m_download = AfxBeginThread(FirmwareDownloadThread, &theModel, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_download) {
        m_downloading = false;
        m_ready = 1;
        AfxMessageBox(DevopsText(theModel.m_language, u"펌웨어 다운로드 실패!", u"固件下载失败!", u"Firmware download failed."),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_download->m_bAutoDelete = FALSE;
    m_download->ResumeThread();
    m_progress = 1;
    Invalidate(FALSE);
}
