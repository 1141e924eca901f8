// The code-page conversions against glibc's iconv as an oracle: for every code page glibc also knows, every single
// byte, every double-byte pair and every BMP code point both ways. Where both define a mapping they must agree,
// except at the positions listed below, where Windows and glibc are known to differ.
#include <windows.h>

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

enum Shape {
    kSingle,    // one byte per character
    kMulti,     // several bytes per character, no shift state
    kStateful,  // shift sequences: only whole characters from the initial state are compared
};

struct Page {
    UINT cp;
    const char* glibc;
    Shape shape;
};

const Page kPages[] = {
    {154, "PT154", kSingle},          {437, "IBM437", kSingle},       {708, "ASMO-708", kSingle},
    {737, "CP737", kSingle},          {775, "CP775", kSingle},        {850, "IBM850", kSingle},
    {852, "IBM852", kSingle},         {855, "IBM855", kSingle},       {857, "IBM857", kSingle},
    {858, "IBM858", kSingle},         {860, "IBM860", kSingle},       {861, "IBM861", kSingle},
    {862, "IBM862", kSingle},         {863, "IBM863", kSingle},       {864, "IBM864", kSingle},
    {865, "IBM865", kSingle},         {866, "IBM866", kSingle},       {869, "IBM869", kSingle},
    {874, "CP874", kSingle},          {932, "CP932", kMulti},         {936, "CP936", kMulti},
    {949, "CP949", kMulti},           {950, "CP950", kMulti},         {1125, "CP1125", kSingle},
    {1133, "CP1133", kSingle},        {1250, "CP1250", kSingle},      {1251, "CP1251", kSingle},
    {1252, "CP1252", kSingle},        {1253, "CP1253", kSingle},      {1254, "CP1254", kSingle},
    {1255, "CP1255", kSingle},        {1256, "CP1256", kSingle},      {1257, "CP1257", kSingle},
    {1258, "CP1258", kSingle},        {1361, "JOHAB", kMulti},        {10000, "MACINTOSH", kSingle},
    {10007, "CP10007", kSingle},      {10017, "MAC-UK", kSingle},     {10029, "MAC-CENTRALEUROPE", kSingle},
    {10079, "MAC-IS", kSingle},       {20106, "ISO646-DE", kSingle},  {20107, "ISO646-SE", kSingle},
    {20108, "ISO646-NO", kSingle},    {20127, "ASCII", kSingle},      {20261, "T.61-8BIT", kMulti},
    {20269, "ISO_6937", kMulti},      {20866, "KOI8-R", kSingle},     {20932, "EUC-JP", kMulti},
    {20936, "EUC-CN", kMulti},        {20949, "EUC-KR", kMulti},      {21866, "KOI8-U", kSingle},
    {28591, "ISO-8859-1", kSingle},   {28592, "ISO-8859-2", kSingle}, {28593, "ISO-8859-3", kSingle},
    {28594, "ISO-8859-4", kSingle},   {28595, "ISO-8859-5", kSingle}, {28596, "ISO-8859-6", kSingle},
    {28597, "ISO-8859-7", kSingle},   {28598, "ISO-8859-8", kSingle}, {28599, "ISO-8859-9", kSingle},
    {28603, "ISO-8859-13", kSingle},  {28605, "ISO-8859-15", kSingle}, {38598, "ISO-8859-8", kSingle},
    {50220, "ISO-2022-JP", kStateful}, {50221, "ISO-2022-JP", kStateful}, {50222, "ISO-2022-JP", kStateful},
    {50225, "ISO-2022-KR", kStateful}, {50227, "ISO-2022-CN", kStateful}, {51932, "EUC-JP-MS", kMulti},
    {51936, "EUC-CN", kMulti},        {51949, "EUC-KR", kMulti},      {54936, "GB18030", kMulti},
    {65000, "UTF-7", kStateful},
};

// Where Windows and glibc are known to differ, the layer follows Windows. Each rule names its code pages (none:
// every page of the shape it applies to).
enum Rule {
    kC1Holes,      // a single byte glibc refuses in 0x80-0x9F reads as U+0080-U+009F, and that character writes back
    kSevenBit,     // a high byte reads as the byte without its top bit
    kComposition,  // glibc writes one character as base letter + combining mark and reads that pair as one
};
struct KnownDifference {
    Rule rule;
    std::vector<UINT> pages;
    const char* reason;
};

const KnownDifference kKnown[] = {
    {kC1Holes, {},
     "Windows maps the holes its single-byte tables leave in 0x80-0x9F to the C1 controls; glibc has none"},
    {kSevenBit, {20106, 20107, 20108, 20127},
     "Windows' 7-bit tables fill the high half with the low half; glibc refuses it"},
    {kComposition, {1255, 1258},
     "glibc composes a base letter and combining marks into one character, and writes a character as its "
     "decomposition or canonical equivalent; Windows converts them as they stand (without the composition "
     "flags, which the layer does not take)"},
};

bool known(Rule rule, UINT cp)
{
    for (const KnownDifference& k : kKnown)
        if (k.rule == rule)
            for (UINT p : k.pages.empty() ? std::vector<UINT>{cp} : k.pages)
                if (p == cp) return true;
    return false;
}

// The double-byte code pages' lead and trail ranges as Windows defines them ({0, 0} unused).
struct DbcsRanges {
    UINT cp;
    unsigned lead[2][2];
    unsigned trail[3][2];
};
const DbcsRanges kDbcs[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}, {0, 0}}},
    {936, {{0x81, 0xFE}, {0, 0}}, {{0x40, 0x7E}, {0x80, 0xFE}, {0, 0}}},
    {949, {{0x81, 0xFE}, {0, 0}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}},
    {950, {{0x81, 0xFE}, {0, 0}}, {{0x40, 0x7E}, {0xA1, 0xFE}, {0, 0}}},
};

template <size_t N>
bool in(const unsigned (&ranges)[N][2], unsigned b)
{
    for (const auto& r : ranges)
        if (r[1] != 0 && b >= r[0] && b <= r[1]) return true;
    return false;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != (iconv_t)-1; }
    // The whole input from the initial state, shift state flushed; false when iconv refuses any of it.
    bool run(const void* src, size_t n, std::string* out)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* i = static_cast<char*>(const_cast<void*>(src));
        char buf[64];
        char* o = buf;
        size_t il = n, ol = sizeof(buf);
        if (iconv(cd_, &i, &il, &o, &ol) == (size_t)-1 || il != 0) return false;
        if (iconv(cd_, nullptr, nullptr, &o, &ol) == (size_t)-1) return false;
        out->assign(buf, sizeof(buf) - ol);
        return true;
    }

private:
    iconv_t cd_;
};

std::u16string as_wide(const std::string& utf16le)
{
    std::u16string w(utf16le.size() / 2, u'\0');
    memcpy(&w[0], utf16le.data(), w.size() * 2);
    return w;
}

std::u16string layer_to_wide(UINT cp, const char* bytes, size_t n)
{
    WCHAR buf[64];
    SetLastError(ERROR_INVALID_DATA);
    int got = MultiByteToWideChar(cp, 0, bytes, static_cast<int>(n), buf, 64);
    if (got == 0 && GetLastError() == ERROR_SUCCESS) return u"";  // valid, and nothing but shifts
    return got > 0 ? std::u16string(buf, static_cast<size_t>(got)) : u"<fail>";
}

// The layer's bytes for one character, and whether it used the default character.
std::string layer_to_bytes(UINT cp, WCHAR w, bool loss_flag, BOOL* used)
{
    char buf[32];
    *used = FALSE;
    int n = WideCharToMultiByte(cp, 0, &w, 1, buf, sizeof(buf), nullptr, loss_flag ? used : nullptr);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "<fail>";
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        snprintf(b, sizeof(b), "%02X ", c);
        out += b;
    }
    return out;
}

std::string hex(const std::u16string& text)
{
    std::string out;
    char b[8];
    for (char16_t c : text) {
        snprintf(b, sizeof(b), "%04X ", static_cast<unsigned>(c));
        out += b;
    }
    return out;
}

// Stops a page's report after a few differences: one wrong rule shows in thousands of positions.
struct Report {
    UINT cp;
    int count = 0;
    void add(const char* what, unsigned at, const std::string& layer, const std::string& expected)
    {
        if (++count <= 8)
            ADD_FAILURE() << "code page " << cp << ", " << what << " " << std::hex << at << ": layer " << layer
                          << "expected " << expected;
    }
};

class CodePageOracle : public testing::TestWithParam<Page> {};

TEST_P(CodePageOracle, AgreesWithIconv)
{
    const Page& page = GetParam();
    Iconv to_wide("UTF-16LE", page.glibc), to_bytes(page.glibc, "UTF-16LE");
    if (!to_wide.ok() || !to_bytes.ok()) GTEST_SKIP() << "glibc lacks " << page.glibc;
    ASSERT_TRUE(IsValidCodePage(page.cp));
    Report report{page.cp};
    const DbcsRanges* dbcs = nullptr;
    for (const DbcsRanges& d : kDbcs)
        if (d.cp == page.cp) dbcs = &d;

    // Every single byte. Where glibc has none, Windows' own rule: the C1 hole, the 7-bit table, or the default
    // character.
    const WCHAR default_char = dbcs ? u'\x30FB' : u'?';
    std::vector<bool> c1_hole(256, false);
    for (unsigned b = 0; b < 256; ++b) {
        char byte = static_cast<char>(b);
        std::u16string got = layer_to_wide(page.cp, &byte, 1);
        std::string want;
        if (to_wide.run(&byte, 1, &want)) {
            if (got != as_wide(want)) report.add("byte", b, hex(got), hex(as_wide(want)));
            continue;
        }
        if (page.shape == kStateful) continue;  // a lone shift byte: glibc waits for more
        std::u16string rule(1, default_char);
        if (b >= 0x80 && known(kSevenBit, page.cp)) {
            char low = static_cast<char>(b & 0x7F);
            rule = layer_to_wide(page.cp, &low, 1);
        } else if (page.shape == kSingle && b >= 0x80 && b <= 0x9F && known(kC1Holes, page.cp)) {
            rule = std::u16string(1, static_cast<char16_t>(b));
            c1_hole[b] = true;
        }
        if (got != rule) report.add("byte glibc lacks", b, hex(got), hex(rule));
    }

    // Every pair with a high first byte, and for the double-byte code pages Windows' rule where glibc has none:
    // a lead byte and a trail byte are one undecodable character, a lead byte before anything else is one.
    if (page.shape == kMulti) {
        for (unsigned pair = 0x8000; pair <= 0xFFFF; ++pair) {
            const char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
            std::u16string got = layer_to_wide(page.cp, bytes, 2);
            std::string want;
            if (to_wide.run(bytes, 2, &want)) {
                if (got != as_wide(want)) report.add("pair", pair, hex(got), hex(as_wide(want)));
                continue;
            }
            const unsigned lead = pair >> 8, trail = pair & 0xFF;
            if (!dbcs || !in(dbcs->lead, lead)) continue;
            std::u16string rule(1, default_char);
            if (!in(dbcs->trail, trail)) rule += layer_to_wide(page.cp, bytes + 1, 1);
            if (got != rule) report.add("undecodable pair", pair, hex(got), hex(rule));
        }
    }

    // Every BMP code point to bytes, and those bytes back. Where glibc has no bytes, the default character '?'
    // (or the C1 hole's byte).
    const bool loss_flag = page.shape != kStateful && page.cp != 54936;
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const WCHAR w = static_cast<WCHAR>(u);
        BOOL used = FALSE;
        std::string got = layer_to_bytes(page.cp, w, loss_flag, &used);
        std::string want;
        if (!to_bytes.run(&w, sizeof(w), &want)) {
            if (page.shape == kStateful) continue;  // the default character inside shifts: not compared
            const bool hole = u < 256 && c1_hole[u];
            std::string rule = hole ? std::string(1, static_cast<char>(u)) : "?";
            if (got != rule || (loss_flag && used != !hole))
                report.add("code point glibc lacks", u, hex(got), hex(rule));
            continue;
        }
        std::string back;
        const bool reads_back = to_wide.run(want.data(), want.size(), &back);
        // Written as base + marks, or as a canonical equivalent (U+0340 as U+0300).
        const bool composed = page.shape == kSingle && known(kComposition, page.cp) &&
                              (want.size() > 1 || !reads_back || as_wide(back) != std::u16string(1, w));
        if (composed) {
            if (got != "?") report.add("code point glibc decomposes", u, hex(got), "3F ");
            continue;
        }
        if (got != want || (loss_flag && used)) report.add("code point", u, hex(got), hex(want));
        if (!reads_back) continue;
        std::u16string got_back = layer_to_wide(page.cp, want.data(), want.size());
        if (got_back != as_wide(back)) report.add("bytes of code point", u, hex(got_back), hex(as_wide(back)));
    }
    EXPECT_EQ(report.count, 0) << "differences in code page " << page.cp;
}

INSTANTIATE_TEST_SUITE_P(EveryPage, CodePageOracle, testing::ValuesIn(kPages),
                         [](const testing::TestParamInfo<Page>& i) { return std::to_string(i.param.cp); });

}  // namespace
