#pragma once
// A scanning position over a NUL-ended UTF-16 text: names, attributes and whole nodes.
#include <atlstr.h>

#include <cstdint>
#include <vector>

// Node kinds the scanner returns.
enum XmlNodeKind {
    NodeEndTag = 0,
    NodeStartTag = 1,          // also an empty-element tag ("/>")
    NodeText = 2,
    NodeWhitespace = 4,        // space, tab, LF and CR only
    NodeCdata = 8,
    NodeProcessing = 16,       // the XML declaration included
    NodeComment = 32,
    NodeDoctype = 64,
    NodeMalformed = -1,
    NodeEndOfText = -2,
};

// One attribute of a start tag as findAttribute meets it: the name, and the cursor state a search that
// finds it leaves (first/last the value, or the name itself when it stands bare).
struct AttributeSpan {
    int32_t nameFirst;
    int32_t nameLast;
    int32_t first;
    int32_t last;
    int32_t next;
    int32_t gapStart;
    bool quoted;
};

struct ScannedNode {
    int kind = NodeEndOfText;
    int32_t start = 0;
    int32_t length = 0;
    bool empty = false;   // a start tag that ends with "/>"
    CString log;          // the node's syntax entries, in the form of the result log
};

class TextCursor {
public:
    explicit TextCursor(const WCHAR* text, int32_t next = 0) : next(next), text(text) {}

    // Advances over blanks; the token becomes empty there. True when a character other than NUL follows.
    bool skipWhitespace();
    // The next name: the run up to a blank or one of ! " ' / ; < = > ? backslash, or that one character.
    bool nextName();
    // The token is name, or the start of name followed by one of space = / [ ].
    bool matches(const WCHAR* name) const;
    // Finds an attribute of the start tag whose "<" precedes next; see the .cpp for where it leaves the cursor.
    bool findAttribute(const WCHAR* name);
    // Every attribute findAttribute can find, in its order; leaves next where a new attribute goes.
    void listAttributes(std::vector<AttributeSpan>& out);
    // The state findAttribute(name) leaves when it finds the attribute a; false when name is not a's.
    bool takeAttribute(const AttributeSpan& a, const WCHAR* name);
    CString tokenText() const;
    int32_t tokenLength() const { return last - first + 1; }
    // Scans one node from next; leaves next after it and, for start tags, end tags and processing
    // instructions, the token on the node's name.
    int scanNode(ScannedNode& node);

    int32_t first = 0;
    int32_t last = -1;
    int32_t next = 0;
    const WCHAR* text;
    bool ignoreCase = false;
    bool quoted = false;
    int32_t gapStart = 0;
    int32_t gapLength = 0;
    // findAttribute takes no token at or beyond this index (the end of the start tag being searched).
    int32_t limit = INT32_MAX;
    // scanNode makes a malformed node's log entries only while someone keeps them.
    bool keepNodeLog = true;

private:
    enum AttrToken { TokenNone, TokenQuoted, TokenValue, TokenName, TokenEquals, TokenEnd };
    AttrToken attributeToken(bool afterEquals);
    bool scanAttributes(const WCHAR* name, std::vector<AttributeSpan>* out);
    int32_t scanTagBody(int32_t p, bool* empty);
    int32_t scanToTerminator(int32_t p, const char* terminator);
    int32_t scanMalformed(int32_t p);
    int32_t scanDoctype(ScannedNode& node, int32_t p, bool* malformed, bool* unterminated);
    void setName(int32_t from);
};

inline bool isXmlBlank(WCHAR c)
{
    return c <= u' ' && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r');
}

// NUL, a blank, "/", "=", ">" or "?": what ends an attribute name in a start tag.
inline bool endsXmlAttributeName(WCHAR c)
{
    return c <= u'?' && (c == 0 || isXmlBlank(c) || c == u'/' || c == u'=' || c == u'>' || c == u'?');
}
