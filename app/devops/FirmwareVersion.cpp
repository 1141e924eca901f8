#include "FirmwareVersion.h"

namespace {

// Reads the parts of a version one at a time: each holds at least its first character, and its separator is
// sought from its second character on.
class PartReader {
public:
    PartReader(const char16_t* text, size_t length, size_t start) : m_text(text), m_length(length), m_pos(start) {}

    // The next part, ended by `separator`; false when the text ends first.
    bool next(char16_t separator, uint32_t* value)
    {
        if (m_pos >= m_length) return false;
        size_t end = m_pos + 1;
        while (end < m_length && m_text[end] != separator) ++end;
        if (end >= m_length) return false;
        uint32_t v = 0;
        for (size_t i = m_pos; i < end; ++i) v = v * 10u + (uint32_t(m_text[i]) - uint32_t(u'0'));
        *value = v;
        m_pos = end + 1;
        return true;
    }

private:
    const char16_t* m_text;
    size_t m_length;
    size_t m_pos;
};

// Index just past the first marker (a lead character followed by "V" or "v"), or npos.
size_t after_marker(const char16_t* text, size_t length, const char16_t* leads)
{
    for (size_t i = 0; i + 1 < length; ++i) {
        bool lead = false;
        for (const char16_t* l = leads; *l; ++l) lead = lead || text[i] == *l;
        if (lead && (text[i + 1] == u'V' || text[i + 1] == u'v')) return i + 2;
    }
    return std::u16string::npos;
}

}  // namespace

bool parseKeyboardVersion(const char16_t* text, size_t length, FirmwareVersion* out)
{
    if (!text || !out) return false;
    size_t n = 0;
    while (n < length && text[n] != 0) ++n;
    size_t start = after_marker(text, n, u";");
    if (start == std::u16string::npos) return false;
    PartReader parts(text, n, start);
    FirmwareVersion v;
    if (!parts.next(u'.', &v.major) || !parts.next(u'.', &v.minor) || !parts.next(u';', &v.patch)) return false;
    *out = v;
    return true;
}

bool titleVersionIsLower(const std::u16string& title, const FirmwareVersion& keyboard)
{
    size_t start = after_marker(title.data(), title.size(), u"_ ");
    if (start == std::u16string::npos) return false;
    PartReader parts(title.data(), title.size(), start);
    uint32_t v = 0;
    if (!parts.next(u'.', &v)) return false;
    if (v != keyboard.major) return v < keyboard.major;
    if (!parts.next(u'.', &v)) return false;
    if (v != keyboard.minor) return v < keyboard.minor;
    if (!parts.next(u'_', &v)) return false;
    return v < keyboard.patch;
}
