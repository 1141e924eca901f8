#pragma once
// The pictures of the test resource module: written by res_writer, checked by resources_test.
#include <cstdint>

struct TestPicture {
    uint32_t id;
    uint32_t width;
    uint32_t height;
    uint32_t (*pixel)(uint32_t x, uint32_t y);  // 0xRRGGBB
};

inline uint32_t gradient(uint32_t x, uint32_t y) { return (x * 6) << 16 | (y * 8) << 8 | 77; }
inline uint32_t key_colour_with_button(uint32_t x, uint32_t y)
{
    return (x >= 40 && x < 90 && y >= 30 && y < 60) ? 0xC8C8C8 : 0x0000FF;
}
// Bytes that a C string literal must escape: backslash, quote, '?', NUL, newline, digits after escapes.
inline uint32_t awkward_bytes(uint32_t x, uint32_t y)
{
    static const uint32_t kPixels[4] = {0x3F225C, 0x0A3100, 0x393807, 0x7F80FF};
    return kPixels[y * 2 + x];
}

// 101 and 102 are the same picture and share one blob.
const TestPicture kTestPictures[] = {
    {101, 40, 30, gradient},
    {102, 40, 30, gradient},
    {150, 300, 200, key_colour_with_button},
    {201, 2, 2, awkward_bytes},
};
constexpr uint32_t kTestBlobs = 3;
