#pragma once
// The multi-key colour dialog's layout: its close and colour buttons with their labels, then the family's keys
// at their rectangles on the panel pictures (PanelLayout.h). Plain data shared with the skin generator.
#include "PanelLayout.h"

#include <array>

enum MultiKeyCellId {
    kMultiKeyClose = 88,
    kMultiKeyColor = 97,
};

constexpr int kMultiKeyCellCount = 114;
// The close button, the colour button, the title and the colour button's text; the keys follow.
constexpr int kMultiKeyUiCellCount = 4;
using MultiKeyCells = std::array<MainCell, kMultiKeyCellCount>;

// Fills `out` with the dialog's cells for the device type's family: the four dialog cells, then key ID k at
// index 3 + k. False, with every cell left unused, from device type 50 up.
bool buildMultiKeyPanel(int deviceType, MultiKeyCells& out);
