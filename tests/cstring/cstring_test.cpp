// CString and CStringA: MFC's clamping, search and edit rules, and MSVC's printf conventions in Format.
#include <atlstr.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string narrow(const CString& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) {
        char16_t c = s[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

#define EXPECT_CS(expected, actual) EXPECT_EQ(narrow(CString(expected)), narrow(actual))

TEST(CString, Construction)
{
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString(static_cast<LPCWSTR>(nullptr)).IsEmpty());
    EXPECT_CS(u"abc", CString(u"abc"));
    EXPECT_CS(u"xxx", CString(u'x', 3));
    EXPECT_TRUE(CString(u'x', 0).IsEmpty());
    EXPECT_CS(u"ab", CString(u"abcdef", 2));
    EXPECT_TRUE(CString(u"abc", -1).IsEmpty());
    // Narrow text goes through the ANSI code page (1252): 0xE9 is e-acute, 0x80 the euro sign.
    EXPECT_CS(u"caf\u00e9 \u20ac", CString("caf\xe9 \x80"));
    CString a(u"moved");
    CString b(std::move(a));
    EXPECT_CS(u"moved", b);
    CString c = b;
    c.SetAt(0, u'M');
    EXPECT_CS(u"moved", b);
    EXPECT_CS(u"Moved", c);
}

TEST(CString, NarrowSibling)
{
    CStringA a(u"caf\u00e9");
    EXPECT_EQ(std::string("caf\xe9"), a.GetString());
    CString w(a);
    EXPECT_CS(u"caf\u00e9", w);
    CStringA f;
    f.Format("%s=%d %S", "key", 7, u"wide");
    EXPECT_EQ(std::string("key=7 wide"), f.GetString());
    EXPECT_TRUE(a == "caf\xe9");
    EXPECT_EQ(3, CStringA("a,b").Find(",") + 2);
}

TEST(CString, ElementAccess)
{
    CString s(u"abc");
    EXPECT_EQ(u'b', s.GetAt(1));
    EXPECT_EQ(u'c', s[2]);
    EXPECT_EQ(0, s.GetAt(3));   // out of range reads 0 instead of throwing
    EXPECT_EQ(0, s.GetAt(-1));
    s.SetAt(5, u'z');            // ignored
    EXPECT_CS(u"abc", s);
    LPCWSTR p = s;
    EXPECT_EQ(0, p[3]);
    s.Empty();
    EXPECT_EQ(0, s.GetLength());
    EXPECT_EQ(0, static_cast<LPCWSTR>(s)[0]);
}

TEST(CString, MidLeftRightClamp)
{
    const CString s(u"abcdef");
    struct Case { const char* name; CString got; const char16_t* want; };
    const Case cases[] = {
        {"mid inside", s.Mid(1, 3), u"bcd"},
        {"mid to end", s.Mid(2), u"cdef"},
        {"mid count past end", s.Mid(4, 10), u"ef"},
        {"mid start past end", s.Mid(9, 2), u""},
        {"mid start at end", s.Mid(6), u""},
        {"mid negative start", s.Mid(-2, 3), u"abc"},
        {"mid negative count", s.Mid(1, -1), u""},
        {"mid negative start only", s.Mid(-5), u"abcdef"},
        {"left", s.Left(2), u"ab"},
        {"left too long", s.Left(99), u"abcdef"},
        {"left negative", s.Left(-1), u""},
        {"right", s.Right(2), u"ef"},
        {"right too long", s.Right(99), u"abcdef"},
        {"right negative", s.Right(-3), u""},
        {"span including", CString(u"aabxa").SpanIncluding(u"ab"), u"aab"},
        {"span excluding", CString(u"key=value").SpanExcluding(u"=;"), u"key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CS(c.want, c.got);
    }
}

TEST(CString, Find)
{
    const CString s(u"a.b.c");
    struct Case { const char* name; int got; int want; };
    const Case cases[] = {
        {"char", s.Find(u'.'), 1},
        {"char from start", s.Find(u'.', 2), 3},
        {"char start at match", s.Find(u'.', 3), 3},
        {"char not found", s.Find(u'x'), -1},
        {"char start past end", s.Find(u'a', 9), -1},
        {"char negative start", s.Find(u'a', -1), -1},
        {"string", s.Find(u"b.c"), 2},
        {"string from start", s.Find(u".", 2), 3},
        {"string not found", s.Find(u"c.d"), -1},
        {"empty string finds start", s.Find(u"", 2), 2},
        {"string start past end", s.Find(u"a", 6), -1},
        {"null string", s.Find(static_cast<LPCWSTR>(nullptr)), -1},
        {"reverse", s.ReverseFind(u'.'), 3},
        {"reverse not found", s.ReverseFind(u'x'), -1},
        {"reverse on empty", CString().ReverseFind(u'x'), -1},
        {"one of", s.FindOneOf(u"cb"), 2},
        {"one of none", s.FindOneOf(u"xyz"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, c.got);
    }
}

TEST(CString, ReplaceRemoveInsertDelete)
{
    struct Case { const char* name; const char16_t* text; const char16_t* from; const char16_t* to; int count; const char16_t* want; };
    const Case cases[] = {
        {"grow", u"a.b.c", u".", u"::", 2, u"a::b::c"},
        {"shrink", u"aaaa", u"aa", u"b", 2, u"bb"},
        {"no overlap rescans", u"aaa", u"aa", u"a", 1, u"aa"},
        {"delete", u"x-y-z", u"-", u"", 2, u"xyz"},
        {"null replacement deletes", u"x-y", u"-", nullptr, 1, u"xy"},
        {"empty pattern", u"abc", u"", u"z", 0, u"abc"},
        {"not found", u"abc", u"d", u"z", 0, u"abc"},
        {"replacement contains pattern", u"ab", u"a", u"aa", 1, u"aab"},
        {"whole", u"abc", u"abc", u"", 1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.from, c.to));
        EXPECT_CS(c.want, s);
    }
    CString r(u"banana");
    EXPECT_EQ(3, r.Remove(u'a'));
    EXPECT_CS(u"bnn", r);
    CString i(u"ac");
    EXPECT_EQ(3, i.Insert(1, u'b'));
    EXPECT_EQ(5, i.Insert(99, u"de"));   // index past the end appends
    EXPECT_EQ(6, i.Insert(-4, u"_"));    // negative index inserts at the front
    EXPECT_CS(u"_abcde", i);
    EXPECT_EQ(4, i.Delete(1, 2));
    EXPECT_CS(u"_cde", i);
    EXPECT_EQ(2, i.Delete(2, 99));
    EXPECT_EQ(2, i.Delete(7));
    EXPECT_CS(u"_c", i);
}

TEST(CString, TrimCaseReverseCompare)
{
    EXPECT_CS(u"a b", CString(u" \t a b\r\n").Trim());
    EXPECT_CS(u"a b\r\n", CString(u" \t a b\r\n").TrimLeft());
    EXPECT_CS(u" \t a b", CString(u" \t a b\r\n").TrimRight());
    EXPECT_CS(u"b", CString(u"xxbxx").Trim(u'x'));
    EXPECT_CS(u"b", CString(u"xyby").Trim(u"xy"));
    EXPECT_CS(u"", CString(u"   ").Trim());
    EXPECT_CS(u"ABC\u00c9Z1", CString(u"aBc\u00e9z1").MakeUpper());
    EXPECT_CS(u"abc\u00e9z1", CString(u"ABC\u00c9Z1").MakeLower());
    EXPECT_CS(u"cba", CString(u"abc").MakeReverse());
    EXPECT_EQ(0, CString(u"abc").Compare(u"abc"));
    EXPECT_LT(CString(u"ab").Compare(u"abc"), 0);
    EXPECT_GT(CString(u"b").Compare(u"abc"), 0);
    EXPECT_GT(CString(u"\uac00").Compare(u"z"), 0);   // ordinal by code unit
    EXPECT_EQ(0, CString(u"HeLLo").CompareNoCase(u"hello"));
    EXPECT_LT(CString(u"apple").CompareNoCase(u"BANANA"), 0);
}

TEST(CString, Tokenize)
{
    const CString s(u";;a;bb;;c;");
    int pos = 0;
    std::string got;
    for (CString t = s.Tokenize(u";", pos); pos != -1; t = s.Tokenize(u";", pos)) got += narrow(t) + "|";
    EXPECT_EQ("a|bb|c|", got);
    pos = 0;
    EXPECT_CS(u"", CString(u";;;").Tokenize(u";", pos));
    EXPECT_EQ(-1, pos);
}

TEST(CString, Operators)
{
    CString a(u"ab");
    CString b = a + u"cd" + u'e';
    EXPECT_CS(u"abcde", b);
    EXPECT_CS(u"xab", u"x" + a);
    EXPECT_CS(u"yab", u'y' + a);
    a += u"c";
    a += u'd';
    a += CString(u"e");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == u"abcde");
    EXPECT_TRUE(u"abcde" == a);
    EXPECT_TRUE(a != u"abcdf");
    EXPECT_TRUE(CString(u"z") == u'z');
    EXPECT_TRUE(CString(u"a") < CString(u"b"));
    EXPECT_TRUE(CString(u"b") > u"a");
    EXPECT_TRUE(u"a" < CString(u"b"));
    CString e;
    e = u"set";
    e = static_cast<LPCWSTR>(nullptr);
    EXPECT_TRUE(e.IsEmpty());
}

TEST(CString, GetBufferReleaseBuffer)
{
    CString s(u"abc");
    WCHAR* p = s.GetBuffer(10);
    p[0] = u'x';
    p[1] = 0;
    s.ReleaseBuffer();   // -1: up to the first NUL
    EXPECT_CS(u"x", s);

    p = s.GetBuffer(4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<WCHAR>(u'0' + i);
    p[4] = 0;            // the NUL after n characters is part of the room
    s.ReleaseBuffer(3);
    EXPECT_CS(u"012", s);

    p = s.GetBufferSetLength(5);
    EXPECT_EQ(5, s.GetLength());
    EXPECT_EQ(0, p[3]);  // new room is zero-filled
    s.ReleaseBuffer();
    EXPECT_CS(u"012", s);

    CString t(u"keep");
    t.GetBuffer(2);      // smaller than the string: nothing is cut
    t.ReleaseBuffer(99); // beyond the room: ignored
    EXPECT_CS(u"keep", t);
}

TEST(CString, FormatConversions)
{
    const CString wide(u"w\u00e9");
    const CStringA narrowText("n\xe9");
    struct Case { const char* name; CString got; const char16_t* want; };
    auto f = [](auto... args) {
        CString s;
        s.Format(args...);
        return s;
    };
    const Case cases[] = {
        {"wide %s", f(u"[%s]", u"abc"), u"[abc]"},
        {"CString %s", f(u"[%s]", wide), u"[w\u00e9]"},
        {"%ls", f(u"%ls", u"x"), u"x"},
        {"narrow %S", f(u"%S", "n\xe9"), u"n\u00e9"},
        {"narrow %hs", f(u"%hs", "abc"), u"abc"},
        {"CStringA %S", f(u"%S", narrowText), u"n\u00e9"},
        {"null %s", f(u"%s", static_cast<LPCWSTR>(nullptr)), u"(null)"},
        {"width", f(u"[%5s]", u"ab"), u"[   ab]"},
        {"left width", f(u"[%-5s]", u"ab"), u"[ab   ]"},
        {"precision", f(u"[%.2s]", u"abcd"), u"[ab]"},
        {"star width and precision", f(u"[%*.*s]", 4, 1, u"xyz"), u"[   x]"},
        {"negative star width", f(u"[%*d]", -3, 7), u"[7  ]"},
        {"int", f(u"%d %i", -5, 42), u"-5 42"},
        {"unsigned of negative", f(u"%u", -1), u"4294967295"},
        {"hex", f(u"%x %X %#x", 255, 255, 255), u"ff FF 0xff"},
        {"zero pad", f(u"%05d|%-4d|%+d", 42, 7, 3), u"00042|7   |+3"},
        {"long", f(u"%ld %lu", -7L, 7UL), u"-7 7"},
        {"long long", f(u"%lld %I64d %I64u", -5000000000LL, 5000000000LL, 18446744073709551615ULL),
         u"-5000000000 5000000000 18446744073709551615"},
        {"%d reads an int", f(u"%d", 0x100000001LL), u"1"},
        {"DWORD with %d", f(u"%d", static_cast<DWORD>(0xffffffff)), u"-1"},
        {"short", f(u"%hd", 70000), u"4464"},
        {"char", f(u"%c%c", u'\uac00', 'A'), u"\uac00A"},
        {"narrow char %C", f(u"%C", static_cast<char>(0xe9)), u"\u00e9"},
        {"float", f(u"%f %.2f %5.1f", 1.5, 3.14159, 2.25), u"1.500000 3.14   2.2"},
        {"exp and general", f(u"%e %g %g", 12345.678, 0.0001, 100000.0), u"1.234568e+04 0.0001 100000"},
        {"percent", f(u"100%%"), u"100%"},
        {"missing argument", f(u"%d/%s"), u"0/(null)"},
        {"cut-off field", f(u"ab%-"), u"ab"},
        {"non-ASCII text kept", f(u"\ud55c\uae00 %d", 1), u"\ud55c\uae00 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CS(c.want, c.got);
    }
}

TEST(CString, AppendFormatKeepsText)
{
    CString s(u"x=");
    s.AppendFormat(u"%d", 5);
    s.AppendFormat(u", %s", CString(u"y"));
    EXPECT_CS(u"x=5, y", s);
    s.Format(u"%s|%s", s, s);   // the string may format itself
    EXPECT_CS(u"x=5, y|x=5, y", s);
    s.AppendFormat(u"%s", s);
    EXPECT_CS(u"x=5, y|x=5, yx=5, y|x=5, y", s);
}

} // namespace
