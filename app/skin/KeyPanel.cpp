#include "KeyPanel.h"

#include "PanelLayout.h"

namespace {

const SkinPictureSet* g_backlightPictures = nullptr;
const SkinPictureSet* g_multiKeyPictures = nullptr;

const SkinPictureSet& none()
{
    static const SkinPictureSet empty;
    return empty;
}

constexpr int kFrame = 2;

// A marked cell and the button under the mouse show their look; keys never hover and labels show one only when
// marked.
bool showsLook(const CSkinCell& c) { return c.m_selected || (!c.m_isLabel && c.m_id < kFirstKeyCellId); }

void drawFrame(CDC& dc, const CRect& r, COLORREF color)
{
    CPen pen(PS_SOLID, 1, color);
    CBrush brush(color);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.SetBkMode(TRANSPARENT);
    dc.Rectangle(r.left - kFrame, r.top - kFrame, r.left, r.bottom + kFrame);
    dc.Rectangle(r.right, r.top - kFrame, r.right + kFrame, r.bottom + kFrame);
    dc.Rectangle(r.left, r.top - kFrame, r.right, r.top);
    dc.Rectangle(r.left, r.bottom, r.right, r.bottom + kFrame);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

}  // namespace

void KeyPanelSetPictures(const SkinPictureSet* backlight, const SkinPictureSet* multiKey)
{
    g_backlightPictures = backlight;
    g_multiKeyPictures = multiKey;
}

const SkinPictureSet& BacklightPictures() { return g_backlightPictures ? *g_backlightPictures : none(); }

const SkinPictureSet& MultiKeyPictures() { return g_multiKeyPictures ? *g_multiKeyPictures : none(); }

COLORREF KeyColorRef(const int32_t rgb[3])
{
    return RGB(static_cast<BYTE>(rgb[0] & 0xFF), static_cast<BYTE>(rgb[1] & 0xFF), static_cast<BYTE>(rgb[2] & 0xFF));
}

void StoreKeyColor(COLORREF color, int32_t rgb[3])
{
    rgb[0] = GetRValue(color);
    rgb[1] = GetGValue(color);
    rgb[2] = GetBValue(color);
}

void PaintKeyPanel(CDC& dc, const CSkinCell* cells, int count, const SkinPictureSet& pictures, float scale,
                   CPoint mousePoint, const std::string& language, const KeyColorTable& colors)
{
    // Without its picture the panel draws nothing, frames included.
    BITMAP bm{};
    if (!pictures.m_base.m_hObject || !pictures.m_base.GetBitmap(&bm)) return;
    SkinPaintOptions options;
    options.showsLooks = showsLook;
    options.selectedFromHover = true;
    SkinPaint(dc, cells, count, pictures, scale, mousePoint, language, options);

    // Frames at window resolution: a frame stays 2 pixels wide at every scale. No label reaches a frame, so the
    // captions drawn before them are not covered.
    for (int i = 0; i < count; ++i) {
        const CSkinCell& c = cells[i];
        if (c.inUse() && c.m_keyId > 0 && c.m_keyId < kKeyColorEntries)
            drawFrame(dc, c.m_rect, KeyColorRef(colors[c.m_keyId]));
    }
}
