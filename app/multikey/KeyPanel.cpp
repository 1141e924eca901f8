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

constexpr COLORREF kLabelColor = RGB(200, 200, 200);
constexpr int kFrame = 2;

int32_t truncate(long double v) { return static_cast<int32_t>(v); }

// A marked cell and the button under the mouse show their look from the second picture; keys never hover and
// labels never show a look.
bool showsLook(const CSkinCell& c, CPoint mousePoint)
{
    if (c.m_selected) return true;
    return !c.m_isLabel && c.m_id < kFirstKeyCellId && c.m_rect.PtInRect(mousePoint);
}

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

void CopyPanelCells(const MainCell* from, CSkinCell* to, int count)
{
    for (int i = 0; i < count; ++i) {
        const MainCell& f = from[i];
        CSkinCell& c = to[i];
        c.m_id = f.id;
        c.m_rect = CRect(f.rect.left, f.rect.top, f.rect.right, f.rect.bottom);
        c.m_keyId = f.keyId;
        c.m_isLabel = f.isLabel;
        if (f.captionKorea) c.m_caption["KOREA"] = CString(f.captionKorea);
        if (f.captionChinese) c.m_caption["zh-CN"] = CString(f.captionChinese);
        if (f.captionEnglish) c.m_caption["en-US"] = CString(f.captionEnglish);
        c.m_fontSize = f.fontSize;
    }
}

void PaintKeyPanel(CDC& dc, const CSkinCell* cells, int count, const SkinPictureSet& pictures, float scale,
                   CPoint mousePoint, const std::string& language, const KeyColorTable& colors)
{
    BITMAP bm{};
    if (!pictures.m_base.m_hObject || !pictures.m_base.GetBitmap(&bm)) return;
    const int W = bm.bmWidth, H = bm.bmHeight;
    CDC memory, picture;
    memory.CreateCompatibleDC(&dc);
    picture.CreateCompatibleDC(&dc);
    CBitmap frame;
    frame.CreateCompatibleBitmap(&dc, W, H);
    CBitmap* oldFrame = memory.SelectObject(&frame);
    CBitmap* oldPicture = picture.SelectObject(const_cast<CBitmap*>(&pictures.m_base));
    memory.BitBlt(0, 0, W, H, &picture, 0, 0, SRCCOPY);

    if (pictures.m_hover.m_hObject) {
        picture.SelectObject(const_cast<CBitmap*>(&pictures.m_hover));
        for (int i = 0; i < count; ++i) {
            const CSkinCell& c = cells[i];
            if (!c.inUse() || !showsLook(c, mousePoint)) continue;
            const CRect a = SkinPictureRect(c.m_rect, scale);
            memory.BitBlt(a.left, a.top, a.Width(), a.Height(), &picture, a.left, a.top, SRCCOPY);
        }
    }

    dc.SetStretchBltMode(HALFTONE);
    const long double s = scale;
    dc.StretchBlt(0, 0, truncate(W * s), truncate(H * s), &memory, 0, 0, W, H, SRCCOPY);
    picture.SelectObject(oldPicture);
    memory.SelectObject(oldFrame);

    // Frames and captions at window resolution: a frame stays 2 pixels wide at every scale.
    for (int i = 0; i < count; ++i) {
        const CSkinCell& c = cells[i];
        if (!c.inUse()) continue;
        if (c.m_keyId > 0 && c.m_keyId < kKeyColorEntries) drawFrame(dc, c.m_rect, KeyColorRef(colors[c.m_keyId]));
        if (!c.m_isLabel) continue;
        const CString text = c.caption(language);
        if (text.IsEmpty()) continue;
        CFont* font = SkinFont(c.m_fontSize);
        CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
        dc.SetTextColor(kLabelColor);
        dc.SetBkMode(TRANSPARENT);
        CRect r = c.m_rect;
        dc.DrawText(text, &r, DT_CENTER);
        if (oldFont) dc.SelectObject(oldFont);
    }
}
