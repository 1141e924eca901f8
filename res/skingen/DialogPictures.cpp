// The scroll bar's skin: its parts in their three states.
#include "Pictures.h"

namespace skin {

QImage drawScrollBar()
{
    constexpr int c = 13;
    QImage image(9 * c, 3 * c, QImage::Format_RGB32);
    image.fill(QColor(24, 25, 29));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor track(24, 25, 29), trackLine(40, 43, 49);
    const QColor faces[3] = {QColor(66, 70, 79), QColor(92, 98, 110), QColor(255, 128, 32)};
    const QColor marks[3] = {QColor(190, 195, 204), QColor(240, 242, 246), QColor(30, 20, 12)};
    for (int state = 0; state < 3; ++state) {
        for (int col = 0; col < 8; ++col) {
            const bool horizontal = col >= 4;
            const int part = col % 4;  // 0 line-up arrow, 1 line-down arrow, 2 thumb, 3 track
            const QRectF cell(col * c, state * c, c, c);
            p.setPen(Qt::NoPen);
            p.setBrush(track);
            p.drawRect(cell);
            if (part == 3) {
                p.setPen(QPen(trackLine, 1));
                if (horizontal)
                    p.drawLine(QPointF(cell.left(), cell.center().y()), QPointF(cell.right(), cell.center().y()));
                else
                    p.drawLine(QPointF(cell.center().x(), cell.top()), QPointF(cell.center().x(), cell.bottom()));
                continue;
            }
            if (part == 2) {
                // The bar keeps the three-pixel ends and repeats the middle rows (columns), so the rounding
                // stays within the ends and the middle is straight.
                p.setBrush(faces[state]);
                p.drawRoundedRect(horizontal ? cell.adjusted(1, 2, -1, -2) : cell.adjusted(2, 1, -2, -1), 2, 2);
                continue;
            }
            p.setBrush(faces[state]);
            p.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 3, 3);
            p.setBrush(marks[state]);
            p.setPen(Qt::NoPen);
            const QPointF m = cell.center();
            const qreal s = 3;
            QPolygonF tri;
            const bool towardsStart = part == 0;
            if (!horizontal)
                tri << m + QPointF(0, towardsStart ? -s : s) << m + QPointF(-s, towardsStart ? s * 0.7 : -s * 0.7)
                    << m + QPointF(s, towardsStart ? s * 0.7 : -s * 0.7);
            else
                tri << m + QPointF(towardsStart ? -s : s, 0) << m + QPointF(towardsStart ? s * 0.7 : -s * 0.7, -s)
                    << m + QPointF(towardsStart ? s * 0.7 : -s * 0.7, s);
            p.drawPolygon(tri);
        }
    }
    p.end();
    // Column 8 is never drawn; it stays the track colour. The bar lives inside a dialog keyed on pure blue.
    finish(image, image.rect().adjusted(-64, -64, 64, 64), kKeyBlue);
    return image;
}

}  // namespace skin
