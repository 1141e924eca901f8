#pragma once
// A scroll bar drawn from a skin bitmap of 9 x 3 square cells (columns: line-up arrow, line-down arrow,
// thumb, track, then the same for a horizontal bar; rows: normal, hover, pressed). It keeps its own range,
// page and position, handles the mouse itself (press with auto-repeat, thumb drag, hover) and reports to its
// parent with WM_VSCROLL / WM_HSCROLL; the parent moves the position.
#include <afxwin.h>

#include "ScrollBarGeometry.h"

// Auto-repeat: the first step 500 ms after the press, then every 100 ms.
constexpr UINT_PTR TIMER_SCROLL_DELAY = 200;
constexpr UINT_PTR TIMER_SCROLL_REPEAT = 100;
constexpr UINT kScrollDelayMs = 500;
constexpr UINT kScrollRepeatMs = 100;

// The skin's cell rows.
enum PartState { kStateNormal = 0, kStateHover = 1, kStatePressed = 2 };

class CSkinScrollBar : public CScrollBar {
public:
    CSkinScrollBar();
    ~CSkinScrollBar() override;

    // Attaches the skin (not owned) and makes the bar one cell thick.
    void setSkinBitmap(HBITMAP skin);

    // The skin cell of a part in a state, in skin pixels.
    CRect skinCellRect(int part, int state) const;
    // A part's rectangle in client coordinates.
    CRect partRect(int part) const;
    int hitTest(CPoint point) const;
    bool isVertical() const;
    // A skin is attached and its cells are big enough to draw from.
    bool canDraw() const;

    HBITMAP m_skin = nullptr;
    int m_cell = 0;
    int m_length = 0;
    SCROLLINFO m_info;
    bool m_dragging = false;
    CPoint m_pressPoint{0, 0};
    int m_dragStartPos = 0;
    int m_pressedPart = kPartNone;
    bool m_repeating = false;
    int m_hoverPart = kPartNone;
    bool m_pointerOutside = false;
    bool m_trackingLeave = false;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    ScrollBarState state() const;
    void sendScroll(int code, int pos);
    void step();
    void pointerMoved(CPoint point, bool fromLeave);
    // Ends a press or a drag that the mouse capture no longer backs.
    void abandonPress();
    void drawPartState(int part, int state);
    void drawThumbState(int state);
    void drawTrack(const CRect& dest);
    void redrawAfterSet();

    bool m_releasing = false;  // our own release of the capture, not a loss
    int m_skinHeight = 0;
};

// Adds delta to the bar's maximum (page - 1 when the sum is negative) and keeps the position within what the
// page leaves; redraws.
void adjustScrollRange(CScrollBar* bar, int delta);
