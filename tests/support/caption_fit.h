#pragma once
// Measures the captions a skinned window draws against their cells, in the three languages: any window's
// test hands over its cells once they are scaled (after OnInitDialog) and says which cells draw a caption.
#include "CSkinCell.h"

#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

struct CaptionMeasure {
    int cellId = 0;
    std::string language;
    std::u16string text;
    int askedSize = 0;  // the cell's font size
    int drawnSize = 0;  // the size the window draws it in (SkinCaptionFontSize)
    CRect cell;         // the space it must fit: its cell, and where it sits on a button, the button's inside
    CSize extent;       // widest line and all lines' height in the drawn size, from the text metrics
};

// Every caption of the cells that `draws`, in "KOREA", "zh-CN" and "en-US", in the size the window draws it
// (SkinCaptionRect, SkinCaptionFontSize). A caption whose cell's centre lies on a cell that `faces` (a button
// the pictures draw with a border; none when empty) must fit inside that border, kFaceBorder picture pixels in
// at the scale. The extent is measured with GetTextExtentPoint32W and the font's cell height, apart from the
// DrawText measure the window itself uses.
std::vector<CaptionMeasure> MeasureCaptions(const CSkinCell* cells, int count,
                                            const std::function<bool(const CSkinCell&)>& draws,
                                            const std::function<UINT(const CSkinCell&)>& format,
                                            const std::function<bool(const CSkinCell&)>& faces = nullptr,
                                            float scale = 1.0f);

// gtest checks: no caption wider or taller than its cell, and none drawn below `minShare` of its asked size
// (the fonts must fit on their own; shrinking is for the odd long text).
void ExpectCaptionsFit(const char* window, const std::vector<CaptionMeasure>& measures, double minShare = 0.75);
