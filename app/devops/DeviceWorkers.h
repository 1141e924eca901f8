#pragma once
// The progress dialog's workers. Each operation runs on a model of its own (CDeviceJob): the dialog copies what
// the operation needs from theModel before the worker starts, and puts what it read into theModel on the
// user-interface thread when WM_HWI_DONE arrives. So the windows beneath, which still repaint from theModel,
// never see a half-read configuration, and the worker never touches theModel, which may be gone when a quit
// ends the program during a transfer. The job's device object shares the open keyboard with theModel's.
#include <afxwin.h>

#include "CKeyboardModel.h"
#include "DeviceOps.h"

#include <atomic>
#include <memory>

class CDeviceJob {
public:
    // Copies the vocabulary, the assignments, the colours, the counters and the device object of `model`.
    CDeviceJob(int32_t op, const CKeyboardModel& model, HWND progressWnd);
    ~CDeviceJob();
    CDeviceJob(const CDeviceJob&) = delete;
    CDeviceJob& operator=(const CDeviceJob&) = delete;

    // Ends the worker's pauses early and skips what would follow them (the dialog is gone).
    void cancel();
    // On the worker: waits ms; false when cancelled.
    bool pause(DWORD ms);
    // On the worker: posts to the dialog, never while the window handle is null.
    void post(UINT message, WPARAM wParam) const;
    // On the user-interface thread, after the worker has posted WM_HWI_DONE: puts into `model` what the
    // operation read successfully (the key lists move out of the job).
    void applyTo(CKeyboardModel& model);

    const int32_t m_op;
    std::unique_ptr<CKeyboardModel> m_model;
    std::atomic<bool> m_keysRead{false};
    std::atomic<bool> m_lightRead{false};
    std::atomic<bool> m_countersRead{false};

private:
    HANDLE m_cancel;
};

// The worker of an operation; nullptr for an unknown one. The parameter of each is its CDeviceJob.
AFX_THREADPROC DeviceWorkerFor(int32_t op);
UINT WriteKeysThread(LPVOID job);
UINT ReadKeysThread(LPVOID job);
UINT WriteLightThread(LPVOID job);
UINT ReadCountersThread(LPVOID job);
UINT ReadLightThread(LPVOID job);

// The firmware dialog's download thread; its parameter is theModel.
UINT FirmwareDownloadThread(LPVOID model);

// Worker and download threads that have started and not yet returned. Their dialogs wait for them before
// DoModal returns, so this is 0 whenever no device operation dialog is open.
int DeviceWorkersRunning();

// Counts a worker as running for its lifetime.
class CWorkerScope {
public:
    CWorkerScope();
    ~CWorkerScope();
    CWorkerScope(const CWorkerScope&) = delete;
    CWorkerScope& operator=(const CWorkerScope&) = delete;
};
