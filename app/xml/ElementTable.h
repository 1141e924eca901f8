#pragma once
// The element records of a parsed document: positions and lengths into its text, and the tree links.
#include <cstdint>

// Record flags.
const uint32_t ElementUnended = 0x1;     // no end tag: the start tag was closed implicitly
const uint32_t ElementIllFormed = 0x2;   // on record 0 only: the text has a syntax error

// What the tag-length word can hold: 22 bits of start tag, 10 bits of end tag.
const int32_t kMaxStartTagLength = 0x3FFFFF;
const int32_t kMaxEndTagLength = 0x3FF;

struct ElementRecord {
    int32_t start;        // index of the element's "<"
    int32_t length;       // "<" to the end of the end tag (or of the start tag when there is none)
    uint32_t tagLengths;  // bits 0-21 start-tag length, bits 22-31 end-tag length
    uint32_t flags;
    int32_t parent;
    int32_t firstChild;
    int32_t next;
    int32_t previous;     // for the first child: the last child

    int32_t startTagLength() const { return static_cast<int32_t>(tagLengths & 0x3FFFFF); }
    int32_t endTagLength() const { return static_cast<int32_t>(tagLengths >> 22); }
    // Callers check the limits first; the masks only keep one field from spilling into the other.
    void setStartTagLength(int32_t n) { tagLengths = (tagLengths & ~0x3FFFFFu) | (static_cast<uint32_t>(n) & 0x3FFFFF); }
    void setEndTagLength(int32_t n) { tagLengths = (tagLengths & 0x3FFFFF) | (static_cast<uint32_t>(n) & 0x3FF) << 22; }
};
static_assert(sizeof(ElementRecord) == 32, "element records are 32 bytes");

// A segmented array of records: segment = index / 65,536, slot = index mod 65,536. Growth copies at most the
// records of the last segment; records in full segments never move.
class ElementTable {
public:
    static const int32_t kSegmentShift = 16;
    static const int32_t kSegmentRecords = 1 << kSegmentShift;

    ElementTable() = default;
    ElementTable(const ElementTable&) = delete;
    ElementTable& operator=(const ElementTable&) = delete;
    ~ElementTable();

    int32_t size() const { return m_size; }
    // The first segment, where most documents have all their records, is reached without the segment list.
    ElementRecord& operator[](int32_t i)
    {
        return i < kSegmentRecords ? m_first[i] : m_segments[i >> kSegmentShift][i & (kSegmentRecords - 1)];
    }
    const ElementRecord& operator[](int32_t i) const
    {
        return i < kSegmentRecords ? m_first[i] : m_segments[i >> kSegmentShift][i & (kSegmentRecords - 1)];
    }

    // Grows to at least count records (new ones zeroed); throws std::bad_alloc when memory runs out.
    void grow(int32_t count);
    // Frees every segment: size 0.
    void clear();

private:
    ElementRecord** m_segments = nullptr;
    ElementRecord* m_first = nullptr;  // m_segments[0]
    int32_t m_pointerCapacity = 0;
    int32_t m_size = 0;
};
