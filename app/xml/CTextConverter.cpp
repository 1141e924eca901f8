// Encoding names, UTF-16 <-> UTF-32 and the system's code-page conversions.
#include "CTextConverter.h"
#include "CharsetTable.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

const int kCharsetBuckets = 155;
const int kMaxCharsetName = 100;

struct CharsetIndex {
    std::vector<const CharsetRow*> buckets[kCharsetBuckets];

    static int bucket_of(const WCHAR* lower, size_t n)
    {
        unsigned sum = 0;
        for (size_t i = 0; i < n; ++i) sum += lower[i];
        return static_cast<int>(sum % kCharsetBuckets);
    }

    CharsetIndex()
    {
        for (int i = 0; i < kCharsetCount; ++i) {
            std::u16string name(kCharsets[i].name);
            buckets[bucket_of(name.data(), name.size())].push_back(&kCharsets[i]);
        }
    }
};

const CharsetIndex& charset_index()
{
    static const CharsetIndex index;
    return index;
}

int32_t effective_code_page(const CString& name)
{
    int32_t cp = codePageForCharset(name);
    return cp < 0 ? kCodePageAnsi : cp;
}

const uint8_t* bytes_of(const void* p) { return static_cast<const uint8_t*>(p); }

uint32_t read_le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void write_le32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// UTF-32 to UTF-16. A value beyond U+10FFFF has no UTF-16 form and becomes '?', like a broken surrogate the
// other way; it would otherwise fold into the pair of an unrelated character.
int32_t utf32_to_utf16(const uint8_t* src, int32_t count, WCHAR* out, int32_t capacity)
{
    int64_t needed = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = read_le32(src + 4 * static_cast<size_t>(i));
        needed += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
    }
    if (needed > INT32_MAX) return 0;
    if (!out) return static_cast<int32_t>(needed);
    if (needed > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = read_le32(src + 4 * static_cast<size_t>(i));
        if (c < 0x10000) {
            out[n++] = static_cast<WCHAR>(c);
        } else if (c <= 0x10FFFF) {
            out[n++] = static_cast<WCHAR>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            out[n++] = static_cast<WCHAR>(0xDC00 | (c & 0x3FF));
        } else {
            out[n++] = u'?';
        }
    }
    return n;
}

// UTF-16 to UTF-32: a surrogate unit takes the next unit as its partner whichever halves they are; a last
// unit or one followed by 0 becomes '?'.
int32_t utf16_to_utf32(const WCHAR* src, int32_t count, uint8_t* out, int32_t capacity)
{
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        WCHAR u = src[i];
        uint32_t c = u;
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (i + 1 < count && src[i + 1] != 0) {
                WCHAR v = src[++i];
                c = ((static_cast<uint32_t>(u & 0x3FF) << 10) | (v & 0x3FF)) + 0x10000;
            } else {
                c = u'?';
            }
        }
        if (out) {
            if (n >= capacity) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            write_le32(out + 4 * static_cast<size_t>(n), c);
        }
        ++n;
    }
    return n;
}

} // namespace

int32_t codePageForCharset(LPCWSTR name)
{
    if (!name || !name[0]) return 0;
    static const WCHAR utf32[] = u"UTF-32";
    int prefix = 0;
    while (prefix < 6 && name[prefix] == utf32[prefix]) ++prefix;
    if (prefix == 6) return kCodePageUtf32;
    WCHAR lower[kMaxCharsetName];
    size_t n = 0;
    for (; name[n]; ++n) {
        if (n >= kMaxCharsetName - 1) return -1;   // 100 characters or more
        WCHAR c = name[n];
        lower[n] = c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c;
    }
    const CharsetIndex& index = charset_index();
    for (const CharsetRow* row : index.buckets[CharsetIndex::bucket_of(lower, n)]) {
        size_t i = 0;
        while (i < n && row->name[i] == lower[i]) ++i;
        if (i == n && row->name[n] == 0) return row->codePage;
    }
    return -1;
}

bool codePageWithoutLossCheck(int32_t codePage)
{
    switch (codePage) {
    case 50220: case 50221: case 50222: case 50225: case 50227: case 50229:
    case 52936: case 54936: case 65000: case 65001:
        return true;
    default:
        return codePage >= 57002 && codePage <= 57011;
    }
}

CTextConverter::CTextConverter(LPCWSTR fromEncoding, const void* source, int32_t sourceCount)
    : m_fromEncoding(fromEncoding), m_source(source), m_sourceCount(sourceCount), m_resultCount(0), m_lossy(FALSE)
{
}

int32_t CTextConverter::convert(void* output, LPCWSTR toEncoding)
{
    if (toEncoding) m_toEncoding = toEncoding;
    const int32_t to = effective_code_page(m_toEncoding);
    const int32_t from = effective_code_page(m_fromEncoding);
    m_lossy = FALSE;
    const int32_t capacity = output ? m_resultCount : 0;
    int32_t count = 0;
    if (m_sourceCount <= 0 || !m_source) {
        count = 0;
    } else if (from == kCodePageUtf32 && to == kCodePageUtf16) {
        count = utf32_to_utf16(bytes_of(m_source), m_sourceCount, static_cast<WCHAR*>(output), capacity);
    } else if (from == kCodePageUtf16 && to == kCodePageUtf32) {
        count = utf16_to_utf32(static_cast<const WCHAR*>(m_source), m_sourceCount, static_cast<uint8_t*>(output),
                               capacity);
    } else if (from == kCodePageUtf16) {
        count = WideCharToMultiByte(static_cast<UINT>(to), 0, static_cast<const WCHAR*>(m_source), m_sourceCount,
                                    static_cast<char*>(output), capacity, nullptr,
                                    codePageWithoutLossCheck(to) ? nullptr : &m_lossy);
    } else if (to == kCodePageUtf16) {
        count = MultiByteToWideChar(static_cast<UINT>(from), 0, static_cast<const char*>(m_source), m_sourceCount,
                                    static_cast<WCHAR*>(output), capacity);
    }
    m_resultCount = count;
    return count;
}
