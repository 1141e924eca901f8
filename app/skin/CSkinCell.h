#pragma once
// One clickable or drawn area of a skinned dialog: a rectangle of the dialog's picture with an id,
// captions and tips by language, and its looks.
#include <afxwin.h>

#include <cstdint>
#include <map>
#include <string>

class CSkinCell {
public:
    // The text under a language key ("KOREA", "zh-CN", "en-US"); empty when the cell has none for it.
    CString caption(const std::string& language) const;
    CString tip(const std::string& language) const;
    // In use: ids of 0 or less are ignored by hit testing, clicks and painting.
    bool inUse() const { return m_id > 0; }

    int32_t m_id = -1;
    // The default entries under "en" match no language key, so a cell without captions shows no text.
    std::map<std::string, CString> m_caption{{"en", CString(u"Unused")}};
    std::map<std::string, CString> m_tip{{"en", CString(u"Unused")}};
    CRect m_rect{-1, -1, -1, -1};
    COLORREF m_textColor = 0xC8C8C8;
    COLORREF m_selectedTextColor = 0xC8C8C8;
    int32_t m_keyId = -1;
    int32_t m_hwCode = -1;
    bool m_selected = false;
    bool m_isLabel = false;
    bool m_drawText = false;
    bool m_visible = true;
    bool m_hover = false;
    uint32_t m_textFormat = DT_CENTER;
    int32_t m_fontSize = 13;
};
