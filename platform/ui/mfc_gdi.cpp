// Device-context and GDI-object wrappers.
#include <afxwin.h>

#include <map>
#include <memory>

namespace {

// Wrappers of handles owned elsewhere, one per handle and kind, kept for the thread's life as MFC keeps
// its temporary objects until idle time.
thread_local std::map<std::pair<HGDIOBJ, const void*>, std::unique_ptr<CGdiObject>> t_gdi_temps;
thread_local std::map<HDC, std::unique_ptr<CDC>> t_dc_temps;

}  // namespace

CGdiObject* afx_temporary_gdi(HGDIOBJ h, const void* kind, CGdiObject* (*make)())
{
    auto& slot = t_gdi_temps[{h, kind}];
    if (!slot) {
        slot.reset(make());
        slot->m_hObject = h;
        slot->m_temporary = true;
    }
    return slot.get();
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h) return FALSE;
    DeleteObject();
    m_hObject = h;
    m_temporary = false;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject || m_temporary) return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }

BOOL CBitmap::LoadBitmap(LPCTSTR name) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), name)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

CSize CBitmap::GetBitmapDimension() const
{
    BITMAP bm{};
    if (!GetBitmap(&bm)) return CSize();
    return CSize(bm.bmWidth, bm.bmHeight);
}

CDC::~CDC()
{
    if (m_hDC && m_owned) ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = dc;
    m_owned = false;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    HDC h = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    if (!h) return FALSE;
    m_hDC = m_hAttribDC = h;
    m_owned = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    BOOL ok = m_owned ? ::DeleteDC(m_hDC) : TRUE;
    m_hDC = m_hAttribDC = nullptr;
    m_owned = false;
    return ok;
}

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc) return nullptr;
    auto& slot = t_dc_temps[dc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = slot->m_hAttribDC = dc;
        slot->m_temporary = true;
    }
    return slot.get();
}

CPen* CDC::SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr))); }

CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    HGDIOBJ old = ::SelectObject(m_hDC, obj ? obj->m_hObject : nullptr);
    switch (::GetObjectType(old)) {
    case OBJ_PEN: return CPen::FromHandle(static_cast<HPEN>(old));
    case OBJ_BRUSH: return CBrush::FromHandle(static_cast<HBRUSH>(old));
    case OBJ_FONT: return CFont::FromHandle(static_cast<HFONT>(old));
    case OBJ_BITMAP: return CBitmap::FromHandle(static_cast<HBITMAP>(old));
    default: return nullptr;
    }
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ stock = ::GetStockObject(index);
    if (!stock) return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, stock);
    switch (::GetObjectType(old)) {
    case OBJ_PEN: return CPen::FromHandle(static_cast<HPEN>(old));
    case OBJ_BRUSH: return CBrush::FromHandle(static_cast<HBRUSH>(old));
    case OBJ_FONT: return CFont::FromHandle(static_cast<HFONT>(old));
    default: return nullptr;
    }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, srcWidth, srcHeight, rop);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, count, &s);
    return CSize(s);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // MFC's way: an opaque ExtTextOut with no text in the background colour.
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    RECT r{x, y, x + width, y + height};
    FillSolidRect(&r, color);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_ps{}, m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

int CScrollBar::GetScrollLimit()
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_CTL, &si);
    return si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
}
