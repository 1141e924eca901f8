#include "DeviceWorkers.h"

#include "CQL60HWI.h"

#include <utility>

namespace {

// The pauses before WM_HWI_DONE and between the key read and the light read.
constexpr DWORD kDonePauseMs = 1000;
constexpr DWORD kKeysToLightPauseMs = 2000;
// WM_HWI_PROGRESS of the operations whose device library posts none: a full bar at once.
constexpr WPARAM kFullProgress = 150;

void copy_keys(const CKeyboardModel& from, CKeyboardModel& to)
{
    for (int s = 0; s < kSlotCount; ++s) {
        to.m_keyMode[s] = from.m_keyMode[s];
        to.m_hwCode[s] = from.m_hwCode[s];
        to.m_comboKeys[s] = from.m_comboKeys[s];
    }
}

// After a read the job's lists are not needed any more: they move, so that a long read is not held twice.
void move_keys(CKeyboardModel& from, CKeyboardModel& to)
{
    for (int s = 0; s < kSlotCount; ++s) {
        to.m_keyMode[s] = from.m_keyMode[s];
        to.m_hwCode[s] = from.m_hwCode[s];
        to.m_comboKeys[s] = std::move(from.m_comboKeys[s]);
    }
}

void copy_light(const CKeyboardModel& from, CKeyboardModel& to)
{
    for (int key = 1; key <= kMaxKeyId; ++key)
        for (int c = 0; c < 3; ++c) to.m_areaColors[key][c] = from.m_areaColors[key][c];
}

void copy_counters(const CKeyboardModel& from, CKeyboardModel& to)
{
    for (int key = 0; key <= kMaxKeyId; ++key) to.m_pressCount[key] = from.m_pressCount[key];
    to.m_mostPressedKey = from.m_mostPressedKey;
    to.m_leastPressedKey = from.m_leastPressedKey;
}

std::atomic<int> g_running{0};

CDeviceJob* job_of(LPVOID param) { return static_cast<CDeviceJob*>(param); }

ProgressResult::Value result_of(bool ok) { return ok ? ProgressResult::Succeeded : ProgressResult::Failed; }

}  // namespace

CDeviceJob::CDeviceJob(int32_t op, const CKeyboardModel& model, HWND progressWnd)
    : m_op(op), m_model(std::make_unique<CKeyboardModel>()), m_cancel(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    CKeyboardModel& m = *m_model;
    m.m_language = model.m_language;
    m.m_deviceType = model.m_deviceType;
    m.m_keyCodeNames = model.m_keyCodeNames;
    for (int i = 0; i < kCodeTableSize; ++i) {
        m.m_keyCodeToHw[i] = model.m_keyCodeToHw[i];
        m.m_hwToKeyCode[i] = model.m_hwToKeyCode[i];
    }
    copy_keys(model, m);
    copy_light(model, m);
    copy_counters(model, m);
    m.m_hwi = model.m_hwi;
    m.m_progressWnd = progressWnd;
}

CDeviceJob::~CDeviceJob()
{
    if (m_cancel) ::CloseHandle(m_cancel);
}

void CDeviceJob::cancel()
{
    if (m_cancel) ::SetEvent(m_cancel);
}

bool CDeviceJob::pause(DWORD ms)
{
    if (!m_cancel) {
        ::Sleep(ms);
        return true;
    }
    return ::WaitForSingleObject(m_cancel, ms) == WAIT_TIMEOUT;
}

void CDeviceJob::post(UINT message, WPARAM wParam) const
{
    if (m_model->m_progressWnd) ::PostMessageW(m_model->m_progressWnd, message, wParam, 0);
}

void CDeviceJob::applyTo(CKeyboardModel& model)
{
    if (m_keysRead.exchange(false)) move_keys(*m_model, model);
    if (m_lightRead) copy_light(*m_model, model);
    if (m_countersRead) copy_counters(*m_model, model);
}

int DeviceWorkersRunning() { return g_running.load(); }

CWorkerScope::CWorkerScope() { ++g_running; }

CWorkerScope::~CWorkerScope() { --g_running; }

AFX_THREADPROC DeviceWorkerFor(int32_t op)
{
    switch (op) {
    case ProgressOp::WriteKeys: return WriteKeysThread;
    case ProgressOp::ReadKeysAndLight: return ReadKeysThread;
    case ProgressOp::WriteLight: return WriteLightThread;
    case ProgressOp::ReadPressCounter: return ReadCountersThread;
    case ProgressOp::ReadLight: return ReadLightThread;
    default: return nullptr;
    }
}

UINT WriteKeysThread(LPVOID param)
{
    CWorkerScope running;
    CDeviceJob* job = job_of(param);
    CKeyboardModel& m = *job->m_model;
    bool ok = m.writeKeysToDevice(m.m_progressWnd, layoutKeyCount(m.m_deviceType));
    if (job->pause(kDonePauseMs)) job->post(WM_HWI_DONE, result_of(ok));
    return 0;
}

UINT ReadKeysThread(LPVOID param)
{
    CWorkerScope running;
    CDeviceJob* job = job_of(param);
    CKeyboardModel& m = *job->m_model;
    bool keys = m.readKeysFromDevice(m.m_progressWnd);
    if (!job->pause(kKeysToLightPauseMs)) return 0;
    bool light = m.readLightFromDevice();
    // All of the read or none of it: a failed light read must not leave the keys replaced while the user is
    // told that the read failed.
    job->m_keysRead = keys && light;
    job->m_lightRead = keys && light;
    job->post(WM_HWI_DONE, result_of(keys && light));
    return 0;
}

UINT WriteLightThread(LPVOID param)
{
    CWorkerScope running;
    CDeviceJob* job = job_of(param);
    bool ok = job->m_model->writeLightToDevice();
    job->post(WM_HWI_PROGRESS, kFullProgress);
    if (job->pause(kDonePauseMs)) job->post(WM_HWI_DONE, result_of(ok));
    return 0;
}

UINT ReadCountersThread(LPVOID param)
{
    CWorkerScope running;
    CDeviceJob* job = job_of(param);
    job->m_countersRead = job->m_model->readPressCounters();
    job->post(WM_HWI_PROGRESS, kFullProgress);
    if (job->pause(kDonePauseMs)) job->post(WM_HWI_DONE, result_of(job->m_countersRead));
    return 0;
}

UINT ReadLightThread(LPVOID param)
{
    CWorkerScope running;
    CDeviceJob* job = job_of(param);
    job->m_lightRead = job->m_model->readLightFromDevice();
    job->post(WM_HWI_PROGRESS, kFullProgress);
    if (job->pause(kDonePauseMs)) job->post(WM_HWI_DONE, result_of(job->m_lightRead));
    return 0;
}
