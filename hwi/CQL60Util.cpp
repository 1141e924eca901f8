#include "CQL60Util.h"

#include "HwiProtocol.h"

// Characters of the version text: payload bytes 2 to 63.
constexpr int kVersionChars = HWI_PAYLOAD_SIZE - 2;

CQL60Util::CQL60Util(LPCWSTR devicePath) : m_path(devicePath ? devicePath : u"")
{
    m_device = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    if (m_device == INVALID_HANDLE_VALUE)
        m_openError = GetLastError();
}

CQL60Util::~CQL60Util()
{
    if (m_device != INVALID_HANDLE_VALUE)
        CloseHandle(m_device);
}

bool CQL60Util::readVersion(WCHAR* buffer)
{
    if (!buffer)
        return false;
    if (!isOpen()) {
        SetLastError(m_openError);
        return false;
    }
    // The user-interface thread asks: the request and its reply together wait at most the version time-out.
    const ULONGLONG start = GetTickCount64();
    dropWaitingReports();
    const HwiReport request = hwiRequest(HWI_CMD_VERSION);
    if (!writeReportWithin(request.data(), HWI_REPORT_SIZE, HWI_VERSION_TIMEOUT_MS))
        return false;
    const ULONGLONG spent = GetTickCount64() - start;
    if (spent >= static_cast<ULONGLONG>(HWI_VERSION_TIMEOUT_MS))
        return false;
    // The first report that arrives is the reply. A short one reads as zeros past its end.
    BYTE payload[HWI_PAYLOAD_SIZE] = {};
    DWORD length = HWI_PAYLOAD_SIZE;
    if (!readReport(payload, &length, HWI_VERSION_TIMEOUT_MS - static_cast<int>(spent)))
        return false;
    const int converted = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(payload + 2), kVersionChars,
                                              buffer, kVersionChars);
    for (int i = converted > 0 ? converted : 0; i < kVersionChars; ++i)
        buffer[i] = 0;
    return true;
}
