#pragma once
// The on-screen keyboard's 110 cells: three buttons, three labels and the 104 keys, each key with its
// hardware code. Plain data shared by the dialog and the skin generator (res/skingen).
#include "MainLayout.h"

constexpr int kVirtualCellCount = 110;
constexpr int kVirtualFirstKeyIndex = 6;
// The cell ids of the buttons (and of the labels lying inside them).
enum VirtualCellId { kVirtualClose = 88, kVirtualOk = 89, kVirtualCancel = 90 };
// The status edit, unscaled: x 20, y 305, 500 x 32 (after scaling the dialog adds 1 to y and height).
constexpr CellRect kVirtualStatusEdit = {20, 305, 520, 337};
constexpr int kVirtualStatusFontSize = 15;
// The pictures' size: they hold every cell and the status edit.
constexpr int kVirtualPictureWidth = 940;
constexpr int kVirtualPictureHeight = 360;

struct VirtualCellRow {
    int id;
    bool isLabel;
    CellRect rect;   // right and bottom exclusive
    int keyId;       // a key's hardware code; -1 for buttons and labels
    int fontSize;
    const char16_t* korea;  // captions; the keys' legend under "zh-CN" and "en-US", an empty Korean caption
    const char16_t* chinese;
    const char16_t* english;
};

extern const VirtualCellRow kVirtualCells[kVirtualCellCount];
