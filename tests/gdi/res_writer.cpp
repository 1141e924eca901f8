// Writes the source of the test resource module with the layer's resource writer.
#define WINPORT_RES_WRITER
#include <winport_res.h>

#include "test_pictures.h"

#include <cstdio>
#include <fstream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gdi_res_writer OUTPUT.cpp\n");
        return 2;
    }
    winport_res::Writer writer;
    for (const TestPicture& p : kTestPictures) {
        std::vector<unsigned char> bgrx;
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                uint32_t c = p.pixel(x, y);
                bgrx.insert(bgrx.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
            }
        if (!writer.add_bitmap(p.id, p.width, p.height, bgrx.data(), size_t(p.width) * 4)) {
            std::fprintf(stderr, "gdi_res_writer: picture %u refused\n", p.id);
            return 1;
        }
    }
    unsigned char one[4] = {0, 0, 0, 0};
    if (writer.add_bitmap(101, 1, 1, one, 4) || writer.add_bitmap(7, 0, 1, one, 4)) {
        std::fprintf(stderr, "gdi_res_writer: a repeated id or an empty picture was taken\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    return writer.write_source(out) && out.flush() ? 0 : 1;
}
