#pragma once
// The median of a bench's samples: the upper middle one of an even count, -1 when there are none.
#include <algorithm>
#include <vector>

inline double median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
