#include "ScrollBarGeometry.h"

#include <algorithm>
#include <cstdint>

ScrollBarMetrics scrollBarMetrics(const ScrollBarState& s, ScrollBarUse use)
{
    ScrollBarMetrics m{};
    const int p = s.trackPos != -1 ? s.trackPos : s.pos;
    m.track = std::max(s.length - 2 * s.cell, 0);
    // A range of zero or less (a view of 0 rows over an empty list) has no thumb: nothing to divide by.
    const int64_t range = int64_t(s.max) - s.min + 1;
    if (range > 0) {
        m.thumb = int(std::min<int64_t>(int64_t(s.page) * m.track / range, m.track));
        if (m.thumb < 6) m.thumb = 6;
    }
    if (m.track < 6) m.thumb = 0;
    m.span = s.max - s.min - s.page + 1;
    if (use == ScrollBarUse::Drawing && m.span <= 0) m.thumb = 0;
    m.free = m.track - m.thumb;
    m.arrow = m.track == 0 ? s.length / 2 : s.cell;
    if (m.span <= 0)
        m.offset = m.free / 2;
    else
        m.offset = int(std::clamp<int64_t>(int64_t(p) * m.free / m.span, 0, m.free));
    return m;
}

ScrollBarExtent scrollBarPartExtent(const ScrollBarState& s, int part)
{
    const ScrollBarMetrics m = scrollBarMetrics(s, ScrollBarUse::Drawing);
    const int thumbStart = m.arrow + m.offset;
    switch (part) {
    case kPartLineUp: return {0, m.arrow};
    case kPartPageUp: return {m.arrow, thumbStart};
    case kPartThumb: return {thumbStart, thumbStart + m.thumb};
    case kPartPageDown: return {thumbStart + m.thumb, s.length - m.arrow};
    default: return {s.length - m.arrow, s.length};
    }
}

int scrollBarHitTest(const ScrollBarState& s, int along)
{
    const ScrollBarMetrics m = scrollBarMetrics(s, ScrollBarUse::Hitting);
    if (along < 0) return kPartNone;
    if (along < m.arrow) return kPartLineUp;
    if (along < m.arrow + m.offset) return kPartPageUp;
    if (along < m.arrow + m.offset + m.thumb) return kPartThumb;
    if (along < s.length - m.arrow) return kPartPageDown;
    return kPartLineDown;
}

int scrollBarDragPosition(const ScrollBarState& s, int startPos, int moved)
{
    const ScrollBarMetrics m = scrollBarMetrics(s, ScrollBarUse::Hitting);
    if (m.span <= 0 || m.free <= 0) return startPos;
    const int pos = int(int64_t(startPos) + int64_t(m.span) * moved / m.free);
    if (pos < s.min) return s.min;
    if (pos > m.span) return m.span;
    return pos;
}
