#pragma once
// The layouts of the backlight panel: where each key of a family lies on the backlight and multi-key
// pictures, and the panel's buttons and labels. Plain data and pure functions shared by both dialogs and the
// skin generator (res/skingen), so the pictures and the cells agree.
//
// The keys themselves (key IDs, names) are the main window's key rows (MainLayout.h); the panel tables hold
// only the rectangles on the panel pictures, row by row in the same key-ID order.
#include "MainLayout.h"

#include <array>

// One key of a family on the backlight and multi-key pictures.
struct PanelKeyRow {
    int keyId;
    CellRect rect;
};

extern const PanelKeyRow kLayout82PanelKeys[82];
extern const PanelKeyRow kLayout108PanelKeys[108];
extern const PanelKeyRow kLayout87PanelKeys[87];
extern const PanelKeyRow kLayout68PanelKeys[68];
extern const PanelKeyRow kLayout99PanelKeys[99];

struct PanelKeyTable {
    const PanelKeyRow* rows;
    int count;
};

// The panel key rows of a family in key-ID order; {nullptr, 0} for None.
PanelKeyTable panelKeyRowsOf(LayoutFamily family);

// A key cell's id: 99 + key ID. Any cell with an id from 100 to 207 and a key ID above 0 is a key.
constexpr int kPanelKeyCellBase = 99;
constexpr int kFirstKeyCellId = 100;
constexpr int kLastKeyCellId = 207;
inline bool isKeyCellId(int id) { return id >= kFirstKeyCellId && id <= kLastKeyCellId; }

// The backlight panel's buttons; each button's label carries its id, the title the close button's.
enum BacklightCellId {
    kBacklightClose = 88,
    kBacklightRead = 89,
    kBacklightDefault = 90,
    kBacklightWrite = 91,
    kBacklightCancel = 92,
    kBacklightOk = 94,
    kBacklightSetAll = 95,
    kBacklightMultiKey = 97,
};

constexpr int kBacklightCellCount = 126;
// The close button, the seven command buttons, the title and the seven labels; the keys follow.
constexpr int kBacklightUiCellCount = 16;
using BacklightCells = std::array<MainCell, kBacklightCellCount>;

// Fills `out` with the backlight panel's cells for the device type's family: the 16 UI cells, then key ID k
// at index 15 + k. False, with every cell left unused, from device type 50 up.
bool buildBacklightPanel(int deviceType, BacklightCells& out);
