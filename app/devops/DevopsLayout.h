#pragma once
// The layouts of the progress and firmware dialogs: their cells and the fixed areas of their pictures. Plain
// data shared by the dialogs and the skin generator (res/skingen), so the pictures and the cells agree.
#include "MainLayout.h"

// One cell that a dialog's initialisation writes into its cell array; fields not given keep the cell defaults.
struct DialogCellRow {
    int index;
    int id;
    bool isLabel;
    CellRect rect;  // picture pixels, before scaling
    int fontSize;
    // Captions under "KOREA", "zh-CN" and "en-US"; null: the cell keeps the default caption map.
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
};

// Both dialogs own this many cells; those the rows do not name keep id -1 and take part in nothing.
constexpr int kDevopsCellCount = 107;
// The shipped pictures of both dialogs (the dialogs take the size from the base picture at run time).
constexpr int kDevopsPictureWidth = 369;
constexpr int kDevopsPictureHeight = 251;

// Progress dialog.
enum ProgressCellId { kProgressClose = 89, kProgressCancel = 93, kProgressWarning = 187, kProgressTitle = 188,
                      kProgressCancelText = 193 };
extern const DialogCellRow kProgressCells[5];
// The bar is copied from the third picture: from (40,150), 27 pixels high, as wide as the progress says, up to the
// picture's right edge. The skin fills the track over the full width the longest base width reaches.
constexpr int kProgressBarLeft = 40;
constexpr int kProgressBarTop = 150;
constexpr int kProgressBarHeight = 27;
constexpr CellRect kProgressTrack = {40, 150, 330, 177};

// Firmware update dialog.
enum FirmwareCellId { kFirmwareClose = 89, kFirmwareGetVersion = 90, kFirmwareOpen = 91, kFirmwareUpdate = 92,
                      kFirmwareCancel = 93, kFirmwareFileLabel = 187, kFirmwareTitle = 188,
                      kFirmwareGetVersionText = 190, kFirmwareOpenText = 191, kFirmwareUpdateText = 192,
                      kFirmwareCancelText = 193 };
extern const DialogCellRow kFirmwareCells[11];
constexpr CellRect kFirmwareVersionEdit = {44, 78, 206, 96};
constexpr CellRect kFirmwarePathEdit = {112, 116, 255, 135};
// The download bar: 100 % fills the whole area.
constexpr CellRect kFirmwareBar = {40, 150, 330, 172};
constexpr int kFirmwareEditFontSize = 15;
