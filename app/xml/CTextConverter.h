#pragma once
// Encoding names to Windows code pages, and one conversion of a run of text between two encodings.
#include <atlstr.h>

#include <cstdint>

const int32_t kCodePageAnsi = 0;
const int32_t kCodePageUtf16 = 1200;
const int32_t kCodePageUtf8 = 65001;
const int32_t kCodePageUtf32 = 65005;   // converted here, not by the system

// The code page for an encoding name: 0 for an empty name, 65005 for a name beginning "UTF-32" (that case),
// -1 for an unknown name or one of 100 characters or more.
int32_t codePageForCharset(LPCWSTR name);

// Code pages whose system conversion takes no loss flag (and so never reports a loss).
bool codePageWithoutLossCheck(int32_t codePage);

// Units: bytes for a code page, 16-bit units for UTF-16, 4-byte little-endian code points for UTF-32.
// Convert in two calls when the size is unknown: convert(nullptr) measures (m_resultCount 0 on entry), then
// convert(buffer) with the measured count left in m_resultCount as the capacity.
class CTextConverter {
public:
    CTextConverter(LPCWSTR fromEncoding, const void* source, int32_t sourceCount);

    int32_t convert(void* output, LPCWSTR toEncoding = nullptr);

    CString m_fromEncoding;
    CString m_toEncoding;
    const void* m_source;
    int32_t m_sourceCount;
    int32_t m_resultCount;
    BOOL m_lossy;
};
