#pragma once
// Firmware versions as the firmware dialog reads them: from the keyboard's version text (";V1.2.3;") and from a
// firmware file's title ("..._V1.2.3_..."). Each part is folded as v = v * 10 + (c - '0') in 32 bits, without
// checking for digits, as the keyboard's own tools do; the arithmetic wraps instead of overflowing.
#include <cstddef>
#include <cstdint>
#include <string>

struct FirmwareVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
};

// The first ";" followed by "V" or "v", then major "." minor "." patch ";". False (out untouched) when the marker
// or a separator is missing. The text ends at length or at its first NUL.
bool parseKeyboardVersion(const char16_t* text, size_t length, FirmwareVersion* out);

// True when the title carries a version lower than the keyboard's: the first "_" or " " followed by "V" or "v",
// then major "." minor "." patch "_", compared part by part as unsigned numbers; a part is read only when the
// comparison reaches it, and a title whose needed separator is missing carries no version.
bool titleVersionIsLower(const std::u16string& title, const FirmwareVersion& keyboard);
