#pragma once
// One fuzz input driven through the parser, the editor, the unescaper, the declaration search and the file
// reader. Shared by the libFuzzer target and the seeded random pass that ctest runs.
#include "CXmlDocument.h"
#include "XmlEscape.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace xmlfuzz {

// The first byte picks how the rest is read: as UTF-16 text, or as bytes widened one by one (so short
// inputs reach markup quickly).
inline std::u16string text_of(const uint8_t* data, size_t size)
{
    std::u16string text;
    if (size == 0) return text;
    if (data[0] & 1) {
        for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    } else {
        for (size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
    }
    return text;
}

// Walks and edits a parsed document the way the profile code does, steered by the input's bytes.
inline void drive_edits(CXmlDocument& doc, const uint8_t* data, size_t size)
{
    static const char16_t* const names[] = {u"a", u"b", u"List", nullptr, u"x[1]", u"/"};
    for (size_t i = 0; i < size && i < 64; ++i) {
        const char16_t* name = names[data[i] % 6];
        switch ((data[i] >> 3) % 8) {
        case 0: doc.findChild(name); break;
        case 1: doc.enterElement(); break;
        case 2: doc.leaveElement(); break;
        case 3: doc.rewindLevel(); break;
        case 4: doc.getAttribute(doc.m_currentPos, name ? name : u"a"); break;
        case 5: doc.setAttribute(doc.m_currentPos, name ? name : u"a", u"v&\"<"); break;
        case 6: doc.appendElement(name ? name : u"n", data[i] & 0x40 ? u"d]]>" : nullptr, data[i] & 3); break;
        case 7: doc.tagName(doc.m_currentPos); break;
        }
    }
}

inline void run_one(const uint8_t* data, size_t size, const char* tempFile)
{
    const std::u16string text = text_of(data, size);
    CXmlDocument doc(text.c_str());
    drive_edits(doc, data, size);
    unescapeXmlText(text.c_str(), static_cast<int32_t>(text.size()));
    CXmlDocument::encodingFromDeclaration(text.c_str());
    CXmlDocument::isUtf8(data, static_cast<int32_t>(size));
    if (tempFile) {
        if (std::FILE* f = std::fopen(tempFile, "wb")) {
            if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
            std::fclose(f);
            std::u16string wide(tempFile, tempFile + std::char_traits<char>::length(tempFile));
            CString read, log;
            uint32_t flags = data[0] & 0x85u;
            if (CXmlDocument::readFile(wide.c_str(), read, &log, &flags)) {
                CXmlDocument fromFile(read);
                CXmlDocument::writeFile(wide.c_str(), read, &log, &flags);
            }
        }
    }
}

} // namespace xmlfuzz
