// HALFTONE StretchBlt alone, as the main window's full changed repaint does it: a 1247x672 picture with
// colour-keyed areas enlarged by 1.5 onto a colour-keyed window surface, every non-keyed pixel changed
// between runs, against Qt's own smooth scaling of the same picture to the same size, in one run:
//
//     build/bin/stretch_bench [runs]      (default 101)
//
// Prints medians and minimums (the minimum is the steadier figure on a busy machine).
#include "gdi_internal.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 1247, kH = 672, kDW = 1870, kDH = 1008;
constexpr COLORREF kKey = RGB(0, 0, 255);

class Window : public winport::gdi::Surface {
public:
    QImage pixels{kDW, kDH, QImage::Format_RGB32};
    QImage* image() override { return &pixels; }
    std::optional<COLORREF> color_key() const override { return kKey; }
};

double ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void print(const char* what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-44s median %6.2f ms   min %6.2f ms\n", what, v[v.size() / 2], v.front());
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 101;
    winport::gdi::ensure_application();
    // A picture like a skin: smooth gradients with fine detail, keyed corners, holes and a border.
    QImage picture(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool key = (x < 30 && y < 30) || (x > kW - 30 && y > kH - 30) || (x / 60 % 5 == 2 && y / 60 % 4 == 1) ||
                             x == 0 || y == kH - 1;
            picture.setPixel(x, y, key ? qRgb(0, 0, 255) : qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (y * 3) & 0xF0));
        }
    QImage other = picture.copy();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((other.pixel(x, y) & 0xFFFFFF) != 0x0000FF) other.setPixel(x, y, other.pixel(x, y) ^ 0x010101);
    HBITMAP pictures[2] = {winport::gdi::create_bitmap(picture), winport::gdi::create_bitmap(other)};
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, pictures[0]);
    auto window = std::make_shared<Window>();
    window->pixels.fill(qRgb(255, 255, 255));
    HDC dc = winport::gdi::create_dc(window);
    SetStretchBltMode(dc, HALFTONE);

    std::vector<double> ours, qt;
    for (int i = 0; i < runs; ++i) {
        SelectObject(source, pictures[i % 2]);
        const auto t0 = std::chrono::steady_clock::now();
        StretchBlt(dc, 0, 0, kDW, kDH, source, 0, 0, kW, kH, SRCCOPY);
        ours.push_back(ms(t0));
        const auto t1 = std::chrono::steady_clock::now();
        const QImage scaled = (i % 2 ? other : picture).scaled(kDW, kDH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qt.push_back(ms(t1));
        if (scaled.isNull()) return 1;
    }
    std::printf("%dx%d enlarged to %dx%d, colour-keyed, every non-keyed pixel changed; %d runs\n", kW, kH, kDW, kDH, runs);
    print("HALFTONE StretchBlt onto a keyed window", ours);
    print("Qt smooth scaling, same picture and size", qt);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteDC(dc);
    DeleteObject(pictures[0]);
    DeleteObject(pictures[1]);
    return 0;
}
