// cell_point TYPE SCREEN_HEIGHT ID...: prints "x y" (window client coordinates) of the centre of each main
// window cell, scaled as the program scales it on a screen that high, so scripts that drive the real program
// click where its buttons are.
#include "MainLayout.h"
#include "SkinDialog.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: cell_point TYPE SCREEN_HEIGHT ID...\n");
        return 2;
    }
    MainLayout layout;
    if (!buildMainLayout(std::atoi(argv[1]), layout)) return 1;
    const double s = SkinScaleFactor(std::atoi(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const int index = findMainCell(layout, std::atoi(argv[i]));
        if (index < 0) return 1;
        const CellRect& r = layout.cells[index].rect;
        std::printf("%d %d\n", int((r.left + r.right) / 2 * s), int((r.top + r.bottom) / 2 * s));
    }
    return 0;
}
