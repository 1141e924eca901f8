#pragma once
// The cells of the key assignment panel: the frame shown on every page and the cells of pages 1 to 7, the
// keyboard-function page by device type. Plain data and pure functions, shared by the dialog and the skin
// generator (res/skingen), so the page pictures and the cells agree.
#include "MainLayout.h"

#include <cstdint>

// The panel owns this many cells; those a device type leaves unbuilt keep id -1.
constexpr int kKeyMapCellCount = 219;
// The page pictures (all seven sets) are this size.
constexpr int kKeyMapPictureWidth = 579;
constexpr int kKeyMapPictureHeight = 370;

enum class KeyMapCellKind {
    Button,  // clickable, no caption drawn: its look is in the page pictures
    Label,   // caption drawn, never hovered
    Row      // list row: clickable and drawn, its text comes from a list
};

// One built cell: everything the builder writes into a CSkinCell; fields it does not write keep the defaults.
struct KeyMapCellRow {
    int id;
    KeyMapCellKind kind;
    CellRect rect;  // unscaled picture pixels
    uint32_t textFormat = kFormatCenter;
    int fontSize = 13;
    bool visible = true;
    uint32_t textColor = kCaptionColor;
    uint32_t selectedTextColor = kCaptionColor;
    bool selected = false;
    int hwCode = -1;  // selectable function cells of pages 4 to 7
    // Under "KOREA", "zh-CN" and "en-US": a label's caption, or the tip of a function cell of pages 4, 6 and 7.
    // Null: the record keeps its default map.
    const char16_t* korea = nullptr;
    const char16_t* chinese = nullptr;
    const char16_t* english = nullptr;

    bool isTip() const { return kind == KeyMapCellKind::Button && korea != nullptr; }
};

// The cell array of the panel for a device type, in array order: the frame, then pages 1 to 7. Returns the
// number of cells built (the rest of `out` is left alone).
int buildKeyMapCells(int deviceType, KeyMapCellRow (&out)[kKeyMapCellCount]);

// Which pages a cell id belongs to: below 100 every page (0), otherwise id / 100.
inline int keyMapPageOf(int id) { return id < 100 ? 0 : id / 100; }

// How the page pictures draw a cell. The skin generator draws each cell by it, and a caption drawn on a face or
// a tab stays inside its border (kFaceBorder).
enum class KeyMapCellLook {
    None,          // a label: nothing of its own on the pictures
    Tab,           // the page tabs 90 to 96
    Close,         // the close button 97
    Row,           // list rows and the mouse page's choices: a band when hovered or chosen
    Radio,         // single key or combination: a round mark at its left
    CheckBox,      // the macro options of page 2
    Area,          // the single-key prompt and the delay field's frame: a dotted outline
    FunctionIcon,  // a function of pages 4 and 6
    Face           // a command button
};
KeyMapCellLook keyMapCellLook(int id, KeyMapCellKind kind, int hwCode);

// Page 6 device-type groups (signed comparisons).
bool isWirelessDeviceType(int deviceType);
bool isLightingDeviceType(int deviceType);

// The edit controls of the panel by page, unscaled: where the page pictures draw the edits' backgrounds.
struct KeyMapEditPlace {
    int id;
    int page;   // the page on which the control shows
    CellRect rect;
};
extern const KeyMapEditPlace kKeyMapEditPlaces[4];
