// The key assignment dialog's page pictures and the on-screen keyboard's, drawn from the dialogs' own cell
// tables: tabs, buttons, check boxes, list wells, edit backgrounds and function icons where the cells are.
// The base picture shows every cell at rest (and the page's own tab active), the hover picture every cell
// hovered, the selected picture every cell chosen; the dialogs copy a cell's rectangle from the picture of
// its look.
#include "KeyMapCells.h"
#include "Pictures.h"
#include "SkinTables.h"
#include "VirtualKeyTable.h"

#include <QLinearGradient>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace skin {

namespace {

const QColor kAccent(255, 128, 32);
const QColor kTabTop(50, 54, 62), kTabLow(36, 39, 45);
const QColor kTabActiveTop(70, 75, 86), kTabActiveLow(44, 47, 54);
const QColor kTabHoverTop(84, 90, 101), kTabHoverLow(60, 64, 73);
const QColor kPanel(30, 32, 37), kPanelEdge(70, 75, 84);
const QColor kRowHover(58, 63, 72), kRowSelected(92, 56, 30);
const QColor kMarkDim(150, 156, 166);

constexpr int kHeaderHeight = 40;
constexpr int kTabBottom = 82;
constexpr int kFirstTab = 90;

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

const QRect kPageBody(QPoint(2, 2), QPoint(kKeyMapPictureWidth - 3, kKeyMapPictureHeight - 3));
// The content under the tabs.
const QRect kContent(QPoint(12, kTabBottom - 1), QPoint(kKeyMapPictureWidth - 13, 312));

void drawTab(QPainter& p, const QRect& r, bool active, Look look)
{
    p.setRenderHint(QPainter::Antialiasing);
    QColor top = kTabTop, low = kTabLow, edge = kPanelEdge;
    // The page's own tab is hovered too: a look that does not change would not answer the pointer.
    if (look == Look::Hover) {
        top = kTabHoverTop;
        low = kTabHoverLow;
        if (active) edge = kAccent;
    } else if (active || look == Look::Selected) {
        top = kTabActiveTop;
        low = kTabActiveLow;
        edge = kAccent;
    }
    // The sides' border ends kFaceBorder pixels in from the cell, as a button face's.
    const QRectF t = QRectF(r).adjusted(kFaceBorder - 0.5, 0.5, -(kFaceBorder - 0.5), 0);
    QPainterPath path;
    path.moveTo(t.bottomLeft());
    path.lineTo(t.left(), t.top() + 6);
    path.quadTo(t.topLeft(), QPointF(t.left() + 6, t.top()));
    path.lineTo(t.right() - 6, t.top());
    path.quadTo(t.topRight(), QPointF(t.right(), t.top() + 6));
    path.lineTo(t.bottomRight());
    p.setPen(QPen(edge, 1));
    p.setBrush(vertical(t, top, low));
    p.drawPath(path);
    if (active) {
        // The active tab opens into the content below it.
        p.setPen(Qt::NoPen);
        p.setBrush(kPanel);
        p.drawRect(QRectF(t.left() + 1, t.bottom() - 1, t.width() - 2, 3));
        p.setPen(QPen(kAccent, 2));
        p.drawLine(QPointF(t.left() + 6, t.top() + 1), QPointF(t.right() - 6, t.top() + 1));
    }
}

// The single-key and combination choice: a round mark at the left of the cell; the label lies to its right.
void drawRadio(QPainter& p, const QRect& r, Look look)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (look != Look::Base) {
        p.setPen(Qt::NoPen);
        p.setBrush(look == Look::Hover ? kRowHover : QColor(48, 40, 34));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    const QPointF c(r.left() + 12, r.center().y() + 1);
    p.setPen(QPen(look == Look::Base ? kMarkDim : kAccent, 1.5));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(c, 6, 6);
    if (look == Look::Selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(c, 3, 3);
    }
}

void drawCheckBox(QPainter& p, const QRect& r, Look look)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(look == Look::Base ? kMarkDim : kAccent, 1.2));
    p.setBrush(look == Look::Hover ? QColor(40, 43, 49) : QColor(20, 20, 20));
    p.drawRoundedRect(box, 2, 2);
    if (look == Look::Selected) {
        QPainterPath tick;
        tick.moveTo(box.left() + 2.5, box.center().y());
        tick.lineTo(box.left() + box.width() * 0.42, box.bottom() - 2.5);
        tick.lineTo(box.right() - 2, box.top() + 2.5);
        p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

// A list row or a row-shaped choice: nothing at rest, a band when hovered or chosen.
void drawRowLook(QPainter& p, const QRect& r, Look look)
{
    if (look == Look::Base) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(look == Look::Hover ? kRowHover : kRowSelected);
    p.drawRect(r);
    if (look == Look::Selected) {
        p.setBrush(kAccent);
        p.drawRect(QRect(r.left(), r.top(), 2, r.height()));
    }
}

// What a function's icon shows: a drawn symbol or one or two short words.
struct FunctionIcon {
    const char16_t* english;  // the function's English name (its tip)
    Symbol symbol;
    const char* upper;
    const char* lower;
};

const FunctionIcon kIcons[] = {
    {u"Media Select", Symbol::None, "", "Media"},
    {u"Play/Pause", Symbol::PlayPause, "", ""},
    {u"Stop", Symbol::Stop, "", ""},
    {u"Next Track", Symbol::Next, "", ""},
    {u"Previous Track", Symbol::Previous, "", ""},
    {u"Volume Down", Symbol::None, "Vol", "-"},
    {u"Volume Up", Symbol::None, "Vol", "+"},
    {u"Mute", Symbol::None, "", "Mute"},
    {u"WWW Back", Symbol::ArrowLeft, "", ""},
    {u"WWW Forward", Symbol::ArrowRight, "", ""},
    {u"WWW Stop", Symbol::None, "Web", "Stop"},
    {u"WWW Refresh", Symbol::None, "", "Ref"},
    {u"WWW Favorites", Symbol::None, "", "Fav"},
    {u"WWW Search", Symbol::None, "", "Find"},
    {u"E-mail", Symbol::None, "", "Mail"},
    {u"WWW Home", Symbol::None, "", "Home"},
    {u"My Computer", Symbol::None, "", "PC"},
    {u"Calculator", Symbol::None, "", "Calc"},
    {u"Bluetooth device1", Symbol::None, "BT", "1"},
    {u"Bluetooth device2", Symbol::None, "BT", "2"},
    {u"Bluetooth device3", Symbol::None, "BT", "3"},
    {u"Wire/Wireless Exchange", Symbol::None, "Wire", "Wless"},
    {u"Adjust Trigger Point", Symbol::None, "Trig", "Point"},
    {u"Win/Mac System Exchange", Symbol::None, "Win", "Mac"},
    {u"Game mode", Symbol::None, "", "Game"},
    {u"ECO mode", Symbol::None, "", "ECO"},
    {u"Win Lock", Symbol::None, "Win", "Lock"},
    {u"Keyboard Lock", Symbol::None, "Key", "Lock"},
    {u"Fn Lock", Symbol::None, "Fn", "Lock"},
    {u"USB report rate", Symbol::None, "USB", "Rate"},
    {u"FN key,Key's 2 level must be set to FN", Symbol::None, "", "Fn"},
    {u"FN key,Key's 2 layer must be set to FN", Symbol::None, "", "Fn"},
    {u"Key Repeat Rate", Symbol::None, "Rep", "Rate"},
    {u"Inquiry the power of battery", Symbol::None, "", "Batt"},
    {u"Key Response Delay", Symbol::None, "Key", "Delay"},
    {u"Mac fn,it can be realized the combination function for F1-F12", Symbol::None, "Mac", "fn"},
    {u"Caps/Ctrl Exchange", Symbol::None, "Caps", "Ctrl"},
    {u"Programmable Keyboard", Symbol::None, "", "Prog"},
    {u"Keyboard shutdown time settings", Symbol::None, "Off", "Time"},
    {u"Back Color Exchange", Symbol::None, "Back", "Color"},
    {u"Effect Color Exchange", Symbol::None, "Light", "Color"},
    {u"Lamp Effect Exchange", Symbol::None, "", "Effect"},
    {u"Backlight Lighteness-", Symbol::None, "LED", "-"},
    {u"Backlight Lighteness+", Symbol::None, "LED", "+"},
    {u"Backlight switch", Symbol::None, "LED", "On/Off"},
    {u"LampEffect Exit", Symbol::None, "Effect", "Exit"},
    {u"Backlight Macro", Symbol::None, "LED", "Custom"},
    {u"Frequence+", Symbol::None, "Speed", "+"},
    {u"Frequence-", Symbol::None, "Speed", "-"},
    {u"Direction Left", Symbol::ArrowLeft, "", ""},
    {u"Direction Right", Symbol::ArrowRight, "", ""},
};

void drawFunctionIcon(QPainter& p, const QRect& r, Look look, const char16_t* english)
{
    const std::u16string name = english ? english : u"";
    for (const FunctionIcon& icon : kIcons) {
        if (name != icon.english) continue;
        if (icon.symbol != Symbol::None)
            drawKeyCapSymbol(p, r, look, icon.symbol);
        else
            drawKeyCap(p, r, look, QString::fromUtf8(icon.lower), QString::fromUtf8(icon.upper));
        return;
    }
    drawKeyCap(p, r, look, QString(), QString());  // an unknown function still shows where it is
}

// The frame, the edits' backgrounds and the lists' wells of a page, under its cells.
void drawPageGround(QPainter& p, int page)
{
    drawBody(p, kPageBody);
    drawHeader(p, kPageBody, kHeaderHeight);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPanelEdge, 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(kContent).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The wells of the lists: rows and the scroll bar beside them.
    switch (page) {
    case 1:
        drawWell(p, QRect(QPoint(210, 133), QPoint(372, 236)), 4);
        drawField(p, QRect(QPoint(48, 166), QPoint(159, 187)));  // the chosen single key's name
        break;
    case 2:
    case 3:
        drawWell(p, QRect(QPoint(34, 111), QPoint(196, 245)), 4);
        drawWell(p, QRect(QPoint(210, 111), QPoint(372, 245)), 4);
        break;
    case 5:
        drawWell(p, QRect(QPoint(34, 111), QPoint(143, 286)), 4);
        drawWell(p, QRect(QPoint(151, 111), QPoint(261, 167)), 4);
        break;
    default: break;
    }
    for (const KeyMapEditPlace& e : kKeyMapEditPlaces)
        if (e.page == page) drawField(p, toQRect(e.rect));
}

void drawCell(QPainter& p, const KeyMapCellRow& c, Look look, int page)
{
    const QRect r = toQRect(c.rect);
    switch (keyMapCellLook(c.id, c.kind, c.hwCode)) {
    case KeyMapCellLook::None: return;
    case KeyMapCellLook::Tab: drawTab(p, r, c.id - kFirstTab + 1 == page, look); return;
    case KeyMapCellLook::Close: drawWindowButton(p, r, look, WindowButton::Close); return;
    case KeyMapCellLook::Row: drawRowLook(p, r, look); return;
    case KeyMapCellLook::Radio: drawRadio(p, r, look); return;
    case KeyMapCellLook::CheckBox: drawCheckBox(p, r, look); return;
    case KeyMapCellLook::Area:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(56, 60, 68), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        return;
    case KeyMapCellLook::FunctionIcon: drawFunctionIcon(p, r, look, c.english); return;
    case KeyMapCellLook::Face: drawButtonFace(p, r, look); return;
    }
}

QImage drawPage(const std::vector<KeyMapCellRow>& cells, int page, Look look)
{
    QImage image = newPicture(QSize(kKeyMapPictureWidth, kKeyMapPictureHeight));
    QPainter p(&image);
    drawPageGround(p, page);
    for (const KeyMapCellRow& c : cells) {
        const int cellPage = keyMapPageOf(c.id);
        if (cellPage == 0 || cellPage == page) drawCell(p, c, look, page);
    }
    p.end();
    finish(image, kPageBody, kKeyBlue);
    return image;
}

std::vector<KeyMapCellRow> cellsOf(int deviceType)
{
    KeyMapCellRow out[kKeyMapCellCount]{};
    const int n = buildKeyMapCells(deviceType, out);
    return std::vector<KeyMapCellRow>(out, out + n);
}

// The device types the device library reports; a page-6 picture draws the cells of those that use it.
const int kReportedTypes[] = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 41, 42, 43, 44};

bool usesPicture(int deviceType, int pictureId, Look* look)
{
    const SkinSetIds set = skinIdsFor(deviceType).keyMapPages[5];
    if (set.base == pictureId) *look = Look::Base;
    else if (set.hover == pictureId) *look = Look::Hover;
    else if (set.selected == pictureId) *look = Look::Selected;
    else return false;
    return true;
}

}  // namespace

PictureSet drawKeyMapPage(int page)
{
    // Only the function page depends on the device type; any type gives the other pages.
    const std::vector<KeyMapCellRow> cells = cellsOf(1);
    return {drawPage(cells, page, Look::Base), drawPage(cells, page, Look::Hover), drawPage(cells, page, Look::Selected)};
}

// One picture of the function page serves several device types whose cells may differ: it shows the union of
// their cells. Where an id stands for different functions or places (types 41 to 49 beside the others of a
// picture), the one most of those types have is drawn.
QImage drawFunctionPagePicture(int pictureId)
{
    Look look = Look::Base;
    std::vector<int> types;
    for (int t : kReportedTypes)
        if (usesPicture(t, pictureId, &look)) types.push_back(t);
    if (types.empty())
        for (int t = 0; t <= 50; ++t)
            if (usesPicture(t, pictureId, &look)) types.push_back(t);

    // Every cell of every type; function cells vote per id for their function and place.
    std::vector<KeyMapCellRow> cells;
    std::map<int, std::map<std::tuple<std::u16string, int, int>, int>> votes;
    std::map<std::tuple<std::u16string, int, int>, KeyMapCellRow> byChoice;
    for (int t : types) {
        for (const KeyMapCellRow& c : cellsOf(t)) {
            const bool function = keyMapPageOf(c.id) == 6 && c.hwCode > 0;
            if (!function) {
                if (t == types.front()) cells.push_back(c);
                continue;
            }
            const auto choice = std::make_tuple(std::u16string(c.english), c.rect.left, c.rect.top);
            ++votes[c.id][choice];
            byChoice.emplace(choice, c);
        }
    }
    for (const auto& [id, choices] : votes) {
        const auto best = std::max_element(choices.begin(), choices.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        cells.push_back(byChoice.at(best->first));
    }
    return drawPage(cells, 6, look);
}

PictureSet drawVirtualKeyboardSet()
{
    const QSize size(kVirtualPictureWidth, kVirtualPictureHeight);
    const QRect body(QPoint(2, 2), QPoint(size.width() - 3, size.height() - 3));
    // Shorter legends for the narrow keys of the navigation block and the numeric pad.
    static const std::map<std::u16string, const char*> kShort = {
        {u"PrtScreen", "PrtSc"}, {u"ScrollLock", "ScrLk"}, {u"Insert", "Ins"}, {u"Delete", "Del"},
        {u"PgDown", "PgDn"}, {u"NumLock", "Num"}, {u"KP/", "/"}, {u"KP*", "*"}, {u"KP-", "-"}, {u"KP+", "+"},
        {u"KP.", "."}, {u"KPEnter", "Enter"}, {u"BackSpace", "Back"}, {u"Caps Lock", "Caps"},
        {u"KP0", "0"}, {u"KP1", "1"}, {u"KP2", "2"}, {u"KP3", "3"}, {u"KP4", "4"}, {u"KP5", "5"}, {u"KP6", "6"},
        {u"KP7", "7"}, {u"KP8", "8"}, {u"KP9", "9"},
    };
    static const std::map<std::u16string, Symbol> kSymbols = {
        {u"Up", Symbol::ArrowUp}, {u"Down", Symbol::ArrowDown}, {u"Left", Symbol::ArrowLeft},
        {u"Right", Symbol::ArrowRight}, {u"Win", Symbol::Windows},
    };
    auto draw = [&](Look look) {
        QImage image = newPicture(size);
        QPainter p(&image);
        drawBody(p, body);
        drawHeader(p, body, 46);
        drawDeck(p, QRect(QPoint(20, 56), QPoint(913, 294)));
        drawField(p, toQRect(kVirtualStatusEdit));
        for (const VirtualCellRow& c : kVirtualCells) {
            if (c.isLabel) continue;
            const QRect r = toQRect(c.rect);
            if (c.id == kVirtualClose) {
                drawWindowButton(p, r, look, WindowButton::Close);
            } else if (c.id < 100) {
                drawButtonFace(p, r, look);
            } else {
                const std::u16string legend = c.english;
                auto symbol = kSymbols.find(legend);
                auto shortened = kShort.find(legend);
                if (symbol != kSymbols.end())
                    drawKeyCapSymbol(p, r, look, symbol->second);
                else
                    drawKeyCap(p, r, look,
                               shortened != kShort.end() ? QString::fromUtf8(shortened->second)
                                                         : QString::fromStdU16String(legend),
                               QString());
            }
        }
        p.end();
        finish(image, body, kKeyBlue);
        return image;
    };
    return {draw(Look::Base), draw(Look::Hover), draw(Look::Selected)};
}

}  // namespace skin
