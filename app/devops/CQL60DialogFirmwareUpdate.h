#pragma once
// The firmware update dialog: shows the keyboard's firmware version, accepts a firmware file whose title fits
// the keyboard's model and version, and downloads it on a worker thread with its progress in the picture.
// The opener ignores the result; DoModal returns only after a running download has ended.
#include "DeviceOps.h"
#include "DevopsLayout.h"
#include "FirmwareVersion.h"
#include "SkinDialog.h"

constexpr UINT IDD_FIRMWARE_UPDATE = 135;
constexpr UINT IDC_VERSION_EDIT = 1001;
constexpr UINT IDC_PATH_EDIT = 1002;

class CQL60DialogFirmwareUpdate : public CSkinDialog {
public:
    CQL60DialogFirmwareUpdate();
    ~CQL60DialogFirmwareUpdate() override;
    INT_PTR DoModal() override;

    int32_t m_versionMajor = 0;
    int32_t m_versionMinor = 0;
    int32_t m_versionPatch = 0;
    CSkinCell m_cells[kDevopsCellCount];
    CString m_filePath;
    CString m_fileTitle;
    int32_t m_progress = 0;
    int32_t m_ready = 0;
    bool m_downloading = false;
    CEdit m_versionEdit;
    CEdit m_pathEdit;

    FirmwareVersion keyboardVersion() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    const SkinPictureSet& pictures() const override;
    void BuildCells() override;
    void OnCellClicked(int index, int id) override;
    void OnSkinInit() override;
    // Nothing ends the dialog while a download runs.
    void OnOK() override;
    void OnCancel() override;

    // Open and Update: the file checks and the start of the download.
    void OnOpenFile();
    void OnUpdateFirmware();
    void OnGetVersion();

    afx_msg void OnPaint();
    afx_msg void OnEnSetfocusPathEdit();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnEnSetfocusVersionEdit();
    afx_msg LRESULT OnHwiProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHwiDone(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // Reads the keyboard's version text into the version edit; false (message shown) when it cannot be read.
    bool readVersion(CString* text);
    void waitForDownload();

    CWinThread* m_download = nullptr;
};
