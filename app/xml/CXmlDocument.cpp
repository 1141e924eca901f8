// The document object, the element parser and the result log.
#include "CXmlDocument.h"
#include "XmlEscape.h"

#include <unordered_map>
#include <vector>

namespace {

// Names of the open start tags, innermost last; entry 0 is never filled (depth 0 = nothing open).
// Past a few dozen open tags it also counts, per name hash, the end-tag names each entry would accept, so
// that an end tag with no open partner is known as such without walking the whole stack: a text of many
// unclosed tags followed by many stray end tags stays linear.
class OpenTagStack {
public:
    OpenTagStack() { m_entries.reserve(7); m_entries.push_back({0, 0}); }

    int32_t depth() const { return static_cast<int32_t>(m_entries.size()) - 1; }
    int32_t nameStart(int32_t d) const { return m_entries[d].first; }
    int32_t nameLength(int32_t d) const { return m_entries[d].length; }

    void push(const WCHAR* text, int32_t first, int32_t length)
    {
        m_entries.push_back({first, length});
        if (m_indexed) count_keys(text, first, length, +1);
        else if (depth() >= kIndexDepth) build_index(text);
    }

    void pop(const WCHAR* text)
    {
        const Entry& e = m_entries.back();
        if (m_indexed) count_keys(text, e.first, e.length, -1);
        m_entries.pop_back();
    }

    // The depth of the innermost entry that the end-tag name matches, 0 when none does: the name equals the
    // entry's first characters and the entry ends there or goes on with a space, "=", "/", "[" or "]".
    int32_t find(const WCHAR* text, int32_t first, int32_t length) const
    {
        if (m_indexed) {
            auto it = m_counts.find(hash(text + first, length));
            if (it == m_counts.end() || it->second == 0) return 0;
        }
        for (int32_t d = depth(); d > 0; --d) {
            const Entry& e = m_entries[d];
            if (e.length < length) continue;
            const WCHAR* a = text + e.first;
            const WCHAR* b = text + first;
            int32_t i = 0;
            while (i < length && a[i] == b[i]) ++i;
            if (i < length) continue;
            if (e.length == length) return d;
            WCHAR c = a[length];
            if (c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']') return d;
        }
        return 0;
    }

private:
    struct Entry {
        int32_t first;
        int32_t length;
    };
    static const int32_t kIndexDepth = 64;

    static uint64_t hash_step(uint64_t h, WCHAR c) { return (h ^ c) * 0x100000001b3ull; }
    static uint64_t hash(const WCHAR* s, int32_t n)
    {
        uint64_t h = 0xcbf29ce484222325ull;
        for (int32_t i = 0; i < n; ++i) h = hash_step(h, s[i]);
        return h;
    }

    // Every name the entry accepts: itself, and each of its prefixes that stops before "=", "[" or "]".
    void count_keys(const WCHAR* text, int32_t first, int32_t length, int delta)
    {
        uint64_t h = 0xcbf29ce484222325ull;
        for (int32_t i = 0; i < length; ++i) {
            WCHAR c = text[first + i];
            if (i > 0 && (c == u'=' || c == u'[' || c == u']')) m_counts[h] += delta;
            h = hash_step(h, c);
        }
        m_counts[h] += delta;
    }

    void build_index(const WCHAR* text)
    {
        m_indexed = true;
        for (int32_t d = 1; d <= depth(); ++d) count_keys(text, m_entries[d].first, m_entries[d].length, +1);
    }

    std::vector<Entry> m_entries;
    bool m_indexed = false;
    std::unordered_map<uint64_t, int32_t> m_counts;
};

void append_attribute(CString& entry, LPCWSTR name, LPCWSTR value)
{
    entry += u' ';
    entry += name;
    entry += u"=\"";
    entry += escapeXmlText(value, XmlEscapeAttribute);
    entry += u'"';
}

CString decimal(int32_t v)
{
    CString s;
    s.Format(u"%d", v);
    return s;
}

} // namespace

CXmlDocument::CXmlDocument() : m_elements(new ElementTable)
{
    setText(nullptr);
}

CXmlDocument::CXmlDocument(LPCWSTR text) : m_elements(new ElementTable)
{
    setText(text);
}

CXmlDocument::~CXmlDocument() = default;

bool CXmlDocument::setText(LPCWSTR text)
{
    if (text) {
        m_text = text;
    } else {
        m_text.Empty();
        m_elements->clear();
    }
    m_resultLog.Empty();
    return parse();
}

bool CXmlDocument::isDocumentSound() const
{
    if (m_elements->size() == 0) return false;
    const ElementRecord& doc = rec(0);
    return !(doc.flags & ElementIllFormed) && doc.firstChild != 0 && rec(doc.firstChild).next == 0;
}

int32_t CXmlDocument::takeRecord()
{
    int32_t size = m_elements->size();
    if (m_nextRecord >= size) {
        int64_t grown = static_cast<int64_t>(size) + size / 2;
        if (grown <= m_nextRecord) grown = m_nextRecord + 1;
        if (grown > INT32_MAX) grown = INT32_MAX;
        m_elements->grow(static_cast<int32_t>(grown));
    }
    ElementRecord& r = rec(m_nextRecord);
    r = ElementRecord{};
    return m_nextRecord++;
}

bool CXmlDocument::parse()
{
    ++m_treeChanges;
    m_parentPos = m_currentPos = m_childPos = 0;
    m_nextRecord = 1;
    const int32_t length = m_text.GetLength();
    // Positions are signed 32-bit: a text that long (never made by a file read) gets no tree.
    const bool fits = length < INT32_MAX;
    m_elements->grow(fits ? length / 64 + 8 : 8);
    rec(0) = ElementRecord{};
    if (length > 0 && fits) {
        int32_t root = parseElements();
        rec(0).length = length;
        if (root) {
            rec(0).firstChild = root;
            if (rec(root).next) logDiagnostic(m_resultLog, u"root_has_sibling", nullptr, 0, -1, -1);
        } else {
            logDiagnostic(m_resultLog, u"no_root_element", nullptr, 0, -1, -1);
        }
    }
    m_parentPos = m_currentPos = m_childPos = 0;
    return isDocumentSound();
}

int32_t CXmlDocument::parseElements()
{
    const WCHAR* text = m_text.GetString();
    TextCursor cursor(text);
    OpenTagStack stack;
    ScannedNode node;
    int32_t open = 0;
    int32_t root = 0;
    bool moved = false;

    // Closes the open element as unended: its children move up behind it, one level higher.
    auto closeUnended = [&](int32_t offset2) {
        rec(0).flags |= ElementIllFormed;
        ElementRecord& e = rec(open);
        e.setEndTagLength(0);
        e.flags |= ElementUnended;
        e.length = e.startTagLength();
        if (e.firstChild) {
            int32_t firstMoved = e.firstChild;
            int32_t lastMoved = rec(firstMoved).previous;
            e.next = firstMoved;
            rec(firstMoved).previous = open;
            rec(rec(e.parent).firstChild).previous = lastMoved;
            e.firstChild = 0;
            moved = true;   // their parent links are set once, after the parse
        }
        if (m_resultLog.GetLength() < kLogCapacity) {
            CString name(text + stack.nameStart(stack.depth()), stack.nameLength(stack.depth()));
            logDiagnostic(m_resultLog, u"unended_start_tag", name, 0, e.start, offset2);
        }
        stack.pop(text);
        open = e.parent;
    };

    // A tag too long for the record's tag-length word is not taken into the tree.
    auto refuseTooLong = [&](const ScannedNode& n) {
        rec(0).flags |= ElementIllFormed;
        logDiagnostic(m_resultLog, u"tag_too_long", nullptr, 0, n.start, -1);
    };

    for (;;) {
        cursor.keepNodeLog = m_resultLog.GetLength() < kMalformedLogCapacity;
        int kind = cursor.scanNode(node);
        if (kind == NodeStartTag) {
            if (node.length > kMaxStartTagLength) {
                refuseTooLong(node);
                continue;
            }
            int32_t r = takeRecord();
            if (!root) root = r;
            ElementRecord& e = rec(r);
            ElementRecord& o = rec(open);
            e.start = node.start;
            e.setStartTagLength(node.length);
            e.parent = open;
            if (o.firstChild) {
                int32_t lastChild = rec(o.firstChild).previous;
                rec(lastChild).next = r;
                rec(o.firstChild).previous = r;
                e.previous = lastChild;
            } else {
                o.firstChild = r;
                e.previous = r;
            }
            if (node.empty) {
                e.length = node.length;
            } else {
                stack.push(text, cursor.first, cursor.last - cursor.first + 1);
                open = r;
            }
        } else if (kind == NodeEndTag) {
            if (node.length > kMaxEndTagLength) {
                refuseTooLong(node);
                continue;
            }
            int32_t nameLength = cursor.last - cursor.first + 1;
            int32_t d = stack.find(text, cursor.first, nameLength);
            if (d == 0) {
                rec(0).flags |= ElementIllFormed;
                if (m_resultLog.GetLength() < kLogCapacity)
                    logDiagnostic(m_resultLog, u"lone_end_tag", CString(text + cursor.first, nameLength), 0,
                                  node.start, -1);
                continue;
            }
            while (stack.depth() > d) closeUnended(node.start + 1);
            ElementRecord& m = rec(open);
            m.length = node.start + node.length - m.start;
            m.setEndTagLength(node.length);
            stack.pop(text);
            open = m.parent;
        } else if (kind == NodeMalformed) {
            rec(0).flags |= ElementIllFormed;
            if (m_resultLog.GetLength() < kMalformedLogCapacity) m_resultLog += node.log;
        } else if (kind == NodeEndOfText) {
            while (stack.depth() > 0) closeUnended(m_text.GetLength());
            break;
        }
    }

    if (moved) {
        for (int32_t r = 0; r < m_nextRecord; ++r)
            for (int32_t c = rec(r).firstChild; c; c = rec(c).next) rec(c).parent = r;
    }
    return root;
}

// Appends one entry "<name attr=.../>" to a log, or with LogUpdate changes the first entry of that name.
// A log that already holds kLogCapacity characters takes nothing more.
void CXmlDocument::logDiagnostic(CString& log, LPCWSTR name, LPCWSTR value, uint32_t options, int32_t number,
                                 int32_t number2)
{
    if (log.GetLength() >= kLogCapacity || !name) return;
    LPCWSTR valueName = options & LogType ? u"type" : options & LogEncoding ? u"encoding"
                                                    : options & LogMsg      ? u"msg"
                                                                            : u"tagname";
    LPCWSTR numberName = options & LogN ? u"n" : options & LogCount ? u"count" : options & LogLength ? u"length"
                                                                                                       : u"offset";
    bool withNumber = (options & (LogN | LogCount | LogLength)) || number != -1;

    if (options & LogUpdate) {
        CXmlDocument doc(log);
        doc.rewindLevel();
        if (!doc.findChild(name)) return;
        if (value) doc.setAttribute(doc.m_currentPos, valueName, value);
        if (withNumber) doc.setAttribute(doc.m_currentPos, numberName, decimal(number));
        if (number2 != -1) doc.setAttribute(doc.m_currentPos, u"offset2", decimal(number2));
        log = doc.m_text;
        return;
    }
    // The same text that appendElement (no line breaks) and setAttribute make on a document of the log.
    CString entry(u"<");
    entry += name;
    if (value) append_attribute(entry, valueName, value);
    if (withNumber) append_attribute(entry, numberName, decimal(number));
    if (number2 != -1) append_attribute(entry, u"offset2", decimal(number2));
    entry += u"/>";
    log += entry;
}
