#pragma once
// Moves the keyboard's 65-byte reports through a device handle opened for overlapped I/O, so that a keyboard
// that stops answering or stops taking reports cannot hold a thread for longer than a report's time-out.
#include <atomic>

#include "windows.h"

class CKeyboardUtil {
public:
    CKeyboardUtil();
    virtual ~CKeyboardUtil();
    CKeyboardUtil(const CKeyboardUtil&) = delete;
    CKeyboardUtil& operator=(const CKeyboardUtil&) = delete;

    // One WriteFile of length bytes (report ID first), waiting at most HWI_WRITE_TIMEOUT_MS; true when all of it
    // was written.
    virtual bool writeReport(const BYTE* report, int length);
    // One ReadFile of a whole report, waiting at most timeout ms. Copies at most *length payload bytes (the bytes
    // after the report ID), never more than arrived, and sets *length to the payload bytes that arrived.
    // A failed or timed-out read returns false and leaves the buffer and the length alone.
    virtual bool readReport(BYTE* payload, DWORD* length, int timeout);

    // writeReport with a time-out of the caller's.
    bool writeReportWithin(const BYTE* report, int length, int timeout);
    // Drops the reports already waiting (a reply that came after its request timed out, or reports the keyboard
    // sent unasked), at most HWI_MAX_DROPPED_REPORTS of them, so that the next request's reply is read as its
    // own. Returns how many were dropped.
    int dropWaitingReports();

    bool isOpen() const { return m_device != INVALID_HANDLE_VALUE; }

    // Tests cap every wait at this many ms (negative: no cap), so a silent keyboard fails fast.
    static void setTimeoutLimitForTesting(int ms) { s_timeoutLimit = ms; }

protected:
    HANDLE m_device = INVALID_HANDLE_VALUE;

private:
    // Runs one overlapped transfer that ReadFile or WriteFile started; false on failure or timeout.
    bool finish(BOOL started, OVERLAPPED* ov, DWORD* transferred, int timeout);
    static DWORD wait_time(int timeout);

    HANDLE m_event = nullptr;
    static std::atomic<int> s_timeoutLimit;
};
