#include "SkinDialog.h"

#include "CKeyboardModel.h"
#include "MainLayout.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CSkinDialog, CDialogEx)
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONUP()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr int kFontCount = 50;
CFont* g_fonts = nullptr;
int g_fontCount = 0;
HBRUSH g_editBrush = nullptr;

// The conversion to an integer toward zero, of a product taken in extended precision.
int32_t truncate(long double v) { return static_cast<int32_t>(v); }

// Picture rows composed beyond those under the invalid part: more than the stretch's filters reach.
constexpr int kComposeMargin = 6;

// The frame a paint composes in, kept from paint to paint (a new one costs a fill of the whole picture):
// one per picture size, a few sizes at most. Rows a paint does not compose keep older pixels that the
// stretch does not read.
HBITMAP frame_of_size(CDC& dc, int width, int height)
{
    struct Kept {
        int width = 0, height = 0;
        HBITMAP bitmap = nullptr;
    };
    static Kept kept[4];
    static int next = 0;
    for (const Kept& k : kept)
        if (k.bitmap && k.width == width && k.height == height) return k.bitmap;
    Kept& k = kept[next];
    next = (next + 1) % 4;
    if (k.bitmap) ::DeleteObject(k.bitmap);
    k = Kept{width, height, ::CreateCompatibleBitmap(dc.m_hDC, width, height)};
    return k.bitmap;
}

bool default_filter(const CSkinCell& c, const SkinCellFilter& filter)
{
    if (!c.inUse() || c.m_isLabel) return false;
    return !filter || filter(c);
}

}  // namespace

void SkinSetFonts(CFont* fonts, int count)
{
    g_fonts = fonts;
    g_fontCount = std::min(count, kFontCount);
}

CFont* SkinFont(int index)
{
    if (!g_fonts || g_fontCount <= 0) return nullptr;
    // A scaled caption height can pass the last font (13 * 4 + 1 = 53): the largest one draws it.
    index = std::max(0, std::min(index, g_fontCount - 1));
    return &g_fonts[index];
}

int SkinCaptionFontSize(CDC& dc, const CString& text, const CRect& cell, UINT format, int size)
{
    size = std::max(1, std::min(size, kFontCount - 1));
    for (; size > 1; --size) {
        CFont* font = SkinFont(size);
        if (!font) break;
        CFont* old = dc.SelectObject(font);
        CRect need(0, 0, cell.Width(), 0);
        dc.DrawText(text, &need, format | DT_CALCRECT);
        if (old) dc.SelectObject(old);
        if (need.Width() <= cell.Width() && need.Height() <= cell.Height()) break;
    }
    return size;
}

void SkinSetEditBrush(HBRUSH brush) { g_editBrush = brush; }
HBRUSH SkinEditBrush() { return g_editBrush; }

void SkinCellsFromLayout(const MainCell* from, CSkinCell* to, int count)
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
        c.m_textFormat = f.textFormat;
        c.m_textColor = f.textColor;
        c.m_selectedTextColor = f.selectedTextColor;
        c.m_fontSize = f.fontSize;
    }
}

float SkinScaleFactor(int screenHeight)
{
    const float r = static_cast<float>(static_cast<double>(screenHeight) / 1080.0);
    if (r < 1.0f) return 1.0f;
    static const float kSteps[] = {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f};
    for (float step : kSteps)
        if (r <= step) return step;
    return r;
}

void SkinScaleCells(CSkinCell* cells, int count, float scale, SkinCaptionScaling captions, SkinRectScaling rects)
{
    const long double s = scale;
    for (int i = 0; i < count; ++i) {
        CSkinCell& c = cells[i];
        bool scaleCaption = (captions == SkinCaptionScaling::Labels && c.m_isLabel) ||
                            (captions == SkinCaptionScaling::LabelsPlusOne && c.m_isLabel) ||
                            (captions == SkinCaptionScaling::LabelsAndDrawText && (c.m_isLabel || c.m_drawText));
        if (scaleCaption)
            c.m_fontSize = truncate(c.m_fontSize * s + (captions == SkinCaptionScaling::LabelsPlusOne ? 1 : 0));
        if (rects == SkinRectScaling::WidenButLabels && c.m_isLabel) continue;
        int extra = rects == SkinRectScaling::WidenButLabels ? 1 : 0;
        c.m_rect.left = truncate(c.m_rect.left * s);
        c.m_rect.right = truncate(c.m_rect.right * s) + extra;
        c.m_rect.top = truncate(c.m_rect.top * s);
        c.m_rect.bottom = truncate(c.m_rect.bottom * s) + extra;
    }
}

LRESULT SkinHitTest(CSkinCell* cells, int count, CPoint p, CSize size, std::vector<int>* changed,
                    const SkinCellFilter& filter)
{
    bool hit = false;
    for (int i = 0; i < count; ++i) {
        CSkinCell& c = cells[i];
        if (!default_filter(c, filter)) continue;
        if (c.m_rect.PtInRect(p)) {
            hit = true;
            if (!c.m_hover) {
                c.m_hover = true;
                if (changed) changed->push_back(i);
            }
        } else if (c.m_hover) {
            c.m_hover = false;
            if (changed) changed->push_back(i);
        }
    }
    if (hit) return HTCLIENT;
    // Outside the cells the picture drags the window; the last 5 pixels on the right and bottom resize it.
    bool right = p.x > size.cx - 6, bottom = p.y > size.cy - 6;
    if (right && bottom) return HTBOTTOMRIGHT;
    if (right) return HTRIGHT;
    if (bottom) return HTBOTTOM;
    return HTCAPTION;
}

int SkinFindCell(const CSkinCell* cells, int count, CPoint p, const SkinCellFilter& filter)
{
    for (int i = 0; i < count; ++i)
        if (default_filter(cells[i], filter) && cells[i].m_rect.PtInRect(p)) return i;
    return -1;
}

CRect SkinPictureRect(const CRect& r, float scale)
{
    const long double s = scale;
    int x = truncate(r.left / s), y = truncate(r.top / s);
    int w = truncate((r.right - r.left) / s), h = truncate((r.bottom - r.top) / s);
    return CRect(x, y, x + w, y + h);
}

CRect SkinCaptionRect(const CSkinCell* cells, int count, int index, float scale, const SkinCellFilter& faces)
{
    const CSkinCell& label = cells[index];
    CRect space = label.m_rect;
    const CPoint centre = label.m_rect.CenterPoint();
    for (int j = 0; j < count; ++j) {
        const CSkinCell& b = cells[j];
        if (j == index || !(faces ? faces(b) : b.inUse() && !b.m_isLabel) || !b.m_rect.PtInRect(centre)) continue;
        // The border scales with the picture; a part of a pixel counts whole.
        const int border = static_cast<int>(std::ceil(kFaceBorder * static_cast<double>(scale)));
        CRect inside = b.m_rect;
        inside.DeflateRect(border, border);
        CRect both;
        if (both.IntersectRect(&space, &inside)) space = both;
        break;
    }
    return space;
}

void SkinPaint(CDC& dc, const CSkinCell* cells, int count, const SkinPictureSet& pictures, float scale,
               CPoint mousePoint, const std::string& language, const SkinPaintOptions& options)
{
    BITMAP bm{};
    if (!pictures.m_base.m_hObject || !pictures.m_base.GetBitmap(&bm)) return;
    const int W = bm.bmWidth, H = bm.bmHeight;
    const long double s = scale;
    // Only the part of the picture that reaches the invalid part is composed (with room for the smoothing's
    // footprint). The stretch below reads whole rows, but pixels outside that part reach only screen pixels
    // it does not draw.
    CRect box;
    if (dc.GetClipBox(&box) == NULLREGION) return;
    const int left = std::max(0, truncate(box.left / s) - kComposeMargin);
    const int right = std::min(W, truncate(box.right / s) + 1 + kComposeMargin);
    const int top = std::max(0, truncate(box.top / s) - kComposeMargin);
    const int bottom = std::min(H, truncate(box.bottom / s) + 1 + kComposeMargin);
    if (left >= right || top >= bottom) return;
    CDC memory, picture;
    memory.CreateCompatibleDC(&dc);
    picture.CreateCompatibleDC(&dc);
    CBitmap frame;
    frame.Attach(frame_of_size(dc, W, H));
    CBitmap* oldFrame = memory.SelectObject(&frame);
    CBitmap* oldPicture = picture.SelectObject(const_cast<CBitmap*>(&pictures.m_base));
    memory.BitBlt(left, top, right - left, bottom - top, &picture, left, top, SRCCOPY);

    for (int i = 0; i < count; ++i) {
        const CSkinCell& c = cells[i];
        if (!c.inUse()) continue;
        const CRect a = SkinPictureRect(c.m_rect, scale);
        if (a.bottom <= top || a.top >= bottom || a.right <= left || a.left >= right) continue;
        bool looks = options.showsLooks ? options.showsLooks(c) : !c.m_isLabel;
        const CBitmap* from = nullptr;
        // Under the mouse a selected cell keeps its selected look.
        if (looks && c.m_selected)
            from = options.selectedFromHover ? &pictures.m_hover : &pictures.m_selected;
        else if (looks && c.m_rect.PtInRect(mousePoint))
            from = &pictures.m_hover;
        if (from && from->m_hObject) {
            picture.SelectObject(const_cast<CBitmap*>(from));
            memory.BitBlt(a.left, a.top, a.Width(), a.Height(), &picture, a.left, a.top, SRCCOPY);
        }
        if (options.afterCellLook) options.afterCellLook(memory, c);
    }

    dc.SetStretchBltMode(HALFTONE);
    dc.StretchBlt(0, 0, truncate(W * s), truncate(H * s), &memory, 0, 0, W, H, SRCCOPY);
    picture.SelectObject(oldPicture);
    memory.SelectObject(oldFrame);
    frame.Detach();

    // Captions at screen resolution, after the stretch.
    for (int i = 0; i < count; ++i) {
        const CSkinCell& c = cells[i];
        bool draws = options.drawsCaption ? options.drawsCaption(c) : (c.inUse() && c.m_isLabel);
        if (!draws) continue;
        // A caption clipped to its cell draws nothing outside the invalid part's bounds.
        CRect meets;
        if (!(c.m_textFormat & DT_NOCLIP) && !meets.IntersectRect(&c.m_rect, &box)) continue;
        CString text = c.caption(language);
        if (text.IsEmpty()) continue;
        // On a button, inside its border.
        CRect r = c.m_isLabel ? SkinCaptionRect(cells, count, i, scale, options.faces) : c.m_rect;
        CFont* font = SkinFont(SkinCaptionFontSize(dc, text, r, c.m_textFormat, c.m_fontSize));
        CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
        dc.SetTextColor(c.m_selected ? c.m_selectedTextColor : c.m_textColor);
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(text, &r, c.m_textFormat);
        if (oldFont) dc.SelectObject(oldFont);
    }
}

CSkinDialog::CSkinDialog(UINT templateId, CWnd* parent, CSkinCell* cells, int cellCount, const Parameters& parameters)
    : CDialogEx(templateId, parent), m_cellArray(cells), m_cellCount(cellCount), m_parameters(parameters)
{
}

float CSkinDialog::scale() const { return theModel.m_uiScale > 0 ? theModel.m_uiScale : 1.0f; }

const std::string& CSkinDialog::language() const { return theModel.m_language; }

void CSkinDialog::SetUpWindow()
{
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_parameters.colorKey, 0, LWA_COLORKEY);
    BITMAP bm{};
    // A dialog without its picture keeps the size its template gave it.
    if (!pictures().m_base.m_hObject || !pictures().m_base.GetBitmap(&bm)) return;
    const double s = scale();
    const double W = bm.bmWidth, H = bm.bmHeight;
    int x = static_cast<int>((GetSystemMetrics(SM_CXSCREEN) - W * s) * 0.5);
    int y = static_cast<int>((GetSystemMetrics(SM_CYSCREEN) - H * s) * 0.5);
    MoveWindow(x, y, static_cast<int>(W * s), static_cast<int>(H * s), TRUE);
    if (m_parameters.centred) CenterWindow();
}

BOOL CSkinDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetUpWindow();
    BuildCells();
    SkinScaleCells(m_cellArray, m_cellCount, scale(), m_parameters.captions, m_parameters.rects);
    OnSkinInit();
    return TRUE;
}

LRESULT CSkinDialog::OnNcHitTest(CPoint point)
{
    ScreenToClient(&point);
    m_mousePoint = point;
    CRect client;
    GetClientRect(&client);
    std::vector<int> changed;
    LRESULT hit = SkinHitTest(m_cellArray, m_cellCount, point, client.Size(), &changed, cellFilter());
    // Only the cells whose hover look changed are painted again.
    for (int i : changed) InvalidateRect(&m_cellArray[i].m_rect, TRUE);
    return hit;
}

void CSkinDialog::OnLButtonUp(UINT flags, CPoint point)
{
    int i = SkinFindCell(m_cellArray, m_cellCount, point, cellFilter());
    if (i >= 0) OnCellClicked(i, m_cellArray[i].m_id);
    if (m_hWnd) CDialogEx::OnLButtonUp(flags, point);
}

void CSkinDialog::OnPaint()
{
    CPaintDC dc(this);
    SkinPaint(dc, m_cellArray, m_cellCount, pictures(), scale(), m_mousePoint, language(), paintOptions());
}

BOOL CSkinDialog::OnEraseBkgnd(CDC*) { return TRUE; }

HBRUSH CSkinDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (wnd && wnd->GetDlgCtrlID() == 1001 && SkinEditBrush()) {
        dc->SetTextColor(RGB(255, 111, 0));
        dc->SetBkColor(RGB(20, 20, 20));
        return SkinEditBrush();
    }
    return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}
