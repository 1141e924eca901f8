// The main window's pictures, drawn from the same layout the window builds its cells from.
#include "Pictures.h"

#include <QFont>

#include <algorithm>
#include <cstring>

namespace skin {

namespace {

// What a key cap shows for a caption of the key rows: a shorter legend, a shifted symbol above it, or a drawn
// symbol. Captions not listed show as they are.
struct CapLegend {
    const char16_t* caption;
    const char16_t* legend;
    const char16_t* second;
    Symbol symbol;
};

const CapLegend kCapLegends[] = {
    {u"~", u"`", u"~", Symbol::None},
    {u"1", u"1", u"!", Symbol::None},
    {u"2", u"2", u"@", Symbol::None},
    {u"3", u"3", u"#", Symbol::None},
    {u"4", u"4", u"$", Symbol::None},
    {u"5", u"5", u"%", Symbol::None},
    {u"6", u"6", u"^", Symbol::None},
    {u"7", u"7", u"&", Symbol::None},
    {u"8", u"8", u"*", Symbol::None},
    {u"9", u"9", u"(", Symbol::None},
    {u"0", u"0", u")", Symbol::None},
    {u"-", u"-", u"_", Symbol::None},
    {u"+", u"=", u"+", Symbol::None},
    {u"[", u"[", u"{", Symbol::None},
    {u"]", u"]", u"}", Symbol::None},
    {u"\\", u"\\", u"|", Symbol::None},
    {u";", u";", u":", Symbol::None},
    {u"'", u"'", u"\"", Symbol::None},
    {u"<", u",", u"<", Symbol::None},
    {u">", u".", u">", Symbol::None},
    {u"?", u"/", u"?", Symbol::None},
    {u"BackSpace", u"Backspace", nullptr, Symbol::None},
    {u"PrtScreen", u"PrtSc", nullptr, Symbol::None},
    {u"ScrollLock", u"ScrLk", nullptr, Symbol::None},
    {u"PgDown", u"PgDn", nullptr, Symbol::None},
    {u"Insert", u"Ins", nullptr, Symbol::None},
    {u"Delete", u"Del", nullptr, Symbol::None},
    {u"NumLock", u"Num", nullptr, Symbol::None},
    {u"LMenu", u"Menu", nullptr, Symbol::None},
    {u"Program", u"Prog", nullptr, Symbol::None},
    {u"Space", u"", nullptr, Symbol::None},
    {u"KP/", u"/", nullptr, Symbol::None},
    {u"KP*", u"*", nullptr, Symbol::None},
    {u"KP-", u"\u2212", nullptr, Symbol::None},
    {u"KP+", u"+", nullptr, Symbol::None},
    {u"KP.", u".", nullptr, Symbol::None},
    {u"KPEnter", u"Enter", nullptr, Symbol::None},
    {u"Win", nullptr, nullptr, Symbol::Windows},
    {u"Up", nullptr, nullptr, Symbol::ArrowUp},
    {u"Down", nullptr, nullptr, Symbol::ArrowDown},
    {u"Left", nullptr, nullptr, Symbol::ArrowLeft},
    {u"Right", nullptr, nullptr, Symbol::ArrowRight},
    {u"PlayPause", nullptr, nullptr, Symbol::PlayPause},
    {u"PreviousTrack", nullptr, nullptr, Symbol::Previous},
    {u"NextTrack", nullptr, nullptr, Symbol::Next},
    {u"Stop", nullptr, nullptr, Symbol::Stop},
};

QString text(const char16_t* s)
{
    return s ? QString::fromUtf16(s) : QString();
}

void drawKey(QPainter& p, const KeyRow& key, Look look)
{
    const QString caption = text(key.caption);
    const QRect r = toQRect(key.rect);
    for (const CapLegend& c : kCapLegends) {
        if (caption != text(c.caption)) continue;
        if (c.symbol != Symbol::None) {
            drawKeyCapSymbol(p, r, look, c.symbol);
        } else {
            drawKeyCap(p, r, look, text(c.legend), text(c.second));
        }
        return;
    }
    // The numeric pad's digits show without their prefix.
    if (caption.size() == 3 && caption.startsWith(QLatin1String("KP")) && caption[2].isDigit())
        return drawKeyCap(p, r, look, caption.mid(2), QString());
    drawKeyCap(p, r, look, caption, QString());
}

// The colour of the bar the window draws under keys of each assignment kind (labels 55-61 name them).
const QColor kModeColors[] = {
    QColor(255, 255, 0), QColor(0, 255, 0), QColor(128, 128, 0), QColor(255, 0, 255),
    QColor(10, 10, 255), QColor(0, 255, 255), QColor(255, 0, 0),
};

void drawLegendSwatch(QPainter& p, const CellRect& label, int mode, const QColor& key)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sw(label.left - 22, label.top + 6, 16, 8);
    p.setPen(QPen(QColor(10, 11, 13), 1));
    p.setBrush(awayFromKey(kModeColors[mode], key));
    p.drawRoundedRect(sw.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
}

QRect unite(const QRect& a, const QRect& b)
{
    return a.isNull() ? b : a.united(b);
}

}  // namespace

void drawNamedKeyCap(QPainter& p, const char16_t* name, const QRect& r, Look look)
{
    const KeyRow key{0, name, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}};
    drawKey(p, key, look);
}

QRect mainBody(const MainLayout& layout)
{
    QRect content = toQRect(layout.infoEdit);
    for (const MainCell& c : layout.cells)
        if (c.id > 0) content = unite(content, toQRect(c.rect));
    return QRect(QPoint(4, 4), content.bottomRight() + QPoint(18, 18));
}

QSize mainPictureSize(const MainLayout& layout)
{
    // The 82-key pictures keep the library's fixed size; the others fit their body.
    if (layout.family == LayoutFamily::Layout82) return QSize(1199, 701);
    const QRect body = mainBody(layout);
    return QSize(body.right() + 5, body.bottom() + 5);
}

PictureSet drawMainSet(const MainLayout& layout)
{
    const QRect body = mainBody(layout);
    const QSize size = mainPictureSize(layout);
    const KeyTable keys = keyRowsOf(layout.family);

    QRect keyArea;
    for (int i = 0; i < keys.count; ++i) keyArea = unite(keyArea, toQRect(keys.rows[i].rect));

    auto draw = [&](Look look) {
        QImage image = newPicture(size);
        QPainter p(&image);
        drawBody(p, body);
        drawBrand(p, QPoint(body.left() + 30, body.top() + 18));
        p.setPen(QPen(QColor(62, 66, 74), 1));
        p.drawLine(QPointF(body.left() + 20, body.top() + 72.5), QPointF(body.right() - 20, body.top() + 72.5));

        drawDeck(p, keyArea.adjusted(-14, -14, 14, 14));
        QRect edit = toQRect(layout.infoEdit).adjusted(-8, -4, 8, 4);
        edit.setRight(std::min(edit.right(), body.right() - 8));
        edit.setBottom(std::min(edit.bottom(), body.bottom() - 8));
        drawWell(p, edit, 6);
        p.fillRect(toQRect(layout.infoEdit), QColor(20, 20, 20));

        for (const MainCell& c : layout.cells) {
            if (c.id <= 0) continue;
            const QRect r = toQRect(c.rect);
            if (c.keyId > 0) {
                drawKey(p, keys.rows[c.keyId - 1], look);
            } else if (c.isLabel) {
                if (c.id >= 55 && c.id <= 61) drawLegendSwatch(p, c.rect, c.id - 55, kKeyBlue);
            } else if (c.id == 87) {
                drawWindowButton(p, r, look, WindowButton::Help);
            } else if (c.id == 88) {
                drawWindowButton(p, r, look, WindowButton::Minimise);
            } else if (c.id == 89) {
                drawWindowButton(p, r, look, WindowButton::Close);
            } else if (c.id == 97) {
                drawLayerButton(p, r, look);
            } else {
                drawButtonFace(p, r, look);
            }
        }
        p.end();
        finish(image, body, kKeyBlue);
        return image;
    };
    return {draw(Look::Base), draw(Look::Hover), draw(Look::Selected)};
}

}  // namespace skin
