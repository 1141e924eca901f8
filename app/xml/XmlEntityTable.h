#pragma once
// The named-reference table used by unescapeXmlText.
#include <windef.h>

#include <cstdint>

struct XmlEntityRow {
    const WCHAR* name;   // as HTML 4.01 spells it (case matters for the 64 pairs that differ only in case)
    uint32_t value;
};

extern const XmlEntityRow kXmlEntities[];
extern const int kXmlEntityCount;
