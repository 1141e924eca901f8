#pragma once
// The pictures of each skinned window.
#include "MainLayout.h"
#include "SkinArt.h"

namespace skin {

// Main window of a device type's layout: the body covers every cell and the info text.
QRect mainBody(const MainLayout& layout);
QSize mainPictureSize(const MainLayout& layout);
PictureSet drawMainSet(const MainLayout& layout);
// The cap of a key of the key rows by its name, as the main window shows it, in the cell `r`.
void drawNamedKeyCap(QPainter& p, const char16_t* name, const QRect& r, Look look);

// Key assignment dialog page 1..7 (579 x 370). The function page (6) has pictures by device type: each is
// drawn once for every type that uses it.
PictureSet drawKeyMapPage(int page);
QImage drawFunctionPagePicture(int pictureId);

// Firmware and progress dialogs (369 x 251).
PictureSet drawFirmwareSet();
PictureSet drawProgressSet();

// The scroll bars' skin: 9 x 3 parts of 13 x 13.
QImage drawScrollBar();

// Backlight and multi-key dialogs of a family (colour key RGB(1,3,255)). Both place the keys alike; the
// multi-key dialog of the 68-key family has its buttons where the wide families have them, so its pictures are
// wider than the backlight ones.
QSize panelPictureSize(LayoutFamily family, bool multiKey);
PictureSet drawPanelSet(LayoutFamily family, bool multiKey);
// A third backlight or multi-key picture at a size of its own: loaded with its set but never shown.
QImage drawUnusedPanelPicture(QSize size);

// The on-screen keyboard.
PictureSet drawVirtualKeyboardSet();

}  // namespace skin
