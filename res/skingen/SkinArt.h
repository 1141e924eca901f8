#pragma once
// Drawing primitives shared by every skin picture: the window body, key caps, button faces, and the last pass
// that paints the transparent areas exactly in the window's colour key.
#include "MainLayout.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>

namespace skin {

// The colour keys of the layered windows: main window and most dialogs, and the backlight and multi-key
// dialogs.
const QColor kKeyBlue(0, 0, 255);
const QColor kKeyPanel(1, 3, 255);

// A pixel this close to the colour key in every channel would show as a blue fringe or vanish unexpectedly.
constexpr int kNearKey = 24;

// The three looks of every cell: base picture, hover picture, selected ("assigned" or pressed) picture.
enum class Look { Base, Hover, Selected };

struct PictureSet {
    QImage base;
    QImage hover;
    QImage selected;
};

QRect toQRect(const CellRect& r);

// An opaque RGB32 picture with the body of a skinned window: a rounded dark plate over `body`, with the
// background outside it left for finish(). Returns a painter-ready image.
QImage newPicture(QSize size);
QPainterPath bodyPath(const QRect& body);
void drawBody(QPainter& p, const QRect& body);

// The brand mark at the top left of the main window.
void drawBrand(QPainter& p, QPoint at);

// A dialog's title strip and content frame; plain dialogs are built from these.
void drawHeader(QPainter& p, const QRect& body, int height);
void drawWell(QPainter& p, const QRect& r, int radius = 8);

// The deck the key caps sit on.
void drawDeck(QPainter& p, const QRect& r);

// One key cap filling the cell `r` (neighbouring cells share an edge, so the cap keeps a gap of its own).
// `legend` is drawn on the cap; `second` (may be empty) above it as the shifted symbol.
void drawKeyCap(QPainter& p, const QRect& r, Look look, const QString& legend, const QString& second);

// A key cap with a drawn symbol instead of text.
enum class Symbol { None, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, PlayPause, Previous, Next, Stop, Windows };
void drawKeyCapSymbol(QPainter& p, const QRect& r, Look look, Symbol symbol);

// A command button face; its text is drawn by the program over it.
void drawButtonFace(QPainter& p, const QRect& r, Look look);

// Small window buttons (help, minimise, close) and their symbols.
enum class WindowButton { Help, Minimise, Close };
void drawWindowButton(QPainter& p, const QRect& r, Look look, WindowButton kind);

// The layer switch: two stacked layers, the lower one lit while the Fn layer is shown.
void drawLayerButton(QPainter& p, const QRect& r, Look look);

// A horizontal progress track, empty or filled.
void drawTrack(QPainter& p, const QRect& r, bool filled);

// A dark text field as the program's edit controls paint it (RGB(20,20,20)).
void drawField(QPainter& p, const QRect& r);

// Makes `c` safe to use on a picture: a colour near the key is moved away from it.
QColor awayFromKey(const QColor& c, const QColor& key);

// Paints everything outside `body` exactly in `key` (no anti-aliasing) and moves every other pixel that lies
// near the key away from it.
void finish(QImage& image, const QRect& body, const QColor& key);

}  // namespace skin
