#include "CSkinScrollBar.h"

BEGIN_MESSAGE_MAP(CSkinScrollBar, CScrollBar)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

namespace {

constexpr int kThumbEnd = 3;  // pixels at each end of the thumb cell that are never repeated

// The skin selected into a memory DC for one drawing operation.
class SkinSource {
public:
    SkinSource(HDC target, HBITMAP skin) : m_dc(::CreateCompatibleDC(target)), m_old(::SelectObject(m_dc, skin)) {}
    ~SkinSource()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteDC(m_dc);
    }
    SkinSource(const SkinSource&) = delete;
    SkinSource& operator=(const SkinSource&) = delete;
    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A cell into an arrow: unchanged when it fits exactly, stretched otherwise (a bar shorter than two cells).
void copyCell(HDC dst, const CRect& dest, HDC src, const CRect& cell)
{
    if (dest.Width() <= 0 || dest.Height() <= 0) return;
    if (dest.Width() == cell.Width() && dest.Height() == cell.Height())
        ::BitBlt(dst, dest.left, dest.top, dest.Width(), dest.Height(), src, cell.left, cell.top, SRCCOPY);
    else
        ::StretchBlt(dst, dest.left, dest.top, dest.Width(), dest.Height(), src, cell.left, cell.top, cell.Width(),
                     cell.Height(), SRCCOPY);
}

// Repeats the source over the destination from its top-left corner; the last tiles are cut to fit. An empty
// source draws nothing (never loops).
void tileCell(HDC dst, const CRect& dest, HDC src, const CRect& source)
{
    const int w = source.Width(), h = source.Height();
    if (w <= 0 || h <= 0) return;
    for (int y = dest.top; y < dest.bottom; y += h)
        for (int x = dest.left; x < dest.right; x += w)
            ::BitBlt(dst, x, y, std::min(w, dest.right - x), std::min(h, dest.bottom - y), src, source.left, source.top,
                     SRCCOPY);
}

// The thumb: the cell's 3-pixel ends at the ends, its middle repeated in between.
void drawThumb(HDC dst, HDC src, const CRect& cell, const CRect& dest, bool vertical)
{
    if (dest.IsRectEmpty()) return;
    if (vertical) {
        const int end = std::min(kThumbEnd, dest.Height() / 2);
        ::BitBlt(dst, dest.left, dest.top, dest.Width(), end, src, cell.left, cell.top, SRCCOPY);
        ::BitBlt(dst, dest.left, dest.bottom - end, dest.Width(), end, src, cell.left, cell.bottom - end, SRCCOPY);
        tileCell(dst, CRect(dest.left, dest.top + end, dest.right, dest.bottom - end), src,
                 CRect(cell.left, cell.top + kThumbEnd, cell.right, cell.bottom - kThumbEnd));
    } else {
        const int end = std::min(kThumbEnd, dest.Width() / 2);
        ::BitBlt(dst, dest.left, dest.top, end, dest.Height(), src, cell.left, cell.top, SRCCOPY);
        ::BitBlt(dst, dest.right - end, dest.top, end, dest.Height(), src, cell.right - end, cell.top, SRCCOPY);
        tileCell(dst, CRect(dest.left + end, dest.top, dest.right - end, dest.bottom), src,
                 CRect(cell.left + kThumbEnd, cell.top, cell.right - kThumbEnd, cell.bottom));
    }
}

bool isArrow(int part) { return part == kPartLineUp || part == kPartLineDown; }

// The window's DC for drawing outside WM_PAINT.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
    ~WindowDC() { ::ReleaseDC(m_hwnd, m_dc); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC dc() const { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
};

}  // namespace

CSkinScrollBar::CSkinScrollBar()
{
    m_info = SCROLLINFO{};
    m_info.nTrackPos = -1;
}

CSkinScrollBar::~CSkinScrollBar() = default;

bool CSkinScrollBar::isVertical() const { return m_hWnd && (GetStyle() & SBS_VERT) != 0; }

bool CSkinScrollBar::canDraw() const
{
    // The thumb's middle strip is the cell less its two 3-pixel ends; the skin has three rows of cells.
    return m_skin && m_cell >= 2 * kThumbEnd + 1 && m_skinHeight >= 3 * m_cell;
}

void CSkinScrollBar::setSkinBitmap(HBITMAP skin)
{
    m_skin = skin;
    BITMAP bm{};
    if (!skin || !::GetObjectW(skin, sizeof(bm), &bm)) {
        // A skin whose size cannot be read draws nothing and leaves the bar where it is.
        m_cell = 0;
        m_skinHeight = 0;
        return;
    }
    m_cell = bm.bmWidth / 9;
    m_skinHeight = bm.bmHeight;
    if (!m_hWnd || m_cell <= 0) return;
    CRect r;
    GetWindowRect(&r);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
    if (isVertical())
        r.right = r.left + m_cell;
    else
        r.bottom = r.top + m_cell;
    MoveWindow(&r, TRUE);
}

ScrollBarState CSkinScrollBar::state() const
{
    return {m_length, m_cell, m_info.nMin, m_info.nMax, static_cast<int>(m_info.nPage), m_info.nPos, m_info.nTrackPos};
}

CRect CSkinScrollBar::skinCellRect(int part, int state) const
{
    int column = 0;
    switch (part) {
    case kPartLineUp: column = 0; break;
    case kPartLineDown: column = 1; break;
    case kPartThumb: column = 2; break;
    case kPartPageUp:
    case kPartPageDown: column = 3; break;
    default: return CRect(0, state * m_cell, m_cell, (state + 1) * m_cell);
    }
    if (!isVertical()) column += 4;
    return CRect(column * m_cell, state * m_cell, (column + 1) * m_cell, (state + 1) * m_cell);
}

CRect CSkinScrollBar::partRect(int part) const
{
    const ScrollBarExtent e = scrollBarPartExtent(state(), part);
    return isVertical() ? CRect(0, e.from, m_cell, e.to) : CRect(e.from, 0, e.to, m_cell);
}

int CSkinScrollBar::hitTest(CPoint point) const { return scrollBarHitTest(state(), isVertical() ? point.y : point.x); }

void CSkinScrollBar::sendScroll(int code, int pos)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    ::SendMessageW(parent, isVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos & 0xFFFF),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinScrollBar::drawPartState(int part, int state)
{
    if (!canDraw()) return;
    WindowDC dc(m_hWnd);
    SkinSource src(dc.dc(), m_skin);
    copyCell(dc.dc(), partRect(part), src.dc(), skinCellRect(part, state));
}

void CSkinScrollBar::drawThumbState(int state)
{
    if (!canDraw()) return;
    WindowDC dc(m_hWnd);
    SkinSource src(dc.dc(), m_skin);
    drawThumb(dc.dc(), src.dc(), skinCellRect(kPartThumb, state), partRect(kPartThumb), isVertical());
}

void CSkinScrollBar::drawTrack(const CRect& dest)
{
    if (!canDraw()) return;
    WindowDC dc(m_hWnd);
    SkinSource src(dc.dc(), m_skin);
    tileCell(dc.dc(), dest, src.dc(), skinCellRect(kPartPageUp, kStateNormal));
}

void CSkinScrollBar::redrawAfterSet()
{
    // Off screen (a dialog still being set up) there is nothing to redraw: WM_PAINT draws it all once shown.
    if (!IsWindowVisible()) return;
    drawTrack(partRect(kPartPageUp));
    drawThumbState(kStateNormal);
    drawTrack(partRect(kPartPageDown));
}

LRESULT CSkinScrollBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case SBM_SETSCROLLINFO: {
        // Stored as given: keeping the values consistent is the parent's duty.
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!info) return 0;
        if (info->fMask & SIF_PAGE) m_info.nPage = info->nPage;
        if (info->fMask & SIF_POS) m_info.nPos = info->nPos;
        if (info->fMask & SIF_RANGE) {
            m_info.nMin = info->nMin;
            m_info.nMax = info->nMax;
        }
        if (wParam) redrawAfterSet();
        return 1;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info) return 0;
        if (info->fMask & SIF_PAGE) info->nPage = m_info.nPage;
        if (info->fMask & SIF_POS) info->nPos = m_info.nPos;
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = m_info.nTrackPos;
        if (info->fMask & SIF_RANGE) {
            info->nMin = m_info.nMin;
            info->nMax = m_info.nMax;
        }
        return 1;
    }
    case WM_LBUTTONDBLCLK:
        // The second press of a double-click does nothing.
        return 1;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: no release will come, so the press ends here.
        if (!m_releasing) abandonPress();
        break;
    case WM_CANCELMODE:
        abandonPress();
        if (::GetCapture() == m_hWnd) {
            m_releasing = true;
            ::ReleaseCapture();
            m_releasing = false;
        }
        break;
    default: break;
    }
    return CScrollBar::WindowProc(msg, wParam, lParam);
}

void CSkinScrollBar::OnSize(UINT type, int cx, int cy)
{
    CScrollBar::OnSize(type, cx, cy);
    m_length = isVertical() ? cy : cx;
}

void CSkinScrollBar::OnPaint()
{
    CPaintDC paint(this);
    if (!canDraw()) return;
    HDC dc = paint.GetSafeHdc();
    SkinSource src(dc, m_skin);
    copyCell(dc, partRect(kPartLineUp), src.dc(), skinCellRect(kPartLineUp, kStateNormal));
    copyCell(dc, partRect(kPartLineDown), src.dc(), skinCellRect(kPartLineDown, kStateNormal));
    drawThumb(dc, src.dc(), skinCellRect(kPartThumb, kStateNormal), partRect(kPartThumb), isVertical());
    tileCell(dc, partRect(kPartPageUp), src.dc(), skinCellRect(kPartPageUp, kStateNormal));
    tileCell(dc, partRect(kPartPageDown), src.dc(), skinCellRect(kPartPageDown, kStateNormal));
}

void CSkinScrollBar::OnLButtonDown(UINT, CPoint point)
{
    SetCapture();
    const int part = hitTest(point);
    if (part == kPartThumb) {
        m_pressPoint = point;
        m_dragging = true;
        m_info.nTrackPos = m_dragStartPos = m_info.nPos;
        return;
    }
    if (part == kPartNone) return;
    m_pressedPart = part;
    sendScroll(part, 0);
    SetTimer(TIMER_SCROLL_DELAY, kScrollDelayMs, nullptr);
    m_pointerOutside = false;
    if (isArrow(part)) drawPartState(part, kStatePressed);
}

void CSkinScrollBar::step()
{
    if (m_pointerOutside) return;
    switch (m_pressedPart) {
    case kPartLineUp:
        if (m_info.nPos == m_info.nMin)
            KillTimer(TIMER_SCROLL_REPEAT);
        else
            sendScroll(SB_LINEUP, 0);
        break;
    case kPartLineDown:
        // The maximum itself, not the largest position: a list keeps stepping at its end.
        if (m_info.nPos == m_info.nMax)
            KillTimer(TIMER_SCROLL_REPEAT);
        else
            sendScroll(SB_LINEDOWN, 0);
        break;
    case kPartPageUp:
    case kPartPageDown: {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(m_hWnd, &cursor);
        if (partRect(kPartThumb).PtInRect(cursor))
            KillTimer(TIMER_SCROLL_REPEAT);  // the thumb has reached the pointer
        else
            sendScroll(m_pressedPart, 0);
        break;
    }
    default: break;
    }
}

void CSkinScrollBar::OnTimer(UINT_PTR id)
{
    if (id == TIMER_SCROLL_DELAY) {
        m_repeating = true;
        KillTimer(TIMER_SCROLL_DELAY);
        SetTimer(TIMER_SCROLL_REPEAT, kScrollRepeatMs, nullptr);
        step();
    } else if (id == TIMER_SCROLL_REPEAT) {
        step();
    }
}

void CSkinScrollBar::OnMouseMove(UINT, CPoint point) { pointerMoved(point, false); }

LRESULT CSkinScrollBar::OnMouseLeave(WPARAM, LPARAM)
{
    m_trackingLeave = false;
    pointerMoved(CPoint(-1, -1), true);
    return 0;
}

void CSkinScrollBar::pointerMoved(CPoint point, bool fromLeave)
{
    if (!fromLeave && !m_trackingLeave) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 1};
        m_trackingLeave = ::_TrackMouseEvent(&track) != FALSE;
    }
    const bool vertical = isVertical();
    if (m_dragging) {
        const int moved = vertical ? point.y - m_pressPoint.y : point.x - m_pressPoint.x;
        const int pos = scrollBarDragPosition(state(), m_dragStartPos, moved);
        if (pos == m_info.nTrackPos) return;
        const CRect before = partRect(kPartThumb);
        m_info.nTrackPos = pos;
        const CRect after = partRect(kPartThumb);
        CRect vacated;
        if (vertical)
            vacated = after.bottom > before.bottom ? CRect(0, before.top, m_cell, after.top)
                                                   : CRect(0, after.bottom, m_cell, before.bottom);
        else
            vacated = after.right > before.right ? CRect(before.left, 0, after.left, m_cell)
                                                 : CRect(after.right, 0, before.right, m_cell);
        drawTrack(vacated);
        drawThumbState(kStatePressed);
        sendScroll(SB_THUMBTRACK, pos);
        return;
    }
    if (m_pressedPart != kPartNone) {
        m_pointerOutside = !partRect(m_pressedPart).PtInRect(point);
        if (isArrow(m_pressedPart)) drawPartState(m_pressedPart, m_pointerOutside ? kStateNormal : kStatePressed);
        return;
    }
    const int part = hitTest(point);
    if (part == m_hoverPart) return;
    if (m_hoverPart == kPartThumb) drawThumbState(kStateNormal);
    else if (isArrow(m_hoverPart)) drawPartState(m_hoverPart, kStateNormal);
    if (part == kPartThumb) drawThumbState(kStateHover);
    else if (isArrow(part)) drawPartState(part, kStateHover);
    m_hoverPart = part;
}

void CSkinScrollBar::OnLButtonUp(UINT, CPoint point)
{
    m_releasing = true;
    ::ReleaseCapture();
    m_releasing = false;
    if (m_dragging) {
        m_dragging = false;
        sendScroll(SB_THUMBPOSITION, m_info.nTrackPos);
        // The parent did not take the track position over: the thumb drawn there goes.
        if (m_info.nTrackPos != m_info.nPos) drawTrack(partRect(kPartThumb));
        m_info.nTrackPos = -1;
        drawThumbState(partRect(kPartThumb).PtInRect(point) ? kStateHover : kStateNormal);
    } else if (m_pressedPart != kPartNone) {
        if (m_repeating) {
            KillTimer(TIMER_SCROLL_REPEAT);
            m_repeating = false;
        } else {
            KillTimer(TIMER_SCROLL_DELAY);
        }
        if (isArrow(m_pressedPart)) drawPartState(m_pressedPart, kStateNormal);
        m_pressedPart = kPartNone;
    }
}

void CSkinScrollBar::abandonPress()
{
    if (m_pressedPart != kPartNone) {
        KillTimer(TIMER_SCROLL_DELAY);
        KillTimer(TIMER_SCROLL_REPEAT);
        m_repeating = false;
        m_pointerOutside = false;
        const int part = m_pressedPart;
        m_pressedPart = kPartNone;
        if (isArrow(part)) drawPartState(part, kStateNormal);
    }
    if (m_dragging) {
        m_dragging = false;
        if (m_info.nTrackPos != m_info.nPos) drawTrack(partRect(kPartThumb));
        m_info.nTrackPos = -1;
        drawThumbState(kStateNormal);
    }
}

void adjustScrollRange(CScrollBar* bar, int delta)
{
    if (!bar || !bar->m_hWnd) return;
    SCROLLINFO si{};
    bar->GetScrollInfo(&si, SIF_ALL);
    si.nMax += delta;
    if (si.nMax < 0) si.nMax = static_cast<int>(si.nPage) - 1;
    const int largest = si.nMax - si.nMin - static_cast<int>(si.nPage) + 1;
    if (si.nPos > largest) si.nPos = largest;
    if (si.nPos < si.nMin) si.nPos = si.nMin;
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    bar->SetScrollInfo(&si, TRUE);
}
