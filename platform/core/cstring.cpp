// CString / CStringA: MFC's string members over std::basic_string, and MSVC's printf rules for Format.
#include "atlstr.h"
#include "winnls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Format widths and precisions above this are cut back: a typo in a format must not allocate gigabytes.
const int kMaxFieldWidth = 1 << 20;

std::u16string ansi_to_wide(const char* text, size_t length)
{
    std::u16string out;
    if (!text || length == 0 || length > 0x7fffffff) return out;
    int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &out[0], n);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string wide_to_ansi(const char16_t* text, size_t length)
{
    std::string out;
    if (!text || length == 0 || length > 0x7fffffff) return out;
    int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

template <typename C> size_t text_length(const C* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

template <typename C> bool is_space(C c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <typename C> bool in_set(C c, const C* set)
{
    if (!set) return false;
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// ASCII and Latin-1 letters: what the C runtime's towupper does in the "C" locale for this program's texts.
template <typename C> C to_upper(C c)
{
    unsigned u = static_cast<typename std::make_unsigned<C>::type>(c);
    if (u >= 'a' && u <= 'z') return static_cast<C>(u - 32);
    if (sizeof(C) > 1 && u >= 0xe0 && u <= 0xfe && u != 0xf7) return static_cast<C>(u - 32);
    return c;
}

template <typename C> C to_lower(C c)
{
    unsigned u = static_cast<typename std::make_unsigned<C>::type>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<C>(u + 32);
    if (sizeof(C) > 1 && u >= 0xc0 && u <= 0xde && u != 0xd7) return static_cast<C>(u + 32);
    return c;
}

// Text of one width as the other output width.
void append_text(std::u16string& out, const char16_t* s, size_t n) { out.append(s, n); }
void append_text(std::u16string& out, const char* s, size_t n) { out.append(ansi_to_wide(s, n)); }
void append_text(std::string& out, const char* s, size_t n) { out.append(s, n); }
void append_text(std::string& out, const char16_t* s, size_t n) { out.append(wide_to_ansi(s, n)); }

template <typename C> void append_ascii(std::basic_string<C>& out, const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<C>(static_cast<unsigned char>(s[i])));
}

struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    int size = 0;          // integer size in bytes from the length modifier, 0 when none
    int charWidth = 0;     // -1 narrow (h), +1 wide (l, w), 0 none
    char conv = 0;
};

template <typename C> class Formatter {
public:
    Formatter(std::basic_string<C>& out, const winport::FormatArg* args, int count)
        : m_out(out), m_args(args), m_count(count) {}

    void run(const C* f)
    {
        while (*f) {
            if (*f != '%') {
                const C* run = f;
                while (*f && *f != '%') ++f;
                m_out.append(run, static_cast<size_t>(f - run));
                continue;
            }
            ++f;
            if (*f == '%') {
                m_out.push_back('%');
                ++f;
                continue;
            }
            Conversion ff;
            if (!parse(f, ff)) return;   // a format cut off in its last field ends the output there
            emit(ff);
        }
    }

private:
    const winport::FormatArg& next()
    {
        static const winport::FormatArg none;
        return m_index < m_count ? m_args[m_index++] : none;
    }

    int next_int()
    {
        const winport::FormatArg& a = next();
        switch (a.kind) {
        case winport::FormatArg::Signed:
        case winport::FormatArg::Unsigned: return static_cast<int>(static_cast<uint32_t>(a.u));
        case winport::FormatArg::Float: return static_cast<int>(a.d);
        default: return 0;
        }
    }

    static int clamp_field(long long v) { return v > kMaxFieldWidth ? kMaxFieldWidth : static_cast<int>(v); }

    bool parse(const C*& f, Conversion& ff)
    {
        for (;; ++f) {
            if (*f == '-') ff.left = true;
            else if (*f == '+') ff.plus = true;
            else if (*f == ' ') ff.space = true;
            else if (*f == '#') ff.alt = true;
            else if (*f == '0') ff.zero = true;
            else break;
        }
        if (*f == '*') {
            int w = next_int();
            if (w < 0) {
                ff.left = true;
                w = w == INT32_MIN ? kMaxFieldWidth : -w;
            }
            ff.width = clamp_field(w);
            ++f;
        } else {
            long long w = 0;
            while (*f >= '0' && *f <= '9') w = std::min<long long>(w * 10 + (*f++ - '0'), kMaxFieldWidth);
            ff.width = static_cast<int>(w);
        }
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                int p = next_int();
                ff.precision = p < 0 ? -1 : clamp_field(p);
                ++f;
            } else {
                long long p = 0;
                while (*f >= '0' && *f <= '9') p = std::min<long long>(p * 10 + (*f++ - '0'), kMaxFieldWidth);
                ff.precision = static_cast<int>(p);
            }
        }
        // Length modifiers of MSVC: h hh l ll L w I I32 I64 (plus C99's j z t).
        if (*f == 'h') {
            ++f;
            ff.charWidth = -1;
            ff.size = 2;
            if (*f == 'h') { ++f; ff.size = 1; }
        } else if (*f == 'l') {
            ++f;
            ff.charWidth = 1;
            ff.size = 4;   // long is 32-bit on Windows
            if (*f == 'l') { ++f; ff.size = 8; }
        } else if (*f == 'L' || *f == 'j') {
            ++f;
            ff.size = 8;
        } else if (*f == 'w') {
            ++f;
            ff.charWidth = 1;
        } else if (*f == 'z' || *f == 't') {
            ++f;
            ff.size = sizeof(void*);
        } else if (*f == 'I') {
            if (f[1] == '6' && f[2] == '4') { f += 3; ff.size = 8; }
            else if (f[1] == '3' && f[2] == '2') { f += 3; ff.size = 4; }
            else { ++f; ff.size = sizeof(void*); }
        }
        if (!*f) return false;
        C c = *f++;
        ff.conv = c < 0x80 ? static_cast<char>(c) : '?';
        return true;
    }

    void pad(int n, C fill)
    {
        if (n > 0) m_out.append(static_cast<size_t>(n), fill);
    }

    // A field of already formatted text, padded to the width.
    template <typename T> void field(const T* s, size_t n, const Conversion& ff)
    {
        std::basic_string<C> tmp;
        append_text(tmp, s, n);
        int len = static_cast<int>(tmp.size());
        int fillCount = ff.width - len;
        if (!ff.left) pad(fillCount, ff.zero ? C('0') : C(' '));
        m_out.append(tmp);
        if (ff.left) pad(fillCount, C(' '));
    }

    void emit_string(const Conversion& ff)
    {
        const winport::FormatArg& a = next();
        if (a.kind == winport::FormatArg::WideText && a.ws) {
            size_t n = ff.precision >= 0 ? bounded_length(a.ws, ff.precision) : text_length(a.ws);
            field(a.ws, n, ff);
        } else if (a.kind == winport::FormatArg::NarrowText && a.ns) {
            size_t n = ff.precision >= 0 ? bounded_length(a.ns, ff.precision) : text_length(a.ns);
            field(a.ns, n, ff);
        } else {
            static const char null_text[] = "(null)";
            size_t n = ff.precision >= 0 ? std::min<size_t>(6, static_cast<size_t>(ff.precision)) : 6;
            std::basic_string<C> t;
            append_ascii(t, null_text, n);
            field(t.c_str(), t.size(), ff);
        }
    }

    template <typename T> static size_t bounded_length(const T* s, int max)
    {
        size_t n = 0;
        while (n < static_cast<size_t>(max) && s[n]) ++n;
        return n;
    }

    void emit_char(const Conversion& ff, bool narrow)
    {
        const winport::FormatArg& a = next();
        uint64_t v = a.kind == winport::FormatArg::Float ? static_cast<uint64_t>(static_cast<int64_t>(a.d)) : a.u;
        if (narrow) {
            char ch = static_cast<char>(v & 0xff);
            field(&ch, 1, ff);
        } else {
            char16_t ch = static_cast<char16_t>(v & 0xffff);
            field(&ch, 1, ff);
        }
    }

    void emit_number(const Conversion& ff)
    {
        const winport::FormatArg& a = next();
        char conv = ff.conv;
        std::string cfmt = "%";
        if (ff.left) cfmt += '-';
        if (ff.plus) cfmt += '+';
        if (ff.space) cfmt += ' ';
        if (ff.alt) cfmt += '#';
        if (ff.zero) cfmt += '0';
        cfmt += std::to_string(ff.width);
        if (ff.precision >= 0) cfmt += "." + std::to_string(ff.precision);

        std::string buf;
        auto print = [&buf](const std::string& f, auto value) {
            int n = std::snprintf(nullptr, 0, f.c_str(), value);
            if (n <= 0) return;
            buf.resize(static_cast<size_t>(n) + 1);
            std::snprintf(&buf[0], buf.size(), f.c_str(), value);
            buf.resize(static_cast<size_t>(n));
        };

        if (conv == 'f' || conv == 'F' || conv == 'e' || conv == 'E' || conv == 'g' || conv == 'G' || conv == 'a' ||
            conv == 'A') {
            double d = 0;
            if (a.kind == winport::FormatArg::Float) d = a.d;
            else if (a.kind == winport::FormatArg::Signed) d = static_cast<double>(a.i);
            else if (a.kind == winport::FormatArg::Unsigned) d = static_cast<double>(a.u);
            print(cfmt + conv, d);
        } else {
            uint64_t bits = 0;
            if (a.kind == winport::FormatArg::Signed || a.kind == winport::FormatArg::Unsigned) {
                bits = a.u;
            } else if (a.kind == winport::FormatArg::Float) {
                bits = static_cast<uint64_t>(static_cast<int64_t>(a.d));
            } else if (a.kind != winport::FormatArg::None) {
                bits = reinterpret_cast<uintptr_t>(a.p);
            }
            // Without a length modifier the callee reads an int; a modifier picks the width it reads.
            int size = ff.size ? ff.size : 4;
            if (conv == 'p') size = sizeof(void*);
            if (conv == 'd' || conv == 'i') {
                int64_t v;
                switch (size) {
                case 1: v = static_cast<int8_t>(bits); break;
                case 2: v = static_cast<int16_t>(bits); break;
                case 4: v = static_cast<int32_t>(bits); break;
                default: v = static_cast<int64_t>(bits); break;
                }
                print(cfmt + "lld", static_cast<long long>(v));
            } else if (conv == 'p') {
                // MSVC prints a pointer as all its hex digits, upper case, no prefix.
                char tmp[32];
                std::snprintf(tmp, sizeof tmp, "%016llX", static_cast<unsigned long long>(bits));
                Conversion s = ff;
                s.zero = false;
                std::basic_string<C> t;
                append_ascii(t, tmp, std::strlen(tmp));
                field(t.c_str(), t.size(), s);
                return;
            } else {
                uint64_t v;
                switch (size) {
                case 1: v = static_cast<uint8_t>(bits); break;
                case 2: v = static_cast<uint16_t>(bits); break;
                case 4: v = static_cast<uint32_t>(bits); break;
                default: v = bits; break;
                }
                print(cfmt + "ll" + conv, static_cast<unsigned long long>(v));
            }
        }
        append_ascii(m_out, buf.data(), buf.size());
    }

    void emit(const Conversion& ff)
    {
        const bool ownNarrow = sizeof(C) == 1;
        switch (ff.conv) {
        case 's':
        case 'S':
            emit_string(ff);
            break;
        case 'c':
        case 'C': {
            // %c is the string's own width, %C the other; h and l/w force narrow and wide.
            bool narrow = ff.conv == 'c' ? ownNarrow : !ownNarrow;
            if (ff.charWidth < 0) narrow = true;
            if (ff.charWidth > 0) narrow = false;
            emit_char(ff, narrow);
            break;
        }
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'p':
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            emit_number(ff);
            break;
        case 'n':
            next();   // never written through: MSVC disables %n as well
            break;
        default:
            // Unknown conversion: write it as it stood, without its argument.
            m_out.push_back('%');
            m_out.push_back(static_cast<C>(static_cast<unsigned char>(ff.conv)));
            break;
        }
    }

    std::basic_string<C>& m_out;
    const winport::FormatArg* m_args;
    int m_count;
    int m_index = 0;
};

} // namespace

namespace winport {

void format_append(std::u16string& out, const char16_t* fmt, const FormatArg* args, int count)
{
    Formatter<char16_t>(out, args, count).run(fmt);
}

void format_append(std::string& out, const char* fmt, const FormatArg* args, int count)
{
    Formatter<char>(out, args, count).run(fmt);
}

} // namespace winport

template <> CStringT<char16_t>::CStringT(const char* text)
{
    if (text) m_s = ansi_to_wide(text, std::strlen(text));
}

template <> CStringT<char16_t>::CStringT(const char* text, int length)
{
    if (text && length > 0) m_s = ansi_to_wide(text, static_cast<size_t>(length));
}

template <> CStringT<char16_t>::CStringT(const CStringT<char>& other)
    : m_s(ansi_to_wide(other.GetString(), static_cast<size_t>(other.GetLength())))
{
}

template <> CStringT<char>::CStringT(const char16_t* text)
{
    if (text) m_s = wide_to_ansi(text, text_length(text));
}

template <> CStringT<char>::CStringT(const char16_t* text, int length)
{
    if (text && length > 0) m_s = wide_to_ansi(text, static_cast<size_t>(length));
}

template <> CStringT<char>::CStringT(const CStringT<char16_t>& other)
    : m_s(wide_to_ansi(other.GetString(), static_cast<size_t>(other.GetLength())))
{
}

template <typename C> C* CStringT<C>::GetBuffer()
{
    return &m_s[0];
}

template <typename C> C* CStringT<C>::GetBuffer(int minLength)
{
    if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength), C(0));
    return &m_s[0];
}

template <typename C> C* CStringT<C>::GetBufferSetLength(int length)
{
    m_s.resize(length > 0 ? static_cast<size_t>(length) : 0, C(0));
    return &m_s[0];
}

template <typename C> void CStringT<C>::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        size_t n = 0;
        while (n < m_s.size() && m_s[n]) ++n;
        m_s.resize(n);
    } else if (static_cast<size_t>(newLength) <= m_s.size()) {
        m_s.resize(static_cast<size_t>(newLength));
    }
}

// MFC clamps instead of failing: a negative start is 0, a negative count is 0, and the range is cut to the string.
template <typename C> CStringT<C> CStringT<C>::Mid(int first, int count) const
{
    int len = GetLength();
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first > len) first = len;
    if (count > len - first) count = len - first;
    return CStringT(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

template <typename C> CStringT<C> CStringT<C>::Left(int count) const
{
    if (count < 0) count = 0;
    return CStringT(m_s.substr(0, static_cast<size_t>(std::min(count, GetLength()))));
}

template <typename C> CStringT<C> CStringT<C>::Right(int count) const
{
    int len = GetLength();
    if (count < 0) count = 0;
    if (count > len) count = len;
    return CStringT(m_s.substr(static_cast<size_t>(len - count)));
}

template <typename C> CStringT<C> CStringT<C>::SpanIncluding(const C* charSet) const
{
    int n = 0;
    while (n < GetLength() && in_set(m_s[n], charSet)) ++n;
    return Left(n);
}

template <typename C> CStringT<C> CStringT<C>::SpanExcluding(const C* charSet) const
{
    int n = 0;
    while (n < GetLength() && !in_set(m_s[n], charSet)) ++n;
    return Left(n);
}

template <typename C> int CStringT<C>::Find(C ch, int start) const
{
    if (start < 0 || start >= GetLength()) return -1;
    size_t pos = m_s.find(ch, static_cast<size_t>(start));
    return pos == StdString::npos ? -1 : static_cast<int>(pos);
}

template <typename C> int CStringT<C>::Find(const C* sub, int start) const
{
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t pos = m_s.find(sub, static_cast<size_t>(start));
    return pos == StdString::npos ? -1 : static_cast<int>(pos);
}

template <typename C> int CStringT<C>::ReverseFind(C ch) const
{
    if (ch == 0) return GetLength();   // wcsrchr finds the terminator
    size_t pos = m_s.rfind(ch);
    return pos == StdString::npos ? -1 : static_cast<int>(pos);
}

template <typename C> int CStringT<C>::FindOneOf(const C* charSet) const
{
    for (int i = 0; i < GetLength(); ++i)
        if (in_set(m_s[i], charSet)) return i;
    return -1;
}

template <typename C> int CStringT<C>::Replace(C oldCh, C newCh)
{
    int n = 0;
    for (C& c : m_s)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}

template <typename C> int CStringT<C>::Replace(const C* oldText, const C* newText)
{
    if (!oldText || !*oldText) return 0;
    size_t oldLen = text_length(oldText);
    StdString repl = newText ? StdString(newText) : StdString();
    size_t pos = m_s.find(oldText, 0, oldLen);
    if (pos == StdString::npos) return 0;
    StdString out;
    out.reserve(m_s.size());
    size_t from = 0;
    int n = 0;
    while (pos != StdString::npos) {
        out.append(m_s, from, pos - from);
        out.append(repl);
        from = pos + oldLen;
        ++n;
        pos = m_s.find(oldText, from, oldLen);
    }
    out.append(m_s, from, StdString::npos);
    m_s.swap(out);
    return n;
}

template <typename C> int CStringT<C>::Remove(C ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

template <typename C> int CStringT<C>::Insert(int index, C ch)
{
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    m_s.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

template <typename C> int CStringT<C>::Insert(int index, const C* text)
{
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    if (text) m_s.insert(static_cast<size_t>(index), text);
    return GetLength();
}

template <typename C> int CStringT<C>::Delete(int index, int count)
{
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength()) {
        int n = std::min(count, GetLength() - index);
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(n));
    }
    return GetLength();
}

template <typename C> CStringT<C>& CStringT<C>::TrimLeft()
{
    size_t n = 0;
    while (n < m_s.size() && is_space(m_s[n])) ++n;
    m_s.erase(0, n);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::TrimLeft(C ch)
{
    size_t n = 0;
    while (n < m_s.size() && m_s[n] == ch) ++n;
    m_s.erase(0, n);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::TrimLeft(const C* charSet)
{
    size_t n = 0;
    while (n < m_s.size() && in_set(m_s[n], charSet)) ++n;
    m_s.erase(0, n);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && is_space(m_s[n - 1])) --n;
    m_s.resize(n);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::TrimRight(C ch)
{
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == ch) --n;
    m_s.resize(n);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::TrimRight(const C* charSet)
{
    size_t n = m_s.size();
    while (n > 0 && in_set(m_s[n - 1], charSet)) --n;
    m_s.resize(n);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::Trim() { return TrimRight().TrimLeft(); }
template <typename C> CStringT<C>& CStringT<C>::Trim(C ch) { return TrimRight(ch).TrimLeft(ch); }
template <typename C> CStringT<C>& CStringT<C>::Trim(const C* charSet) { return TrimRight(charSet).TrimLeft(charSet); }

template <typename C> CStringT<C>& CStringT<C>::MakeUpper()
{
    for (C& c : m_s) c = to_upper(c);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::MakeLower()
{
    for (C& c : m_s) c = to_lower(c);
    return *this;
}

template <typename C> CStringT<C>& CStringT<C>::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

// Ordinal, as wcscmp: code unit by code unit.
template <typename C> int CStringT<C>::Compare(const C* other) const
{
    if (!other) other = EmptyText();
    typedef typename std::make_unsigned<C>::type U;
    const C* a = m_s.c_str();
    size_t n = m_s.size();
    for (size_t i = 0;; ++i, ++other) {
        U x = i < n ? static_cast<U>(a[i]) : 0;
        U y = static_cast<U>(*other);
        if (x != y) return x < y ? -1 : 1;
        if (i >= n) return 0;
    }
}

// As _wcsicmp: letters folded to lower case, then compared by code unit.
template <typename C> int CStringT<C>::CompareNoCase(const C* other) const
{
    if (!other) other = EmptyText();
    typedef typename std::make_unsigned<C>::type U;
    const C* a = m_s.c_str();
    size_t n = m_s.size();
    for (size_t i = 0;; ++i, ++other) {
        U x = i < n ? static_cast<U>(to_lower(a[i])) : 0;
        U y = static_cast<U>(to_lower(*other));
        if (x != y) return x < y ? -1 : 1;
        if (i >= n) return 0;
    }
}

// MFC's Tokenize: skips leading delimiters, returns the next token and moves start past its delimiter;
// at the end it returns an empty string and sets start to -1.
template <typename C> CStringT<C> CStringT<C>::Tokenize(const C* tokens, int& start) const
{
    if (start < 0) {
        start = -1;
        return CStringT();
    }
    if (!tokens || !*tokens) {
        if (start < GetLength()) return Mid(start);
    } else if (start < GetLength()) {
        int from = start;
        while (from < GetLength() && in_set(m_s[from], tokens)) ++from;
        if (from < GetLength()) {
            int until = from;
            while (until < GetLength() && !in_set(m_s[until], tokens)) ++until;
            start = until + 1;
            return Mid(from, until - from);
        }
    }
    start = -1;
    return CStringT();
}

template class CStringT<char16_t>;
template class CStringT<char>;
