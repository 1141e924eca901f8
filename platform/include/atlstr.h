#pragma once
// The MFC/ATL string classes: CString (UTF-16, WCHAR = char16_t) and its narrow sibling CStringA.
// Plain value strings (no copy-on-write); lengths and indexes are int, as in MFC.
// Format is type-safe: every argument is captured with its real type, so a CString can be passed
// to %s directly (as MFC programs do) and a length modifier never reads the wrong number of bytes.
#include "windef.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

template <typename CharT> class CStringT;
typedef CStringT<WCHAR> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

namespace winport {

// One Format argument with the type it was passed as.
struct FormatArg {
    enum Kind { None, Signed, Unsigned, Float, WideText, NarrowText, Pointer };
    Kind kind = None;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char16_t* ws;
        const char* ns;
        const void* p;
    };
    int size = 0;   // bytes of an integer argument (its C type's width)

    FormatArg() : i(0) {}

    template <typename T> static FormatArg from(const T& value);
};

// Formats args into out per fmt with MSVC/MFC conventions; CharT picks what %s means (the string's own width).
void format_append(std::u16string& out, const char16_t* fmt, const FormatArg* args, int count);
void format_append(std::string& out, const char* fmt, const FormatArg* args, int count);

template <typename T> struct dependent_false : std::false_type {};

} // namespace winport

template <typename CharT> class CStringT {
public:
    typedef CharT XCHAR;
    typedef CharT* PXSTR;
    typedef const CharT* PCXSTR;
    // The other width: what a constructor converts from through the ANSI code page.
    typedef typename std::conditional<std::is_same<CharT, char>::value, char16_t, char>::type YCHAR;
    typedef const YCHAR* PCYSTR;
    typedef std::basic_string<CharT> StdString;

    CStringT() = default;
    CStringT(const CStringT& other) = default;
    CStringT(CStringT&& other) noexcept = default;
    CStringT(PCXSTR text) { if (text) m_s.assign(text); }
    CStringT(PCYSTR text);                          // converted through CP_ACP
    CStringT(PCXSTR text, int length) { if (text && length > 0) m_s.assign(text, length); }
    CStringT(PCYSTR text, int length);
    CStringT(CharT ch, int repeat = 1) { if (repeat > 0) m_s.assign(repeat, ch); }
    explicit CStringT(const StdString& text) : m_s(text) {}
    explicit CStringT(const CStringT<YCHAR>& other);   // CStringA(CString), CString(CStringA)

    CStringT& operator=(const CStringT& other) = default;
    CStringT& operator=(CStringT&& other) noexcept = default;
    CStringT& operator=(PCXSTR text) { if (text) m_s.assign(text); else m_s.clear(); return *this; }
    CStringT& operator=(PCYSTR text) { return *this = CStringT(text); }
    CStringT& operator=(CharT ch) { m_s.assign(1, ch); return *this; }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    // Out of range reads give 0 and out of range writes are ignored (MFC would throw).
    CharT GetAt(int index) const { return index >= 0 && index < GetLength() ? m_s[index] : CharT(0); }
    void SetAt(int index, CharT ch) { if (index >= 0 && index < GetLength()) m_s[index] = ch; }
    CharT operator[](int index) const { return GetAt(index); }

    operator PCXSTR() const { return m_s.c_str(); }
    PCXSTR GetString() const { return m_s.c_str(); }

    // GetBuffer(n) gives room for at least n characters plus a NUL; ReleaseBuffer(-1) ends the
    // string at the first NUL within that room, ReleaseBuffer(n) at n characters.
    PXSTR GetBuffer();
    PXSTR GetBuffer(int minLength);
    PXSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    void Preallocate(int length) { if (length > 0) m_s.reserve(static_cast<size_t>(length)); }
    void Truncate(int length) { if (length >= 0 && length < GetLength()) m_s.resize(length); }
    int GetAllocLength() const { return static_cast<int>(m_s.capacity()); }

    // The text is built apart and then stored, so the string itself may be one of the arguments.
    template <typename... Args> void Format(PCXSTR format, const Args&... args)
    {
        StdString out;
        FormatInto(out, format, args...);
        m_s.swap(out);
    }
    template <typename... Args> void AppendFormat(PCXSTR format, const Args&... args)
    {
        StdString out;
        FormatInto(out, format, args...);
        m_s.append(out);
    }

    void Append(PCXSTR text) { if (text) m_s.append(text); }
    void Append(PCXSTR text, int length) { if (text && length > 0) m_s.append(text, length); }
    void Append(const CStringT& other) { m_s.append(other.m_s); }
    void AppendChar(CharT ch) { m_s.push_back(ch); }
    void SetString(PCXSTR text) { *this = text; }
    void SetString(PCXSTR text, int length) { m_s.clear(); Append(text, length); }

    CStringT Mid(int first) const { return Mid(first, GetLength() - (first < 0 ? 0 : first)); }
    CStringT Mid(int first, int count) const;
    CStringT Left(int count) const;
    CStringT Right(int count) const;
    CStringT SpanIncluding(PCXSTR charSet) const;
    CStringT SpanExcluding(PCXSTR charSet) const;

    int Find(CharT ch, int start = 0) const;
    int Find(PCXSTR sub, int start = 0) const;
    int ReverseFind(CharT ch) const;
    int FindOneOf(PCXSTR charSet) const;

    int Replace(CharT oldCh, CharT newCh);
    int Replace(PCXSTR oldText, PCXSTR newText);
    int Remove(CharT ch);
    int Insert(int index, CharT ch);
    int Insert(int index, PCXSTR text);
    int Delete(int index, int count = 1);

    CStringT& Trim();
    CStringT& Trim(CharT ch);
    CStringT& Trim(PCXSTR charSet);
    CStringT& TrimLeft();
    CStringT& TrimLeft(CharT ch);
    CStringT& TrimLeft(PCXSTR charSet);
    CStringT& TrimRight();
    CStringT& TrimRight(CharT ch);
    CStringT& TrimRight(PCXSTR charSet);

    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();

    int Compare(PCXSTR other) const;
    int CompareNoCase(PCXSTR other) const;

    CStringT Tokenize(PCXSTR tokens, int& start) const;

    CStringT& operator+=(const CStringT& other) { m_s.append(other.m_s); return *this; }
    CStringT& operator+=(PCXSTR text) { Append(text); return *this; }
    CStringT& operator+=(CharT ch) { m_s.push_back(ch); return *this; }
    CStringT& operator+=(PCYSTR text) { return *this += CStringT(text); }

    // The standard string behind it, for code that hands the text to standard algorithms.
    const StdString& str() const { return m_s; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r.m_s.append(b.m_s); return r; }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r.Append(b); return r; }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r.m_s.append(b.m_s); return r; }
    friend CStringT operator+(const CStringT& a, CharT b) { CStringT r(a); r.m_s.push_back(b); return r; }
    friend CStringT operator+(CharT a, const CStringT& b) { CStringT r(a); r.m_s.append(b.m_s); return r; }
    friend CStringT operator+(CStringT&& a, const CStringT& b) { a.m_s.append(b.m_s); return std::move(a); }
    friend CStringT operator+(CStringT&& a, PCXSTR b) { a.Append(b); return std::move(a); }
    friend CStringT operator+(CStringT&& a, CharT b) { a.m_s.push_back(b); return std::move(a); }

    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator==(const CStringT& a, CharT b) { return a.m_s.size() == 1 && a.m_s[0] == b; }
    friend bool operator==(CharT a, const CStringT& b) { return b == a; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, CharT b) { return !(a == b); }
    friend bool operator!=(CharT a, const CStringT& b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(PCXSTR a, const CStringT& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(PCXSTR a, const CStringT& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CStringT& a, PCXSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(PCXSTR a, const CStringT& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CStringT& a, PCXSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(PCXSTR a, const CStringT& b) { return b.Compare(a) <= 0; }

private:
    template <typename... Args> static void FormatInto(StdString& out, PCXSTR format, const Args&... args)
    {
        const winport::FormatArg list[] = {winport::FormatArg::from(args)..., winport::FormatArg()};
        winport::format_append(out, format ? format : EmptyText(), list, static_cast<int>(sizeof...(Args)));
    }
    static PCXSTR EmptyText() { static const CharT empty[1] = {0}; return empty; }

    StdString m_s;
};

template <> CStringT<char16_t>::CStringT(const char* text);
template <> CStringT<char16_t>::CStringT(const char* text, int length);
template <> CStringT<char16_t>::CStringT(const CStringT<char>& other);
template <> CStringT<char>::CStringT(const char16_t* text);
template <> CStringT<char>::CStringT(const char16_t* text, int length);
template <> CStringT<char>::CStringT(const CStringT<char16_t>& other);

extern template class CStringT<char16_t>;
extern template class CStringT<char>;

namespace std {
template <typename CharT> struct hash<CStringT<CharT>> {
    size_t operator()(const CStringT<CharT>& s) const { return hash<basic_string<CharT>>()(s.str()); }
};
} // namespace std

namespace winport {

template <typename T> FormatArg FormatArg::from(const T& value)
{
    typedef typename std::decay<const T>::type D;
    FormatArg a;
    if constexpr (std::is_same<D, CStringW>::value) {
        a.kind = WideText;
        a.ws = value.GetString();
    } else if constexpr (std::is_same<D, CStringA>::value) {
        a.kind = NarrowText;
        a.ns = value.GetString();
    } else if constexpr (std::is_same<D, std::u16string>::value) {
        a.kind = WideText;
        a.ws = value.c_str();
    } else if constexpr (std::is_same<D, std::string>::value) {
        a.kind = NarrowText;
        a.ns = value.c_str();
    } else if constexpr (std::is_enum<D>::value) {
        typedef typename std::underlying_type<D>::type U;
        a = from(static_cast<U>(value));
    } else if constexpr (std::is_same<D, bool>::value) {
        a.kind = Signed;
        a.i = value ? 1 : 0;
        a.size = sizeof(int);
    } else if constexpr (std::is_integral<D>::value) {
        // Integers are promoted as a C varargs call would: at least int wide.
        a.size = sizeof(D) < sizeof(int) ? static_cast<int>(sizeof(int)) : static_cast<int>(sizeof(D));
        if constexpr (std::is_signed<D>::value) {
            a.kind = Signed;
            a.i = static_cast<int64_t>(value);
        } else {
            a.kind = Unsigned;
            a.u = static_cast<uint64_t>(value);
        }
    } else if constexpr (std::is_floating_point<D>::value) {
        a.kind = Float;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_same<D, std::nullptr_t>::value) {
        a.kind = Pointer;
        a.p = nullptr;
    } else if constexpr (std::is_pointer<D>::value) {
        typedef typename std::remove_cv<typename std::remove_pointer<D>::type>::type P;
        const D pointer = value;
        if constexpr (std::is_same<P, char16_t>::value) {
            a.kind = WideText;
            a.ws = pointer;
        } else if constexpr (std::is_same<P, char>::value || std::is_same<P, unsigned char>::value) {
            a.kind = NarrowText;
            a.ns = reinterpret_cast<const char*>(pointer);
        } else {
            a.kind = Pointer;
            a.p = reinterpret_cast<const void*>(pointer);
        }
    } else {
        static_assert(dependent_false<T>::value, "Format: argument type not supported");
    }
    return a;
}

} // namespace winport
