// The canvas's drawing primitives. Each stores one colour into the pixels of
// its shape that lie inside the picture and skips the others, so a shape that
// crosses an edge looks exactly like the visible part of the whole shape.
// Coordinates may be any int values: differences and decision values are
// computed in 64 bits (128 where products of two such values meet), and the
// line and circles start their integer sequences at the first step that can
// reach the buffer, so a call's work grows with the pixels it stores.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "canvas/Canvas.h"
#include "canvas/DrawSupport.h"

namespace earth {

namespace {

using draw::CeilDiv;
using draw::Clamp;
using draw::Int128;
using draw::Intersect;
using draw::Pen;
using draw::Range;

// The offsets t for which origin + sign * t lies in [0, size).
Range OffsetsInside(int64_t origin, int sign, int64_t size) {
    if (sign > 0) return {-origin, size - 1 - origin};
    return {origin - size + 1, origin};
}

// The largest s with s * s <= n, for n >= 0, digit by digit.
int64_t SquareRoot(Int128 n) {
    Int128 bit = Int128(1) << 126;
    while (bit > n) bit >>= 2;
    Int128 root = 0;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int64_t>(root);
}

// A Bresenham line on a major axis u and a minor axis v: step k (0 to M) is
// at u = u1 + su * k, v = v1 + sv * n(k). The error term starts at -M, gains
// 2m per step and loses 2M whenever it reaches 0, which keeps it in [-2M, 0)
// before each store; so after k steps n(k) = floor((2mk + M) / 2M) and the
// error term is 2mk - M - 2M n(k).
struct BresenhamLine {
    int64_t u1;
    int64_t v1;
    int su;
    int sv;
    int64_t major;  // M = |du| >= 1
    int64_t minor;  // m = |dv| <= M

    Int128 MinorSteps(int64_t k) const { return (Int128(2) * minor * k + major) / (Int128(2) * major); }

    // The first step k with n(k) >= n, for minor > 0.
    Int128 FirstStepWithMinorSteps(Int128 n) const { return CeilDiv(Int128(2) * major * n - major, Int128(2) * minor); }

    // The steps whose pixel lies inside a buffer of uSize along u, vSize along v.
    Range StepsInside(int64_t uSize, int64_t vSize) const {
        Range steps = Intersect({0, major}, OffsetsInside(u1, su, uSize));
        if (minor == 0) return v1 >= 0 && v1 < vSize ? steps : Range{0, -1};
        Range minorSteps = OffsetsInside(v1, sv, vSize);
        Range reaching = {Clamp(FirstStepWithMinorSteps(minorSteps.lo), -1, major + 1),
                          Clamp(FirstStepWithMinorSteps(Int128(minorSteps.hi) + 1) - 1, -1, major + 1)};
        return Intersect(steps, reaching);
    }

    // Runs the steps of a range, calling store(u, v) for each.
    template <typename Store>
    void Run(Range steps, Store store) const {
        if (steps.Empty()) return;
        int64_t n = static_cast<int64_t>(MinorSteps(steps.lo));
        int64_t error = static_cast<int64_t>(Int128(2) * minor * steps.lo - major - Int128(2) * major * n);
        for (int64_t k = steps.lo; k <= steps.hi; ++k) {
            store(u1 + su * k, v1 + sv * n);
            error += 2 * minor;
            if (error >= 0) {
                ++n;
                error -= 2 * major;
            }
        }
    }
};

int Sign(int64_t value) { return (value > 0) - (value < 0); }

// One pass of the midpoint circle: the point (x, y) of the first octant and
// the decision value d for the next.
struct MidpointPass {
    int64_t x;
    int64_t y;
    int64_t d;

    void Advance() {
        if (d > 0) {
            d += 8 * (x - y) + 20;
            --y;
        } else {
            d += 8 * x + 12;
        }
        ++x;
    }
};

// The passes of the midpoint circle of radius r >= 0 that starts at x = 0,
// y = r, d = 5 - 4r and runs while y >= x.
//
// Each pass keeps d = 4(x + 1)^2 + (2y - 1)^2 - 4r^2 (four times the circle's
// equation at the midpoint (x + 1, y - 1/2)), and y lowers by one exactly when
// d > 0. By induction over the passes, y on pass x is the Y(x) whose midpoints
// enclose the circle, (2Y - 1)^2 <= 4(r^2 - x^2) < (2Y + 1)^2, that is
// Y(x) = (isqrt(4r^2 - 4x^2) + 1) / 2: keeping y keeps the bounds, lowering y
// keeps them when y >= x + 2, and a pass that lowers a smaller y is the last.
// So any pass can be entered from its x alone. Y is non-increasing, and for
// r >= 1 the passes are the x with Y(x) >= x: 0 to (1 + isqrt(8r^2 - 1)) / 4.
class MidpointCircle {
public:
    explicit MidpointCircle(int64_t radius) : r(radius) {}

    int64_t Radius() const { return r; }

    Range Passes() const {
        if (r == 0) return {0, 0};
        return {0, (1 + SquareRoot(8 * Square(r) - 1)) / 4};
    }

    // Y(x), for 0 <= x <= r.
    int64_t Y(int64_t x) const { return (SquareRoot(4 * Square(r) - 4 * Square(x)) + 1) / 2; }

    // The last x in [0, r] with Y(x) >= y; -1 when there is none.
    int64_t LastXReaching(int64_t y) const {
        if (y <= 0) return r;
        if (y > r) return -1;
        return SquareRoot((4 * Square(r) - Square(2 * y - 1)) / 4);
    }

    // The x in [0, r] whose Y(x) lies in ys.
    Range XsWithYIn(Range ys) const { return {LastXReaching(ys.hi + 1) + 1, LastXReaching(ys.lo)}; }

    MidpointPass Enter(int64_t x) const {
        int64_t y = Y(x);
        Int128 d = Int128(4) * (x + 1) * (x + 1) + Int128(2 * y - 1) * (2 * y - 1) - Int128(4) * r * r;
        return {x, y, static_cast<int64_t>(d)};
    }

private:
    // v * v, exact, for v >= 0 (every value squared here is a radius or lies in [0, 2r]).
    static Int128 Square(int64_t v) { return Int128(v) * v; }

    int64_t r;
};

// One of the eight points a pass sets: (cx + sa * x, cy + sb * y), or with
// swapped set, (cx + sa * y, cy + sb * x).
struct OctantPoint {
    int sa;
    int sb;
    bool swapped;
};

const OctantPoint kOctantPoints[] = {
    {+1, +1, false}, {+1, -1, false}, {-1, +1, false}, {-1, -1, false},
    {+1, +1, true},  {+1, -1, true},  {-1, +1, true},  {-1, -1, true},
};

// Sets one of the eight points of every pass whose point lies inside.
void DrawOctant(const Pen& pen, const MidpointCircle& circle, int64_t cx, int64_t cy, OctantPoint point) {
    Range columns = OffsetsInside(cx, point.sa, pen.width);
    Range rows = OffsetsInside(cy, point.sb, pen.height);
    // The pass's x moves the column of the point and its y the row, or the other way round.
    Range xsInside = point.swapped ? rows : columns;
    Range ysInside = point.swapped ? columns : rows;
    Range passes = Intersect(Intersect(circle.Passes(), xsInside), circle.XsWithYIn(ysInside));
    if (passes.Empty()) return;
    for (MidpointPass pass = circle.Enter(passes.lo); pass.x <= passes.hi; pass.Advance()) {
        if (point.swapped) {
            pen.Set(cx + point.sa * pass.y, cy + point.sb * pass.x);
        } else {
            pen.Set(cx + point.sa * pass.x, cy + point.sb * pass.y);
        }
    }
}

// The runs a pass x stores on rows cy - x and cy + x, from cx - y to cx + y,
// for the passes whose run reaches the buffer.
void FillRowsAtPassX(const Pen& pen, const MidpointCircle& circle, int64_t cx, int64_t cy) {
    // The run reaches the buffer when cx + y >= 0 and cx - y <= width - 1.
    int64_t reachingY = std::max(-cx, cx - (pen.width - 1));
    Range passes = Intersect(circle.Passes(), {0, circle.LastXReaching(reachingY)});
    for (int sign : {-1, +1}) {
        Range rows = Intersect(passes, OffsetsInside(cy, sign, pen.height));
        if (rows.Empty()) continue;
        for (MidpointPass pass = circle.Enter(rows.lo); pass.x <= rows.hi; pass.Advance()) {
            pen.Row(cy + sign * pass.x, cx - pass.y, cx + pass.y);
        }
    }
}

// The runs a pass that lowers y (d > 0) stores on rows cy - y and cy + y, from
// cx - x to cx + x. Every y from Y(last pass) + 1 up to r is lowered once, on
// the last pass that reaches it, and Y(last pass) too when d > 0 there.
void FillRowsAtPassY(const Pen& pen, const MidpointCircle& circle, int64_t cx, int64_t cy) {
    MidpointPass last = circle.Enter(circle.Passes().hi);
    Range ys = {last.d > 0 ? last.y : last.y + 1, circle.Radius()};
    // The run reaches the buffer when cx + x >= 0 and cx - x <= width - 1.
    int64_t reachingX = std::max({-cx, cx - (pen.width - 1), int64_t(0)});
    if (reachingX > circle.Radius()) return;
    ys = Intersect(ys, {0, circle.Y(reachingX)});
    for (int sign : {-1, +1}) {
        Range rows = Intersect(ys, OffsetsInside(cy, sign, pen.height));
        for (int64_t y = rows.lo; y <= rows.hi; ++y) {
            int64_t x = circle.LastXReaching(y);
            pen.Row(cy + sign * y, cx - x, cx + x);
        }
    }
}

}  // namespace

void Canvas::DrawRect(int x1, int y1, int x2, int y2, CColor color) const {
    if (!pixels) return;
    Pen pen{pixels, width, height, color};
    pen.Row(y1, x1, x2);
    pen.Row(y2, x1, x2);
    pen.Column(x1, int64_t(y1) + 1, int64_t(y2) - 1);
    pen.Column(x2, int64_t(y1) + 1, int64_t(y2) - 1);
}

void Canvas::FillRect(int x1, int y1, int x2, int y2, CColor color) const {
    if (!pixels) return;
    Pen pen{pixels, width, height, color};
    int64_t last = std::min<int64_t>(y2, height) - 1;
    for (int64_t y = std::max(y1, 0); y <= last; ++y) pen.Row(y, x1, int64_t(x2) - 1);
}

void Canvas::DrawLine(int x1, int y1, int x2, int y2, CColor color) const {
    if (!pixels) return;
    int64_t dx = int64_t(x2) - x1;
    int64_t dy = int64_t(y2) - y1;
    if (dx == 0 && dy == 0) return;
    Pen pen{pixels, width, height, color};
    // x is the major axis when |dx| >= |dy|.
    if (std::abs(dx) >= std::abs(dy)) {
        BresenhamLine line{x1, y1, Sign(dx), Sign(dy), std::abs(dx), std::abs(dy)};
        line.Run(line.StepsInside(width, height), [&](int64_t x, int64_t y) { pen.Set(x, y); });
    } else {
        BresenhamLine line{y1, x1, Sign(dy), Sign(dx), std::abs(dy), std::abs(dx)};
        line.Run(line.StepsInside(height, width), [&](int64_t y, int64_t x) { pen.Set(x, y); });
    }
}

void Canvas::DrawCircle(int cx, int cy, int radius, CColor color) const {
    if (!pixels || radius < 0) return;
    Pen pen{pixels, width, height, color};
    MidpointCircle circle(radius);
    for (OctantPoint point : kOctantPoints) DrawOctant(pen, circle, cx, cy, point);
}

void Canvas::FillCircle(int cx, int cy, int radius, CColor color) const {
    if (!pixels || radius < 0) return;
    Pen pen{pixels, width, height, color};
    MidpointCircle circle(radius);
    FillRowsAtPassX(pen, circle, cx, cy);
    FillRowsAtPassY(pen, circle, cx, cy);
}

}  // namespace earth
