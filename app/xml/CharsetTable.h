#pragma once
// The charset-name table behind codePageForCharset.
#include <windef.h>

#include <cstdint>

struct CharsetRow {
    const WCHAR* name;   // lower case, matched whole
    int32_t codePage;
};

extern const CharsetRow kCharsets[];
extern const int kCharsetCount;
