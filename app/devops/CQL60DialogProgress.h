#pragma once
// The progress dialog: runs one device operation (ProgressOp) on a worker thread behind a progress bar and ends
// when the worker posts WM_HWI_DONE. Opener's protocol: construct on the stack, set m_op, DoModal:
//   IDOK                the operation succeeded; theModel holds what was read
//   IDPROGRESS_FAILED   a transfer failed (show ProgressFailureText); theModel keeps what it held, but for the
//                       parts that were read successfully
//   IDCANCEL            m_op is not an operation; nothing ran, the window was never shown
//   -1                  a quit message ended the modal loop; DoModal returns only after the worker has ended
#include "DeviceOps.h"
#include "DevopsLayout.h"
#include "SkinDialog.h"

#include <memory>

class CDeviceJob;

constexpr UINT IDD_PROGRESS = 137;
constexpr UINT_PTR TIMER_PROGRESS_TICK = 1;

class CQL60DialogProgress : public CSkinDialog {
public:
    CQL60DialogProgress();
    ~CQL60DialogProgress() override;
    INT_PTR DoModal() override;

    CSkinCell m_cells[kDevopsCellCount];
    int32_t m_busy = 0;
    int32_t m_barWidth = 0;
    int32_t m_op = 0;

    // The bar's width in picture pixels for a progress value of the operation on a device type.
    static int32_t BarWidth(int32_t op, int32_t deviceType, int32_t value);

protected:
    const SkinPictureSet& pictures() const override;
    void BuildCells() override;
    void OnCellClicked(int index, int id) override;
    void OnSkinInit() override;
    // Nothing ends the dialog while its worker runs.
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnHwiProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHwiDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void waitForWorker();

    std::unique_ptr<CDeviceJob> m_job;
    CWinThread* m_worker = nullptr;
};
