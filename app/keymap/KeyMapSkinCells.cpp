#include "KeyMapSkinCells.h"

void applyKeyMapCell(CSkinCell& c, const KeyMapCellRow& r)
{
    c.m_id = r.id;
    c.m_rect = CRect(r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);
    c.m_isLabel = r.kind == KeyMapCellKind::Label;
    c.m_drawText = r.kind == KeyMapCellKind::Row;
    c.m_textFormat = r.textFormat;
    c.m_fontSize = r.fontSize;
    c.m_visible = r.visible;
    c.m_textColor = r.textColor;
    c.m_selectedTextColor = r.selectedTextColor;
    c.m_selected = r.selected;
    c.m_hwCode = r.hwCode;
    if (!r.korea) return;
    auto& texts = r.isTip() ? c.m_tip : c.m_caption;
    texts["KOREA"] = r.korea;
    texts["zh-CN"] = r.chinese;
    texts["en-US"] = r.english;
}

int fillKeyMapCells(CSkinCell (&cells)[kKeyMapCellCount], int deviceType)
{
    KeyMapCellRow rows[kKeyMapCellCount]{};
    const int n = buildKeyMapCells(deviceType, rows);
    for (int i = 0; i < n; ++i) applyKeyMapCell(cells[i], rows[i]);
    return n;
}

bool keyMapCellHasFace(const CSkinCell& c)
{
    const KeyMapCellKind kind = c.m_isLabel ? KeyMapCellKind::Label
                                : c.m_drawText ? KeyMapCellKind::Row
                                               : KeyMapCellKind::Button;
    const KeyMapCellLook look = keyMapCellLook(c.m_id, kind, c.m_hwCode);
    return c.inUse() && (look == KeyMapCellLook::Face || look == KeyMapCellLook::Tab);
}
