// The primitives with coordinates and radii anywhere in the int range, on a
// 64 x 64 buffer. A line or circle here would take billions of steps if it
// were walked from its start, so these tests finish only if the primitives
// start where their shape reaches the buffer. The expected pixels are worked
// out by hand, or checked pixel by pixel against the rule that decides each
// step of the line or circle, in 128-bit arithmetic.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "tests/support/DrawReference.h"
#include "tests/support/DrawTestSupport.h"

using namespace earth;

namespace {

using draw::Int128;

constexpr int kSize = 64;

Points Rows(int64_t y1, int64_t y2, int64_t x1, int64_t x2) {
    Points points;
    for (int64_t y = y1; y <= y2; ++y)
        for (int64_t x = x1; x <= x2; ++x) points.insert({x, y});
    return points;
}

const Points kEverything = Rows(0, kSize - 1, 0, kSize - 1);
const Points kNothing;

using ExtremeCase = DrawCase<Shape>;

class ExtremeShape : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeShape, SetsExactlyThesePixels) {
    GuardedBuffer buffer(kSize, kSize);
    Draw(buffer.canvas, GetParam().drawn);
    EXPECT_EQ(buffer.Inked(), GetParam().expected);
    EXPECT_TRUE(buffer.GuardsIntact());
}

// For the long lines: with M = 4e9 and m = 2, the minor coordinate has moved
// once after k steps when 4k + M >= 2M, that is from 1e9 steps on, and twice
// from 3e9 steps on; every column of the buffer lies between.
// For the big circles: pass x keeps y = r while 4x^2 + (2r - 1)^2 <= 4r^2,
// that is while x^2 < r, so across the buffer the outline is straight.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, ExtremeShape,
    ::testing::Values(
        ExtremeCase{"LongFlatLine", {Kind::DrawLine, -2000000000, 5, 2000000000, 7}, Rows(6, 6, 0, kSize - 1)},
        ExtremeCase{"LongFlatLineBackward", {Kind::DrawLine, 2000000000, 7, -2000000000, 5}, Rows(6, 6, 0, kSize - 1)},
        ExtremeCase{"LongSteepLine", {Kind::DrawLine, 5, -2000000000, 7, 2000000000}, Rows(0, kSize - 1, 6, 6)},
        ExtremeCase{"CornerToCornerOfTheIntRange",
                    {Kind::DrawLine, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                    [] {
                        Points diagonal;
                        for (int i = 0; i < kSize; ++i) diagonal.insert({i, i});
                        return diagonal;
                    }()},
        // x + y stays -1 all along.
        ExtremeCase{"AntiDiagonalOfTheIntRange", {Kind::DrawLine, INT_MAX, INT_MIN, INT_MIN, INT_MAX}, kNothing},
        // From INT_MIN the minor step comes after 2^31 steps, at x = 0.
        ExtremeCase{"FullWidthOneStep", {Kind::DrawLine, INT_MIN, 0, INT_MAX, 1}, Rows(1, 1, 0, kSize - 1)},
        ExtremeCase{"RectAroundEverything", {Kind::DrawRect, INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kNothing},
        ExtremeCase{"RectFromTheCorner",
                    {Kind::DrawRect, 0, 0, INT_MAX, INT_MAX},
                    [] {
                        Points edges = Rows(0, 0, 0, kSize - 1);
                        Points left = Rows(0, kSize - 1, 0, 0);
                        edges.insert(left.begin(), left.end());
                        return edges;
                    }()},
        ExtremeCase{"RectRowAcross", {Kind::DrawRect, INT_MIN, 5, INT_MAX, 5}, Rows(5, 5, 0, kSize - 1)},
        ExtremeCase{"RectEndingAtIntMax", {Kind::DrawRect, 10, INT_MAX, 20, INT_MAX}, kNothing},
        ExtremeCase{"FillAroundEverything", {Kind::FillRect, INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kEverything},
        ExtremeCase{"FillFromIntMinToTen", {Kind::FillRect, INT_MIN, INT_MIN, 10, 3}, Rows(0, 2, 0, 9)},
        ExtremeCase{"CircleTopThroughRowZero", {Kind::DrawCircle, 32, INT_MAX, INT_MAX, 0}, Rows(0, 0, 0, kSize - 1)},
        ExtremeCase{"DiscTopThroughRowZero", {Kind::FillCircle, 32, INT_MAX, INT_MAX, 0}, kEverything},
        ExtremeCase{
            "CircleLeftThroughColumnZero", {Kind::DrawCircle, INT_MAX, 32, INT_MAX, 0}, Rows(0, kSize - 1, 0, 0)},
        ExtremeCase{"DiscLeftThroughColumnZero", {Kind::FillCircle, INT_MAX, 32, INT_MAX, 0}, kEverything},
        ExtremeCase{"CircleRightThroughColumn31",
                    {Kind::DrawCircle, -1000000000 + 31, 32, 1000000000, 0},
                    Rows(0, kSize - 1, 31, 31)},
        ExtremeCase{"DiscRightThroughColumn31",
                    {Kind::FillCircle, -1000000000 + 31, 32, 1000000000, 0},
                    Rows(0, kSize - 1, 0, 31)},
        ExtremeCase{"CircleAroundTheBuffer", {Kind::DrawCircle, 32, 32, INT_MAX, 0}, kNothing},
        ExtremeCase{"DiscAroundTheBuffer", {Kind::FillCircle, 32, 32, INT_MAX, 0}, kEverything},
        ExtremeCase{"CircleFarAway", {Kind::DrawCircle, INT_MIN, INT_MIN, INT_MAX, 0}, kNothing},
        ExtremeCase{"DiscFarAway", {Kind::FillCircle, INT_MIN, INT_MIN, INT_MAX, 0}, kNothing}),
    [](const auto& test) { return std::string(test.param.name); });

// Whether (x, y) is a pixel of the line: k steps along the major axis from
// the start, with n steps taken on the minor axis, Bresenham's error term
// 2mk - M - 2Mn must lie in [-2M, 0).
bool OnLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x, int64_t y) {
    int64_t dx = x2 - x1, dy = y2 - y1;
    bool xMajor = reference::Abs(dx) >= reference::Abs(dy);
    int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int64_t along = xMajor ? x - x1 : y - y1, across = xMajor ? y - y1 : x - x1;
    Int128 M = reference::Abs(major), m = reference::Abs(minor);
    Int128 k = along * reference::Sign(major);
    if (k < 0 || k > M) return false;
    if (m == 0) return across == 0;
    Int128 n = across * reference::Sign(minor);
    Int128 error = 2 * m * k - M - 2 * M * n;
    return -2 * M <= error && error < 0;
}

// The y that pass x of the midpoint circle of radius r holds: its midpoint
// (x + 1, y - 1/2) decides the next pass, and the one before decided on
// (x, y - 1/2) and (x, y + 1/2) that the circle runs between them; so y is the
// largest with x^2 + (y - 1/2)^2 <= r^2. Found by bisection; -1 when x > r.
int64_t MidpointY(int64_t r, int64_t x) {
    if (x > r) return -1;
    Int128 limit = Int128(4) * r * r - Int128(4) * x * x;
    int64_t lo = 0, hi = r;
    while (lo < hi) {
        int64_t mid = lo + (hi - lo + 1) / 2;
        Int128 odd = 2 * mid - 1;
        if (odd * odd <= limit) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// The last pass x in [0, r] whose y is at least y, by bisection on the rule
// above; -1 when there is none.
int64_t LastXReaching(int64_t r, int64_t y) {
    if (y <= 0) return r;
    if (y > r) return -1;
    Int128 odd = 2 * y - 1;
    int64_t lo = 0, hi = r;
    while (lo < hi) {
        int64_t mid = lo + (hi - lo + 1) / 2;
        if (odd * odd <= Int128(4) * r * r - Int128(4) * mid * mid) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// The circle sets (cx ± a, cy ± b) and (cx ± b, cy ± a) on its pass x = a with y = b >= a.
bool OnCircle(int64_t cx, int64_t cy, int64_t r, int64_t x, int64_t y) {
    int64_t a = reference::Abs(x - cx), b = reference::Abs(y - cy);
    if (a > b) std::swap(a, b);
    return MidpointY(r, a) == b;
}

TEST(MidpointRule, DescribesTheWholeSequenceOfSmallCircles) {
    for (int64_t r = 0; r <= 200; ++r) {
        Points sequence, rule;
        reference::Circle(0, 0, r, [&](int64_t x, int64_t y) { sequence.insert({x, y}); });
        for (int64_t y = -r - 1; y <= r + 1; ++y)
            for (int64_t x = -r - 1; x <= r + 1; ++x)
                if (OnCircle(0, 0, r, x, y)) rule.insert({x, y});
        ASSERT_EQ(rule, sequence) << "radius " << r;
    }
}

TEST(BresenhamRule, DescribesTheWholeSequenceOfShortLines) {
    for (int x2 = -20; x2 <= 20; ++x2) {
        for (int y2 = -20; y2 <= 20; ++y2) {
            if (x2 == 0 && y2 == 0) continue;
            Points sequence, rule;
            reference::Line(0, 0, x2, y2, [&](int64_t x, int64_t y) { sequence.insert({x, y}); });
            for (int y = -21; y <= 21; ++y)
                for (int x = -21; x <= 21; ++x)
                    if (OnLine(0, 0, x2, y2, x, y)) rule.insert({x, y});
            ASSERT_EQ(rule, sequence) << "to " << x2 << ", " << y2;
        }
    }
}

// Random endpoints anywhere in the int range, mirrored through a point near
// the buffer so that most of the lines cross it.
TEST(DrawLine, AnyLengthFollowsTheBresenhamRuleInsideTheBuffer) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> anywhere(INT_MIN, INT_MAX), near(-8, kSize + 8);
    int crossing = 0;
    for (int i = 0; i < 2000; ++i) {
        int64_t x1 = anywhere(random), y1 = anywhere(random);
        int64_t x2 = 2 * near(random) - x1, y2 = 2 * near(random) - y1;
        if (i % 4 == 0) {  // long and nearly flat, through the same point
            int64_t middle = (y1 + y2) / 2;
            y1 = middle - (x2 - x1) / 2000;
            y2 = middle + (x2 - x1) / 2000;
        }
        if (x2 < INT_MIN || x2 > INT_MAX || y2 < INT_MIN || y2 > INT_MAX) continue;
        GuardedBuffer buffer(kSize, kSize);
        buffer.canvas.DrawLine(int(x1), int(y1), int(x2), int(y2), CColor(kInk));
        Points expected;
        for (int64_t y = 0; y < kSize; ++y)
            for (int64_t x = 0; x < kSize; ++x)
                if (OnLine(x1, y1, x2, y2, x, y)) expected.insert({x, y});
        ASSERT_EQ(buffer.Inked(), expected) << x1 << ", " << y1 << " to " << x2 << ", " << y2;
        ASSERT_TRUE(buffer.GuardsIntact());
        crossing += !expected.empty();
    }
    EXPECT_GT(crossing, 1000) << "most of the lines cross the buffer";
}

// Circles of radius up to INT_MAX placed so that a chosen point of their
// outline falls inside the buffer.
TEST(Circles, AnyRadiusFollowsTheMidpointRuleInsideTheBuffer) {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int64_t> radius(100000000, INT_MAX), inside(0, kSize - 1);
    for (int i = 0; i < 300; ++i) {
        int64_t r = radius(random);
        // Passes up to 0.7r lie in the first octant (they end near r / sqrt(2)).
        int64_t a = std::uniform_int_distribution<int64_t>(0, r * 7 / 10)(random);
        int64_t b = MidpointY(r, a);
        if (i % 2) std::swap(a, b);
        // The outline point (cx + a, cy + b) lands inside the buffer.
        int64_t cx = inside(random) - a, cy = inside(random) - b;

        GuardedBuffer outline(kSize, kSize), disc(kSize, kSize);
        outline.canvas.DrawCircle(int(cx), int(cy), int(r), CColor(kInk));
        disc.canvas.FillCircle(int(cx), int(cy), int(r), CColor(kInk));

        Points expectedOutline, expectedDisc;
        for (int64_t y = 0; y < kSize; ++y) {
            // The disc covers, on each row, the whole width that the outline reaches there.
            int64_t dy = reference::Abs(y - cy);
            int64_t reach = -1;
            // Pass dy sets (cx ± y, cy ± dy) when it runs, that is when its y >= dy.
            if (MidpointY(r, dy) >= dy) reach = MidpointY(r, dy);
            // Passes x <= dy whose y is dy set (cx ± x, cy ± dy).
            int64_t last = std::min(LastXReaching(r, dy), dy);
            if (last >= 0 && MidpointY(r, last) == dy) reach = std::max(reach, last);
            for (int64_t x = 0; x < kSize; ++x) {
                if (OnCircle(cx, cy, r, x, y)) expectedOutline.insert({x, y});
                if (reference::Abs(x - cx) <= reach) expectedDisc.insert({x, y});
            }
        }
        ASSERT_FALSE(expectedOutline.empty());
        ASSERT_EQ(outline.Inked(), expectedOutline) << "centre " << cx << ", " << cy << " radius " << r;
        ASSERT_EQ(disc.Inked(), expectedDisc) << "centre " << cx << ", " << cy << " radius " << r;
        ASSERT_TRUE(outline.GuardsIntact());
        ASSERT_TRUE(disc.GuardsIntact());
    }
}

}  // namespace
