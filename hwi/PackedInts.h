#pragma once
// A list of ints held in a narrower type while every value fits it, and as ints from the first value that does
// not, so that what was set reads back unchanged. A macro's events are bytes and 16-bit delays on the keyboard:
// held that way, the longest macro of every slot costs 14 MB instead of 113 MB.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

template <class Narrow>
class PackedInts {
public:
    int size() const { return static_cast<int>(m_wide ? m_ints.size() : m_narrow.size()); }
    bool empty() const { return size() == 0; }
    int at(int index) const { return m_wide ? m_ints[index] : static_cast<int>(m_narrow[index]); }

    void set(int index, int value)
    {
        if (!m_wide && fits(value)) {
            m_narrow[index] = static_cast<Narrow>(value);
            return;
        }
        widen();
        m_ints[index] = value;
    }

    // New entries are 0.
    void resize(int count)
    {
        if (m_wide)
            m_ints.resize(count, 0);
        else
            m_narrow.resize(count, 0);
    }

    void clear()
    {
        m_narrow.clear();
        m_narrow.shrink_to_fit();
        m_ints.clear();
        m_ints.shrink_to_fit();
        m_wide = false;
    }

    // Entries first .. first + count - 1 into out, in one pass.
    void copyTo(int first, int count, int* out) const
    {
        if (m_wide)
            std::copy(m_ints.begin() + first, m_ints.begin() + first + count, out);
        else
            std::copy(m_narrow.begin() + first, m_narrow.begin() + first + count, out);
    }

    // Narrow form only: the caller fills size() entries from here after resize.
    Narrow* narrowData() { return m_wide ? nullptr : m_narrow.data(); }

private:
    static bool fits(int value)
    {
        return value >= static_cast<int>(std::numeric_limits<Narrow>::min()) &&
               value <= static_cast<int>(std::numeric_limits<Narrow>::max());
    }

    void widen()
    {
        if (m_wide)
            return;
        m_ints.assign(m_narrow.begin(), m_narrow.end());
        m_narrow.clear();
        m_narrow.shrink_to_fit();
        m_wide = true;
    }

    std::vector<Narrow> m_narrow;
    std::vector<int> m_ints;
    bool m_wide = false;
};
