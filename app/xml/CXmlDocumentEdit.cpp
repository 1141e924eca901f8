// Navigation, attributes and appending: every edit changes the one text in place and then corrects the
// records, so the tree always describes the text.
#include "CXmlDocument.h"
#include "XmlEscape.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

uint64_t first_char_bit(WCHAR c)
{
    return uint64_t(1) << (c & 63);
}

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

// Whether a walk of a start tag, having read an attribute whose value of valueLength characters ends before
// `next`, goes on: it stops at an empty value right before the tag's ">" (as at "a=>"), and new attributes
// then go where they went before that one.
bool walk_goes_on(const WCHAR* text, int32_t valueLength, int32_t next)
{
    return valueLength > 0 || text[next] != u'>';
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
    const bool known = x.position == position && x.start == e.start && static_cast<size_t>(x.tagLength) == n &&
                       std::memcmp(x.tag.data(), text + e.start, n * sizeof(WCHAR)) == 0;
    if (!known) {
        TextCursor walk(text, e.start + 1);
        walk.limit = limit;
        walk.listAttributes(x.spans);
        x.firstChars = 0;
        for (const AttributeSpan& a : x.spans)
            x.firstChars |= a.nameLast >= a.nameFirst ? first_char_bit(text[a.nameFirst]) : ~uint64_t(0);
        x.insertAt = walk.next;
        x.keepTag(text + e.start, static_cast<int32_t>(n));
        x.start = e.start;
        x.position = position;
    }
    for (const AttributeSpan& a : x.spans) {
        // A name that starts differently is passed over without a full comparison.
        if (!cursor.ignoreCase && a.nameLast >= a.nameFirst && text[a.nameFirst] != name[0]) continue;
        if (cursor.takeAttribute(a, name)) return true;
    }
    cursor.next = x.insertAt;
    cursor.quoted = false;
    return false;
}

void CXmlDocument::AttributeIndex::keepTag(const WCHAR* from, int32_t length)
{
    if (tag.size() < static_cast<size_t>(length)) tag.resize(static_cast<size_t>(length) * 2);
    std::memcpy(tag.data(), from, static_cast<size_t>(length) * sizeof(WCHAR));
    tagLength = length;
}

// After name="value" went in at the index's insertion point: where the tag goes on with only blanks and its
// end, a new walk meets the same attributes and then this one, so the index takes it instead of being dropped.
// plainName: the name is one the walk reads as one name token.
void CXmlDocument::noteAppendedAttribute(int32_t position, int32_t at, int32_t nameLength, int32_t valueLength,
                                         bool plainName) const
{
    AttributeIndex& x = m_attributeIndex;
    if (x.position != position) return;
    x.position = 0;
    const ElementRecord& e = rec(position);
    const int32_t limit = e.start + e.startTagLength();
    if (x.start != e.start || x.insertAt != at || limit > m_text.GetLength() || nameLength == 0 || !plainName)
        return;
    const WCHAR* text = m_text.GetString();
    const int32_t valueFirst = at + nameLength + 3;
    const int32_t valueNext = valueFirst + valueLength + 1;
    int32_t p = valueNext;
    while (p < limit && isXmlBlank(text[p])) ++p;
    const bool plainEnd = (p == limit - 1 && text[p] == u'>') ||
                          (p == limit - 2 && text[p] == u'/' && text[p + 1] == u'>');
    if (!plainEnd) return;
    // Field by field: a span built whole on the stack and copied in reads back stores not yet done.
    AttributeSpan& span = x.spans.emplace_back();
    span.nameFirst = at + 1;
    span.nameLast = at + nameLength;
    span.first = valueFirst;
    span.last = valueFirst + valueLength - 1;
    span.next = valueNext;
    span.gapStart = at;
    span.quoted = true;
    x.firstChars |= first_char_bit(text[at + 1]);
    x.insertAt = walk_goes_on(text, valueLength, valueNext) ? valueNext : at;
    x.keepTag(text + e.start, limit - e.start + 1);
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
    if (!value) value = u"";
    // A name or value read from the text itself is copied first: the text moves as it changes.
    if (inText(name) || inText(value)) {
        const CString nameCopy(name), valueCopy(value);
        return setAttribute(position, nameCopy, valueCopy);
    }
    // The lengths, whether the value needs escaping, and whether a walk of the tag reads the name back
    // as one name.
    int32_t valueLength = 0;
    bool plainValue = true;
    for (WCHAR c; (c = value[valueLength]) != 0; ++valueLength)
        if (xmlEscapeReference(c, XmlEscapeAttribute)) plainValue = false;
    const int64_t escapedLength = plainValue ? valueLength : escapedXmlLength(value, valueLength, XmlEscapeAttribute);
    int32_t nameLength = 0;
    bool plainName = name[0] != u'"' && name[0] != u'\'';
    for (; name[nameLength]; ++nameLength)
        if (endsXmlAttributeName(name[nameLength])) plainName = false;
    if (plainName && nameLength > 0 &&
        appendIndexedAttribute(position, name, nameLength, value, valueLength, escapedLength, plainValue))
        return true;
    const ElementRecord& e = rec(position);
    TextCursor cursor(m_text.GetString(), e.start + 1);
    const bool found = attributeCursor(position, name, cursor);
    // What goes in: name="value" after a blank for a new attribute, name="value" for a bare name
    // (no "=" and value), the value with its quotes for an attribute that has one (single quotes are
    // written back as double).
    bool blank = false, withName = false;
    int32_t at, count;
    if (found) {
        if (cursor.first == cursor.gapStart + cursor.gapLength) {
            at = cursor.first;
            count = cursor.tokenLength();
            withName = true;
        } else {
            at = cursor.quoted ? cursor.first - 1 : cursor.first;
            count = cursor.next - at;
        }
    } else {
        at = cursor.next;
        count = 0;
        blank = withName = true;
    }
    const int64_t pieceLength = (blank ? 1 : 0) + (withName ? nameLength + 1 : 0) + escapedLength + 2;
    const int64_t delta = pieceLength - count;
    // A start tag longer than its record can hold is refused rather than corrupting the record.
    if (static_cast<int64_t>(e.startTagLength()) + delta > kMaxStartTagLength) return false;
    WCHAR* p = openGap(at, count, pieceLength);
    if (!p) return false;
    if (blank) *p++ = u' ';
    if (withName) {
        for (int32_t i = 0; i < nameLength; ++i) *p++ = name[i];
        *p++ = u'=';
    }
    *p++ = u'"';
    if (plainValue) {
        for (int32_t i = 0; i < valueLength; ++i) *p++ = value[i];
    } else {
        p = writeEscapedXml(p, value, valueLength, XmlEscapeAttribute);
    }
    *p = u'"';
    ElementRecord& changed = rec(position);
    changed.setStartTagLength(changed.startTagLength() + static_cast<int32_t>(delta));
    changed.length += static_cast<int32_t>(delta);
    shiftPositions(position, static_cast<int32_t>(delta));
    if (found) m_attributeIndex.position = 0;
    else noteAppendedAttribute(position, at, nameLength, static_cast<int32_t>(escapedLength), plainName);
    return true;
}

// How a document is built: a new attribute for the start tag the attribute index holds, where the tag goes on
// with only blanks and its end after the place new attributes go. It goes in there and into the index, as
// setAttribute and noteAppendedAttribute would put it, without walking anything again. False, with nothing
// changed, in every other case.
bool CXmlDocument::appendIndexedAttribute(int32_t position, const WCHAR* name, int32_t nameLength,
                                          const WCHAR* value, int32_t valueLength, int64_t escapedLength,
                                          bool plainValue)
{
    AttributeIndex& x = m_attributeIndex;
    if (x.position != position) return false;
    const ElementRecord& e = rec(position);
    const int32_t startTag = e.startTagLength();
    const int32_t limit = e.start + startTag;
    const WCHAR* text = m_text.GetString();
    if (x.start != e.start || e.start < 0 || limit > m_text.GetLength() || x.tagLength != startTag + 1 ||
        std::memcmp(x.tag.data(), text + e.start, static_cast<size_t>(x.tagLength) * sizeof(WCHAR)) != 0)
        return false;
    TextCursor cursor(text);
    if (x.firstChars & first_char_bit(name[0]))
        for (const AttributeSpan& a : x.spans) {
            if (a.nameLast >= a.nameFirst && text[a.nameFirst] != name[0]) continue;
            cursor.first = a.nameFirst;
            cursor.last = a.nameLast;
            if (cursor.matches(name)) return false;
        }
    const int32_t at = x.insertAt;
    int32_t p = at;
    while (p < limit && isXmlBlank(text[p])) ++p;
    const bool plainEnd = (p == limit - 1 && text[p] == u'>') ||
                          (p == limit - 2 && text[p] == u'/' && text[p + 1] == u'>');
    const int64_t pieceLength = escapedLength + nameLength + 4;
    if (!plainEnd || startTag + pieceLength > kMaxStartTagLength) return false;
    WCHAR* out = openGap(at, 0, pieceLength);
    if (!out) return false;
    *out++ = u' ';
    std::memcpy(out, name, static_cast<size_t>(nameLength) * sizeof(WCHAR));
    out += nameLength;
    *out++ = u'=';
    *out++ = u'"';
    if (plainValue) {
        for (int32_t i = 0; i < valueLength; ++i) *out++ = value[i];
    } else {
        out = writeEscapedXml(out, value, valueLength, XmlEscapeAttribute);
    }
    *out = u'"';
    const int32_t piece = static_cast<int32_t>(pieceLength);
    ElementRecord& changed = rec(position);
    changed.setStartTagLength(startTag + piece);
    changed.length += piece;
    shiftPositions(position, piece);

    const int32_t valueFirst = at + nameLength + 3;
    AttributeSpan& span = x.spans.emplace_back();  // field by field: see noteAppendedAttribute
    span.nameFirst = at + 1;
    span.nameLast = at + nameLength;
    span.first = valueFirst;
    span.last = valueFirst + piece - nameLength - 5;
    span.next = at + piece;
    span.gapStart = at;
    span.quoted = true;
    x.firstChars |= first_char_bit(name[0]);
    x.insertAt = walk_goes_on(m_text.GetString(), piece - nameLength - 4, at + piece) ? at + piece : at;
    // The copy of the tag takes the piece where the text took it.
    const size_t from = static_cast<size_t>(at - e.start), rest = static_cast<size_t>(x.tagLength) - from;
    if (x.tag.size() < static_cast<size_t>(x.tagLength + piece)) x.tag.resize(2 * static_cast<size_t>(x.tagLength + piece));
    WCHAR* t = x.tag.data();
    std::memmove(t + from + piece, t + from, rest * sizeof(WCHAR));
    std::memcpy(t + from, m_text.GetString() + at, static_cast<size_t>(piece) * sizeof(WCHAR));
    x.tagLength += piece;
    return true;
}

// A start tag appendElement has just made, "<name/>" or "<name>", with a name a walk reads as one name: the
// attribute index takes it as a walk would find it (no attributes, new ones after the name).
void CXmlDocument::indexNewElement(int32_t record, int32_t nameLength)
{
    AttributeIndex& x = m_attributeIndex;
    const ElementRecord& e = rec(record);
    x.spans.clear();
    x.firstChars = 0;
    x.insertAt = e.start + 1 + nameLength;
    x.keepTag(m_text.GetString() + e.start, e.startTagLength() + 1);
    x.start = e.start;
    x.position = record;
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
    const bool hasData = data && data[0];
    // A name or data read from the text itself is copied first: the text moves as it changes.
    if (inText(name) || (hasData && inText(data))) {
        const CString nameCopy(name), dataCopy(hasData ? data : u"");
        return appendElement(nameCopy, dataCopy, options);
    }
    // The name's length, and whether a walk of the new tag reads it as one name.
    int32_t nameLength = 0;
    bool plainName = name[0] != u'"' && name[0] != u'\'';
    for (; name[nameLength]; ++nameLength)
        if (endsXmlAttributeName(name[nameLength])) plainName = false;
    plainName = plainName && nameLength > 0;
    const bool lineBreaks = !(options & AppendNoLineBreaks);

    // The element: <name/>, or <name>data</name>; then CR LF.
    CString d;
    int64_t startTag, endTag, length;
    if (!hasData) {
        startTag = length = static_cast<int64_t>(nameLength) + 3;
        endTag = 0;
    } else {
        d = options & AppendCdata ? wrapCdata(data) : escapeXmlText(data, XmlEscapeText);
        startTag = static_cast<int64_t>(nameLength) + 2;
        endTag = static_cast<int64_t>(nameLength) + 3;
        length = 2 * static_cast<int64_t>(nameLength) + d.GetLength() + 5;
    }
    if (startTag > kMaxStartTagLength || endTag > kMaxEndTagLength) return false;
    const int64_t pieceLength = length + (lineBreaks ? 2 : 0);

    const WCHAR* text = m_text.GetString();
    // Moves an insertion point over blanks that run up to the next "<" or the end of the text.
    auto overBlanks = [&](int32_t at) {
        if (!lineBreaks) return at;
        int32_t q = at;
        while (isXmlBlank(text[q])) ++q;
        return text[q] == u'<' || text[q] == 0 ? q : at;
    };

    // What goes in: an opening for the parent, the element, and the parent's end tag "</" + its name
    // (without the final ">", which the parent already has).
    const int32_t parent = m_parentPos;
    const WCHAR* opening = u"";
    int32_t openingLength = 0;
    WCHAR parentName[kMaxEndTagLength];
    int32_t parentNameLength = -1;  // no end tag for the parent
    int32_t at = 0, count = 0, after = 0;
    enum { NoChange, OpenedEmptyTag, OpenedUnended } parentChange = NoChange;
    int32_t parentEndTag = 0;
    if (m_currentPos) {
        const ElementRecord& c = rec(m_currentPos);
        at = overBlanks(c.start + c.length);
        after = m_currentPos;
    } else {
        const ElementRecord& p = rec(parent);
        const bool emptyTag = parent != 0 && p.length == p.startTagLength();
        if (parent == 0 || (!emptyTag && p.length > p.startTagLength() + p.endTagLength())) {
            at = overBlanks(parent ? p.start + p.length - p.endTagLength() : m_text.GetLength());
            after = p.firstChild ? rec(p.firstChild).previous : 0;
        } else if (emptyTag) {
            // The parent is opened around the new element; its final ">" then closes the new end tag.
            TextCursor cursor(text, p.start + 1);
            parentNameLength = cursor.nextName() ? cursor.tokenLength() : 0;
            parentEndTag = parentNameLength + 3;
            if (parentEndTag > kMaxEndTagLength) return false;
            // Kept apart: the name the walk reads may be the "/" the new text replaces.
            std::memcpy(parentName, text + cursor.first, static_cast<size_t>(parentNameLength) * sizeof(WCHAR));
            opening = lineBreaks ? u">\r\n" : u">";
            openingLength = lineBreaks ? 3 : 1;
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
            opening = lineBreaks ? u"\r\n" : u"";
            openingLength = lineBreaks ? 2 : 0;
        }
    }
    const int64_t insertLength = openingLength + pieceLength + (parentNameLength >= 0 ? parentNameLength + 2 : 0);

    const int32_t record = takeRecord();
    WCHAR* out = openGap(at, count, insertLength);
    if (!out) {
        --m_nextRecord;
        return false;
    }
    // A few characters a piece: a plain loop, not a library call.
    auto put = [&out](const WCHAR* from, int32_t n) {
        for (int32_t i = 0; i < n; ++i) *out++ = from[i];
    };
    put(opening, openingLength);
    *out++ = u'<';
    put(name, nameLength);
    if (!hasData) {
        put(u"/>", 2);
    } else {
        *out++ = u'>';
        put(d.GetString(), d.GetLength());
        put(u"</", 2);
        put(name, nameLength);
        *out++ = u'>';
    }
    if (lineBreaks) put(u"\r\n", 2);
    if (parentNameLength >= 0) {
        put(u"</", 2);
        put(parentName, parentNameLength);
    }

    ElementRecord& e = rec(record);
    e.start = at + openingLength;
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
    shiftPositions(record, static_cast<int32_t>(insertLength - count));
    m_currentPos = record;
    m_childPos = 0;
    if (plainName) indexNewElement(record, nameLength);
    return true;
}

// Makes the count characters at start newLength characters long, moving the rest of the text, and returns
// where they begin for the caller to fill. nullptr, the text unchanged, for a range outside the text or a
// text that would grow too long.
WCHAR* CXmlDocument::openGap(int32_t start, int32_t count, int64_t newLength)
{
    const int32_t length = m_text.GetLength();
    if (start < 0 || count < 0 || newLength < 0 || start > length || count > length - start) return nullptr;
    const int64_t total = static_cast<int64_t>(length) - count + newLength;
    if (total >= INT32_MAX) return nullptr;
    const int32_t newTotal = static_cast<int32_t>(total);
    const int32_t n = static_cast<int32_t>(newLength);
    if (newTotal > m_text.GetAllocLength()) {
        int64_t room = total + total / 2 + 128;
        m_text.Preallocate(room >= INT32_MAX ? newTotal : static_cast<int32_t>(room));
    }
    const int32_t tail = length - start - count;
    if (n > count) {
        // The text grows by appending: the last characters of the tail (or, when the tail is shorter than
        // the growth, filler and then the whole tail) go on at the end, the rest of the tail moves up.
        const int32_t grow = n - count;
        if (grow <= tail) {
            m_text.Append(m_text.GetString() + length - grow, grow);
            WCHAR* p = m_text.GetBuffer();
            std::memmove(p + start + n, p + start + count, static_cast<size_t>(tail - grow) * sizeof(WCHAR));
            return p + start;
        }
        if (grow - tail <= length) {
            m_text.Append(m_text.GetString(), grow - tail);
            m_text.Append(m_text.GetString() + start + count, tail);
            return m_text.GetBuffer() + start;
        }
        WCHAR* p = m_text.GetBufferSetLength(newTotal);
        std::memmove(p + start + n, p + start + count, static_cast<size_t>(tail) * sizeof(WCHAR));
        return p + start;
    }
    WCHAR* p = m_text.GetBuffer();
    std::memmove(p + start + n, p + start + count, static_cast<size_t>(tail) * sizeof(WCHAR));
    m_text.ReleaseBuffer(newTotal);
    return m_text.GetBuffer() + start;
}

bool CXmlDocument::replaceText(int32_t start, int32_t count, LPCWSTR newText, int32_t newLength)
{
    if (!newText) newText = u"";
    if (newLength < 0) newLength = text_length(newText);
    // New text taken from the text itself is copied first: the text moves as it changes.
    if (inText(newText)) {
        const CString copy(newText, newLength);
        return replaceText(start, count, copy, newLength);
    }
    WCHAR* p = openGap(start, count, newLength);
    if (!p) return false;
    std::memcpy(p, newText, static_cast<size_t>(newLength) * sizeof(WCHAR));
    return true;
}

namespace {

// Moves the start of every element in the subtrees of top's children.
template <typename Records>
void shift_subtree(Records rec, int32_t top, int32_t delta)
{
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
}

// The following siblings of x, with their subtrees.
template <typename Records>
void shift_following(Records rec, int32_t x, int32_t delta)
{
    for (int32_t s = rec(x).next; s; s = rec(s).next) {
        rec(s).start += delta;
        shift_subtree(rec, s, delta);
    }
}

} // namespace

// The records after the element in text order: its descendants, its following siblings with theirs, then
// each ancestor (whose length grows) and the siblings that follow it, up to the document record.
void CXmlDocument::shiftPositions(int32_t position, int32_t delta)
{
    if (position <= 0 || delta == 0) return;
    ElementTable& table = *m_elements;
    if (table.size() > ElementTable::kSegmentRecords) {
        auto rec = [&table](int32_t i) -> ElementRecord& { return table[i]; };
        shift_subtree(rec, position, delta);
        for (int32_t x = position;;) {
            shift_following(rec, x, delta);
            const int32_t p = rec(x).parent;
            rec(p).length += delta;
            if (p == 0) break;
            x = p;
        }
        return;
    }
    // One segment: every record is reached from the first. A document is edited in order, so the ancestors are
    // mostly those of the element moved last, or one level more or less, and walking up is rarely needed.
    ElementRecord* const first = &table[0];
    auto rec = [first](int32_t i) -> ElementRecord& { return first[i]; };
    std::vector<int32_t>& up = m_ancestors;
    const int32_t parent = rec(position).parent;
    const bool valid = !up.empty() && m_ancestorsAt == m_treeChanges && m_ancestorsTable == first;
    if (valid && up.back() == parent) {
        // The same element or a sibling.
    } else if (valid && parent > 0 && parent == m_ancestorsOf) {
        up.push_back(parent);
    } else if (valid && up.size() >= 2 && up[up.size() - 2] == parent) {
        up.pop_back();
    } else {
        up.clear();
        for (int32_t p = parent;; p = rec(p).parent) {
            up.push_back(p);
            if (p == 0) break;
        }
        std::reverse(up.begin(), up.end());
    }
    m_ancestorsOf = position;
    m_ancestorsAt = m_treeChanges;
    m_ancestorsTable = first;
    if (rec(position).firstChild) shift_subtree(rec, position, delta);
    shift_following(rec, position, delta);
    for (int32_t p : up) {
        rec(p).length += delta;
        if (p) shift_following(rec, p, delta);
    }
}

void CXmlDocument::linkElement(int32_t parent, int32_t after, int32_t element)
{
    ElementRecord& e = rec(element);
    // Linking the record just taken, with no children, changes no other element's ancestors.
    if (e.firstChild != 0 || element != m_nextRecord - 1) ++m_treeChanges;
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
