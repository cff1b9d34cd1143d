// The drawing primitives on small buffers: the exact pixels of the hand-worked
// cases, agreement with the plain algorithms, the filled circle against the
// outline, and shapes that cross the buffer's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "tests/support/DrawReference.h"
#include "tests/support/DrawTestSupport.h"

using namespace earth;

namespace {

// Both ends are included, so Row(3, 2, 4) holds the three pixels at x = 2, 3 and 4. With x1
// greater than x2 the loop does not run and the set is empty.
Points Row(int64_t y, int64_t x1, int64_t x2) {
    Points points;
    for (int64_t x = x1; x <= x2; ++x) points.insert({x, y});
    return points;
}

// Takes x first, then the inclusive range of y, the reverse of the order in Row. The outline cases
// pass it only the rows between the horizontal edges, as in Column(2, 4, 6) for a box from y = 3
// to y = 7.
Points Column(int64_t x, int64_t y1, int64_t y2) {
    Points points;
    for (int64_t y = y1; y <= y2; ++y) points.insert({x, y});
    return points;
}

// Parts may overlap: a pixel held by several of them appears once in the result, so it says which
// pixels are set and not how often.
Points Union(std::initializer_list<Points> parts) {
    Points all;
    for (const Points& part : parts) all.insert(part.begin(), part.end());
    return all;
}

// Offsets around a centre, written out by hand.
Points Around(int64_t cx, int64_t cy, std::initializer_list<Point> offsets) {
    Points points;
    for (Point offset : offsets) points.insert({cx + offset.first, cy + offset.second});
    return points;
}

using HandCase = DrawCase<Shape>;

// Keeps no state between cases. Each parameter brings a shape and the complete set of pixels it
// must leave, so a missing pixel and a surplus one both fail.
class PrimitiveHandCase : public ::testing::TestWithParam<HandCase> {};

TEST_P(PrimitiveHandCase, SetsExactlyThesePixels) {
    // Large enough that no hand-worked shape is clipped: the farthest pixels are at x = 25 and y =
    // 20. Keep new cases within 32 x 24, or the expected set must leave out what falls outside.
    GuardedBuffer buffer(32, 24);
    Draw(buffer.canvas, GetParam().drawn);
    EXPECT_EQ(buffer.Inked(), GetParam().expected);
    // The set of inked pixels speaks only for the picture itself, so stores beside it have to be
    // looked for separately.
    EXPECT_TRUE(buffer.GuardsIntact());
}

const Points kNothing;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rects, PrimitiveHandCase,
    ::testing::Values(
        HandCase{"Outline22Pixels", {Kind::DrawRect, 2, 3, 9, 7},
                 Union({Row(3, 2, 9), Row(7, 2, 9), Column(2, 4, 6), Column(9, 4, 6)})},
        HandCase{"OnePixel", {Kind::DrawRect, 4, 4, 4, 4}, {{4, 4}}},
        HandCase{"OneRow", {Kind::DrawRect, 5, 5, 9, 5}, Row(5, 5, 9)},
        HandCase{"XReversedKeepsOnlyVerticalEdges", {Kind::DrawRect, 9, 5, 5, 9},
                 Union({Column(9, 6, 8), Column(5, 6, 8)})},
        HandCase{"YReversedKeepsOnlyHorizontalEdges", {Kind::DrawRect, 5, 9, 9, 5},
                 Union({Row(9, 5, 9), Row(5, 5, 9)})},
        HandCase{"FillExcludesRightColumnAndBottomRow", {Kind::FillRect, 2, 3, 5, 5},
                 Union({Row(3, 2, 4), Row(4, 2, 4)})},
        HandCase{"FillOnePixel", {Kind::FillRect, 5, 5, 6, 6}, {{5, 5}}},
        HandCase{"FillEmptyWidth", {Kind::FillRect, 5, 5, 5, 9}, kNothing},
        HandCase{"FillEmptyHeight", {Kind::FillRect, 5, 5, 9, 5}, kNothing},
        HandCase{"FillXReversed", {Kind::FillRect, 9, 5, 5, 9}, kNothing},
        HandCase{"FillYReversed", {Kind::FillRect, 5, 9, 9, 5}, kNothing}),
    [](const auto& test) { return std::string(test.param.name); });

// After k major steps with n minor ones taken, the next minor step is due once 2mk - M - 2Mn
// reaches 0. From (0, 0) to (4, 2), M = 4 and m = 2: k = 1 gives 4 - 4 = 0, a tie, so y moves at
// once; k = 2 gives -4 and y stays; k = 3 gives 0 and y moves again. Backwards the same ties pull
// y down early, so (3, 1) and (1, 0) replace (3, 2) and (1, 1).
INSTANTIATE_TEST_SUITE_P(
    Lines, PrimitiveHandCase,
    ::testing::Values(
        // An exact tie moves the minor coordinate, so the direction matters.
        HandCase{"TieStepsEarlyForward", {Kind::DrawLine, 0, 0, 4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        HandCase{"TieStepsEarlyBackward", {Kind::DrawLine, 4, 2, 0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        HandCase{"CoincidentEndpointsDrawNothing", {Kind::DrawLine, 5, 5, 5, 5}, kNothing},
        HandCase{"Diagonal", {Kind::DrawLine, 0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        HandCase{"Vertical", {Kind::DrawLine, 5, 5, 5, 20}, Column(5, 5, 20)},
        HandCase{"HorizontalLeftwards", {Kind::DrawLine, 25, 9, 4, 9}, Row(9, 4, 25)},
        HandCase{"SteepMajorY", {Kind::DrawLine, 2, 1, 4, 8},
                 {{2, 1}, {2, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {4, 7}, {4, 8}}}),
    [](const auto& test) { return std::string(test.param.name); });

// On pass x, y is the largest value with x^2 + (y - 1/2)^2 <= r^2, mirrored into all octants. For
// r = 3, pass 1 keeps y = 3, since 1 + 6.25 <= 9; pass 2 drops to y = 2, since 4 + 6.25 is too
// much but 4 + 2.25 is not. That gives the offsets (1, 3) and (2, 2) below. The fourth number of a
// circle's shape is a filler.
INSTANTIATE_TEST_SUITE_P(
    Circles, PrimitiveHandCase,
    ::testing::Values(
        HandCase{"NegativeRadius", {Kind::DrawCircle, 10, 10, -1, 0}, kNothing},
        HandCase{"RadiusZero", {Kind::DrawCircle, 10, 10, 0, 0}, {{10, 10}}},
        HandCase{"RadiusOne", {Kind::DrawCircle, 10, 10, 1, 0}, Around(10, 10, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}})},
        HandCase{"RadiusTwo", {Kind::DrawCircle, 10, 10, 2, 0},
                 Around(10, 10, {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2},
                                 {2, 1}, {-2, 1}, {2, -1}, {-2, -1}})},
        HandCase{"RadiusThree", {Kind::DrawCircle, 10, 10, 3, 0},
                 Around(10, 10, {{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {1, 3}, {-1, 3}, {1, -3}, {-1, -3},
                                 {3, 1}, {-3, 1}, {3, -1}, {-3, -1}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}})},
        HandCase{"FillNegativeRadius", {Kind::FillCircle, 10, 10, -1, 0}, kNothing},
        HandCase{"FillRadiusZero", {Kind::FillCircle, 10, 10, 0, 0}, {{10, 10}}},
        HandCase{"FillRadiusOne", {Kind::FillCircle, 10, 10, 1, 0},
                 Around(10, 10, {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})},
        HandCase{"FillRadiusTwo", {Kind::FillCircle, 10, 10, 2, 0},
                 Union({Row(8, 9, 11), Row(12, 9, 11), Row(9, 8, 12), Row(10, 8, 12), Row(11, 8, 12)})}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

// Hands each pixel that the plain algorithm sets for a shape to set(x, y).
template <typename Set>
void ForEachReferencePixel(const Shape& s, Set set) {
    // Nothing is clipped here, so set may be handed coordinates outside any buffer, negative ones
    // included. Callers either filter them or, as the edge test does, use them to learn how far a
    // shape reaches.
    switch (s.kind) {
    case Kind::DrawRect:
        reference::Rect(s.a, s.b, s.c, s.d, set);
        break;
    case Kind::FillRect:
        reference::FillRect(s.a, s.b, s.c, s.d, set);
        break;
    case Kind::DrawLine:
        reference::Line(s.a, s.b, s.c, s.d, set);
        break;
    // For circles a and b are the centre and c is the radius; d is not read.
    case Kind::DrawCircle:
        reference::Circle(s.a, s.b, s.c, set);
        break;
    case Kind::FillCircle:
        reference::FillCircle(s.a, s.b, s.c, set);
        break;
    }
}

// What the plain algorithm sets for a shape, clipped to a buffer at (0, 0).
Points ReferencePixels(const Shape& s, int width, int height) {
    // The shape is passed as a callback because the window supplies the set function that receives
    // its pixels. With the corner at (0, 0), window and buffer coordinates are the same.
    return PointsInWindow(0, 0, width, height, [&](auto set) { ForEachReferencePixel(s, set); });
}

TEST(Primitives, AgreeWithThePlainAlgorithmsInsideTheBuffer) {
    const int size = 120;
    // A fixed seed repeats the same shapes on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coordinate(0, size - 1);
    std::vector<Shape> shapes;
    // The endpoints are not sorted, so boxes also come with x or y reversed, and lines run in
    // every direction.
    for (int i = 0; i < 300; ++i) {
        int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
        shapes.push_back({Kind::DrawLine, x1, y1, x2, y2});
        shapes.push_back({Kind::DrawRect, x1, y1, x2, y2});
        shapes.push_back({Kind::FillRect, x1, y1, x2, y2});
    }
    // The two centres differ by one pixel so that the largest radius, 59, just fits both times.
    // The outline around (60, 59) spans x from 1 to 119 and y from 0 to 118; the disc around (59,
    // 60) spans x from 0 to 118 and y from 1 to 119.
    for (int radius = 0; radius < size / 2; ++radius) {
        shapes.push_back({Kind::DrawCircle, size / 2, size / 2 - 1, radius, 0});
        shapes.push_back({Kind::FillCircle, size / 2 - 1, size / 2, radius, 0});
    }
    for (const Shape& shape : shapes) {
        GuardedBuffer buffer(size, size);
        Draw(buffer.canvas, shape);
        ASSERT_EQ(buffer.Inked(), ReferencePixels(shape, size, size))
            << "shape " << int(shape.kind) << ": " << shape.a << " " << shape.b << " " << shape.c << " " << shape.d;
    }
}

// Per row, the leftmost and rightmost inked column.
std::map<int64_t, std::pair<int64_t, int64_t>> RowExtents(const Points& points) {
    std::map<int64_t, std::pair<int64_t, int64_t>> extents;
    for (Point p : points) {
        auto found = extents.find(p.second);
        if (found == extents.end()) {
            // The first pixel met on a row is both its ends; later ones can only widen the range,
            // so the order of the points does not matter.
            extents[p.second] = {p.first, p.first};
        } else {
            found->second.first = std::min(found->second.first, p.first);
            found->second.second = std::max(found->second.second, p.first);
        }
    }
    return extents;
}

TEST(FillCircle, CoversExactlyTheOutlineExtentOnEveryRow) {
    // At radius 50 the circle spans x from 4 to 104 and y from 5 to 105, inside the 110 x 110
    // buffers. Clipping would cut the outline's ends off and make the row extents too short to
    // describe the disc.
    for (int radius = 0; radius <= 50; ++radius) {
        GuardedBuffer outline(110, 110), disc(110, 110);
        outline.canvas.DrawCircle(54, 55, radius, CColor(kInk));
        disc.canvas.FillCircle(54, 55, radius, CColor(kInk));
        Points expected;
        for (auto [y, extent] : RowExtents(outline.Inked())) {
            Points run = Row(y, extent.first, extent.second);
            expected.insert(run.begin(), run.end());
        }
        ASSERT_EQ(disc.Inked(), expected) << "radius " << radius;
    }
}

// Shapes placed across each edge and each corner of a 40 x 30 buffer, across
// all four, around it, and just outside.
std::vector<Shape> ShapesAcrossTheEdges() {
    // Corners x1, y1, x2, y2, each used for an outline and a fill. The two differ at the limits:
    // {-1, -1, 40, 30} has its outline one pixel outside on all sides, while its fill covers the
    // whole buffer because the right column and bottom row are left out.
    const std::vector<std::array<int, 4>> boxes = {
        {-5, 10, 12, 20},   {30, 5, 45, 25}, {10, -4, 20, 8},  {10, 25, 20, 33},   {-6, -6, 5, 5},
        {35, -6, 45, 5},    {-6, 25, 5, 35}, {35, 25, 45, 35}, {-10, -10, 50, 40}, {12, 20, -5, 10},
        {-20, -20, -1, -1}, {40, 0, 50, 29}, {0, 30, 39, 44},  {-1, -1, 40, 30},
    };
    const std::vector<std::array<int, 4>> lines = {
        {-10, 5, 20, 12}, {-30, 40, 60, -10}, {20, -15, 25, 45}, {35, 2, 50, 28}, {-5, 3, 4, -6},  {45, 25, 30, 40},
        {-1, -1, 40, 30}, {39, 29, 80, -11},  {-50, 29, 90, 29}, {0, -40, 0, 70}, {41, 0, 41, 29}, {-7, 16, 47, 13},
    };
    // Centre and radius. Some come in near misses: around (-10, 15), radius 9 ends at x = -1 and
    // shows nothing, while radius 10 touches column 0.
    const std::vector<std::array<int, 3>> circles = {
        {0, 15, 7},   {39, 15, 8},  {20, 0, 9},    {20, 29, 10}, {-3, -3, 8},   {42, -2, 6},   {-1, 31, 5},
        {41, 31, 12}, {20, 15, 30}, {20, 15, 100}, {-10, 15, 9}, {-10, 15, 10}, {19, -25, 26}, {60, 40, 28},
    };
    std::vector<Shape> shapes;
    for (auto [a, b, c, d] : boxes) {
        shapes.push_back({Kind::DrawRect, a, b, c, d});
        shapes.push_back({Kind::FillRect, a, b, c, d});
    }
    for (auto [a, b, c, d] : lines) {
        shapes.push_back({Kind::DrawLine, a, b, c, d});
        // The same line from its other end, since ties can then choose different pixels.
        shapes.push_back({Kind::DrawLine, c, d, a, b});
    }
    for (auto [cx, cy, r] : circles) {
        shapes.push_back({Kind::DrawCircle, cx, cy, r, 0});
        shapes.push_back({Kind::FillCircle, cx, cy, r, 0});
    }
    return shapes;
}

TEST(Primitives, AcrossTheEdgesSetWhatTheWholeShapeSetsThere) {
    // The margin must exceed the reach of any listed shape beyond the small buffer. The widest,
    // radius 100 around (20, 15), moves to (140, 135) and spans x from 40 to 240 and y from 35 to
    // 235 in a 280 x 270 buffer.
    const int width = 40, height = 30, margin = 120;
    for (const Shape& shape : ShapesAcrossTheEdges()) {
        GuardedBuffer clipped(width, height);
        Draw(clipped.canvas, shape);

        // The same shape, moved into the middle of a buffer that holds all of it.
        GuardedBuffer whole(width + 2 * margin, height + 2 * margin);
        Shape moved = Moved(shape, margin, margin);
        Draw(whole.canvas, moved);
        // Checked on the unclipped reference pixels, because the drawn buffer cannot show what it
        // lost at its own edges. Enlarging a shape in the lists without raising the margin stops
        // here.
        bool fits = true;
        ForEachReferencePixel(moved, [&](int64_t x, int64_t y) {
            fits = fits && x >= 0 && y >= 0 && x < width + 2 * margin && y < height + 2 * margin;
        });
        ASSERT_TRUE(fits) << "the larger buffer holds the whole shape";
        // The whole drawing is the yardstick for the clipped one, so it is first held to the
        // reference itself.
        ASSERT_EQ(whole.Inked(), ReferencePixels(moved, width + 2 * margin, height + 2 * margin));
        Points visible;
        for (Point p : whole.Inked()) {
            if (p.first >= margin && p.first < margin + width && p.second >= margin && p.second < margin + height) {
                // Taking the margin off again brings the pixel back to the small buffer's
                // coordinates.
                visible.insert({p.first - margin, p.second - margin});
            }
        }
        EXPECT_EQ(clipped.Inked(), visible)
            << "shape " << int(shape.kind) << ": " << shape.a << " " << shape.b << " " << shape.c << " " << shape.d;
        EXPECT_TRUE(clipped.GuardsIntact());
    }
}

// Small windows placed along the outline of many circles, so that the circles
// start their decision sequences at every kind of point: each window must show
// what the whole sequence sets there.
TEST(Circles, WindowsAnywhereOnTheOutlineShowTheWholeSequence) {
    std::vector<int> radii;
    for (int r = 1; r <= 260; ++r) radii.push_back(r);
    for (int r : {1000, 4321, 65536, 99999}) radii.push_back(r);
    const int width = 9, height = 7;
    for (int r : radii) {
        std::vector<Point> outline;
        reference::Circle(0, 0, r, [&](int64_t x, int64_t y) { outline.push_back({x, y}); });
        // Samples about 23 points per circle whatever its radius; the floor of 1 keeps the loop
        // advancing when the outline has fewer than 23 entries.
        size_t step = std::max<size_t>(1, outline.size() / 23);
        // Point i lands in column i % 9 and row i % 7 of its window, so it is always inside but at
        // varying places: i = 20 puts it in column 2, row 6.
        for (size_t i = 0; i < outline.size(); i += step) {
            // The window's corner sits a few pixels up and left of an outline point.
            int x0 = int(outline[i].first) - int(i % width), y0 = int(outline[i].second) - int(i % height);
            for (Kind kind : {Kind::DrawCircle, Kind::FillCircle}) {
                GuardedBuffer window(width, height);
                // Moving the centre to (-x0, -y0) brings the circle's pixel (x0, y0) to the
                // window's pixel (0, 0).
                Draw(window.canvas, {kind, -x0, -y0, r, 0});
                Points expected = PointsInWindow(x0, y0, width, height, [&](auto set) {
                    if (kind == Kind::DrawCircle) {
                        for (Point p : outline) set(p.first, p.second);
                        return;
                    }
                    // The disc is taken as runs, each cut to the window's columns before its
                    // pixels are visited. At radius 99999 the full disc has over 31 billion
                    // pixels; this way a row costs at most 9. Rows above and below the window are
                    // still passed on, for the window to drop.
                    reference::FillCircleRuns(0, 0, r, [&](int64_t y, int64_t x1, int64_t x2) {
                        for (int64_t x = std::max<int64_t>(x1, x0); x <= std::min<int64_t>(x2, x0 + width - 1); ++x)
                            set(x, y);
                    });
                });
                ASSERT_EQ(window.Inked(), expected) << "radius " << r << " window at " << x0 << ", " << y0;
                ASSERT_TRUE(window.GuardsIntact());
            }
        }
    }
}

// A picture of no columns or no rows holds no pixel: the guards on both sides
// of where it starts stay as they were, whatever the other side is.
TEST(Primitives, DoNothingOnAnEmptyPicture) {
    for (auto [width, height] : {std::pair{0, 64}, std::pair{64, 0}, std::pair{-64, 64}, std::pair{64, -64}}) {
        GuardedBuffer buffer(0, 0);
        // The size is changed on the canvas after the buffer is built as 0 x 0, so the negative
        // sizes reach the primitives without ever being used to allocate pixels.
        buffer.canvas.width = width;
        buffer.canvas.height = height;
        DrawEveryPrimitive(buffer.canvas);
        EXPECT_TRUE(buffer.GuardsIntact()) << width << " x " << height;
    }
}

}  // namespace
