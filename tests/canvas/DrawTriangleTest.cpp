// Filled and outlined triangles: hand-worked pixel sets, agreement with the
// edge-function rule on the doubled grid (DrawReference.h) for small and
// clipped triangles, meshes that tile a rectangle exactly once, and vertices
// anywhere in the int range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <random>
#include <vector>

#include "tests/support/DrawReference.h"
#include "tests/support/DrawTestSupport.h"

using namespace earth;

namespace {

using Vertices = std::array<int, 6>;  // x1, y1, x2, y2, x3, y3

Points Fill(GuardedBuffer& buffer, const Vertices& v) {
    buffer.canvas.FillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], CColor(kInk));
    return buffer.Inked();
}

// What the rule sets inside a width x height buffer at (0, 0).
Points RulePixels(const Vertices& v, int64_t width, int64_t height) {
    const int64_t vx[3] = {v[0], v[2], v[4]}, vy[3] = {v[1], v[3], v[5]};
    Points points;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            if (reference::InTriangle(vx, vy, x, y)) points.insert({x, y});
    return points;
}

// The six orders of the same three vertices.
std::vector<Vertices> Orders(const Vertices& v) {
    std::array<size_t, 3> order = {0, 1, 2};
    std::vector<Vertices> all;
    do {
        Vertices w;
        for (size_t i = 0; i < 3; ++i) {
            w[2 * i] = v[2 * order[i]];
            w[2 * i + 1] = v[2 * order[i] + 1];
        }
        all.push_back(w);
    } while (std::next_permutation(order.begin(), order.end()));
    return all;
}

Points Where(int64_t width, int64_t height, bool (*keep)(int64_t x, int64_t y)) {
    Points points;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            if (keep(x, y)) points.insert({x, y});
    return points;
}

using TriangleCase = DrawCase<Vertices>;

class FillTriangleHandCase : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(FillTriangleHandCase, SetsExactlyThesePixelsInAnyVertexOrder) {
    for (const Vertices& v : Orders(GetParam().drawn)) {
        GuardedBuffer buffer(16, 12);
        EXPECT_EQ(Fill(buffer, v), GetParam().expected)
            << v[0] << "," << v[1] << " " << v[2] << "," << v[3] << " " << v[4] << "," << v[5];
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

// The 4 x 4 square from (0, 0) to (4, 4), cut along its diagonals. A centre
// (x + 1/2, y + 1/2) lies on the diagonal y = x when x = y, and on the other
// one when x + y = 3.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, FillTriangleHandCase,
    ::testing::Values(
        // The diagonal from (0, 0) down to (4, 4) has the triangle to its right: a left edge, kept.
        TriangleCase{
            "BelowRightOfLeftDiagonal", {0, 0, 4, 0, 4, 4}, Where(4, 4, [](int64_t x, int64_t y) { return y <= x; })},
        // The same diagonal has this one to its left: a right edge, dropped.
        TriangleCase{
            "BelowLeftOfTheSameDiagonal", {0, 0, 0, 4, 4, 4}, Where(4, 4, [](int64_t x, int64_t y) { return y > x; })},
        // The diagonal from (4, 0) to (0, 4) has this one to its left: dropped.
        TriangleCase{"UpperLeftHalf", {0, 0, 4, 0, 0, 4}, Where(4, 4, [](int64_t x, int64_t y) { return x + y < 3; })},
        // ... and this one to its right: kept.
        TriangleCase{
            "LowerRightHalf", {4, 0, 4, 4, 0, 4}, Where(4, 4, [](int64_t x, int64_t y) { return x + y >= 3; })},
        // A horizontal edge with the triangle below is a top edge; centres never lie on
        // integer rows, so both flat edges only bound the rows 2 to 5.
        TriangleCase{"FlatTopAndBottom",
                     {1, 2, 7, 2, 1, 6},
                     Where(16, 12,
                           [](int64_t x, int64_t y) {
                               // The third edge, from (7, 2) to (1, 6), is 2x + 3y = 20, with the
                               // triangle to its left: a right edge, so centres on it are dropped.
                               return x >= 1 && y >= 2 && 2 * (2 * x + 1) + 3 * (2 * y + 1) < 40;
                           })},
        TriangleCase{"CollinearDrawsNothing", {1, 1, 5, 3, 9, 5}, Points()},
        TriangleCase{"AllOnePointDrawsNothing", {3, 3, 3, 3, 3, 3}, Points()},
        // Slivers whose only centre on row 0 at all, (9.5, 0.5) or (10.5, 0.5), lies on the
        // edge from (0, 0) to (19, 1) or to (21, 1): a left edge in the first, a right one in the second.
        TriangleCase{"SliverKeepsACentreOnItsLeftEdge", {0, 0, 20, 1, 19, 1}, {{9, 0}}},
        TriangleCase{"SliverDropsACentreOnItsRightEdge", {0, 0, 20, 1, 21, 1}, Points()}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FillTriangle, AgreesWithTheEdgeRuleForSmallTriangles) {
    std::mt19937 random(1306);
    std::uniform_int_distribution<int> coordinate(-6, 30);
    for (int i = 0; i < 3000; ++i) {
        Vertices v;
        for (int& c : v) c = coordinate(random);
        GuardedBuffer buffer(24, 20);
        ASSERT_EQ(Fill(buffer, v), RulePixels(v, 24, 20))
            << v[0] << "," << v[1] << " " << v[2] << "," << v[3] << " " << v[4] << "," << v[5];
        ASSERT_TRUE(buffer.GuardsIntact());
    }
}

TEST(FillTriangle, ClippedShowsWhatTheWholeTriangleSetsThere) {
    std::mt19937 random(77);
    std::uniform_int_distribution<int> coordinate(-40, 60);
    const int width = 20, height = 16, margin = 60;
    for (int i = 0; i < 500; ++i) {
        Vertices v;
        for (int& c : v) c = coordinate(random);
        GuardedBuffer clipped(width, height), whole(width + 2 * margin, height + 2 * margin);
        Points inside = Fill(clipped, v);
        Vertices moved = v;
        for (int& c : moved) c += margin;
        Points visible;
        for (Point p : Fill(whole, moved)) {
            if (p.first >= margin && p.first < margin + width && p.second >= margin && p.second < margin + height)
                visible.insert({p.first - margin, p.second - margin});
        }
        Points all = PointsInWindow(0, 0, width + 2 * margin, height + 2 * margin, [&](auto set) {
            reference::Triangle(moved[0], moved[1], moved[2], moved[3], moved[4], moved[5], set);
        });
        ASSERT_EQ(whole.Inked(), all);
        ASSERT_EQ(inside, visible);
        ASSERT_TRUE(clipped.GuardsIntact());
    }
}

// A rectangle cut into a jittered grid of quads, each quad into two triangles
// along one of its diagonals, the vertices in random order: every pixel of the
// rectangle is set by exactly one triangle, and none outside.
TEST(FillTriangle, MeshCoversARectangleExactlyOnce) {
    const int left = 3, top = 2, columns = 7, rows = 5, cell = 9;
    const int width = left + columns * cell + 3, height = top + rows * cell + 3;
    std::mt19937 random(5);
    for (int mesh = 0; mesh < 20; ++mesh) {
        // Grid points move off their lattice place, but not off the rectangle's edge.
        std::uniform_int_distribution<int> jitter(-cell / 2 + 1, cell / 2 - 1);
        std::vector<std::vector<std::pair<int, int>>> grid(rows + 1, std::vector<std::pair<int, int>>(columns + 1));
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= columns; ++i) {
                int x = left + i * cell + (i == 0 || i == columns ? 0 : jitter(random));
                int y = top + j * cell + (j == 0 || j == rows ? 0 : jitter(random));
                grid[(size_t)j][(size_t)i] = {x, y};
            }
        }
        std::map<Point, int> count;
        auto add = [&](std::pair<int, int> a, std::pair<int, int> b, std::pair<int, int> c) {
            Vertices v = {a.first, a.second, b.first, b.second, c.first, c.second};
            std::vector<Vertices> orders = Orders(v);
            GuardedBuffer buffer(width, height);
            for (Point p : Fill(buffer, orders[random() % orders.size()])) ++count[p];
            ASSERT_TRUE(buffer.GuardsIntact());
        };
        for (size_t j = 0; j < rows; ++j) {
            for (size_t i = 0; i < columns; ++i) {
                auto a = grid[j][i], b = grid[j][i + 1], c = grid[j + 1][i + 1], d = grid[j + 1][i];
                if (random() % 2) {
                    add(a, b, c);
                    add(a, c, d);
                } else {
                    add(a, b, d);
                    add(b, c, d);
                }
            }
        }
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x) {
                bool inside = x >= left && x < left + columns * cell && y >= top && y < top + rows * cell;
                auto found = count.find({x, y});
                ASSERT_EQ(found == count.end() ? 0 : found->second, inside ? 1 : 0)
                    << "mesh " << mesh << " at " << x << ", " << y;
            }
        }
    }
}

// A fan around one centre covers the polygon of its rim points exactly once.
TEST(FillTriangle, FanAroundACentreCoversEachPixelOnce) {
    const std::vector<std::pair<int, int>> rim = {{30, 2}, {50, 10}, {57, 30}, {45, 52}, {20, 55}, {4, 35}, {8, 12}};
    const int cx = 29, cy = 29;
    std::map<Point, int> count;
    for (size_t i = 0; i < rim.size(); ++i) {
        auto a = rim[i], b = rim[(i + 1) % rim.size()];
        GuardedBuffer buffer(64, 64);
        for (Point p : Fill(buffer, {cx, cy, a.first, a.second, b.first, b.second})) ++count[p];
    }
    for (auto [point, times] : count) ASSERT_EQ(times, 1) << point.first << ", " << point.second;
    // Inside the convex rim: on the inner side of every rim edge, by the same rule.
    size_t inside = 0;
    for (int64_t y = 0; y < 64; ++y) {
        for (int64_t x = 0; x < 64; ++x) {
            bool in = false;
            for (size_t i = 0; i < rim.size() && !in; ++i) {
                auto a = rim[i], b = rim[(i + 1) % rim.size()];
                const int64_t vx[3] = {cx, a.first, b.first}, vy[3] = {cy, a.second, b.second};
                in = reference::InTriangle(vx, vy, x, y);
            }
            inside += in;
        }
    }
    EXPECT_EQ(count.size(), inside);
}

const int kBig = 64;

// Vertices anywhere in the int range, checked pixel by pixel against the rule
// in 128-bit arithmetic. Each of these triangles spans billions of rows, so
// the test ends only if the work is bounded by the buffer.
TEST(FillTriangle, ExtremeVerticesSetExactlyTheRulesPixels) {
    std::vector<Vertices> cases = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN},
        {INT_MIN, 10, INT_MAX, 40, 32, 0},
        {10, INT_MIN, 40, INT_MAX, 0, 32},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 1},
        {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX, INT_MAX - 1, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0},
    };
    std::mt19937_64 random(99);
    std::uniform_int_distribution<int> anywhere(INT_MIN, INT_MAX), near(-10, kBig + 10);
    for (int i = 0; i < 200; ++i) {
        // Two far vertices mirrored through a point near the buffer, and one near it.
        int64_t x = anywhere(random), y = anywhere(random), mx = near(random), my = near(random);
        int64_t x2 = 2 * mx - x, y2 = 2 * my - y + near(random);
        if (x2 < INT_MIN || x2 > INT_MAX || y2 < INT_MIN || y2 > INT_MAX) continue;
        cases.push_back({int(x), int(y), int(x2), int(y2), near(random), near(random)});
    }
    int nonEmpty = 0;
    for (const Vertices& v : cases) {
        GuardedBuffer buffer(kBig, kBig);
        Points expected = RulePixels(v, kBig, kBig);
        ASSERT_EQ(Fill(buffer, v), expected)
            << v[0] << "," << v[1] << " " << v[2] << "," << v[3] << " " << v[4] << "," << v[5];
        ASSERT_TRUE(buffer.GuardsIntact());
        nonEmpty += !expected.empty();
    }
    EXPECT_GT(nonEmpty, 100) << "most of the triangles reach the buffer";
}

TEST(FillTriangle, TheWholeIntRangeCutInTwoCoversTheBufferOnce) {
    // The diagonal x + y = -1 from (INT_MAX, INT_MIN) to (INT_MIN, INT_MAX) passes above-left of
    // every centre of the buffer; the triangle below-right of it holds the buffer, the other none.
    GuardedBuffer upper(kBig, kBig), lower(kBig, kBig);
    Points everything = Where(kBig, kBig, [](int64_t, int64_t) { return true; });
    EXPECT_EQ(Fill(upper, {INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX}), Points());
    EXPECT_EQ(Fill(lower, {INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX}), everything);
    EXPECT_TRUE(upper.GuardsIntact() && lower.GuardsIntact());
}

TEST(DrawTriangle, DrawsTheThreeEdgesAsLines) {
    std::mt19937 random(13);
    std::uniform_int_distribution<int> coordinate(-10, 40);
    for (int i = 0; i < 500; ++i) {
        Vertices v;
        for (int& c : v) c = coordinate(random);
        GuardedBuffer buffer(32, 24);
        buffer.canvas.DrawTriangle(v[0], v[1], v[2], v[3], v[4], v[5], CColor(kInk));
        Points expected = PointsInWindow(0, 0, 32, 24, [&](auto set) {
            reference::Line(v[0], v[1], v[2], v[3], set);
            reference::Line(v[2], v[3], v[4], v[5], set);
            reference::Line(v[4], v[5], v[0], v[1], set);
        });
        ASSERT_EQ(buffer.Inked(), expected);
        ASSERT_TRUE(buffer.GuardsIntact());
    }
}

}  // namespace
