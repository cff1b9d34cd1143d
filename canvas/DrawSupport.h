#pragma once

// What the canvas's drawing primitives share (CanvasDraw.cpp and the files
// beside it): exact wide arithmetic, integer ranges, and the pixels as one
// call sees them. Internal to the canvas library.
#include <algorithm>
#include <cstdint>

#include "canvas/CColor.h"

namespace draw {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// An inclusive range of integers, empty when lo > hi.
struct Range {
    int64_t lo;
    int64_t hi;

    bool Empty() const { return lo > hi; }
};

inline Range Intersect(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

inline int64_t Clamp(Int128 value, int64_t lo, int64_t hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return static_cast<int64_t>(value);
}

// Rounds a / b up, for b > 0.
inline Int128 CeilDiv(Int128 a, Int128 b) {
    Int128 quotient = a / b;
    if (a % b != 0 && a > 0) ++quotient;
    return quotient;
}

// Rounds a / b down, for b > 0.
inline Int128 FloorDiv(Int128 a, Int128 b) {
    Int128 quotient = a / b;
    if (a % b != 0 && a < 0) --quotient;
    return quotient;
}

// The pixels seen by one call: stores the call's colour, and knows the
// picture's bounds so that pixels outside can be skipped.
struct Pen {
    CColor* pixels;
    int64_t width;
    int64_t height;
    CColor color;

    // (x, y) must lie inside.
    void Set(int64_t x, int64_t y) const { pixels[y * width + x] = color; }

    // Row y from column x1 to x2, both included, left to right; clipped.
    void Row(int64_t y, int64_t x1, int64_t x2) const {
        if (y < 0 || y >= height) return;
        int64_t last = std::min(x2, width - 1);
        for (int64_t x = std::max<int64_t>(x1, 0); x <= last; ++x) Set(x, y);
    }

    // Column x from row y1 to y2, both included; clipped.
    void Column(int64_t x, int64_t y1, int64_t y2) const {
        if (x < 0 || x >= width) return;
        int64_t last = std::min(y2, height - 1);
        for (int64_t y = std::max<int64_t>(y1, 0); y <= last; ++y) Set(x, y);
    }
};

}  // namespace draw
