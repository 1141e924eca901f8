#pragma once
// Helpers shared by the GDI tests: a memory DC over a fresh bitmap, pixel reads and ink boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Headless Qt for every test binary that includes this (before the layer creates its application).
inline const bool kOffscreenPlatform = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

// A memory DC with a width x height bitmap selected, filled with `background`.
class MemDc {
public:
    MemDc(int width, int height, COLORREF background = RGB(255, 255, 255)) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        old_ = SelectObject(dc_, bitmap_);
        fill(background);
    }
    ~MemDc()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    MemDc(const MemDc&) = delete;
    MemDc& operator=(const MemDc&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }
    void fill(COLORREF c) { fill(RECT{0, 0, width_, height_}, c); }
    void fill(const RECT& r, COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    // Smallest rectangle holding every pixel that differs from `background` (empty when none does).
    RECT ink(COLORREF background = RGB(255, 255, 255)) const
    {
        RECT box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.right <= box.left) box = RECT{0, 0, 0, 0};
        return box;
    }
    int count(const std::function<bool(COLORREF)>& pred) const
    {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};
