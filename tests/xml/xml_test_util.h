#pragma once
// Helpers shared by the XML tests: readable text, a tree dump, and the invariants every tree must keep.
#include "CXmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace xmltest {

// UTF-16 to a printable narrow string: ASCII as is, anything else as \uXXXX.
inline std::string narrow(LPCWSTR s, int n = -1)
{
    std::string out;
    if (!s) return out;
    for (int i = 0; n < 0 ? s[i] != 0 : i < n; ++i) {
        char16_t c = s[i];
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\n') {
            out += "\\n";
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}
inline std::string narrow(const CString& s) { return narrow(s.GetString(), s.GetLength()); }

// The tree as "name[start,length,startTag,endTag]" with children in parentheses, "u" for unended.
inline std::string dump(const CXmlDocument& doc, int32_t first)
{
    std::string out;
    for (int32_t r = first; r; r = doc.element(r).next) {
        const ElementRecord& e = doc.element(r);
        if (!out.empty()) out += " ";
        out += narrow(doc.tagName(r)) + "[" + std::to_string(e.start) + "," + std::to_string(e.length) + "," +
               std::to_string(e.startTagLength()) + "," + std::to_string(e.endTagLength()) + "]";
        if (e.flags & ElementUnended) out += "u";
        if (e.firstChild) out += "(" + dump(doc, e.firstChild) + ")";
    }
    return out;
}
inline std::string dump(const CXmlDocument& doc) { return dump(doc, doc.element(0).firstChild); }

// What must hold after any parse or edit: links agree with each other, every record lies inside the text,
// starts at a "<", and children stand in text order inside their parent.
inline ::testing::AssertionResult treeIsConsistent(const CXmlDocument& doc)
{
    const int32_t textLength = doc.m_text.GetLength();
    const WCHAR* text = doc.m_text.GetString();
    int32_t seen = 0;
    // Walk from record 0; every record reached must be reached once.
    std::vector<int32_t> stack{0};
    std::vector<char> visited(static_cast<size_t>(doc.elementCount()), 0);
    while (!stack.empty()) {
        int32_t p = stack.back();
        stack.pop_back();
        const ElementRecord& parent = doc.element(p);
        int32_t first = parent.firstChild;
        if (!first) continue;
        int32_t last = 0, previousStart = -1;
        for (int32_t c = first; c; c = doc.element(c).next) {
            if (c <= 0 || c >= doc.elementCount()) return ::testing::AssertionFailure() << "bad index " << c;
            if (visited[c]) return ::testing::AssertionFailure() << "record " << c << " reached twice";
            visited[c] = 1;
            ++seen;
            const ElementRecord& e = doc.element(c);
            if (e.parent != p)
                return ::testing::AssertionFailure() << "record " << c << " parent " << e.parent << " not " << p;
            if (c != first && e.previous != last)
                return ::testing::AssertionFailure() << "record " << c << " previous " << e.previous;
            if (e.start < 0 || e.length < e.startTagLength() || e.start + e.length > textLength)
                return ::testing::AssertionFailure() << "record " << c << " outside the text";
            if (text[e.start] != u'<') return ::testing::AssertionFailure() << "record " << c << " not at a <";
            if (e.start <= previousStart) return ::testing::AssertionFailure() << "record " << c << " out of order";
            if (text[e.start + e.startTagLength() - 1] != u'>')
                return ::testing::AssertionFailure() << "record " << c << " start tag does not end with >";
            if (e.endTagLength() &&
                (text[e.start + e.length - 1] != u'>' || text[e.start + e.length - e.endTagLength()] != u'<'))
                return ::testing::AssertionFailure() << "record " << c << " end tag misplaced";
            if (p != 0) {
                const ElementRecord& pe = doc.element(p);
                if (e.start < pe.start + pe.startTagLength() || e.start + e.length > pe.start + pe.length - pe.endTagLength())
                    return ::testing::AssertionFailure() << "record " << c << " outside its parent";
            }
            previousStart = e.start;
            last = c;
            stack.push_back(c);
        }
        if (doc.element(first).previous != last)
            return ::testing::AssertionFailure() << "first child of " << p << " does not point to the last";
    }
    if (seen != doc.elementCount() - 1)
        return ::testing::AssertionFailure() << seen << " records reached of " << doc.elementCount() - 1;
    if (doc.element(0).length != textLength && textLength > 0)
        return ::testing::AssertionFailure() << "document length " << doc.element(0).length;
    return ::testing::AssertionSuccess();
}

} // namespace xmltest
