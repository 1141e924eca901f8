// The progress and firmware dialogs' pictures, drawn from the dialogs' own layout rows: the buttons where the
// cells are, the fields under the edits, the track the bar is copied from.
#include "DevopsLayout.h"
#include "Pictures.h"

namespace skin {

namespace {

const QSize kSmallDialog(kDevopsPictureWidth, kDevopsPictureHeight);
// The close cell has a window button; the other buttons a command face.
constexpr int kCloseId = 89;

template <size_t N>
QImage smallDialog(const DialogCellRow (&cells)[N], Look look, const QRect* fields, int fieldCount, const QRect& track,
                   bool trackFilled)
{
    const QRect body(QPoint(2, 2), QPoint(kSmallDialog.width() - 3, kSmallDialog.height() - 3));
    QImage image = newPicture(kSmallDialog);
    QPainter p(&image);
    drawBody(p, body);
    drawHeader(p, body, 52);
    for (int i = 0; i < fieldCount; ++i) drawField(p, fields[i]);
    drawTrack(p, track, trackFilled);
    for (const DialogCellRow& c : cells) {
        if (c.isLabel) continue;
        if (c.id == kCloseId)
            drawWindowButton(p, toQRect(c.rect), look, WindowButton::Close);
        else
            drawButtonFace(p, toQRect(c.rect), look);
    }
    p.end();
    finish(image, body, kKeyBlue);
    return image;
}

}  // namespace

PictureSet drawFirmwareSet()
{
    const QRect fields[] = {toQRect(kFirmwareVersionEdit), toQRect(kFirmwarePathEdit)};
    const QRect track = toQRect(kFirmwareBar);
    // The third picture holds the filled bar and the pressed buttons.
    return {smallDialog(kFirmwareCells, Look::Base, fields, 2, track, false),
            smallDialog(kFirmwareCells, Look::Hover, fields, 2, track, false),
            smallDialog(kFirmwareCells, Look::Selected, fields, 2, track, true)};
}

PictureSet drawProgressSet()
{
    // The third picture is the source of the filled bar; its buttons look as in the base picture.
    const QRect track = toQRect(kProgressTrack);
    return {smallDialog(kProgressCells, Look::Base, nullptr, 0, track, false),
            smallDialog(kProgressCells, Look::Hover, nullptr, 0, track, false),
            smallDialog(kProgressCells, Look::Base, nullptr, 0, track, true)};
}

}  // namespace skin
