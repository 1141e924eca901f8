#pragma once
// The keyboard's configuration interface, opened by its device path, and the version query.
#include "CKeyboardUtil.h"

#include <string>

class CQL60Util : public CKeyboardUtil {
public:
    // The handle is kept whatever CreateFileW returns: a keyboard held by another program is still "found", and
    // every transfer on it then fails.
    explicit CQL60Util(LPCWSTR devicePath);
    ~CQL60Util() override;

    // The device path it was opened by.
    const std::u16string& devicePath() const { return m_path; }

    // Writes 62 wide characters (no terminator): p[2] to p[63] of the reply in the ANSI code page. On a handle
    // that never opened it fails with the error of that open (ERROR_ACCESS_DENIED: not permitted; ERROR_SHARING_
    // VIOLATION: held by another program).
    virtual bool readVersion(WCHAR* buffer);

private:
    std::u16string m_path;
    DWORD m_openError = ERROR_SUCCESS;
};
