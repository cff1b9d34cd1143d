#pragma once

// A guarded pixel buffer for the drawing tests, and the shapes they draw.
#include <cstdint>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "canvas/Canvas.h"

namespace earth {

using Point = std::pair<int64_t, int64_t>;
using Points = std::set<Point>;

constexpr uint32_t kBackground = 0x11223344;
constexpr uint32_t kInk = 0xFFAA5500;
constexpr uint32_t kGuard = 0xDEADBEEF;

// A width x height canvas inside a larger allocation: the guard words on both
// sides show any store that leaves the picture.
class GuardedBuffer {
public:
    GuardedBuffer(int width, int height)
        : memory(2 * kGuardWords + static_cast<size_t>(width) * static_cast<size_t>(height), CColor(kGuard)) {
        canvas = {memory.data() + kGuardWords, width, height};
        for (int64_t i = 0; i < int64_t(width) * height; ++i) canvas.pixels[i] = CColor(kBackground);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuardWords; ++i) {
            if (memory[i].Word() != kGuard || memory[memory.size() - 1 - i].Word() != kGuard) return false;
        }
        return true;
    }

    uint32_t At(int64_t x, int64_t y) const { return canvas.pixels[y * canvas.width + x].Word(); }

    // The pixels that hold the ink.
    Points Inked() const {
        Points inked;
        for (int64_t y = 0; y < canvas.height; ++y) {
            for (int64_t x = 0; x < canvas.width; ++x) {
                if (At(x, y) == kInk) inked.insert({x, y});
            }
        }
        return inked;
    }

    Canvas canvas;

private:
    static constexpr size_t kGuardWords = 4096;
    std::vector<CColor> memory;
};

// Keeps the points inside [x0, x0 + width) x [y0, y0 + height), moved so that (x0, y0) becomes (0, 0).
template <typename Generate>
Points PointsInWindow(int64_t x0, int64_t y0, int64_t width, int64_t height, Generate generate) {
    Points points;
    generate([&](int64_t x, int64_t y) {
        if (x >= x0 && x < x0 + width && y >= y0 && y < y0 + height) points.insert({x - x0, y - y0});
    });
    return points;
}

enum class Kind { DrawRect, FillRect, DrawLine, DrawCircle, FillCircle };

// One call of a primitive: a, b, c, d are x1, y1, x2, y2, or cx, cy, radius.
struct Shape {
    Kind kind;
    int a, b, c, d;
};

// A hand-worked drawing case: what is drawn (a Shape, a triangle's vertices)
// and exactly the pixels it sets.
template <typename Drawn>
struct DrawCase {
    const char* name;
    Drawn drawn;
    Points expected;
};

// Names a case in GoogleTest's output.
template <typename Drawn>
void PrintTo(const DrawCase<Drawn>& c, std::ostream* os) {
    *os << c.name;
}

inline void Draw(const Canvas& canvas, const Shape& s) {
    CColor ink(kInk);
    switch (s.kind) {
    case Kind::DrawRect:
        canvas.DrawRect(s.a, s.b, s.c, s.d, ink);
        break;
    case Kind::FillRect:
        canvas.FillRect(s.a, s.b, s.c, s.d, ink);
        break;
    case Kind::DrawLine:
        canvas.DrawLine(s.a, s.b, s.c, s.d, ink);
        break;
    case Kind::DrawCircle:
        canvas.DrawCircle(s.a, s.b, s.c, ink);
        break;
    case Kind::FillCircle:
        canvas.FillCircle(s.a, s.b, s.c, ink);
        break;
    }
}

inline Shape Moved(Shape s, int dx, int dy) {
    s.a += dx;
    s.b += dy;
    if (s.kind == Kind::DrawRect || s.kind == Kind::FillRect || s.kind == Kind::DrawLine) {
        s.c += dx;
        s.d += dy;
    }
    return s;
}

// Every primitive once, across the whole of a 64 x 64 picture.
inline void DrawEveryPrimitive(const Canvas& canvas) {
    CColor ink(kInk);
    canvas.DrawRect(1, 1, 10, 10, ink);
    canvas.FillRect(-1, -1, 65, 65, ink);
    canvas.DrawLine(-5, 1, 70, 60, ink);
    canvas.DrawCircle(20, 20, 5, ink);
    canvas.FillCircle(20, 20, 50, ink);
    canvas.FillTriangle(-10, -10, 90, 2, 4, 90, ink);
    canvas.DrawTriangle(1, 1, 30, 2, 4, 40, ink);
    CColor image[4];
    canvas.DrawImage(0, 0, image, 2, 2);
    canvas.DrawText(0, 0, "text", ink);
}

}  // namespace earth
