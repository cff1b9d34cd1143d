#pragma once

// The shapes' pixels as the plain, unclipped integer algorithms produce them,
// step by step from the first, with no buffer: each pixel is handed to a
// callback. Tests compare the screen's primitives with these.
#include <cmath>
#include <cstdint>

#include "canvas/DrawSupport.h"

namespace earth::reference {

template <typename Set>
void Rect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Set set) {
    for (int64_t x = x1; x <= x2; ++x) {
        set(x, y1);
        set(x, y2);
    }
    for (int64_t y = y1 + 1; y <= y2 - 1; ++y) {
        set(x1, y);
        set(x2, y);
    }
}

template <typename Set>
void FillRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Set set) {
    for (int64_t y = y1; y < y2; ++y)
        for (int64_t x = x1; x < x2; ++x) set(x, y);
}

inline int64_t Sign(int64_t v) { return (v > 0) - (v < 0); }

inline int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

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
        if (e >= 0) {
            if (xMajor) y += sy;
            else x += sx;
            e -= 2 * M;
        }
        if (xMajor) x += sx;
        else y += sy;
        if (xMajor ? x == x2 + sx : y == y2 + sy) return;
    }
}

template <typename Set>
void Circle(int64_t cx, int64_t cy, int64_t r, Set set) {
    if (r < 0) return;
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

// 128 bits: the compiler's own type, or the portable one where it has none.
using draw::Int128;

// The pixel (x, y) belongs to the triangle when its centre passes each edge,
// tested on the doubled grid (centre 2x + 1, 2y + 1; vertices doubled): the
// centre lies strictly on the same side of the edge as the third vertex, or
// on the edge itself when that edge is a top edge (horizontal, third vertex
// below) or a left edge (not horizontal, third vertex to its right).
inline bool InTriangle(const int64_t (&vx)[3], const int64_t (&vy)[3], int64_t x, int64_t y) {
    Int128 cx = 2 * Int128(x) + 1, cy = 2 * Int128(y) + 1;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        Int128 ax = 2 * Int128(vx[i]), ay = 2 * Int128(vy[i]);
        Int128 bx = 2 * Int128(vx[j]), by = 2 * Int128(vy[j]);
        Int128 kx = 2 * Int128(vx[k]), ky = 2 * Int128(vy[k]);
        // Twice the signed area of (a, b, p), for p the centre and the third vertex.
        Int128 centre = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        Int128 third = (bx - ax) * (ky - ay) - (by - ay) * (kx - ax);
        if (third == 0) return false;  // collinear vertices
        if (centre != 0) {
            if ((centre > 0) != (third > 0)) return false;
            continue;
        }
        bool top = ay == by && ky > ay;
        // Where the edge crosses the third vertex's row, x = ax + (bx - ax)(ky - ay) / (by - ay);
        // the third vertex lies right of it when (kx - ax)(by - ay) - (bx - ax)(ky - ay) has the sign of by - ay.
        Int128 right = (kx - ax) * (by - ay) - (bx - ax) * (ky - ay);
        bool left = ay != by && (by > ay ? right > 0 : right < 0);
        if (!top && !left) return false;
    }
    return true;
}

// Every pixel of the triangle, by testing each pixel of its bounding box.
template <typename Set>
void Triangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3, Set set) {
    const int64_t vx[3] = {x1, x2, x3}, vy[3] = {y1, y2, y3};
    int64_t left = x1 < x2 ? (x1 < x3 ? x1 : x3) : (x2 < x3 ? x2 : x3);
    int64_t right = x1 > x2 ? (x1 > x3 ? x1 : x3) : (x2 > x3 ? x2 : x3);
    int64_t top = y1 < y2 ? (y1 < y3 ? y1 : y3) : (y2 < y3 ? y2 : y3);
    int64_t bottom = y1 > y2 ? (y1 > y3 ? y1 : y3) : (y2 > y3 ? y2 : y3);
    for (int64_t y = top; y <= bottom; ++y)
        for (int64_t x = left; x <= right; ++x)
            if (InTriangle(vx, vy, x, y)) set(x, y);
}

// One channel of a source s with alpha a over an opaque destination d,
// rounded to the nearest integer (255 is odd, so there are no ties).
inline int BlendChannel(int s, int d, int a) { return static_cast<int>(std::lround((s * a + d * (255 - a)) / 255.0)); }

// Straight (not premultiplied) alpha "over", from the compositing equation
// with the alphas as fractions, as = a / 255 and ad = dA / 255: the result's
// alpha is ao = as + ad (1 - as), 255 ao on the pixels' scale, and each colour
// (s as + d ad (1 - as)) / ao. Multiplied through by 255 * 255, each is one
// quotient of exact integers, divided in long double and rounded to nearest,
// halves up: a quotient that is a half is held exactly, and any other lies at
// least 1 / (2 * 255 * 255) from one, far beyond long double's error.
inline int OverAlpha(int a, int dA) {
    long double alpha = (255.0L * a + dA * (255.0L - a)) / 255.0L;
    return static_cast<int>(std::floor(alpha + 0.5L));
}

// The colour channel of that "over"; ao = 0 leaves the colour undefined, and
// callers do not ask for it.
inline int OverChannel(int s, int a, int d, int dA) {
    long double sourceWeight = 255.0L * a;
    long double destinationWeight = dA * (255.0L - a);
    long double colour = (sourceWeight * s + destinationWeight * d) / (sourceWeight + destinationWeight);
    return static_cast<int>(std::floor(colour + 0.5L));
}

}  // namespace earth::reference
