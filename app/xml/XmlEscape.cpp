// Entity escaping and unescaping, and CDATA wrapping.
#include "XmlEscape.h"
#include "XmlEntityTable.h"

#include <new>
#include <string>
#include <vector>

namespace {

const int kEntityBuckets = 130;
const int kMaxReferenceName = 9;   // the ";" must come within 10 characters of the "&"

struct EntityEntry {
    std::u16string lowerName;
    uint32_t first;    // the capital (or double) form, or the only one
    uint32_t second;   // the small (or single) form of a pair, 0 for a name held once
};

bool is_ascii_upper(WCHAR c) { return c >= u'A' && c <= u'Z'; }
WCHAR ascii_lower(WCHAR c) { return is_ascii_upper(c) ? static_cast<WCHAR>(c + 32) : c; }

int bucket_of(const std::u16string& lower)
{
    unsigned sum = 0;
    for (WCHAR c : lower) sum += c;
    return static_cast<int>(sum % kEntityBuckets);
}

struct EntityIndex {
    std::vector<EntityEntry> buckets[kEntityBuckets];

    EntityIndex()
    {
        for (int i = 0; i < kXmlEntityCount; ++i) {
            const XmlEntityRow& row = kXmlEntities[i];
            std::u16string lower(row.name);
            bool hasCapital = false;
            for (WCHAR& c : lower) {
                hasCapital = hasCapital || is_ascii_upper(c);
                c = ascii_lower(c);
            }
            std::vector<EntityEntry>& bucket = buckets[bucket_of(lower)];
            EntityEntry* pair = nullptr;
            for (EntityEntry& e : bucket)
                if (e.lowerName == lower) pair = &e;
            if (!pair) {
                bucket.push_back({lower, row.value, 0});
            } else if (hasCapital) {
                pair->second = pair->first;
                pair->first = row.value;
            } else {
                pair->second = row.value;
            }
        }
    }
};

const EntityIndex& entity_index()
{
    static const EntityIndex index;
    return index;
}

bool is_blank_for_number(WCHAR c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

int digit_value(WCHAR c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9') v = c - u'0';
    else if (c >= u'a' && c <= u'z') v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'Z') v = c - u'A' + 10;
    return v >= 0 && v < base ? v : -1;
}

// A character reference's number as wcstol reads it: blanks, one sign, digits of the base (and for
// base 16 an optional 0x); no digits give 0. The name is at most 9 characters, so no overflow.
int64_t reference_number(const WCHAR* s, int32_t n)
{
    int base = 10;
    int32_t i = 0;
    if (i < n && (s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    }
    while (i < n && is_blank_for_number(s[i])) ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    if (base == 16 && i + 2 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') &&
        digit_value(s[i + 2], 16) >= 0)
        i += 2;
    int64_t v = 0;
    for (; i < n; ++i) {
        int d = digit_value(s[i], base);
        if (d < 0) break;
        v = v * base + d;
    }
    return negative ? -v : v;
}

void append_code_point(std::u16string& out, uint32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<WCHAR>(cp));
    } else {
        out.push_back(static_cast<WCHAR>(0xD800 + (((cp - 0x10000) / 1024) % 1024)));
        out.push_back(static_cast<WCHAR>(0xDC00 + (cp % 1024)));
    }
}

} // namespace

uint32_t namedEntityValue(const WCHAR* name, int32_t length)
{
    if (!name || length <= 0 || length > kMaxReferenceName) return 0;
    std::u16string lower(name, static_cast<size_t>(length));
    bool allLower = true;
    for (WCHAR& c : lower) {
        if (c >= 0x80) return 0;
        allLower = allLower && !is_ascii_upper(c);
        c = ascii_lower(c);
    }
    for (const EntityEntry& e : entity_index().buckets[bucket_of(lower)])
        if (e.lowerName == lower) return allLower && e.second ? e.second : e.first;
    return 0;
}

CString escapeXmlText(LPCWSTR text, XmlEscapeMode mode)
{
    CString out;
    if (!text) return out;
    int32_t length = 0;
    while (text[length]) ++length;
    const int64_t escaped = escapedXmlLength(text, length, mode);
    if (escaped > INT32_MAX) throw std::bad_alloc();
    if (escaped == length) return CString(text, length);
    WCHAR* p = out.GetBufferSetLength(static_cast<int>(escaped));
    writeEscapedXml(p, text, length, mode);
    return out;
}

CString unescapeXmlText(LPCWSTR text, int32_t length)
{
    if (!text || length <= 0) return CString();
    std::u16string out;
    out.reserve(static_cast<size_t>(length));
    int32_t i = 0;
    while (i < length) {
        WCHAR c = text[i];
        if (c != u'&') {
            int32_t run = i;
            while (i < length && text[i] != u'&') ++i;
            out.append(text + run, static_cast<size_t>(i - run));
            continue;
        }
        int32_t nameStart = i + 1;
        int32_t semi = -1;
        for (int32_t j = nameStart; j < length && j - nameStart <= kMaxReferenceName; ++j) {
            if (text[j] == u';') {
                semi = j;
                break;
            }
            if (text[j] >= 0x80) break;
        }
        uint32_t value = 0;
        if (semi >= 0) {
            int32_t n = semi - nameStart;
            if (n > 0 && text[nameStart] == u'#') {
                int64_t v = reference_number(text + nameStart + 1, n - 1);
                // Beyond U+10FFFF or a lone surrogate has no UTF-16 form: left as text, like an unknown name.
                if (v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) value = static_cast<uint32_t>(v);
            } else {
                value = namedEntityValue(text + nameStart, n);
            }
        }
        if (value == 0) {
            out.push_back(u'&');
            ++i;
            continue;
        }
        append_code_point(out, value);
        i = semi + 1;
    }
    return CString(out);
}

CString wrapCdata(LPCWSTR text)
{
    std::u16string out = u"<![CDATA[";
    if (text) {
        std::u16string s(text);
        size_t from = 0;
        for (size_t pos = s.find(u"]]>"); pos != std::u16string::npos; pos = s.find(u"]]>", from)) {
            out.append(s, from, pos - from);
            out.append(u"]]]]><![CDATA[>");
            from = pos + 3;
        }
        out.append(s, from, std::u16string::npos);
    }
    out.append(u"]]>");
    return CString(out);
}
