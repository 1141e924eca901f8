#include "SkinArt.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPolygonF>

#include <algorithm>
#include <cstdlib>

namespace skin {

namespace {

// Palette: graphite body, near-black deck, and one warm accent for "assigned" and pressed looks.
const QColor kOutside(18, 19, 22);
const QColor kBodyTop(40, 43, 49);
const QColor kBodyBottom(24, 25, 29);
const QColor kBodyEdge(78, 83, 92);
const QColor kBodyHighlight(96, 102, 112);
const QColor kDeck(13, 14, 17);
const QColor kDeckEdge(54, 58, 66);
const QColor kCapSide(27, 29, 33);
const QColor kCapTop(60, 64, 72);
const QColor kCapTopLow(45, 48, 55);
const QColor kLegend(222, 225, 230);
const QColor kLegendDim(150, 156, 166);
const QColor kHoverTop(84, 90, 101);
const QColor kHoverTopLow(64, 69, 78);
const QColor kHoverRim(200, 208, 220);
const QColor kAccent(255, 128, 32);
const QColor kAccentTop(92, 64, 44);
const QColor kAccentTopLow(68, 48, 36);
const QColor kAccentLegend(255, 214, 180);
const QColor kFaceTop(62, 66, 75);
const QColor kFaceLow(45, 48, 55);
const QColor kFaceEdge(92, 98, 108);
const QColor kField(20, 20, 20);
const QColor kFieldEdge(60, 64, 72);

QFont font(int pixels, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(pixels, 6));
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// The largest font not above `pixels` in which `text` fits `width`.
QFont fitted(const QString& text, int pixels, int width, int weight = QFont::Normal)
{
    for (int px = pixels; px > 7; --px) {
        QFont f = font(px, weight);
        if (QFontMetrics(f).horizontalAdvance(text) <= width) return f;
    }
    return font(7, weight);
}

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

struct CapColors {
    QColor top;
    QColor low;
    QColor legend;
};

CapColors capColors(Look look)
{
    switch (look) {
    case Look::Hover: return {kHoverTop, kHoverTopLow, QColor(255, 255, 255)};
    case Look::Selected: return {kAccentTop, kAccentTopLow, kAccentLegend};
    case Look::Base: break;
    }
    return {kCapTop, kCapTopLow, kLegend};
}

// The cap's body and top face; returns the top face, where the legend goes.
QRectF drawCapBody(QPainter& p, const QRect& cell, Look look)
{
    const QRectF cap = QRectF(cell).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(kCapSide);
    p.drawRoundedRect(cap, 5, 5);
    const CapColors c = capColors(look);
    const QRectF top = cap.adjusted(3, 2, -3, -6);
    p.setBrush(vertical(top, c.top, c.low));
    p.drawRoundedRect(top, 4, 4);
    // A fine light edge along the top of the face, as on a lit cap.
    p.setPen(QPen(c.top.lighter(125), 1));
    p.drawLine(QPointF(top.left() + 4, top.top() + 0.5), QPointF(top.right() - 4, top.top() + 0.5));
    p.setPen(Qt::NoPen);
    if (look == Look::Hover) {
        p.setPen(QPen(kHoverRim, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cap.adjusted(0.6, 0.6, -0.6, -0.6), 5, 5);
    } else if (look == Look::Selected) {
        p.setPen(QPen(kAccent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cap.adjusted(1, 1, -1, -1), 4.5, 4.5);
    }
    p.setPen(Qt::NoPen);
    return top;
}

}  // namespace

QRect toQRect(const CellRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QImage newPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kOutside);
    return image;
}

QPainterPath bodyPath(const QRect& body)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(body), 16, 16);
    return path;
}

void drawBody(QPainter& p, const QRect& body)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(body);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r, kBodyTop, kBodyBottom));
    p.drawPath(bodyPath(body));
    // Fine brushed lines across the body.
    p.setPen(QPen(QColor(255, 255, 255, 6), 1));
    for (int y = body.top() + 6; y < body.bottom() - 6; y += 3)
        p.drawLine(QPointF(r.left() + 10, y + 0.5), QPointF(r.right() - 10, y + 0.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBodyEdge, 1.5));
    p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 15.5, 15.5);
    p.setPen(QPen(kBodyHighlight, 1));
    p.drawLine(QPointF(r.left() + 18, r.top() + 2.5), QPointF(r.right() - 18, r.top() + 2.5));
}

void drawBrand(QPainter& p, QPoint at)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A small accent mark: a key cap seen from above.
    const QRectF mark(at.x(), at.y() + 3, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(mark, 5, 5);
    p.setBrush(kBodyBottom);
    p.drawRoundedRect(mark.adjusted(5, 5, -5, -7), 2, 2);
    QFont f = font(22, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(f);
    p.setPen(kLegend);
    p.drawText(QPointF(at.x() + 32, at.y() + 23), QStringLiteral("TARVIK"));
}

void drawHeader(QPainter& p, const QRect& body, int height)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF strip(body.left() + 1.5, body.top() + 1.5, body.width() - 3, height);
    QPainterPath clip = bodyPath(body);
    p.save();
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(strip, QColor(52, 56, 64), QColor(36, 39, 45)));
    p.drawRect(strip);
    p.setPen(QPen(kAccent, 2));
    p.drawLine(QPointF(strip.left(), strip.bottom()), QPointF(strip.right(), strip.bottom()));
    p.restore();
}

void drawWell(QPainter& p, const QRect& r, int radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDeckEdge, 1));
    p.setBrush(vertical(QRectF(r), QColor(20, 21, 25), QColor(28, 30, 35)));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void drawDeck(QPainter& p, const QRect& r)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF deck(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(8, 9, 11));
    p.drawRoundedRect(deck.adjusted(-2, -1, 2, 3), 12, 12);  // drop shadow
    p.setBrush(kDeck);
    p.drawRoundedRect(deck, 10, 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kDeckEdge, 1));
    p.drawRoundedRect(deck.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void drawKeyCap(QPainter& p, const QRect& r, Look look, const QString& legend, const QString& second)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF top = drawCapBody(p, r, look);
    const CapColors c = capColors(look);
    const int room = int(top.width()) - 6;
    if (!second.isEmpty()) {
        p.setFont(fitted(second, 12, room));
        p.setPen(look == Look::Base ? kLegendDim : c.legend);
        p.drawText(top.adjusted(0, 1, 0, -top.height() / 2), Qt::AlignCenter, second);
        p.setFont(fitted(legend, 13, room));
        p.setPen(c.legend);
        p.drawText(top.adjusted(0, top.height() / 2 - 2, 0, -2), Qt::AlignCenter, legend);
        return;
    }
    if (legend.isEmpty()) return;
    const bool single = legend.size() == 1;
    p.setFont(fitted(legend, single ? 16 : 11, room, single ? QFont::DemiBold : QFont::Normal));
    p.setPen(c.legend);
    p.drawText(top.adjusted(2, 0, -2, -2), Qt::AlignCenter, legend);
}

void drawKeyCapSymbol(QPainter& p, const QRect& r, Look look, Symbol symbol)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF top = drawCapBody(p, r, look);
    const CapColors c = capColors(look);
    const QPointF m = top.center() - QPointF(0, 1);
    const qreal s = std::min(top.width(), top.height()) * 0.18;
    p.setPen(Qt::NoPen);
    p.setBrush(c.legend);
    auto triangle = [&](QPointF a, QPointF b, QPointF d) { p.drawPolygon(QPolygonF({a, b, d})); };
    switch (symbol) {
    case Symbol::ArrowUp: triangle(m + QPointF(0, -s), m + QPointF(-s, s * 0.7), m + QPointF(s, s * 0.7)); break;
    case Symbol::ArrowDown: triangle(m + QPointF(0, s), m + QPointF(-s, -s * 0.7), m + QPointF(s, -s * 0.7)); break;
    case Symbol::ArrowLeft: triangle(m + QPointF(-s, 0), m + QPointF(s * 0.7, -s), m + QPointF(s * 0.7, s)); break;
    case Symbol::ArrowRight: triangle(m + QPointF(s, 0), m + QPointF(-s * 0.7, -s), m + QPointF(-s * 0.7, s)); break;
    case Symbol::PlayPause:
        triangle(m + QPointF(-s * 1.3, -s * 0.8), m + QPointF(-s * 1.3, s * 0.8), m + QPointF(-s * 0.1, 0));
        p.drawRect(QRectF(m.x() + s * 0.2, m.y() - s * 0.8, s * 0.4, s * 1.6));
        p.drawRect(QRectF(m.x() + s * 0.85, m.y() - s * 0.8, s * 0.4, s * 1.6));
        break;
    case Symbol::Previous:
        p.drawRect(QRectF(m.x() - s * 1.2, m.y() - s * 0.8, s * 0.35, s * 1.6));
        triangle(m + QPointF(-s * 0.85, 0), m + QPointF(0, -s * 0.8), m + QPointF(0, s * 0.8));
        triangle(m + QPointF(0, 0), m + QPointF(s * 0.85, -s * 0.8), m + QPointF(s * 0.85, s * 0.8));
        break;
    case Symbol::Next:
        triangle(m + QPointF(-s * 0.85, -s * 0.8), m + QPointF(-s * 0.85, s * 0.8), m + QPointF(0, 0));
        triangle(m + QPointF(0, -s * 0.8), m + QPointF(0, s * 0.8), m + QPointF(s * 0.85, 0));
        p.drawRect(QRectF(m.x() + s * 0.85, m.y() - s * 0.8, s * 0.35, s * 1.6));
        break;
    case Symbol::Stop: p.drawRect(QRectF(m.x() - s * 0.8, m.y() - s * 0.8, s * 1.6, s * 1.6)); break;
    case Symbol::Windows: {
        const qreal q = s * 0.75, g = s * 0.12;
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(m.x() + (i % 2 ? g : -q - g), m.y() + (i / 2 ? g : -q - g), q, q));
        break;
    }
    case Symbol::None: break;
    }
}

void drawButtonFace(QPainter& p, const QRect& r, Look look)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The border, 1 pixel wide, ends kFaceBorder pixels in from the cell.
    const qreal in = kFaceBorder - 1;
    const QRectF face = QRectF(r).adjusted(in, in, -in, -in);
    QColor top = kFaceTop, low = kFaceLow, edge = kFaceEdge;
    if (look == Look::Hover) {
        top = QColor(80, 86, 97);
        low = QColor(60, 64, 73);
        edge = kAccent;
    } else if (look == Look::Selected) {
        top = QColor(34, 36, 41);
        low = QColor(46, 49, 56);
        edge = kAccent;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 11, 13));
    p.drawRoundedRect(face.adjusted(0, 1, 0, 1), 6, 6);
    p.setBrush(vertical(face, top, low));
    p.setPen(QPen(edge, 1));
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (look != Look::Selected) {
        p.setPen(QPen(top.lighter(130), 1));
        p.drawLine(QPointF(face.left() + 6, face.top() + 1.5), QPointF(face.right() - 6, face.top() + 1.5));
    }
}

void drawWindowButton(QPainter& p, const QRect& r, Look look, WindowButton kind)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(r).adjusted(1, 2, -1, -2);
    QColor fill(44, 47, 54), edge(74, 79, 88), mark(200, 204, 212);
    if (look == Look::Hover) {
        fill = kind == WindowButton::Close ? QColor(196, 48, 43) : QColor(70, 75, 85);
        edge = kind == WindowButton::Close ? QColor(230, 90, 80) : QColor(120, 128, 140);
        mark = QColor(255, 255, 255);
    } else if (look == Look::Selected) {
        fill = QColor(30, 32, 37);
        edge = kAccent;
    }
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    const QPointF m = face.center();
    const qreal s = std::min(face.width(), face.height()) * 0.22;
    p.setPen(QPen(mark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case WindowButton::Close:
        p.drawLine(m + QPointF(-s, -s), m + QPointF(s, s));
        p.drawLine(m + QPointF(-s, s), m + QPointF(s, -s));
        break;
    case WindowButton::Minimise: p.drawLine(m + QPointF(-s, s * 0.6), m + QPointF(s, s * 0.6)); break;
    case WindowButton::Help: {
        QFont f = font(15, QFont::Bold);
        p.setFont(f);
        p.setPen(mark);
        p.drawText(face, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
}

void drawLayerButton(QPainter& p, const QRect& r, Look look)
{
    drawButtonFace(p, r, look == Look::Selected ? Look::Base : look);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF m = QRectF(r).center();
    const qreal w = std::min(r.width(), r.height()) * 0.34, h = w * 0.5;
    auto layer = [&](qreal dy) {
        return QPolygonF({m + QPointF(0, dy - h), m + QPointF(w, dy), m + QPointF(0, dy + h), m + QPointF(-w, dy)});
    };
    const bool fn = look == Look::Selected;
    // Lower layer: the Fn layer; upper: the top layer. The shown one is filled.
    p.setPen(QPen(fn ? kAccent : kLegendDim, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fn ? QBrush(kAccent) : QBrush(Qt::NoBrush));
    p.drawPolygon(layer(h * 0.9));
    p.setPen(QPen(fn ? kLegendDim : kLegend, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fn ? QBrush(QColor(45, 48, 55)) : QBrush(kLegend));
    p.drawPolygon(layer(-h * 0.9));
}

void drawTrack(QPainter& p, const QRect& r, bool filled)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF t(r);
    p.setPen(QPen(kFieldEdge, 1));
    p.setBrush(kField);
    p.drawRoundedRect(t.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (!filled) return;
    QLinearGradient g(t.topLeft(), t.bottomLeft());
    g.setColorAt(0, QColor(255, 170, 80));
    g.setColorAt(0.5, kAccent);
    g.setColorAt(1, QColor(200, 88, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(t.adjusted(2, 2, -2, -2), 3, 3);
    // Diagonal stripes give the bar motion.
    p.save();
    p.setClipRect(t.adjusted(2, 2, -2, -2));
    p.setPen(QPen(QColor(255, 255, 255, 34), 4));
    for (qreal x = t.left() - t.height(); x < t.right(); x += 12)
        p.drawLine(QPointF(x, t.bottom()), QPointF(x + t.height(), t.top()));
    p.restore();
}

void drawField(QPainter& p, const QRect& r)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(kFieldEdge);
    p.drawRect(r.adjusted(-2, -2, 2, 2));
    p.setBrush(kField);
    p.drawRect(r.adjusted(-1, -1, 1, 1));
}

QColor awayFromKey(const QColor& c, const QColor& key)
{
    if (std::abs(c.red() - key.red()) > kNearKey || std::abs(c.green() - key.green()) > kNearKey ||
        std::abs(c.blue() - key.blue()) > kNearKey)
        return c;
    // Lift red and green past the margin: the colour stays the same blue to the eye.
    return QColor(std::max(c.red(), key.red() + kNearKey + 8), std::max(c.green(), key.green() + kNearKey + 8),
                  c.blue());
}

void finish(QImage& image, const QRect& body, const QColor& key)
{
    const QRgb keyRgb = key.rgb();
    const int kr = key.red(), kg = key.green(), kb = key.blue();
    // Everything else first: no drawn pixel may come near the key.
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            if (std::abs(qRed(c) - kr) <= kNearKey && std::abs(qGreen(c) - kg) <= kNearKey &&
                std::abs(qBlue(c) - kb) <= kNearKey)
                line[x] = awayFromKey(QColor(c), key).rgb();
        }
    }
    // Then the transparent area, exactly, without anti-aliasing.
    QPainterPath outside;
    outside.addRect(QRectF(image.rect()));
    outside = outside.subtracted(bodyPath(body));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillPath(outside, QColor::fromRgb(keyRgb));
}

}  // namespace skin
