// The backlight panel's cells: the 16 UI cells every family begins with, at each family's rectangles, then the
// family's keys.
#include "PanelLayout.h"

namespace {

// The UI cells, the same in every family: index, id, kind and captions ("KOREA", "zh-CN", "en-US"). The
// buttons' captions are never drawn (the faces are in the picture); the labels carry what the user reads.
struct PanelUiCell {
    int index;
    int id;
    bool isLabel;
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
};

constexpr PanelUiCell kUiCells[kBacklightUiCellCount] = {
    {0, kBacklightClose, false, u"", u"", u""},
    {1, kBacklightRead, false, u"Read", u"读取背光", u"Read"},
    {2, kBacklightDefault, false, u"Default", u"恢复默认", u"Default"},
    {3, kBacklightWrite, false, u"Write", u"写入背光", u"Write"},
    {4, kBacklightCancel, false, u"Cancel", u"取消", u"Cancel"},
    {5, kBacklightOk, false, u"OK", u"确定", u"OK"},
    {6, kBacklightSetAll, false, u"Set All", u"全域设置", u"Set All"},
    {7, kBacklightMultiKey, false, u"MultiKey", u"多键设置", u"MultiKey"},
    {8, kBacklightClose, true, u"배경색 설정", u"背光设置面板", u"BackLight Settings"},
    {9, kBacklightRead, true, u"불러오기", u"读取背光", u"Read"},
    {10, kBacklightDefault, true, u"초기화", u"恢复默认", u"Default"},
    {11, kBacklightWrite, true, u"배색적용", u"写入背光", u"Write"},
    {12, kBacklightCancel, true, u"취소", u"取消", u"Cancel"},
    {13, kBacklightOk, true, u"확인", u"确定", u"OK"},
    {14, kBacklightSetAll, true, u"전체키 설정", u"全域设置", u"Set All"},
    {15, kBacklightMultiKey, true, u"멀티키 설정", u"多键设置", u"Multi Key"},
};

// The UI cells' rectangles: index, id, then the rectangle in the 87-, 68- and 99-key families. The 82-key
// family places them as the 68-key one, the 108-key family as the 87-key one.
struct PanelUiRects {
    int index;
    int id;
    CellRect layout87;
    CellRect layout68;
    CellRect layout99;
};

constexpr PanelUiRects kUiRects[kBacklightUiCellCount] = {
    {0, 88, {1218, 12, 1238, 37}, {818, 12, 838, 32}, {1218, 12, 1238, 37}},
    {1, 89, {516, 420, 601, 454}, {388, 420, 473, 454}, {359, 420, 444, 454}},
    {2, 90, {223, 420, 308, 454}, {73, 420, 158, 454}, {66, 420, 151, 454}},
    {3, 91, {614, 420, 699, 454}, {493, 420, 578, 454}, {457, 420, 542, 454}},
    {4, 92, {809, 420, 894, 454}, {703, 420, 788, 454}, {652, 420, 737, 454}},
    {5, 94, {712, 420, 797, 454}, {598, 420, 683, 454}, {555, 420, 640, 454}},
    {6, 95, {321, 420, 406, 454}, {178, 420, 263, 454}, {164, 420, 249, 454}},
    {7, 97, {419, 420, 504, 454}, {283, 420, 368, 454}, {262, 420, 347, 454}},
    {8, 88, {550, 13, 702, 45}, {350, 13, 502, 45}, {550, 13, 702, 45}},
    {9, 89, {521, 428, 603, 454}, {393, 428, 475, 454}, {364, 428, 446, 454}},
    {10, 90, {228, 428, 310, 454}, {78, 428, 160, 454}, {71, 428, 153, 454}},
    {11, 91, {619, 428, 701, 454}, {498, 428, 580, 454}, {462, 428, 544, 454}},
    {12, 92, {814, 428, 896, 454}, {708, 428, 790, 454}, {657, 428, 739, 454}},
    {13, 94, {717, 428, 799, 454}, {603, 428, 685, 454}, {560, 428, 642, 454}},
    {14, 95, {326, 428, 408, 454}, {183, 428, 265, 454}, {169, 428, 251, 454}},
    {15, 97, {424, 428, 506, 454}, {288, 428, 370, 454}, {267, 428, 349, 454}},
};

// Both tables name the cells in index order with the same ids.
constexpr bool tablesAgree()
{
    for (int i = 0; i < kBacklightUiCellCount; ++i)
        if (kUiCells[i].index != i || kUiRects[i].index != i || kUiCells[i].id != kUiRects[i].id) return false;
    return true;
}
static_assert(tablesAgree(), "the UI cell tables disagree");

const CellRect& uiRectOf(const PanelUiRects& row, LayoutFamily family)
{
    switch (family) {
    case LayoutFamily::Layout82:
    case LayoutFamily::Layout68: return row.layout68;
    case LayoutFamily::Layout99: return row.layout99;
    default: return row.layout87;
    }
}

// The 82- and 108-key families also give their buttons and keys captions (a key's name in all three
// languages); the others leave them the defaults.
bool writesAllCaptions(LayoutFamily family)
{
    return family == LayoutFamily::Layout82 || family == LayoutFamily::Layout108;
}

}  // namespace

PanelKeyTable panelKeyRowsOf(LayoutFamily family)
{
    switch (family) {
    case LayoutFamily::Layout82: return {kLayout82PanelKeys, 82};
    case LayoutFamily::Layout108: return {kLayout108PanelKeys, 108};
    case LayoutFamily::Layout87: return {kLayout87PanelKeys, 87};
    case LayoutFamily::Layout68: return {kLayout68PanelKeys, 68};
    case LayoutFamily::Layout99: return {kLayout99PanelKeys, 99};
    case LayoutFamily::None: break;
    }
    return {nullptr, 0};
}

bool buildBacklightPanel(int deviceType, BacklightCells& out)
{
    out.fill(MainCell());
    const LayoutFamily family = layoutFamilyOf(deviceType);
    if (family == LayoutFamily::None) return false;
    const bool allCaptions = writesAllCaptions(family);

    for (const PanelUiCell& row : kUiCells) {
        MainCell& c = out[row.index];
        c.id = row.id;
        c.isLabel = row.isLabel;
        if (row.isLabel || allCaptions) {
            c.captionKorea = row.korea;
            c.captionChinese = row.chinese;
            c.captionEnglish = row.english;
        }
    }
    for (const PanelUiRects& row : kUiRects) out[row.index].rect = uiRectOf(row, family);

    const PanelKeyTable keys = panelKeyRowsOf(family);
    const KeyTable names = keyRowsOf(family);
    for (int k = 0; k < keys.count; ++k) {
        MainCell& c = out[kBacklightUiCellCount + k];
        c.id = kPanelKeyCellBase + keys.rows[k].keyId;
        c.keyId = keys.rows[k].keyId;
        c.rect = keys.rows[k].rect;
        if (allCaptions && k < names.count)
            c.captionKorea = c.captionChinese = c.captionEnglish = names.rows[k].caption;
    }
    return true;
}
