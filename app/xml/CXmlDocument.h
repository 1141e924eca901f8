#pragma once
// One XML document: its UTF-16 text and, beside it, an index of its elements that holds only positions and
// lengths into the text. A cursor of three element positions (parent, current, child) walks and edits it.
// Syntax and file problems are entries of a result log, itself a run of empty XML elements.
#include "ElementTable.h"
#include "TextCursor.h"

#include <atlstr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Document flags: the byte-order mark of the file a document came from (at most one is set).
const uint32_t DocFlagUtf16LE = 0x1;
const uint32_t DocFlagUtf8Bom = 0x4;
const uint32_t DocFlagReadFile = 0x10;    // only on the file record while readFile runs
const uint32_t DocFlagWriteFile = 0x20;   // only on the file record while writeFile runs
const uint32_t DocFlagUtf16BE = 0x80;

class CXmlDocument {
public:
    // appendElement options.
    enum AppendOption : uint32_t {
        AppendCdata = 0x1,         // the data as a CDATA section instead of escaped text
        AppendNoLineBreaks = 0x2,  // the element text alone: no CR LF, no moving past blanks
    };
    // logDiagnostic options: which attribute the value and the numbers become.
    enum LogOption : uint32_t {
        LogCount = 0x1,      // number as "count"
        LogType = 0x2,       // value as "type"
        LogN = 0x4,          // number as "n"
        LogEncoding = 0x8,   // value as "encoding"
        LogLength = 0x10,    // number as "length"
        LogUpdate = 0x20,    // change the first entry of that name instead of adding one
        LogMsg = 0x40,       // value as "msg"
    };
    static const int32_t kLogCapacity = 1000;
    // Malformed nodes add their own entries past kLogCapacity, but only up to this: nothing reads
    // the log, and a large malformed text must not cost more memory in log than in text.
    static constexpr int32_t kMalformedLogCapacity = 16 * kLogCapacity;

    CXmlDocument();
    explicit CXmlDocument(LPCWSTR text);
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;
    ~CXmlDocument();

    // Parsing and the tree.
    bool setText(LPCWSTR text);
    bool parse();
    bool isDocumentSound() const;
    static void logDiagnostic(CString& log, LPCWSTR name, LPCWSTR value, uint32_t options, int32_t number,
                              int32_t number2);

    // Navigation and editing.
    bool findChild(LPCWSTR name);
    void enterElement();
    bool leaveElement();
    void rewindLevel();
    CString getAttribute(int32_t position, LPCWSTR name) const;
    bool setAttribute(int32_t position, LPCWSTR name, LPCWSTR value);
    bool setAttributeInt(LPCWSTR name, int32_t value);
    bool appendElement(LPCWSTR name, LPCWSTR data = nullptr, uint32_t options = 0);
    CString tagName(int32_t position) const;
    bool replaceText(int32_t start, int32_t count, LPCWSTR newText, int32_t newLength = -1);
    void shiftPositions(int32_t position, int32_t delta);
    void linkElement(int32_t parent, int32_t after, int32_t element);

    // Files.
    static bool readFile(LPCWSTR path, CString& text, CString* resultLog, uint32_t* flags);
    static bool writeFile(LPCWSTR path, const CString& text, CString* resultLog, uint32_t* flags);
    static CString encodingFromDeclaration(LPCWSTR text);
    static bool isUtf8(const uint8_t* bytes, int32_t count);

    // Read access to the records, for callers and tests that check the tree.
    const ElementRecord& element(int32_t index) const { return (*m_elements)[index]; }
    int32_t elementCount() const { return m_nextRecord; }

    CString m_text;
    CString m_resultLog;
    int32_t m_parentPos = 0;
    int32_t m_currentPos = 0;
    int32_t m_childPos = 0;
    int32_t m_nextRecord = 0;
    uint32_t m_flags = 0;
    std::unique_ptr<ElementTable> m_elements;

private:
    // The attributes of the start tag read or written last, so that reading a tag's attributes one by one
    // walks it once. It holds a copy of the tag and is used only while the text still holds that tag at
    // that place, whoever changed the text.
    struct AttributeIndex {
        int32_t position = 0;
        int32_t start = 0;
        int32_t insertAt = 0;   // where a new attribute goes
        int32_t tagLength = 0;
        std::vector<WCHAR> tag;  // the start tag and the character after it: tagLength characters
        std::vector<AttributeSpan> spans;
        // Bit (c & 63) for each first character c of the spans' names, all bits with an empty name: a name
        // whose bit is clear is none of theirs.
        uint64_t firstChars = 0;
        void keepTag(const WCHAR* from, int32_t length);
    };
    bool attributeCursor(int32_t position, LPCWSTR name, TextCursor& cursor) const;
    WCHAR* openGap(int32_t start, int32_t count, int64_t newLength);
    // Whether p points into the text's storage (which moves when the text grows).
    bool inText(const WCHAR* p) const
    {
        const auto at = reinterpret_cast<uintptr_t>(p), begin = reinterpret_cast<uintptr_t>(m_text.GetString());
        return at - begin <= static_cast<uintptr_t>(m_text.GetAllocLength()) * sizeof(WCHAR);
    }
    bool appendIndexedAttribute(int32_t position, const WCHAR* name, int32_t nameLength, const WCHAR* value,
                                int32_t valueLength, int64_t escapedLength, bool plainValue);
    void indexNewElement(int32_t record, int32_t nameLength);
    void noteAppendedAttribute(int32_t position, int32_t at, int32_t nameLength, int32_t valueLength,
                               bool plainName) const;

    int32_t parseElements();
    int32_t takeRecord();
    mutable AttributeIndex m_attributeIndex;
    // The ancestors of the element shiftPositions moved last, the document record first and its parent last,
    // valid while m_treeChanges is what it was then and the records have not moved.
    std::vector<int32_t> m_ancestors;
    int32_t m_ancestorsOf = 0;
    uint64_t m_ancestorsAt = 0;
    const ElementRecord* m_ancestorsTable = nullptr;
    uint64_t m_treeChanges = 0;  // counts changes of the tree's parent links
    ElementRecord& rec(int32_t index) { return (*m_elements)[index]; }
    const ElementRecord& rec(int32_t index) const { return (*m_elements)[index]; }
};
