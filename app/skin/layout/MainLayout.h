#pragma once
// The main window's layout tables: the key rows of the five layout families, the command buttons, the labels
// and the info-text place, and the layout builder that puts them into the order of the window's cell array.
// Plain data and pure functions: the window (CSkinCell records) and the skin generator read the same rows.
#include <cstdint>

// A rectangle in unscaled pixels of a skin picture: left and top inclusive, right and bottom exclusive.
struct CellRect {
    int left;
    int top;
    int right;
    int bottom;
};

inline bool operator==(const CellRect& a, const CellRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

enum class LayoutFamily { None, Layout82, Layout108, Layout87, Layout68, Layout99 };

// 9 or less (0 and below included) Layout82, 10-19 Layout108, 20-29 Layout87, 30-39 Layout68, 40-49 Layout99,
// None from 50 up.
LayoutFamily layoutFamilyOf(int deviceType);

// 82, 108, 87, 68, 99; 0 for None.
int keyCountOf(LayoutFamily family);

// One key of a family: key ID 1..N (the keyboard's light-slot order), its caption, its rectangle on the main
// window's picture.
struct KeyRow {
    int keyId;
    const char16_t* caption;
    CellRect rect;
};

extern const KeyRow kLayout82Keys[82];
extern const KeyRow kLayout108Keys[108];
extern const KeyRow kLayout87Keys[87];
extern const KeyRow kLayout68Keys[68];
extern const KeyRow kLayout99Keys[99];

struct KeyTable {
    const KeyRow* rows;
    int count;
};

// The key rows of a family in key-ID order; {nullptr, 0} for None.
KeyTable keyRowsOf(LayoutFamily family);

// Device types 2, 3, 5, 12, 13, 15, 22, 23, 25, 26, 32, 33, 42 and 43 have no backlight button (cell 94) and no
// label 74; every other type of a family has the full layout.
bool hasBacklightButton(int deviceType);

constexpr int kMainCellCount = 143;
constexpr int kMainCellNone = -1;  // id of a cell that is not in use
constexpr uint32_t kCaptionColor = 0xC8C8C8;      // COLORREF RGB(200,200,200)
constexpr uint32_t kLayerSelectedColor = 0x00FF00;  // COLORREF RGB(0,255,0)
// A button face or page tab on the skin pictures: its 1-pixel border ends this many picture pixels in from the
// cell; a caption drawn on one stays inside it.
constexpr int kFaceBorder = 2;
constexpr uint32_t kFormatLeft = 0;    // DT_LEFT
constexpr uint32_t kFormatCenter = 1;  // DT_CENTER

// Everything the builder writes into one CSkinCell; fields it does not write keep the record's defaults, which
// are the defaults here.
struct MainCell {
    int id = kMainCellNone;
    CellRect rect = {-1, -1, -1, -1};
    int keyId = -1;
    bool isLabel = false;
    // Captions under "KOREA", "zh-CN" and "en-US"; null for cells without captions (buttons, unused cells), which
    // keep the record's default caption map.
    const char16_t* captionKorea = nullptr;
    const char16_t* captionChinese = nullptr;
    const char16_t* captionEnglish = nullptr;
    uint32_t textFormat = kFormatCenter;
    uint32_t textColor = kCaptionColor;
    uint32_t selectedTextColor = kCaptionColor;
    int fontSize = 13;
};

struct MainLayout {
    LayoutFamily family = LayoutFamily::None;
    MainCell cells[kMainCellCount];
    // The info-text edit control (id 1001), unscaled. After scaling, Layout99 moves its top and bottom one
    // pixel down (editShiftAfterScale).
    CellRect infoEdit = {0, 0, 0, 0};
    int editShiftAfterScale = 0;
};

// Fills `out` with the main window's cells for the device type, in the order of the window's cell array:
// the buttons, the keys in key-ID order, the labels. False, with `out` left empty (every cell unused), for
// device types of 50 and more, which have no layout.
bool buildMainLayout(int deviceType, MainLayout& out);

// Index of the first cell with the id, or -1.
int findMainCell(const MainLayout& layout, int id);
