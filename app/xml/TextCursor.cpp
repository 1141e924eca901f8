// The scanner: names, attributes of a start tag, and whole nodes with their syntax entries.
#include "TextCursor.h"
#include "CXmlDocument.h"

namespace {

bool is_name_stop(WCHAR c)
{
    switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r':
    case u'!': case u'"': case u'\'': case u'/': case u';': case u'<': case u'=': case u'>': case u'?': case u'\\':
        return true;
    default:
        return false;
    }
}

bool ends_match(WCHAR c)
{
    return c == 0 || c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

WCHAR fold(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }

// A start tag's name may begin with A-Z, "_", ":" or anything above U+0060 (a-z and all non-ASCII).
bool starts_tag_name(WCHAR c)
{
    return (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c > 0x60;
}

enum EndHow { EndAfterGt, EndBeforeLt, EndAtNul };

} // namespace

bool TextCursor::skipWhitespace()
{
    while (isXmlBlank(text[next])) ++next;
    first = next;
    last = next - 1;
    return text[next] != 0;
}

bool TextCursor::nextName()
{
    bool more = skipWhitespace();
    if (more) {
        int32_t p = next;
        while (text[p] && !is_name_stop(text[p])) ++p;
        if (p == next) ++p;
        first = next;
        last = p - 1;
        next = p;
    }
    return more;
}

bool TextCursor::matches(const WCHAR* name) const
{
    if (!name) return false;
    int32_t n = last - first + 1;
    for (int32_t i = 0; i < n; ++i) {
        WCHAR d = name[i];
        if (d == 0) return false;
        WCHAR c = text[first + i];
        if (ignoreCase ? fold(c) != fold(d) : c != d) return false;
    }
    return ends_match(name[n < 0 ? 0 : n]);
}

CString TextCursor::tokenText() const
{
    return last >= first ? CString(text + first, last - first + 1) : CString();
}

// One token of a start tag's attribute list (see findAttribute).
TextCursor::AttrToken TextCursor::attributeToken(bool afterEquals)
{
    while (next < limit && isXmlBlank(text[next])) ++next;
    WCHAR c = next < limit ? text[next] : WCHAR(0);
    quoted = false;
    if (c == 0) {
        first = next;
        last = next - 1;
        return TokenNone;
    }
    if (c == u'"' || c == u'\'') {
        int32_t q = next + 1;
        while (q < limit && text[q] && text[q] != c) ++q;
        if (q >= limit) {
            first = next;
            last = next - 1;
            return TokenNone;
        }
        first = next + 1;
        last = q - 1;
        next = text[q] ? q + 1 : q;
        quoted = true;
        return TokenQuoted;
    }
    int32_t p = next;
    if (afterEquals) {
        while (p < limit && text[p] && !isXmlBlank(text[p]) && text[p] != u'>') ++p;
    } else {
        while (p < limit && !endsXmlAttributeName(text[p])) ++p;
    }
    // An "=" directly before the tag's ">" gives an empty value; the ">" still ends the list.
    if (p == next && afterEquals && c == u'>') {
        first = next;
        last = next - 1;
        return TokenValue;
    }
    if (p == next) ++p;
    first = next;
    last = p - 1;
    next = p;
    if (afterEquals) return TokenValue;
    if (p - first == 1 && (c == u'/' || c == u'>' || c == u'?')) return TokenEnd;
    if (p - first == 1 && c == u'=') return TokenEquals;
    return TokenName;
}

// The attribute grammar of a start tag, scanned from next (just after the "<"). Found with "=" and a value:
// the token is the value (quoted tells whether it stood in quotes; next is after it). Found as a bare name:
// the token is the name, gapStart/gapLength the blanks before it. Not found: false, and next is where a new
// attribute goes: after the last value, the last name or the element name, before the blanks that precede
// "/>" or ">".
bool TextCursor::findAttribute(const WCHAR* name)
{
    return scanAttributes(name, nullptr);
}

void TextCursor::listAttributes(std::vector<AttributeSpan>& out)
{
    out.clear();
    scanAttributes(nullptr, &out);
}

// One walk serves both: with a name it stops at the first attribute that matches; with a list it records
// every attribute the walk meets (the state a search for it would leave) and ends where a search that
// finds nothing ends, so a lookup in the list gives what findAttribute gives.
bool TextCursor::scanAttributes(const WCHAR* name, std::vector<AttributeSpan>* out)
{
    if (attributeToken(false) == TokenNone) return false;   // the element name
    int32_t insertAt = next;
    bool pendingValue = false;   // an "=" without a name before it: its value is passed over
    for (;;) {
        int32_t blanksAt = next;
        AttrToken t = attributeToken(pendingValue);
        if (pendingValue) {
            pendingValue = false;
            if (t == TokenNone) break;
            if (first > last && text[next] == u'>') break;
            insertAt = next;
            continue;
        }
        if (t == TokenNone || t == TokenEnd) break;
        if (t == TokenQuoted) {
            insertAt = next;
            continue;
        }
        if (t == TokenEquals) {
            pendingValue = true;
            continue;
        }
        // An attribute name.
        int32_t nameFirst = first, nameLast = last, nameEnd = next;
        bool isWanted = matches(name);
        int32_t probe = next;
        AttrToken eq = attributeToken(false);
        if (eq == TokenEquals) {
            AttrToken v = attributeToken(true);
            const int32_t valueFirst = v == TokenNone ? next : first;
            const int32_t valueLast = v == TokenNone ? next - 1 : last;
            if (out) out->push_back({nameFirst, nameLast, valueFirst, valueLast, next, blanksAt, quoted});
            if (isWanted) {
                gapStart = blanksAt;
                gapLength = nameFirst - blanksAt;
                first = valueFirst;
                last = valueLast;
                return true;
            }
            if (v == TokenNone) break;
            if (first > last && text[next] == u'>') break;   // "a=>" ends the tag
            insertAt = next;
            continue;
        }
        next = probe;
        if (out) out->push_back({nameFirst, nameLast, nameFirst, nameLast, probe, blanksAt, false});
        if (isWanted) {
            first = nameFirst;
            last = nameLast;
            quoted = false;
            gapStart = blanksAt;
            gapLength = nameFirst - blanksAt;
            return true;
        }
        insertAt = nameEnd;
    }
    next = insertAt;
    quoted = false;
    return false;
}

bool TextCursor::takeAttribute(const AttributeSpan& a, const WCHAR* name)
{
    first = a.nameFirst;
    last = a.nameLast;
    if (!matches(name)) return false;
    first = a.first;
    last = a.last;
    next = a.next;
    quoted = a.quoted;
    gapStart = a.gapStart;
    gapLength = a.nameFirst - a.gapStart;
    return true;
}

void TextCursor::setName(int32_t from)
{
    int32_t p = from;
    while (text[p] && !isXmlBlank(text[p]) && text[p] != u'/' && text[p] != u'>') ++p;
    first = from;
    last = p - 1;
}

// The rest of a start tag from p: attribute values are followed so that a ">" inside quotes does not end
// the tag. Returns the index after the closing ">", or -1 at the end of the text.
int32_t TextCursor::scanTagBody(int32_t p, bool* empty)
{
    bool expectValue = false, unquoted = false;
    WCHAR quote = 0;
    for (;; ++p) {
        WCHAR c = text[p];
        if (c == 0) return -1;
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (unquoted) {
            if (c == u'>') {
                // "a=b/>": the "/" belongs to the value, unless a blank or a quote stands before it.
                WCHAR before = text[p - 2];
                *empty = text[p - 1] == u'/' && (isXmlBlank(before) || before == u'"' || before == u'\'');
                return p + 1;
            }
            if (isXmlBlank(c)) unquoted = false;
            continue;
        }
        if (expectValue) {
            if (isXmlBlank(c)) continue;
            if (c == u'=' && text[p - 1] == u'=') continue;
            expectValue = false;
            if (c == u'"' || c == u'\'') {
                quote = c;
                continue;
            }
            if (c == u'>') {
                *empty = false;
                return p + 1;
            }
            unquoted = true;
            continue;
        }
        if (c == u'=') {
            expectValue = true;
            continue;
        }
        if (c == u'>') {
            *empty = text[p - 1] == u'/';
            return p + 1;
        }
    }
}

// Processing instruction, comment, CDATA: the first ">" whose preceding characters are the terminator's
// others, tested only when more characters than the terminator's length precede it in the text.
int32_t TextCursor::scanToTerminator(int32_t p, const char* terminator)
{
    int32_t len = 0;
    while (terminator[len]) ++len;
    for (;; ++p) {
        WCHAR c = text[p];
        if (c == 0) return -1;
        if (c != u'>' || p <= len) continue;
        bool hit = true;
        for (int32_t i = 0; i < len - 1 && hit; ++i) hit = text[p - (len - 1) + i] == static_cast<WCHAR>(terminator[i]);
        if (hit) return p + 1;
    }
}

// A malformed node from p: to the first ">" outside quoted attribute values (inclusive) or just before the
// next "<". Returns the end; sets how it ended through the sign convention below.
namespace {
struct MalformedEnd {
    int32_t end;
    EndHow how;
};
}

static MalformedEnd scan_malformed(const WCHAR* text, int32_t p)
{
    bool expectValue = false;
    WCHAR quote = 0;
    for (;; ++p) {
        WCHAR c = text[p];
        if (c == 0) return {p, EndAtNul};
        if (c == u'<') return {p, EndBeforeLt};
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (expectValue && !isXmlBlank(c)) {
            expectValue = false;
            if (c == u'"' || c == u'\'') {
                quote = c;
                continue;
            }
        }
        if (c == u'=') expectValue = true;
        else if (c == u'>') return {p + 1, EndAfterGt};
    }
}

int32_t TextCursor::scanMalformed(int32_t p)
{
    MalformedEnd m = scan_malformed(text, p);
    return m.how == EndAtNul ? -1 : m.end;
}

// A document type declaration from p (after "<!D"): to the first ">" that does not end an inner construct.
// Returns the end, or -1 at the end of the text; *malformed when an inner error stopped before a "<".
int32_t TextCursor::scanDoctype(ScannedNode& node, int32_t p, bool* malformed, bool* unterminated)
{
    *malformed = false;
    *unterminated = false;
    for (;;) {
        WCHAR c = text[p];
        if (c == 0) {
            *unterminated = true;
            return p;
        }
        if (c == u'>') return p + 1;
        if (c != u'<') {
            ++p;
            continue;
        }
        WCHAR c1 = text[p + 1];
        const char* error = nullptr;
        int32_t errorAt = 0;
        int32_t end = -1;
        if (c1 == 0) {
            *unterminated = true;
            return p + 1;
        } else if (starts_tag_name(c1)) {
            bool empty = false;
            end = scanTagBody(p + 2, &empty);
        } else if (c1 == u'/') {
            int32_t q = p + 2;
            while (text[q] && text[q] != u'>') ++q;
            end = text[q] ? q + 1 : -1;
        } else if (c1 == u'?') {
            end = scanToTerminator(p + 2, "?>");
        } else if (c1 == u'!') {
            WCHAR c2 = text[p + 2];
            if (c2 == 0) {
                end = -1;
            } else if (c2 == u'E' || c2 == u'A' || c2 == u'N') {
                // A markup declaration: to its ">", quoted strings skipped.
                int32_t q = p + 3;
                WCHAR quote = 0;
                for (; text[q]; ++q) {
                    if (quote) {
                        if (text[q] == quote) quote = 0;
                    } else if (text[q] == u'"' || text[q] == u'\'') {
                        quote = text[q];
                    } else if (text[q] == u'>') {
                        break;
                    }
                }
                end = text[q] ? q + 1 : -1;
            } else if (c2 == u'-') {
                WCHAR c3 = text[p + 3];
                if (c3 == u'-') end = scanToTerminator(p + 4, "-->");
                else if (c3 == 0) end = -1;
                else error = "comment_tag_syntax", errorAt = p + 3;
            } else {
                error = "doctype_tag_syntax", errorAt = p + 2;
            }
        } else {
            error = "first_tag_syntax", errorAt = p + 1;
        }
        if (error) {
            if (keepNodeLog) CXmlDocument::logDiagnostic(node.log, CString(error), nullptr, 0, node.start, -1);
            MalformedEnd m = scan_malformed(text, errorAt);
            if (m.how == EndAtNul) {
                *unterminated = true;
                return m.end;
            }
            if (m.how == EndBeforeLt) {
                *malformed = true;
                return m.end;
            }
            p = m.end;   // the declaration goes on
            continue;
        }
        if (end < 0) {
            *unterminated = true;
            int32_t q = p;
            while (text[q]) ++q;
            return q;
        }
        p = end;
    }
}

int TextCursor::scanNode(ScannedNode& node)
{
    const int32_t s = next;
    node.start = s;
    node.empty = false;
    node.log.Empty();
    WCHAR c = text[s];
    if (c == 0) {
        node.kind = NodeEndOfText;
        node.length = 0;
        return node.kind;
    }
    if (c != u'<') {
        int kind = isXmlBlank(c) ? NodeWhitespace : NodeText;
        int32_t p = s;
        for (;;) {
            WCHAR d = text[p];
            if (d == 0 || d == u'<') break;
            if (!isXmlBlank(d)) kind = NodeText;
            ++p;
            if (d == u'>') break;
        }
        node.kind = kind;
        node.length = p - s;
        next = p;
        return kind;
    }

    const char* unterminatedType = "tag";
    const char* error = nullptr;
    int32_t errorAt = 0;
    int kind = NodeMalformed;
    int32_t end = -1;   // -1: ran into the end of the text
    const WCHAR c1 = text[s + 1];
    if (c1 == 0) {
        end = -1;
    } else if (starts_tag_name(c1)) {
        kind = NodeStartTag;
        unterminatedType = "start_tag";
        setName(s + 1);
        end = scanTagBody(last + 1, &node.empty);
    } else if (c1 == u'/') {
        kind = NodeEndTag;
        unterminatedType = "end_tag";
        setName(s + 2);
        int32_t q = last + 1;
        while (text[q] && text[q] != u'>') ++q;
        end = text[q] ? q + 1 : -1;
    } else if (c1 == u'?') {
        kind = NodeProcessing;
        unterminatedType = "processing_instruction";
        setName(s + 2);
        end = scanToTerminator(s + 2, "?>");
    } else if (c1 == u'!') {
        const WCHAR c2 = text[s + 2];
        if (c2 == u'-') {
            const WCHAR c3 = text[s + 3];
            if (c3 == u'-') {
                kind = NodeComment;
                unterminatedType = "comment";
                end = scanToTerminator(s + 4, "-->");
            } else if (c3 != 0) {
                error = "comment_tag_syntax", errorAt = s + 3;
            }
        } else if (c2 == u'[') {
            const WCHAR c3 = text[s + 3];
            if (c3 == u'C') {
                kind = NodeCdata;
                unterminatedType = "cdata_section";
                end = scanToTerminator(s + 4, "]]>");
            } else if (c3 != 0) {
                error = "cdata_section_syntax", errorAt = s + 3;
            }
        } else if (c2 == u'D') {
            kind = NodeDoctype;
            unterminatedType = "document_type";
            bool malformed = false, unterminated = false;
            int32_t e = scanDoctype(node, s + 3, &malformed, &unterminated);
            if (malformed) kind = NodeMalformed;
            end = unterminated ? -1 : e;
        } else if (c2 != 0) {
            error = "exclamation_tag_syntax", errorAt = s + 2;
        }
    } else {
        error = "first_tag_syntax", errorAt = s + 1;
    }

    if (error) {
        if (keepNodeLog) CXmlDocument::logDiagnostic(node.log, CString(error), nullptr, 0, s, -1);
        kind = NodeMalformed;
        unterminatedType = "tag";
        end = scanMalformed(errorAt);
    }
    if (end < 0) {
        if (keepNodeLog)
            CXmlDocument::logDiagnostic(node.log, u"unterminated_tag_syntax", CString(unterminatedType),
                                        CXmlDocument::LogType, s, -1);
        kind = NodeMalformed;
        end = s;
        while (text[end]) ++end;
    }
    node.kind = kind;
    node.length = end - s;
    next = end;
    return kind;
}
