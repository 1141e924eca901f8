// Navigation, attributes and appending: the text written, and a tree that always matches a fresh parse.
#include "CXmlDocument.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using xmltest::dump;
using xmltest::narrow;
using xmltest::treeIsConsistent;

namespace {

const char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// After an edit the records must describe the text exactly as a new parse of it does.
::testing::AssertionResult matchesFreshParse(const CXmlDocument& doc)
{
    ::testing::AssertionResult consistent = treeIsConsistent(doc);
    if (!consistent) return consistent;
    CXmlDocument fresh(doc.m_text);
    if (dump(doc) != dump(fresh))
        return ::testing::AssertionFailure() << "edited: " << dump(doc) << "\nparsed: " << dump(fresh);
    return ::testing::AssertionSuccess();
}

TEST(XmlEdit, NewDocumentLayout)
{
    CXmlDocument doc;
    doc.setText(kDeclaration);
    ASSERT_TRUE(doc.appendElement(u"Tarvik"));
    EXPECT_EQ(narrow(kDeclaration) + "<Tarvik/>\\r\\n", narrow(doc.m_text));
    doc.enterElement();
    ASSERT_TRUE(doc.appendElement(u"A"));
    EXPECT_EQ(narrow(kDeclaration) + "<Tarvik>\\r\\n<A/>\\r\\n</Tarvik>\\r\\n", narrow(doc.m_text));
    EXPECT_TRUE(matchesFreshParse(doc));
    ASSERT_TRUE(doc.appendElement(u"B"));
    doc.setAttributeInt(u"ID", 7);
    doc.enterElement();
    doc.appendElement(u"C");
    doc.leaveElement();
    doc.leaveElement();
    doc.appendElement(u"Next");
    EXPECT_EQ(narrow(kDeclaration) +
                  "<Tarvik>\\r\\n<A/>\\r\\n<B ID=\"7\">\\r\\n<C/>\\r\\n</B>\\r\\n</Tarvik>\\r\\n<Next/>\\r\\n",
              narrow(doc.m_text));
    EXPECT_TRUE(matchesFreshParse(doc));
}

TEST(XmlEdit, AppendAtEachKindOfParent)
{
    struct Case { const char* name; const char16_t* text; const char16_t* parent; const char* want; };
    const Case cases[] = {
        {"empty-element tag", u"<P/>", u"P", "<P>\\r\\n<N/>\\r\\n</P>"},
        {"blank before slash stays in the start tag", u"<P a=\"1\" />", u"P",
         "<P a=\"1\" >\\r\\n<N/>\\r\\n</P>"},
        {"start and end tag with nothing between", u"<P></P>", u"P", "<P>\\r\\n<N/>\\r\\n</P>"},
        {"parent with children: before its end tag", u"<P>\r\n<a/>\r\n</P>", u"P",
         "<P>\\r\\n<a/>\\r\\n<N/>\\r\\n</P>"},
        {"parent with text", u"<P>t</P>", u"P", "<P>t<N/>\\r\\n</P>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc(c.text);
        ASSERT_TRUE(doc.findChild(c.parent));
        doc.enterElement();
        ASSERT_TRUE(doc.appendElement(u"N"));
        EXPECT_EQ(c.want, narrow(doc.m_text));
        EXPECT_EQ("N", narrow(doc.tagName(doc.m_currentPos)));
        EXPECT_TRUE(matchesFreshParse(doc));
    }
}

// An element appended without a name is "</>": the walk reads its name as the "/" that opening it replaces,
// and its end tag keeps that name.
TEST(XmlEdit, AppendIntoElementWithoutName)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.appendElement(u""));
    doc.enterElement();
    ASSERT_TRUE(doc.appendElement(u"N"));
    EXPECT_EQ("<>\\r\\n<N/>\\r\\n<//>\\r\\n", narrow(doc.m_text));
    EXPECT_TRUE(treeIsConsistent(doc));
}

TEST(XmlEdit, AppendIntoUnendedElement)
{
    // "a" has no end tag: the new element goes inside it, before its ">", and the ">" closes the new end tag.
    CXmlDocument doc(u"<r><a></r>");
    ASSERT_TRUE(doc.findChild(u"r"));
    doc.enterElement();
    ASSERT_TRUE(doc.findChild(u"a"));
    doc.enterElement();
    ASSERT_TRUE(doc.appendElement(u"N"));
    EXPECT_EQ("<r><a>\\r\\n<N/>\\r\\n</a></r>", narrow(doc.m_text));
    EXPECT_FALSE(doc.element(doc.m_parentPos).flags & ElementUnended);
    EXPECT_TRUE(matchesFreshParse(doc));
}

TEST(XmlEdit, AppendAfterCurrentElement)
{
    struct Case { const char* name; const char16_t* text; const char* want; };
    const Case cases[] = {
        {"blanks to the next < are passed over", u"<P><a/>\r\n  <b/></P>", "<P><a/>\\r\\n  <N/>\\r\\n<b/></P>"},
        {"text after the element", u"<P><a/>text</P>", "<P><a/><N/>\\r\\ntext</P>"},
        {"blanks to the end of the text", u"<a/>\r\n", "<a/>\\r\\n<N/>\\r\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc(c.text);
        if (!doc.findChild(u"a")) {
            ASSERT_TRUE(doc.findChild(u"P"));
            doc.enterElement();
            ASSERT_TRUE(doc.findChild(u"a"));
        }
        ASSERT_TRUE(doc.appendElement(u"N"));
        EXPECT_EQ(c.want, narrow(doc.m_text));
        EXPECT_TRUE(matchesFreshParse(doc));
    }
}

TEST(XmlEdit, AppendWithData)
{
    CXmlDocument doc(u"<r/>");
    doc.findChild(u"r");
    doc.enterElement();
    ASSERT_TRUE(doc.appendElement(u"t", u"a<b&c\"d"));
    ASSERT_TRUE(doc.appendElement(u"c", u"x]]>y", CXmlDocument::AppendCdata));
    ASSERT_TRUE(doc.appendElement(u"e", u""));
    EXPECT_EQ("<r>\\r\\n<t>a&lt;b&amp;c\"d</t>\\r\\n<c><![CDATA[x]]]]><![CDATA[>y]]></c>\\r\\n<e/>\\r\\n</r>",
              narrow(doc.m_text));
    EXPECT_TRUE(matchesFreshParse(doc));
    CXmlDocument log;
    log.appendElement(u"a", nullptr, CXmlDocument::AppendNoLineBreaks);
    log.appendElement(u"b", nullptr, CXmlDocument::AppendNoLineBreaks);
    EXPECT_EQ("<a/><b/>", narrow(log.m_text));
}

TEST(XmlEdit, Attributes)
{
    CXmlDocument doc(u"<r/>");
    doc.findChild(u"r");
    doc.enterElement();
    doc.appendElement(u"E");
    ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, u"a", u"1"));
    ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, u"b", u"2"));
    EXPECT_EQ("<r>\\r\\n<E a=\"1\" b=\"2\"/>\\r\\n</r>", narrow(doc.m_text));
    ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, u"a", u"long value"));
    EXPECT_EQ("<r>\\r\\n<E a=\"long value\" b=\"2\"/>\\r\\n</r>", narrow(doc.m_text));
    EXPECT_TRUE(matchesFreshParse(doc));

    const char16_t special[] = u"&<>\"'";
    ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, u"s", special));
    EXPECT_NE(-1, doc.m_text.Find(u"s=\"&amp;&lt;&gt;&quot;&apos;\""));
    EXPECT_EQ(narrow(special), narrow(doc.getAttribute(doc.m_currentPos, u"s")));
    EXPECT_EQ("", narrow(doc.getAttribute(doc.m_currentPos, u"absent")));
    EXPECT_EQ("", narrow(doc.getAttribute(0, u"a")));
    EXPECT_EQ("", narrow(doc.getAttribute(doc.m_currentPos, nullptr)));
    EXPECT_FALSE(doc.setAttribute(0, u"a", u"x"));
    EXPECT_TRUE(matchesFreshParse(doc));

    // A child after the edited start tag moves with it.
    doc.enterElement();
    doc.appendElement(u"kid");
    doc.leaveElement();
    ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, u"b", u"22222"));
    EXPECT_TRUE(matchesFreshParse(doc));
}

TEST(XmlEdit, AttributeForms)
{
    struct Case { const char* name; const char16_t* text; const char16_t* attr; const char* got; const char* after; };
    const Case cases[] = {
        {"single quotes written back double", u"<a x='1' y=\"2\"/>", u"x", "1", "<a x=\"v\" y=\"2\"/>"},
        {"unquoted", u"<a x=1 y=2/>", u"y", "2/", "<a x=1 y=\"v\">"},
        {"bare name reads as itself", u"<a x y=\"2\"/>", u"x", "x", "<a x=\"v\" y=\"2\"/>"},
        {"added before the blanks of />", u"<a x=\"1\" />", u"z", "", "<a x=\"1\" z=\"v\" />"},
        {"added after the name", u"<a>t</a>", u"z", "", "<a z=\"v\">t</a>"},
        {"references unescaped", u"<a x=\"&#65;&#x42;&lt;&unknown;\"/>", u"x", "AB<&unknown;",
         "<a x=\"v\"/>"},
        {"prefix of a longer name is not it", u"<a xy=\"1\"/>", u"x", "", "<a xy=\"1\" x=\"v\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc(c.text);
        ASSERT_TRUE(doc.findChild(u"a"));
        EXPECT_EQ(c.got, narrow(doc.getAttribute(doc.m_currentPos, c.attr)));
        ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, c.attr, u"v"));
        EXPECT_EQ(c.after, narrow(doc.m_text));
        EXPECT_TRUE(treeIsConsistent(doc));
    }
}

// The document keeps the attributes of the tag used last across reads and writes: every step must give
// the text and the value a new document of the same text gives.
TEST(XmlEdit, AttributeStepsAgreeWithAFreshDocument)
{
    const char16_t* const tags[] = {
        u"<a/>", u"<a x=\"1\" />", u"<a x='1' y=\"2\">t</a>", u"<a x y=\"2\"/>", u"<a x=1 y=2/>",
        u"<a x= >t</a>", u"<a =\"1\" x=\"2\"/>", u"<a \"s\" x=\"2\"/>", u"<a x=\"1\"\r\n\t/>",
        u"<a x=\"1\" ?>", u"<a x=\"1\" y=\"2\" x=\"3\"/>",
    };
    struct Step { const char16_t* name; const char16_t* value; };   // value null: a read
    const Step steps[] = {
        // An empty value right before ">" ends a walk of the tag, as "a=>" does: the next new attribute goes
        // where it would have gone before that one.
        {u"e", u""}, {u"f", u"8"}, {u"e", nullptr}, {u"f", nullptr},
        {u"x", nullptr}, {u"z", u"1"},  {u"z", nullptr}, {u"w", u"&\"'<"}, {u"w", nullptr},
        {u"x", u""},     {u"x", nullptr}, {u"a b", u"2"}, {u"a", nullptr}, {u"b", nullptr},
        {u"c=d", u"3"},  {u"c", nullptr}, {u"\"q", u"5"}, {u"\"q", nullptr}, {u"z[1]", nullptr},
        {u"?q", u"4"}, {u"?q", nullptr}, {u"z", u"longer value"}, {u"y", nullptr}, {u"v", u"6"},
        {u"v", nullptr}, {u"z", nullptr}, {u"", u"7"}, {u"v", nullptr},
    };
    for (const char16_t* tag : tags) {
        SCOPED_TRACE(narrow(tag));
        CXmlDocument doc(tag);
        ASSERT_TRUE(doc.findChild(u"a"));
        for (const Step& step : steps) {
            SCOPED_TRACE(narrow(step.name));
            CXmlDocument fresh(doc.m_text);
            ASSERT_TRUE(fresh.findChild(u"a"));
            ASSERT_EQ(doc.m_currentPos, fresh.m_currentPos);
            if (step.value) {
                EXPECT_EQ(fresh.setAttribute(fresh.m_currentPos, step.name, step.value),
                          doc.setAttribute(doc.m_currentPos, step.name, step.value));
                EXPECT_EQ(narrow(fresh.m_text), narrow(doc.m_text));
                EXPECT_TRUE(treeIsConsistent(doc));
            } else {
                EXPECT_EQ(narrow(fresh.getAttribute(fresh.m_currentPos, step.name)),
                          narrow(doc.getAttribute(doc.m_currentPos, step.name)));
            }
        }
    }
}

// Callers may change the text directly; a read afterwards sees the text, not what was read before.
TEST(XmlEdit, AttributeReadAfterTheTextChangedDirectly)
{
    CXmlDocument doc(u"<a x=\"1\" y=\"2\"/>");
    ASSERT_TRUE(doc.findChild(u"a"));
    EXPECT_EQ("1", narrow(doc.getAttribute(doc.m_currentPos, u"x")));
    doc.m_text.SetAt(6, u'9');
    EXPECT_EQ("9", narrow(doc.getAttribute(doc.m_currentPos, u"x")));
    doc.m_text = u"<a y=\"3\" x=\"4\"/>";
    EXPECT_EQ("4", narrow(doc.getAttribute(doc.m_currentPos, u"x")));
    EXPECT_EQ("3", narrow(doc.getAttribute(doc.m_currentPos, u"y")));
}

TEST(XmlEdit, Navigation)
{
    CXmlDocument doc(u"<r><k i=\"1\"><s/></k><o/><k i=\"2\"/><k i=\"3\"/></r>");
    doc.rewindLevel();
    ASSERT_TRUE(doc.findChild(u"r"));
    doc.enterElement();
    std::string seen;
    while (doc.findChild(u"k")) seen += narrow(doc.getAttribute(doc.m_currentPos, u"i"));
    EXPECT_EQ("123", seen);
    EXPECT_FALSE(doc.findChild(u"k"));   // still false after the last

    doc.rewindLevel();
    ASSERT_TRUE(doc.findChild(u"k"));
    const int32_t first = doc.m_currentPos;
    doc.enterElement();
    ASSERT_TRUE(doc.findChild(u"s"));
    const int32_t inner = doc.m_currentPos;
    ASSERT_TRUE(doc.leaveElement());
    EXPECT_EQ(first, doc.m_currentPos);
    doc.enterElement();
    EXPECT_EQ(inner, doc.m_currentPos);   // back into the element that was left, at the same child

    CXmlDocument top(u"<a/>");
    EXPECT_FALSE(top.leaveElement());
    top.enterElement();   // no current element: nothing happens
    EXPECT_EQ(0, top.m_parentPos);

    struct Case { const char16_t* name; bool found; };
    const Case cases[] = {
        {nullptr, true}, {u"", true}, {u"r", true}, {u"r[1]", true}, {u"r[@i]", true}, {u"r[@i='x]']", true},
        {u"r/k", true}, {u"r/@i", true}, {u"/r", false}, {u"r[", false}, {u"r[1", false}, {u"R", false},
        {u"r k", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? narrow(c.name) : "none");
        CXmlDocument d(u"<r/>");
        EXPECT_EQ(c.found, d.findChild(c.name));
    }
}

TEST(XmlEdit, RefusedEditsChangeNothing)
{
    CXmlDocument doc(u"<r/>");
    doc.findChild(u"r");
    doc.enterElement();
    const std::u16string longName(1021, u'n');   // its end tag would not fit the record
    EXPECT_FALSE(doc.appendElement(longName.c_str(), u"data"));
    EXPECT_EQ("<r/>", narrow(doc.m_text));
    EXPECT_TRUE(doc.appendElement(longName.substr(1).c_str(), u"data"));
    EXPECT_TRUE(matchesFreshParse(doc));

    CXmlDocument big(u"<a/>");
    big.findChild(u"a");
    const std::u16string value(kMaxStartTagLength - 9, u'v');
    EXPECT_TRUE(big.setAttribute(big.m_currentPos, u"x", value.c_str()));   // exactly fills the start tag
    EXPECT_EQ(kMaxStartTagLength, big.element(big.m_currentPos).startTagLength());
    const CString before = big.m_text;
    EXPECT_FALSE(big.setAttribute(big.m_currentPos, u"y", u"1"));
    EXPECT_TRUE(big.m_text == before);
}

// A name, value or text taken from the document's own text: the text moves when it grows, and each edit must
// give what the same edit with a copy gives.
TEST(XmlEdit, EditsWithTextFromTheDocumentItself)
{
    const char16_t start[] = u"<r><a x=\"1\"/></r>";
    struct Edit {
        const char* name;
        bool (*run)(CXmlDocument& doc, const WCHAR* from);
        bool keepsTree;   // replaceText changes the text alone
    };
    const Edit kEdits[] = {
        {"replaceText", [](CXmlDocument& d, const WCHAR* from) { return d.replaceText(3, 0, from); }, false},
        {"setAttribute, a new one",
         [](CXmlDocument& d, const WCHAR* from) { return d.setAttribute(d.m_currentPos, u"y", from); }, true},
        {"setAttribute, a value replaced",
         [](CXmlDocument& d, const WCHAR* from) { return d.setAttribute(d.m_currentPos, u"x", from); }, true},
        {"appendElement with data",
         [](CXmlDocument& d, const WCHAR* from) { return d.appendElement(u"b", from); }, true},
    };
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name);
        CXmlDocument doc(start), copy(start);
        for (CXmlDocument* d : {&doc, &copy}) {
            ASSERT_TRUE(d->findChild(u"r"));
            d->enterElement();
            ASSERT_TRUE(d->findChild(u"a"));
            // The index of the tag is made, so that a new attribute takes the quick way.
            EXPECT_EQ("1", narrow(d->getAttribute(d->m_currentPos, u"x")));
        }
        const CString text(copy.m_text.GetString() + 1);
        EXPECT_TRUE(e.run(copy, text));
        EXPECT_TRUE(e.run(doc, doc.m_text.GetString() + 1));
        EXPECT_EQ(narrow(copy.m_text), narrow(doc.m_text));
        if (e.keepsTree) {
            EXPECT_TRUE(matchesFreshParse(doc));
        }
    }
}

// A document given a new text numbers its records anew: an edit then must not follow the old tree.
TEST(XmlEdit, EditAfterANewText)
{
    CXmlDocument doc(u"<R><A><B/></A></R>");
    ASSERT_TRUE(doc.findChild(u"R"));
    doc.enterElement();
    ASSERT_TRUE(doc.findChild(u"A"));
    doc.enterElement();
    ASSERT_TRUE(doc.findChild(u"B"));
    ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, u"n", u"1"));
    doc.setText(u"<X/><R><C/></R>");  // two top elements: parsed, reported as not sound
    ASSERT_TRUE(doc.findChild(u"R"));
    doc.enterElement();
    ASSERT_TRUE(doc.findChild(u"C"));
    ASSERT_TRUE(doc.setAttribute(doc.m_currentPos, u"n", u"1"));
    EXPECT_EQ("<X/><R><C n=\"1\"/></R>", narrow(doc.m_text));
    EXPECT_TRUE(matchesFreshParse(doc));
}

// Long runs of edits that go up and down the tree and jump across it, as a profile save does and more: the
// records must describe the text after every single edit, whichever elements were moved before.
TEST(XmlEdit, EditWalksKeepTheTreeAfterEveryStep)
{
    const char16_t* const names[] = {u"List", u"x", u"KEY", u"a"};
    const char16_t* const values[] = {u"1", u"", u"A&B", u"\u00e9\u00e9\u00e9"};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        CXmlDocument doc;
        doc.setText(kDeclaration);
        ASSERT_TRUE(doc.appendElement(u"Tarvik"));
        for (int step = 0; step < 600; ++step) {
            const char16_t* name = names[rng() % 4];
            const unsigned kind = rng() % 10;
            if (kind < 3) {
                doc.appendElement(name, rng() % 4 == 0 ? u"data" : nullptr, 0);
            } else if (kind < 6) {
                if (doc.m_currentPos) doc.setAttribute(doc.m_currentPos, name, values[rng() % 4]);
            } else if (kind == 6) {
                doc.enterElement();
            } else if (kind == 7) {
                doc.leaveElement();
            } else if (kind == 8) {
                doc.rewindLevel();
                doc.findChild(u"Tarvik");
                doc.enterElement();
                doc.findChild(name);
            } else if (rng() % 4 == 0) {
                // Another text: the records are made anew, each one place further on.
                CString text = doc.m_text;
                text.Replace(u"<Tarvik", u"<W/><Tarvik");
                doc.setText(text);
                doc.findChild(u"Tarvik");
            }
            ASSERT_TRUE(matchesFreshParse(doc)) << "step " << step;
        }
    }
}

TEST(XmlEdit, ProfileShapedRoundTrip)
{
    CXmlDocument doc;
    doc.setText(kDeclaration);
    doc.appendElement(u"Tarvik");
    doc.enterElement();
    doc.appendElement(u"CurrentSettings");
    doc.enterElement();
    for (int id = 1; id <= 3; ++id) {
        for (int level = 0; level < 2; ++level) {
            doc.appendElement(u"KEY");
            doc.setAttributeInt(u"ID", id);
            doc.setAttributeInt(u"Level", level);
            doc.enterElement();
            doc.appendElement(u"ComboKey");
            doc.enterElement();
            doc.appendElement(u"List");
            doc.setAttribute(doc.m_currentPos, u"t1", u"A&B <\u00e9>");
            doc.leaveElement();
            doc.leaveElement();
        }
    }
    doc.leaveElement();
    doc.leaveElement();
    EXPECT_TRUE(matchesFreshParse(doc));

    CXmlDocument back(doc.m_text);
    EXPECT_TRUE(back.isDocumentSound());
    back.rewindLevel();
    ASSERT_TRUE(back.findChild(u"Tarvik"));
    back.enterElement();
    ASSERT_TRUE(back.findChild(u"CurrentSettings"));
    back.enterElement();
    int keys = 0;
    while (back.findChild(u"KEY")) {
        ++keys;
        back.enterElement();
        ASSERT_TRUE(back.findChild(u"ComboKey"));
        back.enterElement();
        ASSERT_TRUE(back.findChild(u"List"));
        EXPECT_EQ("A&B <\\u00E9>", narrow(back.getAttribute(back.m_currentPos, u"t1")));
        back.leaveElement();
        back.leaveElement();
    }
    EXPECT_EQ(6, keys);
}

} // namespace
