#pragma once
// The skinned scroll bar's geometry: where its parts lie along the bar and which part a point hits. Pure
// functions of the bar's state, so the bar's drawing, hit testing and dragging agree and are tested alone.

// The part codes equal the scroll code a press on the part sends.
enum ScrollBarPart {
    kPartNone = -1,
    kPartLineUp = 0,    // SB_LINEUP
    kPartLineDown = 1,  // SB_LINEDOWN
    kPartPageUp = 2,    // SB_PAGEUP
    kPartPageDown = 3,  // SB_PAGEDOWN
    kPartThumb = 5      // drags with SB_THUMBTRACK
};

struct ScrollBarState {
    int length;    // client extent along the bar
    int cell;      // skin cell size: thickness and normal arrow length
    int min;
    int max;
    int page;
    int pos;
    int trackPos;  // -1 outside a drag
};

struct ScrollBarMetrics {
    int track;   // T: the length between the arrows
    int thumb;   // t
    int span;    // R: the largest position, max - min - page + 1
    int free;    // F = T - t
    int arrow;   // A
    int offset;  // o: the thumb's start after the line-up arrow
};

enum class ScrollBarUse {
    Drawing,  // no thumb when the whole range fits in one page
    Hitting   // the thumb keeps its length: then the whole track is thumb
};

ScrollBarMetrics scrollBarMetrics(const ScrollBarState& s, ScrollBarUse use);

// A part's extent along the bar [from, to) for drawing; any code but the first four and the thumb gives the
// line-down arrow.
struct ScrollBarExtent {
    int from;
    int to;
    bool empty() const { return to <= from; }
};
ScrollBarExtent scrollBarPartExtent(const ScrollBarState& s, int part);

// The part at a coordinate along the bar.
int scrollBarHitTest(const ScrollBarState& s, int along);

// The position a drag reaches: `moved` pixels along the bar from the press, starting at `startPos`; kept within
// min and the largest position. A bar whose range fits in one page (or is empty) does not move.
int scrollBarDragPosition(const ScrollBarState& s, int startPos, int moved);
