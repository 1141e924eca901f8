// The backlight panel's cells: the 16 UI cells every family begins with, at each family's rectangles, then the
// family's keys.
#include "PanelLayout.h"

namespace {

// Index, id, kind and captions ("KOREA", "zh-CN", "en-US") of the UI cells, the same in every family. The
// buttons' captions are never drawn (the faces are in the picture); the labels carry what the user reads.
struct PanelUiCell {
    int id;
    bool isLabel;
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
};

const PanelUiCell kUiCells[kBacklightUiCellCount] = {
    {kBacklightClose, false, u"", u"", u""},
    {kBacklightRead, false, u"Read", u"读取背光", u"Read"},
    {kBacklightDefault, false, u"Default", u"恢复默认", u"Default"},
    {kBacklightWrite, false, u"Write", u"写入背光", u"Write"},
    {kBacklightCancel, false, u"Cancel", u"取消", u"Cancel"},
    {kBacklightOk, false, u"OK", u"确定", u"OK"},
    {kBacklightSetAll, false, u"Set All", u"全域设置", u"Set All"},
    {kBacklightMultiKey, false, u"MultiKey", u"多键设置", u"MultiKey"},
    {kBacklightClose, true, u"배경색 설정", u"背光设置面板", u"BackLight Settings"},
    {kBacklightRead, true, u"불러오기", u"读取背光", u"Read"},
    {kBacklightDefault, true, u"초기화", u"恢复默认", u"Default"},
    {kBacklightWrite, true, u"배색적용", u"写入背光", u"Write"},
    {kBacklightCancel, true, u"취소", u"取消", u"Cancel"},
    {kBacklightOk, true, u"확인", u"确定", u"OK"},
    {kBacklightSetAll, true, u"전체키 설정", u"全域设置", u"Set All"},
    {kBacklightMultiKey, true, u"멀티키 설정", u"多键设置", u"Multi Key"},
};

// The UI cells' rectangles of one family, in the order of kUiCells. The 82- and 108-key families also give
// their buttons and keys captions (a key's name in all three languages); the others leave them the defaults.
struct PanelUiRects {
    LayoutFamily family;
    bool allCaptions;
    CellRect rects[kBacklightUiCellCount];
};

const PanelUiRects kUiRects[] = {
    {LayoutFamily::Layout82, true,
     {{818, 12, 838, 32}, {388, 420, 473, 454}, {73, 420, 158, 454}, {493, 420, 578, 454},
      {703, 420, 788, 454}, {598, 420, 683, 454}, {178, 420, 263, 454}, {283, 420, 368, 454},
      {350, 13, 502, 45}, {393, 428, 475, 454}, {78, 428, 160, 454}, {498, 428, 580, 454},
      {708, 428, 790, 454}, {603, 428, 685, 454}, {183, 428, 265, 454}, {288, 428, 370, 454}}},
    {LayoutFamily::Layout108, true,
     {{1218, 12, 1238, 37}, {516, 420, 601, 454}, {223, 420, 308, 454}, {614, 420, 699, 454},
      {809, 420, 894, 454}, {712, 420, 797, 454}, {321, 420, 406, 454}, {419, 420, 504, 454},
      {550, 13, 702, 45}, {521, 428, 603, 454}, {228, 428, 310, 454}, {619, 428, 701, 454},
      {814, 428, 896, 454}, {717, 428, 799, 454}, {326, 428, 408, 454}, {424, 428, 506, 454}}},
    {LayoutFamily::Layout87, false,
     {{1218, 12, 1238, 37}, {516, 420, 601, 454}, {223, 420, 308, 454}, {614, 420, 699, 454},
      {809, 420, 894, 454}, {712, 420, 797, 454}, {321, 420, 406, 454}, {419, 420, 504, 454},
      {550, 13, 702, 45}, {521, 428, 603, 454}, {228, 428, 310, 454}, {619, 428, 701, 454},
      {814, 428, 896, 454}, {717, 428, 799, 454}, {326, 428, 408, 454}, {424, 428, 506, 454}}},
    {LayoutFamily::Layout68, false,
     {{818, 12, 838, 32}, {388, 420, 473, 454}, {73, 420, 158, 454}, {493, 420, 578, 454},
      {703, 420, 788, 454}, {598, 420, 683, 454}, {178, 420, 263, 454}, {283, 420, 368, 454},
      {350, 13, 502, 45}, {393, 428, 475, 454}, {78, 428, 160, 454}, {498, 428, 580, 454},
      {708, 428, 790, 454}, {603, 428, 685, 454}, {183, 428, 265, 454}, {288, 428, 370, 454}}},
    {LayoutFamily::Layout99, false,
     {{1218, 12, 1238, 37}, {359, 420, 444, 454}, {66, 420, 151, 454}, {457, 420, 542, 454},
      {652, 420, 737, 454}, {555, 420, 640, 454}, {164, 420, 249, 454}, {262, 420, 347, 454},
      {550, 13, 702, 45}, {364, 428, 446, 454}, {71, 428, 153, 454}, {462, 428, 544, 454},
      {657, 428, 739, 454}, {560, 428, 642, 454}, {169, 428, 251, 454}, {267, 428, 349, 454}}},
};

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
    const PanelUiRects* ui = nullptr;
    for (const PanelUiRects& r : kUiRects)
        if (r.family == family) ui = &r;
    if (!ui) return false;

    for (int i = 0; i < kBacklightUiCellCount; ++i) {
        MainCell& c = out[i];
        const PanelUiCell& row = kUiCells[i];
        c.id = row.id;
        c.rect = ui->rects[i];
        c.isLabel = row.isLabel;
        if (row.isLabel || ui->allCaptions) {
            c.captionKorea = row.korea;
            c.captionChinese = row.chinese;
            c.captionEnglish = row.english;
        }
    }
    const PanelKeyTable keys = panelKeyRowsOf(family);
    const KeyTable names = keyRowsOf(family);
    for (int k = 0; k < keys.count; ++k) {
        MainCell& c = out[kBacklightUiCellCount + k];
        c.id = kPanelKeyCellBase + keys.rows[k].keyId;
        c.keyId = keys.rows[k].keyId;
        c.rect = keys.rows[k].rect;
        if (ui->allCaptions && k < names.count)
            c.captionKorea = c.captionChinese = c.captionEnglish = names.rows[k].caption;
    }
    return true;
}
