#pragma once
// What the backlight panel and the multi-key colour dialog share: their pictures, the key colour table and its
// conversions, and the painting of a panel (the picture with its hover and marked looks, the labels, a colour
// frame around every key).
#include "SkinDialog.h"

#include <cstdint>
#include <string>

// Red, green, blue (0..255) by key ID 1..108; entry 0 belongs to no key.
constexpr int kKeyColorEntries = 109;
using KeyColorTable = int32_t[kKeyColorEntries][3];

// The application hands over the device type's backlight and multi-key pictures before it opens the panel.
void KeyPanelSetPictures(const SkinPictureSet* backlight, const SkinPictureSet* multiKey);
const SkinPictureSet& BacklightPictures();
const SkinPictureSet& MultiKeyPictures();

// The colour key of both panels' layered windows: RGB(1,3,255) is see-through.
constexpr COLORREF kPanelColorKey = RGB(1, 3, 255);

// A table entry as a COLORREF from the low byte of each value, and a COLORREF back into an entry.
COLORREF KeyColorRef(const int32_t rgb[3]);
void StoreKeyColor(COLORREF color, int32_t rgb[3]);

// Paints a panel on the window: SkinPaint with the marked look of selected cells and the hover look of the button
// under the mouse (keys never hover), both from the hover picture, then every key's frame, 2 window pixels wide
// just outside the key, in its colour.
void PaintKeyPanel(CDC& dc, const CSkinCell* cells, int count, const SkinPictureSet& pictures, float scale,
                   CPoint mousePoint, const std::string& language, const KeyColorTable& colors);
