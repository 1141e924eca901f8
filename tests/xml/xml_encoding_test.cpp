// Encoding names to code pages, and the conversions between UTF-16, UTF-32 and code pages.
#include "CTextConverter.h"
#include "CharsetTable.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>
#include <string>
#include <vector>

using xmltest::narrow;

namespace {

TEST(Charset, Names)
{
    struct Case { const char16_t* name; int32_t cp; };
    const std::u16string hundred = u"utf-8" + std::u16string(95, u'x');
    const Case cases[] = {
        {u"", 0},
        {u"UTF-32", 65005},
        {u"UTF-32BE-anything", 65005},
        {u"utf-32", 12000},
        {u"Utf-32", 12000},
        {u"ISO-8859-1", 28591},
        {u"Iso-8859-1", 28591},
        {u"iso-8859-1", 28591},
        {u"Windows-1252", 1252},
        {u"windows-1251", 1251},
        {u"Shift_JIS", 932},
        {u"cp1256 ", 1256},
        {u"cp1256", 1256},
        {u"cp500", 775},
        {u"ebcdic-cp-be", 775},
        {u"UTF-16", 1200},
        {u"unicodeFFFE", 1201},
        {u"unknown-charset", -1},
        {u"utf-8 ", -1},
        {hundred.c_str(), -1},
        {u"\u0130so-8859-1", -1},   // only A to Z are lowered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        EXPECT_EQ(c.cp, codePageForCharset(c.name));
    }
    EXPECT_EQ(0, codePageForCharset(nullptr));
}

TEST(Charset, EveryRowIsFound)
{
    EXPECT_EQ(365, kCharsetCount);
    std::set<int32_t> pages;
    std::set<std::u16string> names;
    for (int i = 0; i < kCharsetCount; ++i) {
        SCOPED_TRACE(narrow(kCharsets[i].name));
        pages.insert(kCharsets[i].codePage);
        EXPECT_TRUE(names.insert(kCharsets[i].name).second);
        for (const char16_t* p = kCharsets[i].name; *p; ++p) EXPECT_FALSE(*p >= u'A' && *p <= u'Z');
        EXPECT_EQ(kCharsets[i].codePage, codePageForCharset(kCharsets[i].name));
    }
    EXPECT_EQ(110u, pages.size());
}

TEST(Charset, WithoutLossCheck)
{
    for (int32_t cp : {50220, 50221, 50222, 50225, 50227, 50229, 52936, 54936, 57002, 57011, 65000, 65001})
        EXPECT_TRUE(codePageWithoutLossCheck(cp)) << cp;
    for (int32_t cp : {0, 1252, 932, 57001, 57012, 1200, 65005}) EXPECT_FALSE(codePageWithoutLossCheck(cp)) << cp;
}

std::vector<uint8_t> utf32(std::initializer_list<uint32_t> points)
{
    std::vector<uint8_t> out;
    for (uint32_t c : points)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(c >> (8 * b)));
    return out;
}

// Measures, then converts into a buffer of exactly the measured size; both counts must agree.
template <typename Unit> std::vector<Unit> convert(LPCWSTR from, const void* src, int32_t n, LPCWSTR to,
                                                   bool* lossy = nullptr)
{
    CTextConverter c(from, src, n);
    int32_t measured = c.convert(nullptr, to);
    EXPECT_EQ(measured, c.m_resultCount);
    std::vector<Unit> out(static_cast<size_t>(measured) * (std::is_same<Unit, uint8_t>::value && codePageForCharset(to) == kCodePageUtf32 ? 4 : 1));
    if (measured > 0) {
        EXPECT_EQ(measured, c.convert(out.data()));
    }
    if (lossy) *lossy = c.m_lossy;
    return out;
}

TEST(TextConverter, Utf16ToUtf32)
{
    struct Case { const char* name; std::u16string in; std::vector<uint8_t> want; };
    const Case cases[] = {
        {"pair", std::u16string(u"\xD83D\xDE00", 2), utf32({0x1F600})},
        {"lone high at the end", std::u16string(u"a\xD800", 2), utf32({'a', '?'})},
        {"high followed by 0", std::u16string(u"\xD800\0", 2), utf32({'?', 0})},
        {"low then high combine", std::u16string(u"\xDC00\xD800", 2), utf32({0x10000})},
        {"plain", u"Az\uac00", utf32({'A', 'z', 0xAC00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, convert<uint8_t>(u"UTF-16", c.in.data(), static_cast<int32_t>(c.in.size()), u"UTF-32"));
    }
}

TEST(TextConverter, Utf32ToUtf16)
{
    struct Case { const char* name; std::vector<uint8_t> in; std::u16string want; };
    const Case cases[] = {
        {"astral", utf32({0x1F600}), std::u16string(u"\xD83D\xDE00", 2)},
        {"FFFF stays one unit", utf32({0xFFFF}), std::u16string(u"\xFFFF", 1)},
        {"beyond 10FFFF becomes ?", utf32({0x110000, 'a'}), u"?a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char16_t> got = convert<char16_t>(u"UTF-32", c.in.data(), static_cast<int32_t>(c.in.size() / 4), u"UTF-16");
        EXPECT_EQ(c.want, std::u16string(got.begin(), got.end()));
    }
}

TEST(TextConverter, CodePages)
{
    const std::u16string euro = u"a\u20ac\u0416";   // the euro is in 1252, the Cyrillic letter is not
    bool lossy = false;
    std::vector<uint8_t> bytes = convert<uint8_t>(u"UTF-16", euro.data(), 3, u"windows-1252", &lossy);
    EXPECT_EQ((std::vector<uint8_t>{'a', 0x80, '?'}), bytes);
    EXPECT_TRUE(lossy);
    bytes = convert<uint8_t>(u"UTF-16", euro.data(), 3, u"UTF-8", &lossy);
    EXPECT_EQ(6u, bytes.size());
    EXPECT_FALSE(lossy);   // UTF-8 takes no loss flag

    const char sjis[] = "\x82\xa0";
    std::vector<char16_t> wide = convert<char16_t>(u"Shift_JIS", sjis, 2, u"UTF-16");
    EXPECT_EQ(std::u16string(u"\u3042"), std::u16string(wide.begin(), wide.end()));
    const char cyr[] = "\xc0\xc1";
    wide = convert<char16_t>(u"windows-1251", cyr, 2, u"UTF-16");
    EXPECT_EQ(std::u16string(u"\u0410\u0411"), std::u16string(wide.begin(), wide.end()));
    // Unknown names are the ANSI code page (1252).
    const char e9[] = "\xe9";
    wide = convert<char16_t>(u"no-such-charset", e9, 1, u"UTF-16");
    EXPECT_EQ(std::u16string(u"\u00e9"), std::u16string(wide.begin(), wide.end()));
    // The system conversion refuses UTF-16 and lower-case utf-32 code pages: no text.
    CTextConverter refused(u"UTF-16", euro.data(), 3);
    EXPECT_EQ(0, refused.convert(nullptr, u"utf-16"));
    EXPECT_EQ(0, refused.convert(nullptr, u"utf-32"));
    CTextConverter neither(u"UTF-32", "abcd", 1);
    EXPECT_EQ(0, neither.convert(nullptr, u"UTF-8"));   // only UTF-16 and UTF-32 meet directly
}

TEST(TextConverter, DeclaredCodePagesThatGlibcHas)
{
    // Code pages a file may declare that convert through glibc: each reads as text, not as nothing.
    struct Case {
        const char16_t* name;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {u"ASMO-708", "\xC7", u"\u0627"},
        {u"cp1133", "\xA1", u"\u0E81"},
        {u"x-mac-cyrillic", "\x80", u"\u0410"},
        {u"x-mac-ukrainian", "\xA2", u"\u0490"},
        {u"x-mac-ce", "\x81", u"\u0100"},
        {u"x-mac-icelandic", "\xA0", u"\u2020"},
        {u"x-ia5-german", "[", u"\u00C4"},
        {u"x-ia5-swedish", "]", u"\u00C5"},
        {u"x-ia5-norwegian", "[", u"\u00C6"},
        {u"x-cp20261", "\xC1" "a", u"\u00E0"},
        {u"x-cp20269", "\xC1" "a", u"\u00E0"},
        {u"x-cp20936", "\xB0\xA1", u"\u554A"},
        {u"x-cp20949", "\xB0\xA1", u"\uAC00"},
        {u"csISO2022JP", "\x1B$B$\"\x1B(B", u"\u3042"},
        {u"x-cp50227", "\x1B$)A\x0E\x30\x21\x0F", u"\u554A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        std::vector<char16_t> wide =
            convert<char16_t>(c.name, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), u"UTF-16");
        EXPECT_EQ(c.text, std::u16string(wide.begin(), wide.end()));
    }
}

} // namespace
