#pragma once
// Plain text <-> the text that stands in an XML document.
#include <atlstr.h>

#include <cstdint>

enum XmlEscapeMode {
    XmlEscapeText = 0,        // & < > only
    XmlEscapeAttribute = 1,   // also " and '
};

// Replaces the markup characters of text by their entity references.
CString escapeXmlText(LPCWSTR text, XmlEscapeMode mode);
// Replaces every recognised character or entity reference among the first length characters of text.
// Broken references, unknown names and code points that UTF-16 cannot carry stay as they are.
CString unescapeXmlText(LPCWSTR text, int32_t length);
// "<![CDATA[" + text + "]]>", with every "]]>" inside split across two sections.
CString wrapCdata(LPCWSTR text);

// The value of a named reference (HTML 4.01 names and "apos"), 0 when the name is unknown.
// Names are looked up in lower case; of two names that differ only in case, a name written wholly in
// lower case gives the small (or single) form and any other spelling the capital (or double) form.
uint32_t namedEntityValue(const WCHAR* name, int32_t length);

// The reference that stands for c, or nullptr when c stands for itself.
inline const WCHAR* xmlEscapeReference(WCHAR c, XmlEscapeMode mode)
{
    if (c > u'>') return nullptr;
    switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return mode == XmlEscapeAttribute ? u"&quot;" : nullptr;
    case u'\'': return mode == XmlEscapeAttribute ? u"&apos;" : nullptr;
    default: return nullptr;
    }
}

// escapeXmlText in two steps, for writing straight into a text: the length of the first length characters
// of text once escaped, then the escaped characters written at out (returns the end of what it wrote).
inline int64_t escapedXmlLength(const WCHAR* text, int32_t length, XmlEscapeMode mode)
{
    int64_t n = length;
    for (int32_t i = 0; i < length; ++i)
        if (const WCHAR* ref = xmlEscapeReference(text[i], mode))
            while (*++ref) ++n;
    return n;
}

inline WCHAR* writeEscapedXml(WCHAR* out, const WCHAR* text, int32_t length, XmlEscapeMode mode)
{
    for (int32_t i = 0; i < length; ++i) {
        const WCHAR* ref = xmlEscapeReference(text[i], mode);
        if (!ref) {
            *out++ = text[i];
            continue;
        }
        while (*ref) *out++ = *ref++;
    }
    return out;
}
