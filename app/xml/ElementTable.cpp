// The segmented record table.
#include "ElementTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

ElementTable::~ElementTable()
{
    clear();
}

void ElementTable::clear()
{
    int32_t segments = m_size == 0 ? 0 : ((m_size - 1) >> kSegmentShift) + 1;
    for (int32_t s = 0; s < segments; ++s) std::free(m_segments[s]);
    std::free(m_segments);
    m_segments = nullptr;
    m_first = nullptr;
    m_pointerCapacity = 0;
    m_size = 0;
}

void ElementTable::grow(int32_t count)
{
    while (m_size < count) {
        int32_t used = m_size & (kSegmentRecords - 1);
        if (m_size > 0 && used != 0) {
            // The last segment grows within itself, up to a full segment.
            int32_t last = (m_size - 1) >> kSegmentShift;
            int32_t want = count - (last << kSegmentShift);
            if (want > kSegmentRecords) want = kSegmentRecords;
            void* p = std::realloc(m_segments[last], sizeof(ElementRecord) * static_cast<size_t>(want));
            if (!p) throw std::bad_alloc();
            m_segments[last] = static_cast<ElementRecord*>(p);
            m_first = m_segments[0];
            std::memset(m_segments[last] + used, 0, sizeof(ElementRecord) * static_cast<size_t>(want - used));
            m_size = (last << kSegmentShift) + want;
            continue;
        }
        // A new segment: it holds exactly the records asked for, up to a full segment.
        int32_t seg = m_size >> kSegmentShift;
        if (seg >= m_pointerCapacity) {
            int32_t capacity = 2 * seg + 4;
            void* p = std::realloc(m_segments, sizeof(ElementRecord*) * static_cast<size_t>(capacity));
            if (!p) throw std::bad_alloc();
            m_segments = static_cast<ElementRecord**>(p);
            m_pointerCapacity = capacity;
        }
        int64_t want64 = static_cast<int64_t>(count) - (static_cast<int64_t>(seg) << kSegmentShift);
        int32_t want = want64 > kSegmentRecords ? kSegmentRecords : static_cast<int32_t>(want64);
        void* p = std::calloc(static_cast<size_t>(want), sizeof(ElementRecord));
        if (!p) throw std::bad_alloc();
        m_segments[seg] = static_cast<ElementRecord*>(p);
        m_first = m_segments[0];
        m_size = (seg << kSegmentShift) + want;
    }
}
