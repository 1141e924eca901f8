#include "CKeyboardUtil.h"

#include <algorithm>
#include <cstring>

#include "HwiProtocol.h"

std::atomic<int> CKeyboardUtil::s_timeoutLimit{-1};

CKeyboardUtil::CKeyboardUtil()
{
    // Manual reset, as overlapped I/O wants: ReadFile and WriteFile reset it when they start.
    m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CKeyboardUtil::~CKeyboardUtil()
{
    if (m_event)
        CloseHandle(m_event);
}

DWORD CKeyboardUtil::wait_time(int timeout)
{
    const int limit = s_timeoutLimit.load();
    if (timeout < 0)
        return limit < 0 ? INFINITE : static_cast<DWORD>(limit);
    if (limit >= 0)
        timeout = std::min(timeout, limit);
    return static_cast<DWORD>(timeout);
}

bool CKeyboardUtil::finish(BOOL started, OVERLAPPED* ov, DWORD* transferred, int timeout)
{
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    if (!started && WaitForSingleObject(m_event, wait_time(timeout)) != WAIT_OBJECT_0) {
        // Windows may still fill the buffer until the cancelled request has completed, so wait for it; a report
        // that arrived before the cancel completes the request normally and is not lost.
        CancelIo(m_device);
        return GetOverlappedResult(m_device, ov, transferred, TRUE) != FALSE;
    }
    return GetOverlappedResult(m_device, ov, transferred, FALSE) != FALSE;
}

bool CKeyboardUtil::writeReport(const BYTE* report, int length)
{
    return writeReportWithin(report, length, HWI_WRITE_TIMEOUT_MS);
}

bool CKeyboardUtil::writeReportWithin(const BYTE* report, int length, int timeout)
{
    if (!isOpen() || !m_event || !report || length <= 0)
        return false;
    OVERLAPPED ov;
    std::memset(&ov, 0, sizeof(ov));
    ov.hEvent = m_event;
    DWORD written = 0;
    const BOOL started = WriteFile(m_device, report, static_cast<DWORD>(length), &written, &ov);
    if (!finish(started, &ov, &written, timeout))
        return false;
    return written == static_cast<DWORD>(length);
}

int CKeyboardUtil::dropWaitingReports()
{
    if (!isOpen() || !m_event)
        return 0;
    int dropped = 0;
    while (dropped < HWI_MAX_DROPPED_REPORTS) {
        // A read with no wait: it completes only with a report that is already there (or comes meanwhile).
        BYTE report[HWI_REPORT_SIZE];
        OVERLAPPED ov;
        std::memset(&ov, 0, sizeof(ov));
        ov.hEvent = m_event;
        DWORD got = 0;
        const BOOL started = ReadFile(m_device, report, sizeof(report), &got, &ov);
        if (!finish(started, &ov, &got, 0))
            break;
        ++dropped;
    }
    return dropped;
}

bool CKeyboardUtil::readReport(BYTE* payload, DWORD* length, int timeout)
{
    if (!isOpen() || !m_event || !payload || !length)
        return false;
    BYTE report[HWI_REPORT_SIZE];
    OVERLAPPED ov;
    std::memset(&ov, 0, sizeof(ov));
    ov.hEvent = m_event;
    DWORD got = 0;
    const BOOL started = ReadFile(m_device, report, sizeof(report), &got, &ov);
    if (!finish(started, &ov, &got, timeout))
        return false;
    if (got == 0)
        return false;
    const DWORD arrived = std::min<DWORD>(got, HWI_REPORT_SIZE) - 1;
    std::memcpy(payload, report + 1, std::min(*length, arrived));
    *length = arrived;
    return true;
}
