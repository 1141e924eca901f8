// The main window's buttons, labels and info-text place, and the builder that orders them with the key rows.
#include "MainLayout.h"

#include <iterator>

namespace {

enum class Frame { Narrow, Wide };

// Layout82 and Layout68 share the narrow frame; the other three families the wide one.
Frame frameOf(LayoutFamily family)
{
    return family == LayoutFamily::Layout82 || family == LayoutFamily::Layout68 ? Frame::Narrow : Frame::Wide;
}

// Command, window and layer buttons: id, rectangle in the narrow frame, rectangle in the wide frame.
struct ButtonRow {
    int id;
    CellRect narrow;
    CellRect wide;
};

const ButtonRow kButtons[] = {
    {85, {880, 92, 1007, 128}, {855, 92, 950, 128}},     // language
    {86, {668, 92, 758, 128}, {750, 92, 845, 128}},      // read the press counters
    {87, {940, 20, 965, 50}, {1167, 20, 1192, 50}},      // help
    {88, {913, 20, 938, 50}, {1140, 20, 1165, 50}},      // minimise to the tray
    {89, {967, 20, 992, 50}, {1194, 20, 1219, 50}},      // exit
    {90, {40, 92, 130, 128}, {15, 92, 110, 128}},        // save a profile
    {91, {147, 92, 237, 128}, {120, 92, 215, 128}},      // open a profile
    {92, {251, 92, 341, 128}, {225, 92, 325, 128}},      // factory defaults
    {93, {355, 92, 445, 128}, {330, 92, 430, 128}},      // write the keys
    {94, {460, 92, 550, 128}, {435, 92, 535, 128}},      // backlight settings
    {95, {564, 92, 654, 128}, {540, 92, 635, 128}},      // read keys and lights
    {96, {773, 92, 864, 128}, {645, 92, 737, 128}},      // firmware update
    {97, {60, 185, 105, 237}, {1113, 80, 1163, 135}},    // top layer / Fn layer
};

// Order of the buttons in the cell array.
const int kButtonOrder[] = {85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97};
const int kButtonOrder99[] = {87, 88, 89, 85, 86, 90, 91, 92, 93, 94, 95, 96, 97};

// Labels in the order of the cell array: id and captions under "KOREA", "zh-CN", "en-US".
struct LabelText {
    int id;
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
};

const LabelText kLabelTexts[] = {
    {65, u"English", u"한글", u"简体中文"},  // the language a click on 85 switches to
    {67, u"입력횟수기록", u"读取计数", u"ReadCounter"},
    {70, u"저장", u"保存配置", u"Save"},
    {71, u"열기", u"打开配置", u"Open"},
    {72, u"초기화", u"恢复默认", u"Default"},
    {73, u"설정적용", u"写入按键", u"WriteKeys"},
    {74, u"LED설정", u"设置背光", u"LightSet"},
    {75, u"불러오기", u"读取配置", u"ReadAll"},
    {76, u"펌웨어", u"固件升级", u"Update"},
    {77, u"기본키 설정", u"顶层", u"TopLayer"},
    {78, u"FN조합키 설정", u"Fn组合层", u"FnLayer"},
    {55, u"키 조합", u"组合键", u"Combo"},
    {56, u"매크로", u"宏定义键", u"Macro"},
    {57, u"애뮬레이터", u"模拟击键", u"Emulation"},
    {58, u"멀티미디어", u"多媒体键", u"Multimedia"},
    {59, u"마우스", u"鼠标键", u"Mouse"},
    {60, u"기타", u"操控键", u"Function"},
    {61, u"전원", u"电源键", u"Power"},
};

// Button texts and layer labels: id, narrow frame, wide frame.
const ButtonRow kLabelRects[] = {
    {65, {880, 101, 1005, 130}, {855, 101, 950, 130}},
    {67, {668, 101, 758, 130}, {750, 101, 845, 130}},
    {70, {40, 101, 130, 130}, {18, 101, 110, 130}},
    {71, {147, 101, 237, 130}, {124, 101, 215, 130}},
    {72, {251, 101, 341, 130}, {225, 101, 325, 130}},
    {73, {355, 101, 445, 130}, {330, 101, 430, 130}},
    {74, {460, 101, 550, 130}, {435, 101, 535, 130}},
    {75, {564, 101, 654, 130}, {540, 101, 635, 130}},
    {76, {772, 101, 864, 130}, {645, 101, 735, 130}},
    {77, {50, 167, 115, 187}, {1165, 88, 1225, 108}},
    {78, {45, 240, 125, 260}, {1165, 113, 1225, 133}},
};

// Legend labels 55-61 (colour-bar names), 70 x 20 each: top, bottom and the left edges of 55..61.
struct LegendRow {
    LayoutFamily family;
    int top;
    int bottom;
    int lefts[7];
};

const LegendRow kLegends[] = {
    {LayoutFamily::Layout82, 483, 503, {286, 381, 476, 574, 666, 763, 864}},
    {LayoutFamily::Layout68, 483, 503, {208, 312, 408, 516, 626, 740, 860}},
    {LayoutFamily::Layout108, 483, 503, {336, 431, 526, 624, 716, 813, 914}},
    {LayoutFamily::Layout87, 483, 503, {336, 431, 526, 624, 716, 813, 914}},
    {LayoutFamily::Layout99, 506, 526, {336, 431, 526, 624, 716, 813, 914}},
};
constexpr int kLegendWidth = 70;

// The info-text edit control, unscaled.
struct EditRow {
    LayoutFamily family;
    CellRect rect;
};

const EditRow kInfoEdits[] = {
    {LayoutFamily::Layout82, {47, 506, 960, 650}},
    {LayoutFamily::Layout68, {47, 506, 960, 650}},
    {LayoutFamily::Layout108, {27, 506, 960, 650}},
    {LayoutFamily::Layout87, {27, 506, 960, 650}},
    {LayoutFamily::Layout99, {27, 530, 1250, 655}},
};

// Keyboards without a backlight button.
const int kNoBacklightTypes[] = {2, 3, 5, 12, 13, 15, 22, 23, 25, 26, 32, 33, 42, 43};

// Cells that move into the backlight button's place in those keyboards: the buttons right of it move one place
// left (Layout99: those left of it one place right).
enum class VariantGroup { Narrow, Wide108And87, Wide99 };

struct VariantMove {
    VariantGroup group;
    int id;
    CellRect rect;
};

const VariantMove kVariantMoves[] = {
    {VariantGroup::Narrow, 95, {460, 92, 550, 128}},
    {VariantGroup::Narrow, 86, {564, 92, 654, 128}},
    {VariantGroup::Narrow, 96, {668, 92, 758, 128}},
    {VariantGroup::Narrow, 85, {773, 92, 864, 128}},
    {VariantGroup::Narrow, 75, {460, 101, 550, 130}},
    {VariantGroup::Narrow, 67, {564, 101, 654, 130}},
    {VariantGroup::Narrow, 76, {667, 101, 758, 130}},
    {VariantGroup::Narrow, 65, {772, 101, 864, 130}},
    {VariantGroup::Wide108And87, 95, {435, 92, 535, 128}},
    {VariantGroup::Wide108And87, 96, {540, 92, 635, 128}},
    {VariantGroup::Wide108And87, 86, {645, 92, 737, 128}},
    {VariantGroup::Wide108And87, 85, {750, 92, 845, 128}},
    {VariantGroup::Wide108And87, 75, {435, 101, 535, 130}},
    {VariantGroup::Wide108And87, 76, {540, 101, 635, 130}},
    {VariantGroup::Wide108And87, 67, {650, 101, 735, 130}},
    {VariantGroup::Wide108And87, 65, {750, 101, 845, 130}},
    {VariantGroup::Wide99, 90, {120, 92, 215, 128}},
    {VariantGroup::Wide99, 91, {225, 92, 325, 128}},
    {VariantGroup::Wide99, 92, {330, 92, 430, 128}},
    {VariantGroup::Wide99, 93, {435, 92, 535, 128}},
    {VariantGroup::Wide99, 70, {124, 101, 215, 130}},
    {VariantGroup::Wide99, 71, {225, 101, 325, 130}},
    {VariantGroup::Wide99, 72, {330, 101, 430, 130}},
    {VariantGroup::Wide99, 73, {435, 101, 535, 130}},
};

constexpr int kBacklightButton = 94;
constexpr int kBacklightLabel = 74;

VariantGroup variantGroupOf(LayoutFamily family)
{
    if (family == LayoutFamily::Layout99) return VariantGroup::Wide99;
    return frameOf(family) == Frame::Narrow ? VariantGroup::Narrow : VariantGroup::Wide108And87;
}

// The rectangle of a button or label of the frame, with the variant's move applied.
CellRect placeOf(const ButtonRow* rows, size_t count, int id, LayoutFamily family, bool variant)
{
    if (variant) {
        const VariantGroup group = variantGroupOf(family);
        for (const VariantMove& m : kVariantMoves)
            if (m.group == group && m.id == id) return m.rect;
    }
    for (size_t i = 0; i < count; ++i)
        if (rows[i].id == id) return frameOf(family) == Frame::Narrow ? rows[i].narrow : rows[i].wide;
    return CellRect{-1, -1, -1, -1};
}

}  // namespace

LayoutFamily layoutFamilyOf(int deviceType)
{
    if (deviceType <= 9) return LayoutFamily::Layout82;
    if (deviceType <= 19) return LayoutFamily::Layout108;
    if (deviceType <= 29) return LayoutFamily::Layout87;
    if (deviceType <= 39) return LayoutFamily::Layout68;
    if (deviceType <= 49) return LayoutFamily::Layout99;
    return LayoutFamily::None;
}

int keyCountOf(LayoutFamily family)
{
    return keyRowsOf(family).count;
}

KeyTable keyRowsOf(LayoutFamily family)
{
    switch (family) {
    case LayoutFamily::Layout82: return {kLayout82Keys, int(std::size(kLayout82Keys))};
    case LayoutFamily::Layout108: return {kLayout108Keys, int(std::size(kLayout108Keys))};
    case LayoutFamily::Layout87: return {kLayout87Keys, int(std::size(kLayout87Keys))};
    case LayoutFamily::Layout68: return {kLayout68Keys, int(std::size(kLayout68Keys))};
    case LayoutFamily::Layout99: return {kLayout99Keys, int(std::size(kLayout99Keys))};
    case LayoutFamily::None: break;
    }
    return {nullptr, 0};
}

bool hasBacklightButton(int deviceType)
{
    for (int type : kNoBacklightTypes)
        if (type == deviceType) return false;
    return true;
}

bool buildMainLayout(int deviceType, MainLayout& out)
{
    out = MainLayout();
    const LayoutFamily family = layoutFamilyOf(deviceType);
    if (family == LayoutFamily::None) return false;
    out.family = family;
    const bool variant = !hasBacklightButton(deviceType);
    const bool is99 = family == LayoutFamily::Layout99;
    int index = 0;

    // Buttons. Without the backlight button Layout99 packs its buttons; the other families leave its index empty.
    for (int id : is99 ? kButtonOrder99 : kButtonOrder) {
        if (variant && id == kBacklightButton) {
            if (!is99) ++index;
            continue;
        }
        MainCell& c = out.cells[index++];
        c.id = id;
        c.rect = placeOf(kButtons, std::size(kButtons), id, family, variant);
    }

    const KeyTable keys = keyRowsOf(family);
    for (int k = 0; k < keys.count; ++k) {
        const KeyRow& row = keys.rows[k];
        MainCell& c = out.cells[index++];
        c.id = 99 + row.keyId;
        c.keyId = row.keyId;
        c.rect = row.rect;
        c.captionKorea = is99 ? u" " : row.caption;
        c.captionChinese = row.caption;
        c.captionEnglish = row.caption;
    }

    const LegendRow* legend = nullptr;
    for (const LegendRow& row : kLegends)
        if (row.family == family) legend = &row;
    for (const LabelText& text : kLabelTexts) {
        if (variant && text.id == kBacklightLabel) continue;
        MainCell& c = out.cells[index++];
        c.id = text.id;
        c.isLabel = true;
        c.captionKorea = text.korea;
        c.captionChinese = text.chinese;
        c.captionEnglish = text.english;
        if (text.id >= 55 && text.id <= 61) {
            const int left = legend->lefts[text.id - 55];
            c.rect = {left, legend->top, left + kLegendWidth, legend->bottom};
            c.textFormat = kFormatLeft;
            c.fontSize = 13;
        } else {
            c.rect = placeOf(kLabelRects, std::size(kLabelRects), text.id, family, variant);
        }
        if (text.id == 77 || text.id == 78) {
            c.textColor = kCaptionColor;
            c.selectedTextColor = kLayerSelectedColor;
            if (frameOf(family) == Frame::Wide) c.textFormat = kFormatLeft;
        }
    }

    for (const EditRow& row : kInfoEdits)
        if (row.family == family) out.infoEdit = row.rect;
    out.editShiftAfterScale = is99 ? 1 : 0;
    return true;
}

int findMainCell(const MainLayout& layout, int id)
{
    for (int i = 0; i < kMainCellCount; ++i)
        if (layout.cells[i].id == id) return i;
    return -1;
}
