// The scanner and the element parser: node kinds, the tree built from broken text, and the exact log.
#include "CXmlDocument.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using xmltest::dump;
using xmltest::narrow;
using xmltest::treeIsConsistent;

namespace {

std::string scan_all(LPCWSTR text, std::string* log = nullptr)
{
    TextCursor cursor(text);
    ScannedNode node;
    std::string out;
    for (;;) {
        int kind = cursor.scanNode(node);
        if (kind == NodeEndOfText) break;
        if (!out.empty()) out += " ";
        out += std::to_string(kind) + ":" + narrow(text + node.start, node.length);
        if (node.empty) out += "/e";
        if (log) *log += narrow(node.log);
    }
    return out;
}

TEST(XmlScanner, NodeKinds)
{
    struct Case { const char* name; const char16_t* text; const char* nodes; const char* log; };
    const Case cases[] = {
        {"text ends before <", u"abc<a/>", "2:abc 1:<a/>/e", ""},
        {"text ends after >", u"a>b", "2:a> 2:b", ""},
        {"whitespace", u" \r\n\t<a/>", "4: \\r\\n\\u0009 1:<a/>/e", ""},
        {"whitespace turned text", u" x <a/>", "2: x  1:<a/>/e", ""},
        {"declaration", u"<?xml version=\"1.0\"?>\r\n", "16:<?xml version=\"1.0\"?> 4:\\r\\n", ""},
        {"end tag", u"</a >", "0:</a >", ""},
        {"cdata", u"<![CDATA[x>]]>", "8:<![CDATA[x>]]>", ""},
        {"C is enough for cdata", u"<![Cx]]>", "8:<![Cx]]>", ""},
        {"comment", u"<!-- a > b -->", "32:<!-- a > b -->", ""},
        {"comment closed by its opening dashes", u"<!-->", "32:<!-->", ""},
        {"quoted > stays in the tag", u"<a x=\"1>2\">", "1:<a x=\"1>2\">", ""},
        {"single quotes too", u"<a x='>'/>", "1:<a x='>'/>/e", ""},
        {"unquoted value keeps its slash", u"<a x=1/>", "1:<a x=1/>", ""},
        {"blank before slash", u"<a x=1 />", "1:<a x=1 />/e", ""},
        {"doctype with inner declarations",
         u"<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA \"x>y\"><!-- c --><?p?>]>",
         "64:<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA \"x>y\"><!-- c --><?p?>]>", ""},
        // The entry stays in the node's own log: only malformed nodes hand theirs to the result log.
        {"doctype inner error, > first", u"<!DOCTYPE r [<!X>]><a/>", "64:<!DOCTYPE r [<!X>]> 1:<a/>/e",
         "<doctype_tag_syntax offset=\"0\"/>"},
        {"doctype inner error, < first", u"<!DOCTYPE r [<!X <a/>", "-1:<!DOCTYPE r [<!X  1:<a/>/e",
         "<doctype_tag_syntax offset=\"0\"/>"},
        {"first tag syntax", u"< a>", "-1:< a>", "<first_tag_syntax offset=\"0\"/>"},
        {"first tag syntax stops before <", u"<<a/>", "-1:< 1:<a/>/e", "<first_tag_syntax offset=\"0\"/>"},
        {"exclamation", u"<!x>", "-1:<!x>", "<exclamation_tag_syntax offset=\"0\"/>"},
        {"comment syntax", u"<!-x>", "-1:<!-x>", "<comment_tag_syntax offset=\"0\"/>"},
        {"cdata syntax", u"<![X>", "-1:<![X>", "<cdata_section_syntax offset=\"0\"/>"},
        {"malformed keeps quoted >", u"<!x a=\">\">", "-1:<!x a=\">\">", "<exclamation_tag_syntax offset=\"0\"/>"},
        {"lone <", u"ab<", "2:ab -1:<", "<unterminated_tag_syntax type=\"tag\" offset=\"2\"/>"},
        {"unfinished <!", u"<!", "-1:<!", "<unterminated_tag_syntax type=\"tag\" offset=\"0\"/>"},
        {"start tag at the end", u"x<ab", "2:x -1:<ab", "<unterminated_tag_syntax type=\"start_tag\" offset=\"1\"/>"},
        {"end tag at the end", u"</ab", "-1:</ab", "<unterminated_tag_syntax type=\"end_tag\" offset=\"0\"/>"},
        {"comment at the end", u"<!-- x", "-1:<!-- x", "<unterminated_tag_syntax type=\"comment\" offset=\"0\"/>"},
        {"cdata at the end", u"<![CDATA[", "-1:<![CDATA[",
         "<unterminated_tag_syntax type=\"cdata_section\" offset=\"0\"/>"},
        {"pi at the end", u"<?x", "-1:<?x", "<unterminated_tag_syntax type=\"processing_instruction\" offset=\"0\"/>"},
        {"doctype at the end", u"<!DOCTYPE x [<!ELEMENT", "-1:<!DOCTYPE x [<!ELEMENT",
         "<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/>"},
        {"malformed at the end", u"<!x", "-1:<!x",
         "<exclamation_tag_syntax offset=\"0\"/><unterminated_tag_syntax type=\"tag\" offset=\"0\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        EXPECT_EQ(c.nodes, scan_all(c.text, &log));
        EXPECT_EQ(c.log, log);
    }
}

TEST(XmlScanner, NameTokens)
{
    TextCursor start(u"<Key ID=\"1\">");
    ScannedNode node;
    ASSERT_EQ(NodeStartTag, start.scanNode(node));
    EXPECT_EQ("Key", narrow(start.tokenText()));
    TextCursor words(u"  text/html; charset=UTF-8");
    std::string got;
    while (words.nextName()) got += narrow(words.tokenText()) + "|";
    EXPECT_EQ("text|/|html|;|charset|=|UTF-8|", got);
    TextCursor m(u"ab");
    m.nextName();
    EXPECT_TRUE(m.matches(u"ab"));
    EXPECT_TRUE(m.matches(u"ab[2]"));
    EXPECT_TRUE(m.matches(u"ab/c"));
    EXPECT_FALSE(m.matches(u"abc"));
    EXPECT_FALSE(m.matches(u"a"));
    EXPECT_FALSE(m.matches(u"AB"));
    m.ignoreCase = true;
    EXPECT_TRUE(m.matches(u"AB"));
}

struct ParseCase {
    const char* name;
    const char16_t* text;
    bool sound;
    const char* tree;
    const char* log;
};

TEST(XmlParser, BrokenTextBuildsTheBestTree)
{
    const ParseCase cases[] = {
        {"empty text", u"", false, "", ""},
        {"declaration only", u"<?xml version=\"1.0\"?>\r\n", false, "", "<no_root_element/>"},
        {"sound", u"<a x=\"1\"><b/>t</a>", true, "a[0,18,9,4](b[9,4,4,0])", ""},
        {"two roots", u"<a/><b/>", false, "a[0,4,4,0] b[4,4,4,0]", "<root_has_sibling/>"},
        {"inner element closed by outer end tag", u"<a><b></a>", false, "a[0,10,3,4](b[3,3,3,0]u)",
         "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>"},
        {"end of text closes all", u"<a><b><c/>", false, "a[0,3,3,0]u b[3,3,3,0]u c[6,4,4,0]",
         "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"10\"/>"
         "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"10\"/><root_has_sibling/>"},
        {"stray end tag", u"</x><a/>", false, "a[4,4,4,0]", "<lone_end_tag tagname=\"x\" offset=\"0\"/>"},
        {"end tag name may end at a bracket", u"<a[1]></a>", true, "a[1][0,10,6,4]", ""},
        {"unquoted value before slash needs an end tag", u"<a x=1/></a>", true, "a[0,12,8,4]", ""},
        {"two malformed nodes in an element", u"<a><!x><!y></a>", false, "a[0,15,3,4]",
         "<exclamation_tag_syntax offset=\"3\"/><exclamation_tag_syntax offset=\"7\"/>"},
        {"comment and cdata are not elements", u"<a><!--<b>--><![CDATA[<c>]]></a>", true, "a[0,32,3,4]", ""},
        {"tag at the end", u"<a/><b", false, "a[0,4,4,0]",
         "<unterminated_tag_syntax type=\"start_tag\" offset=\"4\"/>"},
        {"unended children move up in order", u"<r><a><b/><c/></r>", false,
         "r[0,18,3,4](a[3,3,3,0]u b[6,4,4,0] c[10,4,4,0])",
         "<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"15\"/>"},
        {"text only", u"hello", false, "", "<no_root_element/>"},
        {"doctype with an inner error that it survives", u"<!DOCTYPE r [<!X>]><r/>", true, "r[19,4,4,0]", ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc(c.text);
        EXPECT_EQ(c.sound, doc.isDocumentSound());
        EXPECT_EQ(c.tree, dump(doc));
        EXPECT_EQ(c.log, narrow(doc.m_resultLog));
        EXPECT_TRUE(treeIsConsistent(doc));
    }
}

TEST(XmlParser, IllFormedFlagAndRootLinks)
{
    CXmlDocument twoRoots(u"<a/><b/>");
    EXPECT_FALSE(twoRoots.element(0).flags & ElementIllFormed);
    CXmlDocument moved(u"<a><b><c/>");
    EXPECT_TRUE(moved.element(0).flags & ElementIllFormed);
    // The first top-level element's previous link names the last one: c.
    const int32_t first = moved.element(0).firstChild;
    EXPECT_EQ("c", narrow(moved.tagName(moved.element(first).previous)));
    CXmlDocument stray(u"</x><a/>");
    EXPECT_TRUE(stray.element(0).flags & ElementIllFormed);
    EXPECT_FALSE(stray.isDocumentSound());
}

TEST(XmlParser, EmptyTextAndSetTextNone)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.isDocumentSound());
    EXPECT_EQ(0, doc.element(0).firstChild);
    EXPECT_TRUE(doc.m_resultLog.IsEmpty());
    EXPECT_TRUE(doc.setText(u"<a/>"));
    EXPECT_FALSE(doc.setText(nullptr));
    EXPECT_TRUE(doc.m_text.IsEmpty());
    EXPECT_TRUE(doc.m_resultLog.IsEmpty());
}

TEST(XmlParser, ParseKeepsEarlierLogEntries)
{
    CXmlDocument doc;
    doc.m_text = u"</x><a/>";
    doc.m_resultLog = u"<read encoding=\"UTF-8\" length=\"8\"/>";
    doc.parse();
    EXPECT_EQ("<read encoding=\"UTF-8\" length=\"8\"/><lone_end_tag tagname=\"x\" offset=\"0\"/>",
              narrow(doc.m_resultLog));
}

TEST(XmlLog, EntryForms)
{
    struct Case { const char* name; const char16_t* entry; const char16_t* value; uint32_t options; int32_t n; int32_t n2; const char* want; };
    const Case cases[] = {
        {"tagname and offset", u"lone_end_tag", u"x", 0, 5, -1, "<lone_end_tag tagname=\"x\" offset=\"5\"/>"},
        {"offset2", u"unended_start_tag", u"b", 0, 3, 7, "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>"},
        {"no attributes", u"bom", nullptr, 0, -1, -1, "<bom/>"},
        {"type", u"unterminated_tag_syntax", u"tag", CXmlDocument::LogType, 0, -1,
         "<unterminated_tag_syntax type=\"tag\" offset=\"0\"/>"},
        {"encoding and length", u"read", u"UTF-8", 0x18, 12, -1, "<read encoding=\"UTF-8\" length=\"12\"/>"},
        {"count", u"nulls_removed", nullptr, CXmlDocument::LogCount, 4, -1, "<nulls_removed count=\"4\"/>"},
        {"msg and n, escaped", u"file_error", u"a \"b\" & c", 0x44, 5, -1,
         "<file_error msg=\"a &quot;b&quot; &amp; c\" n=\"5\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString log;
        CXmlDocument::logDiagnostic(log, c.entry, c.value, c.options, c.n, c.n2);
        EXPECT_EQ(c.want, narrow(log));
    }
    CString log(u"<read encoding=\"\" length=\"9\"/><bom/>");
    CXmlDocument::logDiagnostic(log, u"read", u"UTF-8", CXmlDocument::LogUpdate | CXmlDocument::LogEncoding, -1, -1);
    EXPECT_EQ("<read encoding=\"UTF-8\" length=\"9\"/><bom/>", narrow(log));
    CXmlDocument::logDiagnostic(log, u"missing", u"x", CXmlDocument::LogUpdate | CXmlDocument::LogEncoding, -1, -1);
    EXPECT_EQ("<read encoding=\"UTF-8\" length=\"9\"/><bom/>", narrow(log));
}

TEST(XmlLog, CappedAtAThousandCharacters)
{
    CString log(u'x', 999);
    CXmlDocument::logDiagnostic(log, u"bom", nullptr, 0, -1, -1);   // 999: one more entry fits
    EXPECT_EQ(1005, log.GetLength());
    CXmlDocument::logDiagnostic(log, u"bom", nullptr, 0, -1, -1);
    EXPECT_EQ(1005, log.GetLength());

    // Stray end tags fill the log; a malformed node after them still adds its own entry.
    std::u16string text = u"<r>";
    for (int i = 0; i < 60; ++i) text += u"</x>";
    text += u"<!q></r>";
    CXmlDocument doc(text.c_str());
    const std::string got = narrow(doc.m_resultLog);
    EXPECT_GE(doc.m_resultLog.GetLength(), 1000);
    EXPECT_LT(doc.m_resultLog.GetLength(), 1100);
    const std::string tail = "<exclamation_tag_syntax offset=\"243\"/>";
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(tail, got.substr(got.size() - tail.size()));

    // Malformed nodes by the hundred thousand: the log stops near its upper cap.
    std::u16string junk = u"<r>";
    for (int i = 0; i < 100000; ++i) junk += u"<!q>";
    junk += u"</r>";
    CXmlDocument many(junk.c_str());
    EXPECT_GE(many.m_resultLog.GetLength(), CXmlDocument::kMalformedLogCapacity);
    EXPECT_LT(many.m_resultLog.GetLength(), CXmlDocument::kMalformedLogCapacity + 100);
    EXPECT_FALSE(many.isDocumentSound());
}

// Fields that would overflow their widths make the node malformed instead of corrupting its record.
TEST(XmlParser, TagsTooLongForTheirRecord)
{
    std::u16string longStart = u"<r><a v=\"" + std::u16string(kMaxStartTagLength, u'y') + u"\"/></r>";
    CXmlDocument a(longStart.c_str());
    EXPECT_EQ("r[0," + std::to_string(longStart.size()) + ",3,4]", dump(a));
    EXPECT_EQ("<tag_too_long offset=\"3\"/>", narrow(a.m_resultLog));
    EXPECT_FALSE(a.isDocumentSound());
    EXPECT_TRUE(treeIsConsistent(a));

    std::u16string fits = u"<r><a v=\"" + std::u16string(kMaxStartTagLength - 9, u'y') + u"\"/></r>";
    CXmlDocument b(fits.c_str());
    EXPECT_TRUE(b.isDocumentSound());
    EXPECT_EQ(kMaxStartTagLength, b.element(b.element(1).firstChild).startTagLength());

    std::u16string longEnd = u"<a></a" + std::u16string(kMaxEndTagLength, u' ') + u">";
    CXmlDocument c(longEnd.c_str());
    EXPECT_EQ("<tag_too_long offset=\"3\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"" +
                  std::to_string(longEnd.size()) + "\"/>",
              narrow(c.m_resultLog));
    EXPECT_TRUE(treeIsConsistent(c));
}

// Many open tags, then many end tags that match none of them: linear, not quadratic.
TEST(XmlParser, DeepUnclosedTextStaysFast)
{
    std::u16string text;
    const int n = 200000;
    for (int i = 0; i < n; ++i) text += u"<a>";
    for (int i = 0; i < n; ++i) text += u"</b>";
    for (int i = 0; i < n; ++i) text += u"</a>";
    CXmlDocument doc(text.c_str());
    EXPECT_TRUE(doc.element(0).flags & ElementIllFormed);
    EXPECT_FALSE(doc.element(1).flags & ElementUnended);

    std::u16string unclosed;
    for (int i = 0; i < n; ++i) unclosed += u"<a>x";
    CXmlDocument moved(unclosed.c_str());
    EXPECT_EQ(n + 1, moved.elementCount());
    EXPECT_TRUE(treeIsConsistent(moved));
}

} // namespace
