// Filled and outlined triangles. The fill decides each pixel by its centre
// (x + 1/2, y + 1/2) against the three edges, on the doubled grid where the
// centres are the odd integers and the vertices the even ones, so every test
// is exact in integers. Edge functions of vertices anywhere in the int range
// need up to 67 bits, so they are computed in 128. A row's pixels that pass
// one edge's test form a half-line of columns, found by one division, and the
// row's run is the intersection of three such half-lines with the buffer: the
// work is one division per edge and row of the buffer that the triangle spans,
// plus one store per pixel set.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "canvas/Canvas.h"
#include "canvas/DrawSupport.h"

namespace earth {

namespace {

using draw::CeilDiv;
using draw::Clamp;
using draw::FloorDiv;
using draw::Int128;
using draw::Intersect;
using draw::Pen;
using draw::Range;

struct Vertex {
    int64_t x;
    int64_t y;
};

// (b - a) x (p - a): positive when p lies on the side of the edge a -> b that
// a counter-clockwise triangle (on screen, with y down) has inside.
Int128 Cross(Vertex a, Vertex b, Vertex p) { return Int128(b.x - a.x) * (p.y - a.y) - Int128(b.y - a.y) * (p.x - a.x); }

// One edge a -> b of a triangle whose inside is where Cross > 0, seen on one
// row of pixel centres: the doubled edge function at the centre of column x,
//   E(x) = (bx - ax)(2y + 1 - 2ay) - (by - ay)(2x + 1 - 2ax) = base + slope * x,
// must reach the edge's threshold: 0 on a top or a left edge, whose own
// centres belong to the triangle, and 1 on the others.
struct Edge {
    Vertex a;
    Vertex b;

    // A top edge is horizontal with the inside below; a left edge rises
    // (with y down) so that the inside lies to its right.
    int Threshold() const {
        bool top = b.y == a.y && b.x > a.x;
        bool left = b.y < a.y;
        return top || left ? 0 : 1;
    }

    // The columns of row y whose centres pass this edge's test.
    Range Columns(int64_t y) const {
        Int128 slope = Int128(2) * (a.y - b.y);
        Int128 base = Int128(b.x - a.x) * (2 * y + 1 - 2 * a.y) + Int128(a.y - b.y) * (1 - 2 * a.x);
        Int128 need = Threshold() - base;  // slope * x >= need
        constexpr int64_t kFar = INT64_MAX / 4;
        if (slope == 0) return need <= 0 ? Range{-kFar, kFar} : Range{0, -1};
        if (slope > 0) return {Clamp(CeilDiv(need, slope), -kFar, kFar), kFar};
        return {-kFar, Clamp(FloorDiv(-need, -slope), -kFar, kFar)};
    }
};

}  // namespace

void Canvas::FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color) const {
    if (!pixels) return;
    Vertex p1{x1, y1}, p2{x2, y2}, p3{x3, y3};
    Int128 area = Cross(p1, p2, p3);
    if (area == 0) return;
    if (area < 0) std::swap(p2, p3);
    const Edge edges[] = {{p1, p2}, {p2, p3}, {p3, p1}};

    // A centre y + 1/2 inside lies strictly between the lowest and highest vertex.
    int64_t top = std::min({p1.y, p2.y, p3.y});
    int64_t bottom = std::max({p1.y, p2.y, p3.y}) - 1;
    Range rows = Intersect({top, bottom}, {0, int64_t(height) - 1});
    Pen pen{pixels, width, height, color};
    for (int64_t y = rows.lo; y <= rows.hi; ++y) {
        Range run = {0, int64_t(width) - 1};
        for (const Edge& edge : edges) run = Intersect(run, edge.Columns(y));
        pen.Row(y, run.lo, run.hi);
    }
}

void Canvas::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color) const {
    DrawLine(x1, y1, x2, y2, color);
    DrawLine(x2, y2, x3, y3, color);
    DrawLine(x3, y3, x1, y1, color);
}

}  // namespace earth
