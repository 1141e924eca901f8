// Code-page conversion with Windows' rules, over iconv. CP_ACP is fixed at 1252 and CP_OEMCP at 437.
#include "kernel_internal.h"
#include "kobject.h"

#include <iconv.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace winport {

namespace {

constexpr UINT kAnsiCodePage = 1252;
constexpr UINT kOemCodePage = 437;
constexpr UINT kMacCodePage = 10000;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const char kWideName[] = "UTF-16LE";
#else
const char kWideName[] = "UTF-16BE";
#endif

enum class Kind {
    Utf8,        // our own coder, with Windows' replacement rules
    SingleByte,  // a 256-entry table built from iconv once per process
    Multi,       // iconv on every call: double-byte, EUC, GB18030, ISO-2022, UTF-7
    Refused,     // UTF-16 and UTF-32: Windows' conversion functions do not take them
};

// Which bytes start a pair in a double-byte code page and which may end one ({0, 0} is an unused range).
struct DbcsRanges {
    uint8_t lead[2][2];
    uint8_t trail[3][2];
};
const DbcsRanges kDbcs932 = {{{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}, {0, 0}}};
const DbcsRanges kDbcs936 = {{{0x81, 0xFE}, {0, 0}}, {{0x40, 0x7E}, {0x80, 0xFE}, {0, 0}}};
const DbcsRanges kDbcs949 = {{{0x81, 0xFE}, {0, 0}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}};
const DbcsRanges kDbcs950 = {{{0x81, 0xFE}, {0, 0}}, {{0x40, 0x7E}, {0xA1, 0xFE}, {0, 0}}};

struct CodePageRow {
    UINT cp;
    const char* iconv_name;
    Kind kind;
    // Windows takes no flags but the "invalid chars" one and no default character for these (the stateful and
    // the Unicode forms).
    bool plain_flags_only;
    const DbcsRanges* dbcs;
    WCHAR unicode_default;  // what an undecodable byte or pair becomes
    bool seven_bit = false;  // a 7-bit table: a high byte reads as the byte without its top bit
};

// The code pages converted here, each with the glibc converter that holds the same table; the Windows rules on
// top of it (holes, 7-bit tables, default characters, one character per undecodable pair) are ours.
const CodePageRow kCodePages[] = {
    {154, "PT154", Kind::SingleByte, false, nullptr, u'?'},
    {437, "IBM437", Kind::SingleByte, false, nullptr, u'?'},
    {708, "ASMO-708", Kind::SingleByte, false, nullptr, u'?'},
    {737, "CP737", Kind::SingleByte, false, nullptr, u'?'},
    {775, "CP775", Kind::SingleByte, false, nullptr, u'?'},
    {850, "IBM850", Kind::SingleByte, false, nullptr, u'?'},
    {852, "IBM852", Kind::SingleByte, false, nullptr, u'?'},
    {855, "IBM855", Kind::SingleByte, false, nullptr, u'?'},
    {857, "IBM857", Kind::SingleByte, false, nullptr, u'?'},
    {858, "IBM858", Kind::SingleByte, false, nullptr, u'?'},
    {860, "IBM860", Kind::SingleByte, false, nullptr, u'?'},
    {861, "IBM861", Kind::SingleByte, false, nullptr, u'?'},
    {862, "IBM862", Kind::SingleByte, false, nullptr, u'?'},
    {863, "IBM863", Kind::SingleByte, false, nullptr, u'?'},
    {864, "IBM864", Kind::SingleByte, false, nullptr, u'?'},
    {865, "IBM865", Kind::SingleByte, false, nullptr, u'?'},
    {866, "IBM866", Kind::SingleByte, false, nullptr, u'?'},
    {869, "IBM869", Kind::SingleByte, false, nullptr, u'?'},
    {874, "CP874", Kind::SingleByte, false, nullptr, u'?'},
    {932, "CP932", Kind::Multi, false, &kDbcs932, u'\x30FB'},
    {936, "CP936", Kind::Multi, false, &kDbcs936, u'\x30FB'},
    {949, "CP949", Kind::Multi, false, &kDbcs949, u'\x30FB'},
    {950, "CP950", Kind::Multi, false, &kDbcs950, u'\x30FB'},
    {1125, "CP1125", Kind::SingleByte, false, nullptr, u'?'},
    {1133, "CP1133", Kind::SingleByte, false, nullptr, u'?'},
    {1200, "UTF-16LE", Kind::Refused, true, nullptr, u'?'},
    {1201, "UTF-16BE", Kind::Refused, true, nullptr, u'?'},
    {1250, "CP1250", Kind::SingleByte, false, nullptr, u'?'},
    {1251, "CP1251", Kind::SingleByte, false, nullptr, u'?'},
    {1252, "CP1252", Kind::SingleByte, false, nullptr, u'?'},
    {1253, "CP1253", Kind::SingleByte, false, nullptr, u'?'},
    {1254, "CP1254", Kind::SingleByte, false, nullptr, u'?'},
    {1255, "CP1255", Kind::SingleByte, false, nullptr, u'?'},
    {1256, "CP1256", Kind::SingleByte, false, nullptr, u'?'},
    {1257, "CP1257", Kind::SingleByte, false, nullptr, u'?'},
    {1258, "CP1258", Kind::SingleByte, false, nullptr, u'?'},
    {1361, "JOHAB", Kind::Multi, false, nullptr, u'?'},
    {10000, "MACINTOSH", Kind::SingleByte, false, nullptr, u'?'},
    {10007, "CP10007", Kind::SingleByte, false, nullptr, u'?'},
    {10017, "MAC-UK", Kind::SingleByte, false, nullptr, u'?'},
    {10029, "MAC-CENTRALEUROPE", Kind::SingleByte, false, nullptr, u'?'},
    {10079, "MAC-IS", Kind::SingleByte, false, nullptr, u'?'},
    {12000, "UTF-32LE", Kind::Refused, true, nullptr, u'?'},
    {12001, "UTF-32BE", Kind::Refused, true, nullptr, u'?'},
    {20106, "ISO646-DE", Kind::SingleByte, false, nullptr, u'?', true},
    {20107, "ISO646-SE", Kind::SingleByte, false, nullptr, u'?', true},
    {20108, "ISO646-NO", Kind::SingleByte, false, nullptr, u'?', true},
    {20127, "ASCII", Kind::SingleByte, false, nullptr, u'?', true},
    {20261, "T.61-8BIT", Kind::Multi, false, nullptr, u'?'},
    {20269, "ISO_6937", Kind::Multi, false, nullptr, u'?'},
    {20866, "KOI8-R", Kind::SingleByte, false, nullptr, u'?'},
    {20932, "EUC-JP", Kind::Multi, false, nullptr, u'?'},
    {20936, "EUC-CN", Kind::Multi, false, nullptr, u'?'},
    {20949, "EUC-KR", Kind::Multi, false, nullptr, u'?'},
    {21866, "KOI8-U", Kind::SingleByte, false, nullptr, u'?'},
    {28591, "ISO-8859-1", Kind::SingleByte, false, nullptr, u'?'},
    {28592, "ISO-8859-2", Kind::SingleByte, false, nullptr, u'?'},
    {28593, "ISO-8859-3", Kind::SingleByte, false, nullptr, u'?'},
    {28594, "ISO-8859-4", Kind::SingleByte, false, nullptr, u'?'},
    {28595, "ISO-8859-5", Kind::SingleByte, false, nullptr, u'?'},
    {28596, "ISO-8859-6", Kind::SingleByte, false, nullptr, u'?'},
    {28597, "ISO-8859-7", Kind::SingleByte, false, nullptr, u'?'},
    {28598, "ISO-8859-8", Kind::SingleByte, false, nullptr, u'?'},
    {28599, "ISO-8859-9", Kind::SingleByte, false, nullptr, u'?'},
    {28603, "ISO-8859-13", Kind::SingleByte, false, nullptr, u'?'},
    {28605, "ISO-8859-15", Kind::SingleByte, false, nullptr, u'?'},
    {38598, "ISO-8859-8", Kind::SingleByte, false, nullptr, u'?'},
    // 50221 and 50222 read as 50220 does; glibc writes half-width katakana in none of the three.
    {50220, "ISO-2022-JP", Kind::Multi, true, nullptr, u'?'},
    {50221, "ISO-2022-JP", Kind::Multi, true, nullptr, u'?'},
    {50222, "ISO-2022-JP", Kind::Multi, true, nullptr, u'?'},
    {50225, "ISO-2022-KR", Kind::Multi, true, nullptr, u'?'},
    {50227, "ISO-2022-CN", Kind::Multi, true, nullptr, u'?'},
    {51932, "EUC-JP-MS", Kind::Multi, false, nullptr, u'?'},
    {51936, "EUC-CN", Kind::Multi, false, nullptr, u'?'},
    {51949, "EUC-KR", Kind::Multi, false, nullptr, u'?'},
    {54936, "GB18030", Kind::Multi, true, nullptr, u'?'},
    {65000, "UTF-7", Kind::Multi, true, nullptr, u'?'},
    {65001, nullptr, Kind::Utf8, true, nullptr, u'\xFFFD'},
};
constexpr size_t kCodePageCount = sizeof(kCodePages) / sizeof(kCodePages[0]);

bool is_high_surrogate(WCHAR u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(WCHAR u) { return u >= 0xDC00 && u <= 0xDFFF; }

// glibc builds without some converters: such a code page is not valid here. Probed per code page on first use,
// so that a conversion loads only the converter it needs.
bool row_available(size_t index)
{
    static std::once_flag once[kCodePageCount];
    static bool available[kCodePageCount];
    std::call_once(once[index], [index] {
        const CodePageRow& row = kCodePages[index];
        if (!row.iconv_name) {
            available[index] = true;
            return;
        }
        iconv_t a = iconv_open(kWideName, row.iconv_name);
        iconv_t b = iconv_open(row.iconv_name, kWideName);
        available[index] = a != (iconv_t)-1 && b != (iconv_t)-1;
        if (a != (iconv_t)-1) iconv_close(a);
        if (b != (iconv_t)-1) iconv_close(b);
    });
    return available[index];
}

UINT resolve(UINT cp)
{
    switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP: return kAnsiCodePage;
    case CP_OEMCP: return kOemCodePage;
    case CP_MACCP: return kMacCodePage;
    default: return cp;
    }
}

// The row of a code page the conversion functions accept, or nullptr.
const CodePageRow* usable_row(UINT cp, size_t* index_out = nullptr)
{
    cp = resolve(cp);
    for (size_t i = 0; i < kCodePageCount; ++i) {
        if (kCodePages[i].cp != cp) continue;
        if (kCodePages[i].kind == Kind::Refused || !row_available(i)) return nullptr;
        if (index_out) *index_out = i;
        return &kCodePages[i];
    }
    return nullptr;
}

// One iconv descriptor per code page and direction per thread: iconv_t is not thread-safe.
struct IconvCache {
    struct Entry {
        UINT cp;
        bool to_wide;
        iconv_t cd;
    };
    std::vector<Entry> entries;

    ~IconvCache()
    {
        for (Entry& e : entries) iconv_close(e.cd);
    }

    iconv_t get(const CodePageRow& row, bool to_wide)
    {
        for (Entry& e : entries) {
            if (e.cp == row.cp && e.to_wide == to_wide) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
                return e.cd;
            }
        }
        entries.reserve(entries.size() + 1);  // throws before a descriptor could leak
        iconv_t cd = to_wide ? iconv_open(kWideName, row.iconv_name) : iconv_open(row.iconv_name, kWideName);
        if (cd != (iconv_t)-1) entries.push_back({row.cp, to_wide, cd});
        return cd;
    }
};
thread_local IconvCache t_iconv;

// Windows' single-byte tables: every byte has a character. A 7-bit table (20127 and the IA5 variants) reads each
// of the 128 high bytes as the byte without its top bit; otherwise bytes iconv leaves undefined in 0x80-0x9F are
// the C1 controls of the same value (as Windows maps the holes of its 125x tables); any other undefined byte
// decodes to '?' and counts as invalid.
struct SingleByteTable {
    WCHAR to_wide[256];
    bool defined[256];
    uint16_t from_wide[0x10000];  // byte value, or kUnmapped
};
constexpr uint16_t kUnmapped = 0xFFFF;

std::unique_ptr<SingleByteTable> build_single_byte(const CodePageRow& row)
{
    auto table = std::make_unique<SingleByteTable>();
    iconv_t cd = iconv_open(kWideName, row.iconv_name);
    for (int b = 0; b < 256; ++b) {
        if (row.seven_bit && b >= 0x80) {
            table->to_wide[b] = table->to_wide[b & 0x7F];
            table->defined[b] = table->defined[b & 0x7F];
            continue;
        }
        char byte = static_cast<char>(b);
        char* in = &byte;
        size_t inleft = 1;
        WCHAR out[4];
        char* o = reinterpret_cast<char*>(out);
        size_t oleft = sizeof(out);
        bool ok = false;
        if (cd != (iconv_t)-1) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            ok = iconv(cd, &in, &inleft, &o, &oleft) != (size_t)-1 &&
                 iconv(cd, nullptr, nullptr, &o, &oleft) != (size_t)-1 && oleft == sizeof(out) - sizeof(WCHAR);
        }
        if (ok) {
            table->to_wide[b] = out[0];
            table->defined[b] = true;
        } else if (b >= 0x80 && b <= 0x9F) {
            table->to_wide[b] = static_cast<WCHAR>(b);
            table->defined[b] = true;
        } else {
            table->to_wide[b] = row.unicode_default;
            table->defined[b] = false;
        }
    }
    if (cd != (iconv_t)-1) iconv_close(cd);
    for (uint16_t& v : table->from_wide) v = kUnmapped;
    // Ascending, first byte wins: the high half of a 7-bit table never claims a character back.
    for (int b = 0; b < 256; ++b)
        if (table->defined[b] && table->from_wide[table->to_wide[b]] == kUnmapped)
            table->from_wide[table->to_wide[b]] = static_cast<uint16_t>(b);
    return table;
}

const SingleByteTable& single_byte_table(size_t index)
{
    static std::once_flag once[kCodePageCount];
    static SingleByteTable* tables[kCodePageCount];  // never destroyed
    std::call_once(once[index], [index] { tables[index] = build_single_byte(kCodePages[index]).release(); });
    return *tables[index];
}

bool in_ranges(uint8_t b, const uint8_t (*ranges)[2], size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (ranges[i][0] != 0 && b >= ranges[i][0] && b <= ranges[i][1]) return true;
    return false;
}

// How many bytes an undecodable sequence takes: a lead byte with a byte after it that may end a pair takes both
// (one default character for the pair, as Windows does); anything else one byte, so that a stray lead byte
// cannot swallow the ASCII character after it.
size_t undecodable_length(const CodePageRow& row, const char* in, size_t left)
{
    if (!row.dbcs || left < 2) return 1;
    uint8_t lead = static_cast<uint8_t>(in[0]);
    uint8_t trail = static_cast<uint8_t>(in[1]);
    if (in_ranges(lead, row.dbcs->lead, 2) && in_ranges(trail, row.dbcs->trail, 3)) return 2;
    return 1;
}

// How a direct UTF-8 conversion ended: Full means a character did not fit the caller's buffer; what fitted of it
// is stored (Windows fills the buffer) and *stopped is where that character starts in the source.
enum class Status { Ok, Invalid, Full };

// The length of the run of ASCII bytes at s[0..n), 16 bytes at a time; with kStore they are widened into dst
// as well (the caller saw to the room).
template <bool kStore>
size_t ascii_run_to_wide(const unsigned char* s, size_t n, WCHAR* dst)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (high) {
            size_t k = static_cast<size_t>(__builtin_ctz(high));
            if (kStore)
                for (size_t t = 0; t < k; ++t) dst[i + t] = s[i + t];
            return i + k;
        }
        if (kStore) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
        }
    }
#else
    for (; n - i >= 8; i += 8) {
        uint64_t w;
        memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080u) break;
        if (kStore)
            for (size_t t = 0; t < 8; ++t) dst[i + t] = s[i + t];
    }
#endif
    for (; i < n && s[i] < 0x80; ++i)
        if (kStore) dst[i] = s[i];
    return i;
}

// UTF-8 as Windows decodes it: each maximal ill-formed subpart (the longest prefix of a well-formed sequence, or
// one byte) becomes one U+FFFD; overlong forms, surrogates and code points past U+10FFFF are ill-formed.
// Without kStore it only counts the UTF-16 units; with it, it stores them into dst[0..cap) while they fit.
template <bool kStore>
Status decode_utf8(const unsigned char* s, size_t n, bool strict, WCHAR* dst, size_t cap, size_t* count,
                   size_t* stopped)
{
    size_t i = 0, out = 0;
    while (i < n) {
        size_t room = kStore ? cap - out : n;
        size_t run = ascii_run_to_wide<kStore>(s + i, room < n - i ? room : n - i, kStore ? dst + out : nullptr);
        i += run;
        out += run;
        if (i == n) break;
        unsigned char b = s[i];
        uint32_t cp;
        size_t next;
        if (b < 0x80) {  // the ASCII run stopped at the end of the room
            cp = b;
            next = i + 1;
        } else {
            int need = 0;
            unsigned char lo = 0x80, hi = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                need = 1;
                cp = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                need = 2;
                cp = b & 0x0F;
                if (b == 0xE0) lo = 0xA0;
                if (b == 0xED) hi = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                need = 3;
                cp = b & 0x07;
                if (b == 0xF0) lo = 0x90;
                if (b == 0xF4) hi = 0x8F;
            } else {
                cp = 0xFFFD;
            }
            bool complete = need > 0;
            next = i + 1;
            for (int k = 0; k < need; ++k, ++next) {
                if (next >= n || s[next] < lo || s[next] > hi) {
                    complete = false;
                    break;
                }
                cp = (cp << 6) | (s[next] & 0x3F);
                lo = 0x80;
                hi = 0xBF;
            }
            if (!complete) {
                if (strict) return Status::Invalid;
                cp = 0xFFFD;
            }
        }
        size_t units = cp >= 0x10000 ? 2 : 1;
        if (kStore) {
            if (cap - out < units) {
                if (out < cap) dst[out] = static_cast<WCHAR>(0xD800 | ((cp - 0x10000) >> 10));
                *stopped = i;
                return Status::Full;
            }
            if (units == 2) {
                dst[out] = static_cast<WCHAR>(0xD800 | ((cp - 0x10000) >> 10));
                dst[out + 1] = static_cast<WCHAR>(0xDC00 | (cp & 0x3FF));
            } else {
                dst[out] = static_cast<WCHAR>(cp);
            }
        }
        out += units;
        i = next;
    }
    *count = out;
    return Status::Ok;
}

// The length of the run of ASCII units at s[0..n), 16 units at a time; with kStore they are narrowed into dst
// as well (the caller saw to the room).
template <bool kStore>
size_t ascii_run_to_bytes(const WCHAR* s, size_t n, char* dst)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i not_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        __m128i ascii_a = _mm_cmpeq_epi16(_mm_and_si128(a, not_ascii), zero);
        __m128i ascii_b = _mm_cmpeq_epi16(_mm_and_si128(b, not_ascii), zero);
        unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ascii_a, ascii_b)));
        if (ascii != 0xFFFF) {
            size_t k = static_cast<size_t>(__builtin_ctz(~ascii));
            if (kStore)
                for (size_t t = 0; t < k; ++t) dst[i + t] = static_cast<char>(s[i + t]);
            return i + k;
        }
        if (kStore) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
    }
#else
    for (; n - i >= 4; i += 4) {
        uint64_t w;
        memcpy(&w, s + i, 8);
        if (w & 0xFF80FF80FF80FF80u) break;
        if (kStore)
            for (size_t t = 0; t < 4; ++t) dst[i + t] = static_cast<char>(s[i + t]);
    }
#endif
    for (; i < n && s[i] < 0x80; ++i)
        if (kStore) dst[i] = static_cast<char>(s[i]);
    return i;
}

// UTF-16 to UTF-8: an unpaired surrogate becomes U+FFFD (EF BF BD), as on Windows. Without kStore it only counts
// the bytes; with it, it stores them into dst[0..cap) while they fit.
template <bool kStore>
Status encode_utf8(const WCHAR* s, size_t n, bool strict, char* dst, size_t cap, size_t* count, size_t* stopped)
{
    size_t i = 0, out = 0;
    while (i < n) {
        size_t room = kStore ? cap - out : n;
        size_t run = ascii_run_to_bytes<kStore>(s + i, room < n - i ? room : n - i, kStore ? dst + out : nullptr);
        i += run;
        out += run;
        if (i == n) break;
        uint32_t cp = s[i];
        size_t next = i + 1;
        if (is_high_surrogate(s[i]) && next < n && is_low_surrogate(s[next])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[next] - 0xDC00);
            ++next;
        } else if (is_high_surrogate(s[i]) || is_low_surrogate(s[i])) {
            if (strict) return Status::Invalid;
            cp = 0xFFFD;
        }
        unsigned char bytes[4];
        size_t len;
        if (cp < 0x80) {
            bytes[0] = static_cast<unsigned char>(cp);
            len = 1;
        } else if (cp < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            len = 2;
        } else if (cp < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            len = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            len = 4;
        }
        if (kStore) {
            if (cap - out < len) {
                memcpy(dst + out, bytes, cap - out);
                *stopped = i;
                return Status::Full;
            }
            memcpy(dst + out, bytes, len);
        }
        out += len;
        i = next;
    }
    *count = out;
    return Status::Ok;
}

// MultiByteToWideChar and WideCharToMultiByte for UTF-8, straight into the caller's buffer. The measuring call
// (capacity 0) counts with the same rules the storing call applies, so the two agree. An invalid character
// fails the strict call even when the buffer ran out before it, as with any other code page.
template <class From, class To, Status (*kCount)(const From*, size_t, bool, To*, size_t, size_t*, size_t*),
          Status (*kStore)(const From*, size_t, bool, To*, size_t, size_t*, size_t*)>
int convert_utf8(const From* src, size_t n, bool strict, To* dst, int capacity)
{
    size_t count = 0, stopped = 0;
    Status status = capacity == 0 ? kCount(src, n, strict, nullptr, 0, &count, nullptr)
                                  : kStore(src, n, strict, dst, static_cast<size_t>(capacity), &count, &stopped);
    if (status == Status::Full && strict &&
        kCount(src + stopped, n - stopped, true, nullptr, 0, &count, nullptr) == Status::Invalid)
        status = Status::Invalid;
    if (status == Status::Invalid) {
        fail(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (status == Status::Full || count > static_cast<size_t>(INT_MAX)) {
        fail(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(count);
}

int utf8_to_wide(const char* src, size_t n, bool strict, WCHAR* dst, int capacity)
{
    return convert_utf8<unsigned char, WCHAR, decode_utf8<false>, decode_utf8<true>>(
        reinterpret_cast<const unsigned char*>(src), n, strict, dst, capacity);
}

int wide_to_utf8(const WCHAR* src, size_t n, bool strict, char* dst, int capacity)
{
    return convert_utf8<WCHAR, char, encode_utf8<false>, encode_utf8<true>>(src, n, strict, dst, capacity);
}

// One character of a double-byte code page: true when iconv takes exactly these bytes.
bool decode_exact(iconv_t cd, const char* src, size_t n, std::u16string& out)
{
    char* in = const_cast<char*>(src);
    size_t inleft = n;
    WCHAR buf[4];
    char* o = reinterpret_cast<char*>(buf);
    size_t oleft = sizeof(buf);
    if (iconv(cd, &in, &inleft, &o, &oleft) == (size_t)-1 || inleft != 0) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return false;
    }
    out.append(buf, (sizeof(buf) - oleft) / sizeof(WCHAR));
    return true;
}

// The double-byte code pages go one character at a time: which bytes form a character is known from the lead
// byte, so an undecodable one costs exactly its own bytes whatever iconv's error path does (glibc's CP949 reports
// some pairs as invalid after it has consumed them).
bool decode_dbcs(const CodePageRow& row, iconv_t cd, const char* src, size_t n, bool strict, std::u16string& out,
                 DWORD* error)
{
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        uint8_t b = static_cast<uint8_t>(src[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t len = in_ranges(b, row.dbcs->lead, 2) && n - i >= 2 ? 2 : 1;
        if (decode_exact(cd, src + i, len, out)) {
            i += len;
            continue;
        }
        if (strict) {
            *error = ERROR_NO_UNICODE_TRANSLATION;
            return false;
        }
        out.push_back(row.unicode_default);
        i += undecodable_length(row, src + i, n - i);
    }
    return true;
}

bool decode_iconv(const CodePageRow& row, const char* src, size_t n, bool strict, std::u16string& out, DWORD* error)
{
    iconv_t cd = t_iconv.get(row, true);
    if (cd == (iconv_t)-1) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (row.dbcs) return decode_dbcs(row, cd, src, n, strict, out, error);
    char* in = const_cast<char*>(src);
    size_t inleft = n;
    bool flushing = false;
    WCHAR buf[512];
    for (;;) {
        char* o = reinterpret_cast<char*>(buf);
        size_t oleft = sizeof(buf);
        size_t r = flushing ? iconv(cd, nullptr, nullptr, &o, &oleft) : iconv(cd, &in, &inleft, &o, &oleft);
        int e = errno;
        out.append(buf, (sizeof(buf) - oleft) / sizeof(WCHAR));
        if (r != (size_t)-1) {
            if (flushing) return true;
            flushing = true;
            continue;
        }
        if (e == E2BIG) continue;
        if (flushing) return true;
        if (e != EILSEQ && e != EINVAL) {
            *error = ERROR_INVALID_PARAMETER;
            return false;
        }
        if (strict) {
            *error = ERROR_NO_UNICODE_TRANSLATION;
            return false;
        }
        out.push_back(row.unicode_default);
        // Never past the input: a converter that consumed the sequence it refuses has nothing left to skip.
        size_t skip = inleft == 0 ? 0 : undecodable_length(row, in, inleft);
        if (skip > inleft) skip = inleft;
        in += skip;
        inleft -= skip;
        if (inleft == 0) flushing = true;
    }
}

bool encode_iconv(const CodePageRow& row, const WCHAR* src, size_t n, const std::string& default_bytes, bool strict,
                  std::string& out, bool* used_default, DWORD* error)
{
    iconv_t cd = t_iconv.get(row, false);
    if (cd == (iconv_t)-1) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    char* in = reinterpret_cast<char*>(const_cast<WCHAR*>(src));
    size_t inleft = n * sizeof(WCHAR);
    bool flushing = false;
    char buf[1024];
    for (;;) {
        char* o = buf;
        size_t oleft = sizeof(buf);
        size_t r = flushing ? iconv(cd, nullptr, nullptr, &o, &oleft) : iconv(cd, &in, &inleft, &o, &oleft);
        int e = errno;
        out.append(buf, sizeof(buf) - oleft);
        if (r != (size_t)-1) {
            if (flushing) return true;
            flushing = true;
            continue;
        }
        if (e == E2BIG) continue;
        if (flushing) return true;
        if (e != EILSEQ && e != EINVAL) {
            *error = ERROR_INVALID_PARAMETER;
            return false;
        }
        if (strict) {
            *error = ERROR_NO_UNICODE_TRANSLATION;
            return false;
        }
        // One default character per character: a surrogate pair is one. Never past the input.
        WCHAR unit[2] = {0, 0};
        memcpy(unit, in, inleft >= 4 ? 4 : inleft >= 2 ? 2 : 0);
        size_t units = inleft >= 4 && is_high_surrogate(unit[0]) && is_low_surrogate(unit[1]) ? 2 : 1;
        if (units * sizeof(WCHAR) > inleft) units = inleft / sizeof(WCHAR);
        in += units * sizeof(WCHAR);
        inleft -= units * sizeof(WCHAR);
        *used_default = true;
        if (row.plain_flags_only) {
            // A shifting encoding: '?' goes through the converter so that the shift state stays right.
            WCHAR q = u'?';
            char* qi = reinterpret_cast<char*>(&q);
            size_t qleft = sizeof(q);
            char qbuf[16];
            char* qo = qbuf;
            size_t qoleft = sizeof(qbuf);
            iconv(cd, &qi, &qleft, &qo, &qoleft);
            out.append(qbuf, sizeof(qbuf) - qoleft);
        } else {
            out += default_bytes;
        }
    }
}

bool decode(size_t index, const char* src, size_t n, bool strict, std::u16string& out, DWORD* error)
{
    const CodePageRow& row = kCodePages[index];
    switch (row.kind) {
    case Kind::SingleByte: {
        const SingleByteTable& t = single_byte_table(index);
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            uint8_t b = static_cast<uint8_t>(src[i]);
            if (strict && !t.defined[b]) {
                *error = ERROR_NO_UNICODE_TRANSLATION;
                return false;
            }
            out.push_back(t.to_wide[b]);
        }
        return true;
    }
    case Kind::Multi: return decode_iconv(row, src, n, strict, out, error);
    case Kind::Utf8:  // utf8_to_wide, without a string in between
    case Kind::Refused: break;
    }
    *error = ERROR_INVALID_PARAMETER;
    return false;
}

bool encode(size_t index, const WCHAR* src, size_t n, const std::string& default_bytes, bool strict,
            std::string& out, bool* used_default, DWORD* error)
{
    const CodePageRow& row = kCodePages[index];
    switch (row.kind) {
    case Kind::SingleByte: {
        const SingleByteTable& t = single_byte_table(index);
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            if (is_high_surrogate(src[i]) && i + 1 < n && is_low_surrogate(src[i + 1])) {
                ++i;  // one character, one default character
                out += default_bytes;
                *used_default = true;
                continue;
            }
            uint16_t b = t.from_wide[src[i]];
            if (b == kUnmapped) {
                out += default_bytes;
                *used_default = true;
            } else {
                out.push_back(static_cast<char>(b));
            }
        }
        return true;
    }
    case Kind::Multi: return encode_iconv(row, src, n, default_bytes, strict, out, used_default, error);
    case Kind::Utf8:  // wide_to_utf8, without a string in between
    case Kind::Refused: break;
    }
    *error = ERROR_INVALID_PARAMETER;
    return false;
}

// The measuring call (capacity 0) and the real call run the same conversion, so they agree on the count.
template <class Str, class Unit>
int deliver(const Str& result, Unit* dst, int capacity)
{
    if (result.size() > static_cast<size_t>(INT_MAX)) {
        fail(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    int count = static_cast<int>(result.size());
    // Input that is valid but yields nothing (only shift bytes or an escape sequence): no output and no error.
    if (count == 0) SetLastError(ERROR_SUCCESS);
    if (capacity == 0) return count;
    if (count > capacity) {
        memcpy(dst, result.data(), static_cast<size_t>(capacity) * sizeof(Unit));  // Windows fills what fits
        fail(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(dst, result.data(), static_cast<size_t>(count) * sizeof(Unit));
    return count;
}

}  // namespace

size_t wcs_length(const WCHAR* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

std::string utf16_to_utf8(const WCHAR* s, size_t n)
{
    size_t count = 0, stopped = 0;
    encode_utf8<false>(s, n, false, nullptr, 0, &count, nullptr);
    std::string out(count, '\0');
    encode_utf8<true>(s, n, false, &out[0], count, &count, &stopped);
    return out;
}

std::string utf16_to_utf8(const WCHAR* s) { return utf16_to_utf8(s, wcs_length(s)); }

std::u16string utf8_to_utf16(const char* s, size_t n)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
    size_t count = 0, stopped = 0;
    decode_utf8<false>(bytes, n, false, nullptr, 0, &count, nullptr);
    std::u16string out(count, u'\0');
    decode_utf8<true>(bytes, n, false, &out[0], count, &count, &stopped);
    return out;
}

std::u16string utf8_to_utf16(const std::string& s) { return utf8_to_utf16(s.data(), s.size()); }

}  // namespace winport

using winport::fail;

// Linux: MB_COMPOSITE and MB_USEGLYPHCHARS are not supported (ERROR_INVALID_FLAGS).
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen)
{
    try {
        if (!src || srcLen == 0 || dstLen < 0 || (dstLen > 0 && !dst) ||
            (dst && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        size_t index = 0;
        const winport::CodePageRow* row = winport::usable_row(codePage, &index);
        if (!row) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        DWORD allowed = MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
        if (row->plain_flags_only)
            allowed = (row->kind == winport::Kind::Utf8 || row->cp == 54936) ? MB_ERR_INVALID_CHARS : 0;
        if (flags & ~allowed) {
            fail(ERROR_INVALID_FLAGS);
            return 0;
        }
        size_t n = srcLen < 0 ? strlen(src) + 1 : static_cast<size_t>(srcLen);
        bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
        if (row->kind == winport::Kind::Utf8) return winport::utf8_to_wide(src, n, strict, dst, dstLen);
        std::u16string out;
        DWORD error = 0;
        if (!winport::decode(index, src, n, strict, out, &error)) {
            fail(error);
            return 0;
        }
        return winport::deliver(out, dst, dstLen);
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

// Linux: no best-fit mapping (every code page behaves as with WC_NO_BEST_FIT_CHARS); WC_COMPOSITECHECK,
// WC_DISCARDNS, WC_SEPCHARS and WC_DEFAULTCHAR are not supported (ERROR_INVALID_FLAGS).
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                               LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    try {
        if (!src || srcLen == 0 || dstLen < 0 || (dstLen > 0 && !dst) ||
            (dst && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        size_t index = 0;
        const winport::CodePageRow* row = winport::usable_row(codePage, &index);
        if (!row) {
            fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        DWORD allowed = WC_NO_BEST_FIT_CHARS;
        if (row->plain_flags_only) {
            if (defaultChar || usedDefaultChar) {
                fail(ERROR_INVALID_PARAMETER);
                return 0;
            }
            allowed = (row->kind == winport::Kind::Utf8 || row->cp == 54936) ? WC_ERR_INVALID_CHARS : 0;
        }
        if (flags & ~allowed) {
            fail(ERROR_INVALID_FLAGS);
            return 0;
        }
        size_t n = srcLen < 0 ? winport::wcs_length(src) + 1 : static_cast<size_t>(srcLen);
        bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
        if (row->kind == winport::Kind::Utf8) return winport::wide_to_utf8(src, n, strict, dst, dstLen);
        std::string default_bytes = "?";
        if (defaultChar && defaultChar[0]) {
            default_bytes.assign(1, defaultChar[0]);
            // A double-byte default character keeps both of its bytes.
            if (row->dbcs && defaultChar[1] &&
                winport::in_ranges(static_cast<uint8_t>(defaultChar[0]), row->dbcs->lead, 2))
                default_bytes.push_back(defaultChar[1]);
        }
        std::string out;
        bool used = false;
        DWORD error = 0;
        if (!winport::encode(index, src, n, default_bytes, strict, out, &used, &error)) {
            fail(error);
            return 0;
        }
        if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
        return winport::deliver(out, dst, dstLen);
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

UINT WINAPI GetACP() { return winport::kAnsiCodePage; }
UINT WINAPI GetOEMCP() { return winport::kOemCodePage; }

// The pseudo code pages (CP_ACP, CP_OEMCP, ...) are not code pages of their own, as on Windows.
BOOL WINAPI IsValidCodePage(UINT codePage)
{
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_MACCP || codePage == CP_THREAD_ACP) return FALSE;
    try {
        return winport::usable_row(codePage) ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        fail(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
