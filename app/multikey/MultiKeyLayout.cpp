// The multi-key colour dialog's cells.
#include "MultiKeyLayout.h"

namespace {

// Id, kind, rectangle in the 82-key family, rectangle in the other families, captions ("KOREA", "zh-CN",
// "en-US"; null: the cell keeps the default caption map).
struct MultiKeyUiCell {
    int id;
    bool isLabel;
    CellRect rect82;
    CellRect rectOthers;
    const char16_t* korea;
    const char16_t* chinese;
    const char16_t* english;
};

const MultiKeyUiCell kUiCells[kMultiKeyUiCellCount] = {
    {kMultiKeyClose, false, {815, 9, 848, 45}, {1205, 9, 1238, 45}, nullptr, nullptr, nullptr},
    {kMultiKeyColor, false, {350, 46, 502, 80}, {570, 46, 682, 80}, nullptr, nullptr, nullptr},
    {kMultiKeyClose, true, {350, 13, 502, 45}, {550, 13, 702, 45}, u"멀티키 설정 패널", u"多键设置面板", u"Set Multi Key"},
    {kMultiKeyColor, true, {355, 55, 502, 80}, {570, 53, 682, 80}, u"색상선택", u"设置", u"Set Color"},
};

}  // namespace

bool buildMultiKeyPanel(int deviceType, MultiKeyCells& out)
{
    out.fill(MainCell());
    const LayoutFamily family = layoutFamilyOf(deviceType);
    if (family == LayoutFamily::None) return false;

    for (int i = 0; i < kMultiKeyUiCellCount; ++i) {
        MainCell& c = out[i];
        const MultiKeyUiCell& row = kUiCells[i];
        c.id = row.id;
        c.isLabel = row.isLabel;
        c.rect = family == LayoutFamily::Layout82 ? row.rect82 : row.rectOthers;
        c.captionKorea = row.korea;
        c.captionChinese = row.chinese;
        c.captionEnglish = row.english;
    }
    const PanelKeyTable keys = panelKeyRowsOf(family);
    for (int k = 0; k < keys.count; ++k) {
        MainCell& c = out[kMultiKeyUiCellCount + k];
        c.id = kPanelKeyCellBase + keys.rows[k].keyId;
        c.keyId = keys.rows[k].keyId;
        c.rect = keys.rows[k].rect;
    }
    return true;
}
