// The backlight panel's and the multi-key dialog's pictures, drawn from the panel layouts the dialogs build
// their cells from: key caps at the panel key rectangles on a deck with room for the colour frames the
// dialogs draw around them, the command and close buttons, and the multi-key dialog's colour button. Both
// windows are keyed on RGB(1,3,255).
#include "MultiKeyLayout.h"
#include "PanelLayout.h"
#include "Pictures.h"

#include <QConicalGradient>

#include <algorithm>

namespace skin {

namespace {

// The title strip ends above the multi-key dialog's colour button (from y 46).
constexpr int kHeaderHeight = 40;
// Beyond the keys the deck keeps the 2-pixel frames and a margin on it.
constexpr int kDeckMargin = 14;
// The command buttons start at y 420: the deck stays clear of them.
constexpr int kDeckBottom = 410;
constexpr int kCloseId = 88;
constexpr int kColorButtonId = kMultiKeyColor;

// A device type of the family: the builders take one.
int deviceTypeOf(LayoutFamily family)
{
    switch (family) {
    case LayoutFamily::Layout82: return 1;
    case LayoutFamily::Layout108: return 11;
    case LayoutFamily::Layout87: return 21;
    case LayoutFamily::Layout68: return 31;
    case LayoutFamily::Layout99: return 41;
    case LayoutFamily::None: break;
    }
    return 50;
}

QRect panelBody(QSize size) { return QRect(QPoint(2, 2), QPoint(size.width() - 3, size.height() - 3)); }

QRect keyArea(LayoutFamily family)
{
    const PanelKeyTable keys = panelKeyRowsOf(family);
    QRect area;
    for (int i = 0; i < keys.count; ++i) {
        const QRect r = toQRect(keys.rows[i].rect);
        area = area.isNull() ? r : area.united(r);
    }
    return area;
}

// A small colour wheel at the left end of the colour button, clear of its centred text.
void drawColorWheel(QPainter& p, const QRect& button)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(button.left() + 14, button.center().y() + 3);
    QConicalGradient wheel(centre, 90);
    const QColor stops[] = {QColor(255, 60, 60), QColor(255, 220, 40), QColor(60, 220, 90), QColor(40, 200, 255),
                            QColor(60, 90, 240), QColor(230, 70, 230), QColor(255, 60, 60)};
    for (int i = 0; i < 7; ++i) wheel.setColorAt(i / 6.0, awayFromKey(stops[i], kKeyPanel));
    p.setPen(QPen(QColor(10, 11, 13), 1));
    p.setBrush(wheel);
    p.drawEllipse(centre, 6.5, 6.5);
}

// One picture of a panel: `buttons` is the look of every button, `keys` that of every key cap.
QImage drawPanel(LayoutFamily family, bool multiKey, Look buttons, Look keys)
{
    const QSize size = panelPictureSize(family, multiKey);
    const QRect body = panelBody(size);
    QImage image = newPicture(size);
    QPainter p(&image);
    drawBody(p, body);
    drawHeader(p, body, kHeaderHeight);
    QRect deck = keyArea(family).adjusted(-kDeckMargin, -kDeckMargin, kDeckMargin, kDeckMargin);
    deck.setBottom(std::min(deck.bottom(), kDeckBottom));
    drawDeck(p, deck);

    const KeyTable names = keyRowsOf(family);
    const PanelKeyTable rects = panelKeyRowsOf(family);
    for (int i = 0; i < rects.count && i < names.count; ++i)
        drawNamedKeyCap(p, names.rows[i].caption, toQRect(rects.rows[i].rect), keys);

    auto drawButton = [&](int id, const CellRect& rect) {
        const QRect r = toQRect(rect);
        if (id == kCloseId) {
            drawWindowButton(p, r, buttons, WindowButton::Close);
            return;
        }
        drawButtonFace(p, r, buttons);
        if (multiKey && id == kColorButtonId) drawColorWheel(p, r);
    };
    if (multiKey) {
        MultiKeyCells cells;
        buildMultiKeyPanel(deviceTypeOf(family), cells);
        for (int i = 0; i < kMultiKeyUiCellCount; ++i)
            if (!cells[i].isLabel) drawButton(cells[i].id, cells[i].rect);
    } else {
        BacklightCells cells;
        buildBacklightPanel(deviceTypeOf(family), cells);
        for (int i = 0; i < kBacklightUiCellCount; ++i)
            if (!cells[i].isLabel) drawButton(cells[i].id, cells[i].rect);
    }
    p.end();
    finish(image, body, kKeyPanel);
    return image;
}

}  // namespace

QSize panelPictureSize(LayoutFamily family, bool multiKey)
{
    switch (family) {
    case LayoutFamily::Layout82: return QSize(1034, 470);
    case LayoutFamily::Layout68: return multiKey ? QSize(1250, 470) : QSize(1034, 470);
    case LayoutFamily::Layout108:
    case LayoutFamily::Layout87:
    case LayoutFamily::Layout99: return QSize(1250, 470);
    case LayoutFamily::None: break;
    }
    return QSize();
}

PictureSet drawPanelSet(LayoutFamily family, bool multiKey)
{
    // The backlight panel shows the hover look of its buttons only; the multi-key dialog also takes the marked
    // look of a key from its second picture. The third pictures are loaded but never shown.
    const Look secondKeys = multiKey ? Look::Selected : Look::Base;
    return {drawPanel(family, multiKey, Look::Base, Look::Base), drawPanel(family, multiKey, Look::Hover, secondKeys),
            drawPanel(family, multiKey, Look::Selected, Look::Selected)};
}

QImage drawUnusedPanelPicture(QSize size)
{
    const QRect body = panelBody(size);
    QImage image = newPicture(size);
    QPainter p(&image);
    drawBody(p, body);
    drawHeader(p, body, kHeaderHeight);
    p.end();
    finish(image, body, kKeyPanel);
    return image;
}

}  // namespace skin
