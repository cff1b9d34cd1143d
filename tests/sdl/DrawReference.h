/*
 * Hands each shape's pixels to set(x, y) in drawing order, in int64_t so that sums and differences
 * of int-range coordinates do not overflow. Line and Circle steer by an integer error term and
 * never round, and FillCircle expands the runs of FillCircleRuns. A pixel can be handed over more
 * than once, so callers that compare pixels need a set or a buffer.
 */
#pragma once

// The shapes' pixels as the plain, unclipped integer algorithms produce them,
// step by step from the first, with no buffer: each pixel is handed to a
// callback. Tests compare the screen's primitives with these.
#include <cstdint>

namespace reference {

template <typename Set>
void Rect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Set set) {
    for (int64_t x = x1; x <= x2; ++x) {
        set(x, y1);
        set(x, y2);
    }
    // The rows above already hold the corners, so the columns leave out y1 and y2.
    for (int64_t y = y1 + 1; y <= y2 - 1; ++y) {
        set(x1, y);
        set(x2, y);
    }
}

template <typename Set>
void FillRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Set set) {
    // Unlike Rect, x2 and y2 are exclusive here.
    for (int64_t y = y1; y < y2; ++y)
        for (int64_t x = x1; x < x2; ++x) set(x, y);
}

inline int64_t Sign(int64_t v) {
    return (v > 0) - (v < 0);
}

inline int64_t Abs(int64_t v) {
    return v < 0 ? -v : v;
}

template <typename Set>
void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Set set) {
    int64_t dx = x2 - x1, dy = y2 - y1;
    int64_t sx = Sign(dx), sy = Sign(dy);
    int64_t x = x1, y = y1;
    if (dy == 0) {
        for (; x != x2 + sx; x += sx) set(x, y1);
        return;
    }
    if (dx == 0) {
        for (; y != y2 + sy; y += sy) set(x1, y);
        return;
    }
    bool xMajor = Abs(dx) >= Abs(dy);
    int64_t M = xMajor ? Abs(dx) : Abs(dy);
    int64_t m = xMajor ? Abs(dy) : Abs(dx);
    int64_t e = -M;
    while (true) {
        set(x, y);
        e += 2 * m;
        // From (0, 0) to (4, 2), M is 4 and m is 2: e reaches 0 before x = 1 and again before x =
        // 3, giving (1, 1), (2, 1), (3, 2).
        if (e >= 0) {
            if (xMajor) y += sy; else x += sx;
            e -= 2 * M;
        }
        if (xMajor) x += sx; else y += sy;
        if (xMajor ? x == x2 + sx : y == y2 + sy) return;
    }
}

template <typename Set>
void Circle(int64_t cx, int64_t cy, int64_t r, Set set) {
    if (r < 0) return;
    // d is four times (x + 1)^2 + (y - 1/2)^2 - r^2, which keeps it whole: 5 - 4r at the start.
    int64_t x = 0, y = r, d = 5 - 4 * r;
    while (y >= x) {
        set(cx + x, cy + y);
        set(cx + x, cy - y);
        set(cx - x, cy + y);
        set(cx - x, cy - y);
        set(cx + y, cy + x);
        set(cx + y, cy - x);
        set(cx - y, cy + x);
        set(cx - y, cy - x);
        if (d > 0) {
            d += 8 * (x - y) + 20;
            --y;
        } else {
            d += 8 * x + 12;
        }
        ++x;
    }
}

// Calls run(y, x1, x2) for each run, in order.
template <typename Run>
void FillCircleRuns(int64_t cx, int64_t cy, int64_t r, Run run) {
    if (r < 0) return;
    int64_t x = 0, y = r, d = 5 - 4 * r;
    while (y >= x) {
        run(cy - x, cx - y, cx + y);
        run(cy + x, cx - y, cx + y);
        // The rows at y wait until y is about to drop, when x is their widest.
        if (d > 0) {
            run(cy - y, cx - x, cx + x);
            run(cy + y, cx - x, cx + x);
            d += 8 * (x - y) + 20;
            --y;
        } else {
            d += 8 * x + 12;
        }
        ++x;
    }
}

template <typename Set>
void FillCircle(int64_t cx, int64_t cy, int64_t r, Set set) {
    FillCircleRuns(cx, cy, r, [&](int64_t y, int64_t x1, int64_t x2) {
        for (int64_t x = x1; x <= x2; ++x) set(x, y);
    });
}

}  // namespace reference
