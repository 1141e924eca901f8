#pragma once
// Whether a caption is written in its language's own script: Korean in Hangul, Chinese in Han, English in
// printable ASCII. Catches a caption under the wrong language key without copying any table of texts.
#include <string>

inline bool is_hangul(char16_t c) { return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF); }
inline bool is_han(char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

// Korean and Chinese captions may hold spaces, digits, Latin letters and punctuation beside their own
// script (a key name, "Fn"), but at least one character of it; English ones hold printable ASCII only.
inline bool written_in(const std::u16string& text, const std::string& language)
{
    if (text.empty()) return false;
    bool own = false;
    for (char16_t c : text) {
        if (language == "en-US") {
            if (c < 0x20 || c > 0x7E) return false;
            own = true;
        } else if (language == "KOREA") {
            if (is_han(c)) return false;
            own = own || is_hangul(c);
        } else if (language == "zh-CN") {
            if (is_hangul(c)) return false;
            own = own || is_han(c);
        } else {
            return false;
        }
    }
    return own;
}
