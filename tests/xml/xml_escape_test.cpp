// Entity escaping, unescaping with the named-reference table, and CDATA wrapping.
#include "XmlEntityTable.h"
#include "XmlEscape.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using xmltest::narrow;

namespace {

TEST(XmlEscape, Modes)
{
    EXPECT_EQ("&amp;&lt;&gt;&quot;&apos;", narrow(escapeXmlText(u"&<>\"'", XmlEscapeAttribute)));
    EXPECT_EQ("&amp;&lt;&gt;\"'", narrow(escapeXmlText(u"&<>\"'", XmlEscapeText)));
    EXPECT_EQ("plain \\uAC00", narrow(escapeXmlText(u"plain \uac00", XmlEscapeAttribute)));
    EXPECT_EQ("", narrow(escapeXmlText(nullptr, XmlEscapeText)));
}

TEST(XmlUnescape, References)
{
    struct Case { const char* name; const char16_t* text; const char16_t* want; };
    const Case cases[] = {
        {"the five", u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"},
        {"in capitals", u"&AMP;&LT;&GT;&QUOT;&APOS;", u"&<>\"'"},
        {"decimal", u"&#65;", u"A"},
        {"hex small x", u"&#x41;", u"A"},
        {"hex capital X", u"&#X41;", u"A"},
        {"above FFFF gives a surrogate pair", u"&#x1F600;", u"\U0001F600"},
        {"last code point", u"&#x10FFFF;", u"\U0010FFFF"},
        {"beyond the last code point stays", u"&#x110000;", u"&#x110000;"},
        {"surrogate range stays", u"&#xD800;&#57343;", u"&#xD800;&#57343;"},
        {"negative stays", u"&#-65;", u"&#-65;"},
        {"zero stays", u"&#0;", u"&#0;"},
        {"no digits stays", u"&#x;&#;", u"&#x;&#;"},
        {"blanks and sign before digits", u"&# +65;", u"A"},
        {"digits stop at a non-digit", u"&#65x;", u"A"},
        {"no ; within 10 characters", u"&abcdefghij;", u"&abcdefghij;"},
        {"nine-character name is looked up", u"&abcdefghi;", u"&abcdefghi;"},
        {"& at the end", u"a&", u"a&"},
        {"& without ;", u"&amp x", u"&amp x"},
        {"unknown name", u"&foo;", u"&foo;"},
        {"empty name", u"&;", u"&;"},
        {"non-ASCII before ;", u"&am\u00e9;", u"&am\u00e9;"},
        {"broken then good", u"&&amp;", u"&&"},
        {"small o with stroke", u"&oslash;", u"\u00f8"},
        {"capital O with stroke", u"&Oslash;", u"\u00d8"},
        {"mixed case takes the capital", u"&OSLASH;", u"\u00d8"},
        {"single arrow", u"&rarr;", u"\u2192"},
        {"double arrow", u"&rArr;", u"\u21d2"},
        {"double arrow in capitals", u"&RARR;", u"\u21d2"},
        {"largest value", u"&diams;", u"\u2666"},
        {"longest name", u"&thetasym;", u"\u03d1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text(c.text);
        EXPECT_EQ(narrow(c.want), narrow(unescapeXmlText(text.c_str(), static_cast<int32_t>(text.size()))));
    }
    // Only the given length is read: a reference cut by it stays text.
    EXPECT_EQ("&amp", narrow(unescapeXmlText(u"&amp;", 4)));
}

// Every row of the table resolves, spelled as HTML 4.01 spells it, to its own value.
TEST(XmlUnescape, NamedReferenceTable)
{
    EXPECT_EQ(253, kXmlEntityCount);
    std::set<std::u16string> lowerNames;
    for (int i = 0; i < kXmlEntityCount; ++i) {
        const XmlEntityRow& row = kXmlEntities[i];
        std::u16string name(row.name);
        SCOPED_TRACE(narrow(row.name));
        EXPECT_LE(name.size(), 8u);
        EXPECT_GE(row.value, 34u);
        EXPECT_LE(row.value, 9830u);
        EXPECT_EQ(row.value, namedEntityValue(name.c_str(), static_cast<int32_t>(name.size())));
        std::u16string reference = u"&" + name + u";";
        CString got = unescapeXmlText(reference.c_str(), static_cast<int32_t>(reference.size()));
        ASSERT_EQ(1, got.GetLength());
        EXPECT_EQ(row.value, static_cast<uint32_t>(got[0]));
        for (char16_t& c : name)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        lowerNames.insert(name);
    }
    EXPECT_EQ(253u - 64u, lowerNames.size());   // 64 names exist in two letter cases
}

TEST(XmlCdata, Wrapping)
{
    EXPECT_EQ("<![CDATA[text]]>", narrow(wrapCdata(u"text")));
    EXPECT_EQ("<![CDATA[]]]]><![CDATA[>]]>", narrow(wrapCdata(u"]]>")));
    EXPECT_EQ("<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]>", narrow(wrapCdata(u"a]]>b]]>")));
    EXPECT_EQ("<![CDATA[]]>", narrow(wrapCdata(u"")));
}

} // namespace
