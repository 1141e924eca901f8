// Navigation, attributes and appending: every edit changes the one text in place and then corrects the
// records, so the tree always describes the text.
#include "CXmlDocument.h"
#include "XmlEscape.h"

#include <cstring>

namespace {

bool path_stop(WCHAR c)
{
    return c == 0 || c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

// The element path grammar: steps joined by "/", each a name with at most one predicate in brackets
// ([digits from 1-9], [@attr], [@attr=value], [name]), the last step possibly "@attr". Only the first step's
// name takes part in a search; a path of any other shape matches nothing.
bool valid_path(const WCHAR* p)
{
    for (;;) {
        if (*p == u'@') {
            const WCHAR* s = ++p;
            while (!path_stop(*p)) ++p;
            return p > s && *p == 0;
        }
        const WCHAR* s = p;
        while (!path_stop(*p)) ++p;
        if (p == s) return false;
        if (*p == u'[') {
            ++p;
            if (*p >= u'1' && *p <= u'9') {
                while (*p >= u'0' && *p <= u'9') ++p;
            } else if (*p == u'@') {
                s = ++p;
                while (!path_stop(*p)) ++p;
                if (p == s) return false;
                if (*p == u'=') {
                    ++p;
                    if (*p == u'"' || *p == u'\'') {
                        WCHAR q = *p++;
                        while (*p && *p != q) ++p;
                        if (!*p) return false;
                        ++p;
                    } else {
                        while (*p && *p != u']') ++p;
                    }
                }
            } else {
                s = p;
                while (!path_stop(*p)) ++p;
                if (p == s) return false;
            }
            if (*p != u']') return false;
            ++p;
        }
        if (*p == 0) return true;
        if (*p != u'/') return false;
        ++p;
    }
}

int32_t text_length(LPCWSTR s)
{
    int32_t n = 0;
    while (s[n]) ++n;
    return n;
}

} // namespace

bool CXmlDocument::findChild(LPCWSTR name)
{
    const bool any = !name || !name[0];
    if (!any && (name[0] == u'/' || !valid_path(name))) return false;
    int32_t r = m_currentPos ? rec(m_currentPos).next : rec(m_parentPos).firstChild;
    const WCHAR* text = m_text.GetString();
    for (; r; r = rec(r).next) {
        bool hit = any;
        if (!hit) {
            TextCursor cursor(text, rec(r).start + 1);
            hit = cursor.nextName() && cursor.matches(name);
        }
        if (hit) {
            m_currentPos = r;
            m_parentPos = rec(r).parent;
            m_childPos = 0;
            return true;
        }
    }
    return false;
}

void CXmlDocument::enterElement()
{
    if (!m_currentPos) return;
    m_parentPos = m_currentPos;
    m_currentPos = m_childPos;
    m_childPos = 0;
}

bool CXmlDocument::leaveElement()
{
    if (!m_parentPos) return false;
    m_childPos = m_currentPos;
    m_currentPos = m_parentPos;
    m_parentPos = rec(m_currentPos).parent;
    return true;
}

void CXmlDocument::rewindLevel()
{
    m_currentPos = 0;
    m_childPos = 0;
}

CString CXmlDocument::tagName(int32_t position) const
{
    if (position <= 0 || position >= m_nextRecord) return CString();
    TextCursor cursor(m_text.GetString(), rec(position).start + 1);
    return cursor.nextName() ? cursor.tokenText() : CString();
}

// Leaves cursor as findAttribute(name) on the start tag of position leaves it. The tag is walked once into
// the index and later lookups on the same unchanged tag use it.
bool CXmlDocument::attributeCursor(int32_t position, LPCWSTR name, TextCursor& cursor) const
{
    const ElementRecord& e = rec(position);
    const int32_t limit = e.start + e.startTagLength();
    cursor.limit = limit;
    AttributeIndex& x = m_attributeIndex;
    // Records that no longer fit the text are walked as they stand, without the index.
    if (e.start < 0 || limit < e.start || limit > m_text.GetLength()) {
        x.position = 0;
        return cursor.findAttribute(name);
    }
    const WCHAR* text = m_text.GetString();
    // The walk reads the tag and at most the character after it.
    const size_t n = static_cast<size_t>(limit - e.start) + 1;
    const bool known = x.position == position && x.start == e.start && x.tag.size() == n &&
                       std::memcmp(x.tag.data(), text + e.start, n * sizeof(WCHAR)) == 0;
    if (!known) {
        TextCursor walk(text, e.start + 1);
        walk.limit = limit;
        walk.listAttributes(x.spans);
        x.insertAt = walk.next;
        x.tag.assign(text + e.start, n);
        x.start = e.start;
        x.position = position;
    }
    for (const AttributeSpan& a : x.spans)
        if (cursor.takeAttribute(a, name)) return true;
    cursor.next = x.insertAt;
    cursor.quoted = false;
    return false;
}

// After name="value" went in at the index's insertion point: where the tag goes on with only blanks and its
// end, a new walk meets the same attributes and then this one, so the index takes it instead of being dropped.
void CXmlDocument::noteAppendedAttribute(int32_t position, int32_t at, int32_t nameLength, int32_t valueLength) const
{
    AttributeIndex& x = m_attributeIndex;
    if (x.position != position) return;
    x.position = 0;
    const ElementRecord& e = rec(position);
    const int32_t limit = e.start + e.startTagLength();
    if (x.start != e.start || x.insertAt != at || limit > m_text.GetLength() || nameLength == 0) return;
    const WCHAR* text = m_text.GetString();
    // A name the walk reads as one name token.
    if (text[at + 1] == u'"' || text[at + 1] == u'\'') return;
    for (int32_t i = at + 1; i <= at + nameLength; ++i)
        if (endsXmlAttributeName(text[i])) return;
    const int32_t valueFirst = at + nameLength + 3;
    const int32_t valueNext = valueFirst + valueLength + 1;
    int32_t p = valueNext;
    while (p < limit && isXmlBlank(text[p])) ++p;
    const bool plainEnd = (p == limit - 1 && text[p] == u'>') ||
                          (p == limit - 2 && text[p] == u'/' && text[p + 1] == u'>');
    if (!plainEnd) return;
    x.spans.push_back({at + 1, at + nameLength, valueFirst, valueFirst + valueLength - 1, valueNext, at, true});
    x.insertAt = valueNext;
    x.tag.assign(text + e.start, static_cast<size_t>(limit - e.start) + 1);
    x.position = position;
}

CString CXmlDocument::getAttribute(int32_t position, LPCWSTR name) const
{
    if (position <= 0 || position >= m_nextRecord || !m_currentPos || !name) return CString();
    TextCursor cursor(m_text.GetString(), rec(position).start + 1);
    if (!attributeCursor(position, name, cursor)) return CString();
    const WCHAR* value = m_text.GetString() + cursor.first;
    const int32_t length = cursor.tokenLength();
    for (int32_t i = 0; i < length; ++i)
        if (value[i] == u'&') return unescapeXmlText(value, length);
    return length > 0 ? CString(value, length) : CString();
}

bool CXmlDocument::setAttribute(int32_t position, LPCWSTR name, LPCWSTR value)
{
    if (position <= 0 || position >= m_nextRecord || !m_currentPos || !name) return false;
    const CString escaped = escapeXmlText(value ? value : u"", XmlEscapeAttribute);
    const ElementRecord& e = rec(position);
    TextCursor cursor(m_text.GetString(), e.start + 1);
    const bool found = attributeCursor(position, name, cursor);
    const int32_t nameLength = text_length(name);
    CString piece;
    piece.Preallocate(nameLength + escaped.GetLength() + 4);
    int32_t at, count;
    if (found) {
        if (cursor.first == cursor.gapStart + cursor.gapLength) {
            // A bare name (no "=" and value): it becomes name="value".
            at = cursor.first;
            count = cursor.tokenLength();
            piece.Append(name, nameLength);
            piece += u"=\"";
        } else {
            // The value with its quotes (single quotes are written back as double).
            at = cursor.quoted ? cursor.first - 1 : cursor.first;
            count = cursor.next - at;
            piece += u'"';
        }
    } else {
        at = cursor.next;
        count = 0;
        piece += u' ';
        piece.Append(name, nameLength);
        piece += u"=\"";
    }
    piece += escaped;
    piece += u'"';
    const int32_t delta = piece.GetLength() - count;
    // A start tag longer than its record can hold is refused rather than corrupting the record.
    if (static_cast<int64_t>(e.startTagLength()) + delta > kMaxStartTagLength) return false;
    if (!replaceText(at, count, piece, piece.GetLength())) return false;
    ElementRecord& changed = rec(position);
    changed.setStartTagLength(changed.startTagLength() + delta);
    changed.length += delta;
    shiftPositions(position, delta);
    if (found) m_attributeIndex.position = 0;
    else noteAppendedAttribute(position, at, nameLength, escaped.GetLength());
    return true;
}

bool CXmlDocument::setAttributeInt(LPCWSTR name, int32_t value)
{
    CString number;
    number.Format(u"%d", value);
    return setAttribute(m_currentPos, name, number);
}

bool CXmlDocument::appendElement(LPCWSTR name, LPCWSTR data, uint32_t options)
{
    if (!name) return false;
    const int32_t nameLength = text_length(name);
    const bool hasData = data && data[0];
    const bool lineBreaks = !(options & AppendNoLineBreaks);

    CString piece(u"<");
    piece += name;
    int64_t startTag, endTag, length;
    if (!hasData) {
        piece += u"/>";
        startTag = length = static_cast<int64_t>(nameLength) + 3;
        endTag = 0;
    } else {
        CString d = options & AppendCdata ? wrapCdata(data) : escapeXmlText(data, XmlEscapeText);
        piece += u">";
        piece += d;
        piece += u"</";
        piece += name;
        piece += u">";
        startTag = static_cast<int64_t>(nameLength) + 2;
        endTag = static_cast<int64_t>(nameLength) + 3;
        length = 2 * static_cast<int64_t>(nameLength) + d.GetLength() + 5;
    }
    if (startTag > kMaxStartTagLength || endTag > kMaxEndTagLength) return false;
    if (lineBreaks) piece += u"\r\n";

    const WCHAR* text = m_text.GetString();
    // Moves an insertion point over blanks that run up to the next "<" or the end of the text.
    auto overBlanks = [&](int32_t at) {
        if (!lineBreaks) return at;
        int32_t q = at;
        while (isXmlBlank(text[q])) ++q;
        return text[q] == u'<' || text[q] == 0 ? q : at;
    };

    const int32_t parent = m_parentPos;
    CString insert;
    int32_t at = 0, count = 0, elementOffset = 0, after = 0;
    enum { NoChange, OpenedEmptyTag, OpenedUnended } parentChange = NoChange;
    int32_t parentEndTag = 0;
    if (m_currentPos) {
        const ElementRecord& c = rec(m_currentPos);
        at = overBlanks(c.start + c.length);
        insert = piece;
        after = m_currentPos;
    } else {
        const ElementRecord& p = rec(parent);
        const bool emptyTag = parent != 0 && p.length == p.startTagLength();
        if (parent == 0 || (!emptyTag && p.length > p.startTagLength() + p.endTagLength())) {
            at = overBlanks(parent ? p.start + p.length - p.endTagLength() : m_text.GetLength());
            insert = piece;
            after = p.firstChild ? rec(p.firstChild).previous : 0;
        } else if (emptyTag) {
            // The parent is opened around the new element; its final ">" then closes the new end tag.
            const CString parentName = tagName(parent);
            parentEndTag = parentName.GetLength() + 3;
            if (parentEndTag > kMaxEndTagLength) return false;
            CString open(u">");
            if (lineBreaks) open += u"\r\n";
            elementOffset = open.GetLength();
            insert = open + piece + u"</" + parentName;
            const int32_t slash = p.start + p.startTagLength() - 2;
            if (!(p.flags & ElementUnended) && text[slash] == u'/') {
                at = slash;
                count = 1;
                parentChange = OpenedEmptyTag;
            } else {
                at = p.start + p.startTagLength() - 1;
                parentChange = OpenedUnended;
            }
        } else {
            // Start and end tag with nothing between them.
            at = p.start + p.startTagLength();
            insert = lineBreaks ? u"\r\n" + piece : piece;
            elementOffset = lineBreaks ? 2 : 0;
        }
    }

    const int32_t record = takeRecord();
    if (!replaceText(at, count, insert, insert.GetLength())) {
        --m_nextRecord;
        return false;
    }
    ElementRecord& e = rec(record);
    e.start = at + elementOffset;
    e.length = static_cast<int32_t>(length);
    e.tagLengths = 0;
    e.setStartTagLength(static_cast<int32_t>(startTag));
    e.setEndTagLength(static_cast<int32_t>(endTag));
    e.flags = 0;
    e.firstChild = 0;
    if (parentChange != NoChange) {
        ElementRecord& p = rec(parent);
        if (parentChange == OpenedEmptyTag) p.setStartTagLength(p.startTagLength() - 1);
        p.flags &= ~ElementUnended;
        p.setEndTagLength(parentEndTag);
    }
    linkElement(parent, after, record);
    shiftPositions(record, insert.GetLength() - count);
    m_currentPos = record;
    m_childPos = 0;
    return true;
}

bool CXmlDocument::replaceText(int32_t start, int32_t count, LPCWSTR newText, int32_t newLength)
{
    const int32_t length = m_text.GetLength();
    if (!newText) newText = u"";
    if (newLength < 0) newLength = text_length(newText);
    if (start < 0 || count < 0 || start > length || count > length - start) return false;
    const int64_t total = static_cast<int64_t>(length) - count + newLength;
    if (total >= INT32_MAX) return false;
    const int32_t newTotal = static_cast<int32_t>(total);
    if (newTotal > m_text.GetAllocLength()) {
        int64_t room = total + total / 2 + 128;
        m_text.Preallocate(room >= INT32_MAX ? newTotal : static_cast<int32_t>(room));
    }
    const size_t tail = static_cast<size_t>(length - start - count) * sizeof(WCHAR);
    if (newLength > count) {
        WCHAR* p = m_text.GetBufferSetLength(newTotal);
        std::memmove(p + start + newLength, p + start + count, tail);
        std::memcpy(p + start, newText, static_cast<size_t>(newLength) * sizeof(WCHAR));
    } else {
        WCHAR* p = m_text.GetBuffer();
        std::memcpy(p + start, newText, static_cast<size_t>(newLength) * sizeof(WCHAR));
        std::memmove(p + start + newLength, p + start + count, tail);
        m_text.ReleaseBuffer(newTotal);
    }
    return true;
}

// The records after the element in text order: its descendants, its following siblings with theirs, then
// each ancestor (whose length grows) and the siblings that follow it, up to the document record.
void CXmlDocument::shiftPositions(int32_t position, int32_t delta)
{
    if (position <= 0 || delta == 0) return;
    auto shiftSubtree = [&](int32_t top) {
        int32_t n = rec(top).firstChild;
        while (n) {
            rec(n).start += delta;
            if (rec(n).firstChild) {
                n = rec(n).firstChild;
                continue;
            }
            while (n != top && rec(n).next == 0) n = rec(n).parent;
            if (n == top) break;
            n = rec(n).next;
        }
    };
    shiftSubtree(position);
    int32_t x = position;
    for (;;) {
        for (int32_t s = rec(x).next; s; s = rec(s).next) {
            rec(s).start += delta;
            shiftSubtree(s);
        }
        int32_t p = rec(x).parent;
        rec(p).length += delta;
        if (p == 0) break;
        x = p;
    }
}

void CXmlDocument::linkElement(int32_t parent, int32_t after, int32_t element)
{
    ElementRecord& e = rec(element);
    e.parent = parent;
    if (after) {
        int32_t next = rec(after).next;
        e.next = next;
        if (next) rec(next).previous = element;
        else rec(rec(parent).firstChild).previous = element;
        rec(after).next = element;
        e.previous = after;
    } else {
        int32_t first = rec(parent).firstChild;
        if (first) {
            e.next = first;
            e.previous = rec(first).previous;
            rec(first).previous = element;
        } else {
            e.next = 0;
            e.previous = element;
        }
        rec(parent).firstChild = element;
    }
}
