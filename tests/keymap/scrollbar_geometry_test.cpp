// The skinned scroll bar's geometry: part extents, hit codes and drag positions from a table of bars.
#include "ScrollBarGeometry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Case {
    const char* name;
    ScrollBarState bar;
    // Drawn extents along the bar: line-up arrow, page-up, thumb, page-down, line-down arrow.
    std::pair<int, int> lineUp, pageUp, thumb, pageDown, lineDown;
    // Coordinate along the bar -> part.
    std::vector<std::pair<int, int>> hits;
};

// A bar of 126 pixels and cells of 13: the track is 100 pixels long.
const Case kCases[] = {
    {"20 rows, 9 visible, at the top", {126, 13, 0, 28, 9, 0, -1},
     {0, 13}, {13, 13}, {13, 44}, {44, 113}, {113, 126},
     {{-1, kPartNone}, {0, kPartLineUp}, {12, kPartLineUp}, {13, kPartThumb}, {43, kPartThumb},
      {44, kPartPageDown}, {112, kPartPageDown}, {113, kPartLineDown}, {500, kPartLineDown}}},
    {"in the middle", {126, 13, 0, 28, 9, 10, -1},
     {0, 13}, {13, 47}, {47, 78}, {78, 113}, {113, 126},
     {{13, kPartPageUp}, {46, kPartPageUp}, {47, kPartThumb}, {77, kPartThumb}, {78, kPartPageDown}}},
    {"at the largest position", {126, 13, 0, 28, 9, 20, -1},
     {0, 13}, {13, 82}, {82, 113}, {113, 113}, {113, 126},
     {{81, kPartPageUp}, {82, kPartThumb}, {112, kPartThumb}, {113, kPartLineDown}}},
    {"a drag's track position counts, not the position", {126, 13, 0, 28, 9, 0, 20},
     {0, 13}, {13, 82}, {82, 113}, {113, 113}, {113, 126},
     {{81, kPartPageUp}, {82, kPartThumb}}},
    // Everything fits: no thumb is drawn, but the whole track hits as thumb.
    {"the rows fit in one page", {126, 13, 0, 8, 9, 0, -1},
     {0, 13}, {13, 63}, {63, 63}, {63, 113}, {113, 126},
     {{13, kPartThumb}, {63, kPartThumb}, {112, kPartThumb}, {113, kPartLineDown}}},
    {"a thumb below 6 pixels is 6", {126, 13, 0, 1008, 9, 0, -1},
     {0, 13}, {13, 13}, {13, 19}, {19, 113}, {113, 126},
     {{18, kPartThumb}, {19, kPartPageDown}}},
    {"shorter than two cells: half-length arrows", {20, 13, 0, 28, 9, 0, -1},
     {0, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 20},
     {{9, kPartLineUp}, {10, kPartLineDown}}},
    {"an odd short bar leaves a 1-pixel track", {21, 13, 0, 28, 9, 0, -1},
     {0, 10}, {10, 10}, {10, 10}, {10, 11}, {11, 21},
     {{10, kPartPageDown}, {11, kPartLineDown}}},
    {"a track below 6 pixels has no thumb", {30, 13, 0, 28, 9, 10, -1},
     {0, 13}, {13, 15}, {15, 15}, {15, 17}, {17, 30},
     {{14, kPartPageUp}, {15, kPartPageDown}, {17, kPartLineDown}}},
    // A view of 0 rows over an empty list: a range of 0, nothing to divide by, no thumb at all.
    {"empty range", {126, 13, 0, -1, 0, 0, -1},
     {0, 13}, {13, 63}, {63, 63}, {63, 113}, {113, 126},
     {{13, kPartPageUp}, {63, kPartPageDown}}},
    {"a page of 0 over five rows", {126, 13, 0, 4, 0, 0, -1},
     {0, 13}, {13, 13}, {13, 19}, {19, 113}, {113, 126},
     {{13, kPartThumb}, {19, kPartPageDown}}},
    // The page is larger than the range (the hidden step bar of page 1): no thumb, nothing outside the bar.
    {"page larger than the range", {126, 13, 0, 0, 6, 0, -1},
     {0, 13}, {13, 63}, {63, 63}, {63, 113}, {113, 126},
     {{13, kPartThumb}, {112, kPartThumb}}},
    {"no skin yet: cell 0", {126, 0, 0, 28, 9, 0, -1},
     {0, 0}, {0, 0}, {0, 39}, {39, 126}, {126, 126},
     {{0, kPartThumb}, {39, kPartPageDown}, {126, kPartLineDown}}},
};

TEST(ScrollBarGeometry, PartsAndHits)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto extent = [&](int part) {
            ScrollBarExtent e = scrollBarPartExtent(c.bar, part);
            return std::make_pair(e.from, e.to);
        };
        EXPECT_EQ(extent(kPartLineUp), c.lineUp);
        EXPECT_EQ(extent(kPartPageUp), c.pageUp);
        EXPECT_EQ(extent(kPartThumb), c.thumb);
        EXPECT_EQ(extent(kPartPageDown), c.pageDown);
        EXPECT_EQ(extent(kPartLineDown), c.lineDown);
        EXPECT_EQ(extent(4), c.lineDown);  // any other code
        for (const auto& [along, part] : c.hits) EXPECT_EQ(scrollBarHitTest(c.bar, along), part) << "at " << along;
    }
}

TEST(ScrollBarGeometry, DragPositions)
{
    struct Drag {
        const char* name;
        ScrollBarState bar;
        int start;
        int moved;
        int want;
    };
    const ScrollBarState list = {126, 13, 0, 28, 9, 0, 0};
    const Drag drags[] = {
        {"no move", list, 0, 0, 0},
        {"the free track is the whole span", list, 0, 69, 20},
        {"half way", list, 0, 34, 9},
        {"from the middle upwards", list, 10, -35, 0},
        {"clamped at the largest position", list, 5, 500, 20},
        {"clamped at the minimum", list, 5, -500, 0},
        {"everything fits: cannot move", {126, 13, 0, 8, 9, 0, 0}, 0, 50, 0},
        {"empty range: cannot move", {126, 13, 0, -1, 0, 0, 0}, 0, 50, 0},
        {"no free track: cannot move", {21, 13, 0, 28, 9, 0, 0}, 3, 50, 3},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(scrollBarDragPosition(d.bar, d.start, d.moved), d.want);
    }
}

}  // namespace
