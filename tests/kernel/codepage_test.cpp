// MultiByteToWideChar / WideCharToMultiByte with Windows' rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::u16string to_wide(UINT cp, const std::string& bytes, DWORD flags = 0)
{
    int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n == 0) return u"<fail>";
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), &out[0], n), n);
    return out;
}

std::string to_bytes(UINT cp, const std::u16string& text, BOOL* lossy = nullptr, LPCSTR defaultChar = nullptr)
{
    int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, lossy);
    if (n == 0) return "<fail>";
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), &out[0], n, defaultChar, lossy), n);
    return out;
}

struct RoundTrip {
    UINT cp;
    std::u16string text;
    std::string bytes;
};

TEST(CodePageConversion, RoundTrips)
{
    const RoundTrip kCases[] = {
        {CP_UTF8, u"a\u00E9\u20AC\U0001F600", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {949, u"\uD55C\uAD6D\uC5B4 ok", "\xC7\xD1\xB1\xB9\xBE\xEE ok"},
        {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {932, u"\u65E5\u672C\u8A9E", "\x93\xFA\x96\x7B\x8C\xEA"},
        {1251, u"\u041F\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {950, u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5"},
        {54936, u"\U0001F600", "\x94\x39\xFC\x36"},
        {CP_ACP, u"\u20AC\u00FF", "\x80\xFF"},
        {CP_UTF8, std::u16string(u"a\0b", 3), std::string("a\0b", 3)},  // NULs inside the count are text
        {CP_UTF8, u"\u0800\U00010000", "\xE0\xA0\x80\xF0\x90\x80\x80"},  // the shortest forms past the overlong ones
    };
    for (const RoundTrip& c : kCases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(to_wide(c.cp, c.bytes), c.text);  // to_wide checks that measuring gives the real count
        BOOL lossy = TRUE;
        bool loss_flag_allowed = c.cp != CP_UTF8 && c.cp != 54936;
        EXPECT_EQ(to_bytes(c.cp, c.text, loss_flag_allowed ? &lossy : nullptr), c.bytes);
        if (loss_flag_allowed) {
            EXPECT_FALSE(lossy);
        }
    }
}

TEST(CodePageConversion, AnsiIs1252AndKeepsEveryHighByte)
{
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
    std::u16string wide = to_wide(CP_ACP, all, MB_ERR_INVALID_CHARS);
    ASSERT_EQ(wide.size(), 128u);
    EXPECT_EQ(wide[0x81 - 0x80], u'\x0081');  // the holes of 1252 are the C1 controls, as on Windows
    EXPECT_EQ(wide[0x9F - 0x80], u'\x0178');
    BOOL lossy = TRUE;
    EXPECT_EQ(to_bytes(CP_ACP, wide, &lossy), all);
    EXPECT_FALSE(lossy);
}

// The code pages the aliases stand for: the same conversion both ways, and one byte that tells the pages apart.
TEST(CodePageConversion, AliasesResolveToTheirPages)
{
    struct Case {
        const char* name;
        UINT alias;
        UINT page;
        char16_t high;  // what 0x80 reads as
    };
    const Case kCases[] = {
        {"OEM", CP_OEMCP, 437, u'\u00C7'},
        {"Mac", CP_MACCP, 10000, u'\u00C4'},
        {"thread ANSI", CP_THREAD_ACP, 1252, u'\u20AC'},
    };
    std::string all;
    for (int b = 1; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_wide(c.alias, "\x80"), std::u16string(1, c.high));
        EXPECT_EQ(to_bytes(c.alias, std::u16string(1, c.high)), "\x80");
        const std::u16string wide = to_wide(c.page, all);
        EXPECT_EQ(to_wide(c.alias, all), wide);
        EXPECT_EQ(to_bytes(c.alias, wide), to_bytes(c.page, wide));
    }
}

TEST(CodePageConversion, InvalidUtf8BecomesReplacementCharacters)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const Case kCases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated at the end", "a\xE2\x82", u"a\uFFFD"},
        {"truncated before ASCII", "\xE2\x82z", u"\uFFFDz"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        // E0 takes A0..BF and F0 takes 90..BF next: below that a form is overlong, and its bytes do not start a
        // character together.
        {"overlong three-byte form, lowest", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong three-byte form, highest", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte form, lowest", "\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte form, highest", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"four-byte form cut short", "\xF0\x9F\x98!", u"\uFFFD!"},
        {"bytes that never occur", "\xFE\xFF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_wide(CP_UTF8, c.bytes), c.text);
        WCHAR buf[16];
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                      buf, 16),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
}

// Every position of an odd character in a run of ASCII, so that it falls before, on and after the edges of
// the blocks the ASCII run is taken in.
TEST(CodePageConversion, Utf8OddCharacterAtEveryPlaceInAnAsciiRun)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    const Case kCases[] = {
        {"stray continuation", "\x80", u"\uFFFD"},
        {"truncated three-byte form", "\xE2\x82", u"\uFFFD"},
        {"byte that never occurs", "\xFF", u"\uFFFD"},
        {"two-byte character", "\xC3\xA9", u"\u00E9"},
        {"pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"NUL", std::string(1, '\0'), std::u16string(1, u'\0')},
    };
    for (const Case& c : kCases) {
        for (size_t at = 0; at <= 40; ++at) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
            std::string bytes(40, 'a');
            std::u16string text(40, u'a');
            bytes.insert(at, c.bytes);
            text.insert(at, c.text);
            EXPECT_EQ(to_wide(CP_UTF8, bytes), text);
            bool valid = c.text != u"\uFFFD";
            if (valid) {
                EXPECT_EQ(to_bytes(CP_UTF8, text), bytes);
            }
        }
    }
    for (size_t at = 0; at <= 40; ++at) {
        SCOPED_TRACE("lone surrogate at " + std::to_string(at));
        std::u16string text(40, u'a');
        std::string bytes(40, 'a');
        text.insert(at, 1, u'\xDC00');
        bytes.insert(at, "\xEF\xBF\xBD");
        EXPECT_EQ(to_bytes(CP_UTF8, text), bytes);
    }
}

// Windows fills the buffer with what fits before it fails; nothing is written past the buffer or past the text.
TEST(CodePageConversion, Utf8OutputAtTheEdgeOfTheBuffer)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string bytes;
    };
    const Case kCases[] = {
        {"short ASCII", u"abc", "abc"},
        {"long ASCII", std::u16string(37, u'x'), std::string(37, 'x')},
        {"pair at the end", std::u16string(20, u'x') + u"\U0001F600", std::string(20, 'x') + "\xF0\x9F\x98\x80"},
        {"three-byte form at the end", std::u16string(17, u'x') + u"\uD55C", std::string(17, 'x') + "\xED\x95\x9C"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int units = static_cast<int>(c.text.size());
        int bytes = static_cast<int>(c.bytes.size());
        // Exactly full: success, and the unit after the text keeps its value.
        std::u16string w(c.text.size() + 1, u'#');
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), bytes, &w[0], units), units);
        EXPECT_EQ(w, c.text + u"#");
        std::string b(c.bytes.size() + 1, '#');
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, c.text.data(), units, &b[0], bytes, nullptr, nullptr), bytes);
        EXPECT_EQ(b, c.bytes + "#");
        // One short: the buffer holds the start of the text (half a pair, part of a form), nothing beyond.
        w.assign(c.text.size(), u'#');
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), bytes, &w[0], units - 1), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(w, c.text.substr(0, c.text.size() - 1) + u"#");
        b.assign(c.bytes.size(), '#');
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, c.text.data(), units, &b[0], bytes - 1, nullptr, nullptr), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(b, c.bytes.substr(0, c.bytes.size() - 1) + "#");
    }
}

TEST(CodePageConversion, Utf8InvalidCharacterPastAFullBufferStillFailsTheStrictCall)
{
    std::string bytes = std::string(30, 'a') + "\x80";
    WCHAR w[8];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), w, 8),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    std::u16string text = std::u16string(30, u'a') + u"\xD800";
    char b[8];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), b, 8,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageConversion, UndecodableDoubleByteInput)
{
    // A lead byte with nothing valid after it gives the default character and leaves the next byte alone.
    EXPECT_EQ(to_wide(932, "\x81 a"), u"\u30FB a");
    EXPECT_EQ(to_wide(932, "a\x81"), u"a\u30FB");
    WCHAR buf[8];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x81", 2, buf, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageConversion, UndecodablePairNeverCostsMoreThanItsBytes)
{
    // glibc reports this 949 pair as invalid after consuming it: the pair becomes one default character and
    // what follows it stays.
    EXPECT_EQ(to_wide(949, "\xA2\xE8"), u"\u30FB");
    EXPECT_EQ(to_wide(949, "\xA2\xE8" "A"), u"\u30FB" u"A");
    EXPECT_EQ(to_wide(949, "x\xA2\xE8\xB0\xA1y"), u"x\u30FB\uAC00y");
    WCHAR buf[8];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, "\xA2\xE8" "A", 3, buf, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageConversion, SevenBitTablesReadTheHighHalfAsTheLowHalf)
{
    // One rule for all 128 high bytes: the byte without its top bit, never invalid; writing them back is lossy.
    for (UINT cp : {20127u, 20106u}) {
        SCOPED_TRACE(cp);
        std::string low, high;
        for (int b = 0; b < 0x80; ++b) {
            low.push_back(static_cast<char>(b));
            high.push_back(static_cast<char>(b | 0x80));
        }
        const std::u16string wide = to_wide(cp, low, MB_ERR_INVALID_CHARS);
        EXPECT_EQ(to_wide(cp, high, MB_ERR_INVALID_CHARS), wide);
        EXPECT_EQ(to_bytes(cp, wide), low);
    }
    EXPECT_EQ(to_wide(20106, "[\xDB"), u"\u00C4\u00C4");  // DIN 66003: [ is A umlaut
    BOOL lossy = FALSE;
    EXPECT_EQ(to_bytes(20127, u"\u0080\u00E9\u00FF", &lossy), "???");
    EXPECT_TRUE(lossy);
}

TEST(CodePageConversion, SurrogatePairs)
{
    // A pair is one character: one default character where the code page lacks it.
    BOOL lossy = FALSE;
    EXPECT_EQ(to_bytes(1252, u"x\U0001F600y", &lossy), "x?y");
    EXPECT_TRUE(lossy);
    // An unpaired surrogate has no UTF-8 form: U+FFFD, or a failure when asked.
    EXPECT_EQ(to_bytes(CP_UTF8, u"a\xD800z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(to_bytes(CP_UTF8, u"\xDC00"), "\xEF\xBF\xBD");
    char buf[8];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, buf, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageConversion, LossyFlagAndDefaultCharacter)
{
    struct Case {
        const char* name;
        UINT cp;
        std::u16string text;
        LPCSTR defaultChar;
        std::string bytes;
        BOOL lossy;
    };
    const Case kCases[] = {
        {"all representable", 1252, u"caf\u00E9", nullptr, "caf\xE9", FALSE},
        {"Korean in 1252", 1252, u"a\uD55Cb", nullptr, "a?b", TRUE},
        {"caller's default", 1252, u"a\uD55Cb", "*", "a*b", TRUE},
        {"Greek in 1251", 1251, u"\u03A9", nullptr, "?", TRUE},
        {"Cyrillic in 949", 949, u"\u0416", nullptr, "\xAC\xA8", FALSE},
        {"Thai in 936", 936, u"\u0E01", nullptr, "?", TRUE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BOOL lossy = 2;
        EXPECT_EQ(to_bytes(c.cp, c.text, &lossy, c.defaultChar), c.bytes);
        EXPECT_EQ(lossy, c.lossy);
    }
}

TEST(CodePageConversion, NulTerminatedSourceCountsTheNul)
{
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    WCHAR w[4];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, w, 4), 4);
    EXPECT_EQ(std::u16string(w), u"abc");
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"\uD55C", -1, nullptr, 0, nullptr, nullptr), 3);
    char b[3];
    EXPECT_EQ(WideCharToMultiByte(949, 0, u"\uD55C", -1, b, 3, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(b), "\xC7\xD1");
}

TEST(CodePageConversion, BufferTooSmall)
{
    WCHAR w[2];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, w, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char b[3];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4E2D\u6587", 2, b, 3, nullptr, nullptr), 0);  // needs 4
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\U0001F600", 2, b, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePageConversion, BadParameters)
{
    struct Case {
        const char* name;
        UINT cp;
        DWORD flags;
        const char* src;
        int srcLen;
        bool withOutput;
        int dstLen;
        DWORD error;
    };
    const Case kCases[] = {
        {"no source", CP_UTF8, 0, nullptr, 3, true, 8, ERROR_INVALID_PARAMETER},
        {"empty source", CP_UTF8, 0, "abc", 0, true, 8, ERROR_INVALID_PARAMETER},
        {"negative capacity", CP_UTF8, 0, "abc", 3, true, -1, ERROR_INVALID_PARAMETER},
        {"capacity without output", CP_UTF8, 0, "abc", 3, false, 8, ERROR_INVALID_PARAMETER},
        {"no such code page", 12345, 0, "abc", 3, true, 8, ERROR_INVALID_PARAMETER},
        {"a code page glibc lacks", 52936, 0, "abc", 3, true, 8, ERROR_INVALID_PARAMETER},
        {"UTF-16 is not for these functions", 1200, 0, "ab", 2, true, 8, ERROR_INVALID_PARAMETER},
        {"UTF-8 takes no composition flag", CP_UTF8, MB_PRECOMPOSED, "abc", 3, true, 8, ERROR_INVALID_FLAGS},
        {"unknown flag", 1252, 0x100, "abc", 3, true, 8, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WCHAR w[8];
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.cp, c.flags, c.src, c.srcLen, c.withOutput ? w : nullptr, c.dstLen), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    char b[8];
    BOOL lossy;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 8, nullptr, &lossy), 0);  // UTF-8 loses nothing
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 8, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, b, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(CodePageConversion, Validity)
{
    struct Case {
        UINT cp;
        BOOL valid;
    };
    const Case kCases[] = {
        {1252, TRUE}, {65001, TRUE}, {949, TRUE}, {936, TRUE}, {932, TRUE}, {950, TRUE}, {1250, TRUE},
        {874, TRUE},  {20127, TRUE}, {28591, TRUE}, {20866, TRUE}, {21866, TRUE}, {51932, TRUE}, {51949, TRUE},
        {54936, TRUE}, {10000, TRUE}, {65000, TRUE}, {708, TRUE}, {10029, TRUE}, {20106, TRUE}, {50227, TRUE},
        {CP_ACP, FALSE}, {1200, FALSE}, {12000, FALSE}, {52936, FALSE}, {57002, FALSE}, {12345, FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(IsValidCodePage(c.cp), c.valid);
    }
}

TEST(CodePageConversion, ShiftingEncodings)
{
    // ISO-2022-JP shifts into JIS X 0208 and back to ASCII before the end.
    EXPECT_EQ(to_bytes(50220, u"a\u65E5b"), "a\x1B$BF|\x1B(Bb");
    EXPECT_EQ(to_wide(50220, "a\x1B$BF|\x1B(Bb"), u"a\u65E5b");
    EXPECT_EQ(to_wide(50221, "a\x1B$BF|\x1B(Bb"), u"a\u65E5b");
    EXPECT_EQ(to_wide(65000, "+ZeVnLIqe-"), u"\u65E5\u672C\u8A9E");
}

TEST(CodePageConversion, ValidInputWithoutCharactersIsNoFailure)
{
    struct Case {
        UINT cp;
        std::string bytes;
    };
    const Case kCases[] = {
        {50225, "\x1B$)C"},         // the header alone
        {50225, "\x0E\x0F"},         // shift out and back in
        {50225, "\x1B$)C\x0E\x0F"},
        {50220, "\x1B(B"},
        {50220, "\x1B$B\x1B(B"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cp << " " << c.bytes.size());
        WCHAR w[8];
        for (bool measure : {true, false}) {
            SetLastError(ERROR_INVALID_DATA);
            EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                          measure ? nullptr : w, measure ? 0 : 8),
                      0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        }
    }
}

// The conversion modules of glibc mapped into this process, by file name.
std::set<std::string> gconv_modules()
{
    std::set<std::string> out;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        size_t at = line.find("/gconv/");
        if (at != std::string::npos && line.size() > 3 && line.compare(line.size() - 3, 3, ".so") == 0)
            out.insert(line.substr(line.rfind('/') + 1));
    }
    return out;
}

TEST(CodePageConversionDeathTest, LoadsOnlyTheConverterAConversionAsksFor)
{
    // In a fresh process: nothing else has converted there yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string wrong;
            WCHAR w[8];
            MultiByteToWideChar(CP_UTF8, 0, "ab", 2, w, 8);
            MultiByteToWideChar(CP_ACP, 0, "ab", 2, w, 8);
            std::set<std::string> loaded = gconv_modules();
            loaded.erase("UTF-16.so");
            if (loaded != std::set<std::string>{"CP1252.so"})
                for (const std::string& m : loaded) wrong += m + " ";
            fprintf(stderr, "%s", wrong.c_str());
            _exit(wrong.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CodePageConversion, ThreadsConvertAtTheSameTime)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                if (to_bytes(t % 2 ? 949 : 932, t % 2 ? u"\uD55C\uAD6D" : u"\u65E5\u672C") !=
                    (t % 2 ? "\xC7\xD1\xB1\xB9" : "\x93\xFA\x96\x7B"))
                    ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
