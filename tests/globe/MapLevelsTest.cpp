// The prefiltered levels of a map: their sizes, written out by hand, and
// their pixels, each within half a unit of the exact mean of the block it
// covers in the level before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "canvas/CColor.h"
#include "globe/MapLevels.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

using earth::BuildMapLevels;
using earth::MapLevel;
using earth::MapLevels;
using earth::MapLevelsBuild;

using Size = std::pair<int, int>;

struct SizesCase {
    const char* name;
    Size map;
    std::vector<Size> levels;
};

void PrintTo(const SizesCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const SizesCase kSizes[] = {
    {"one_pixel", {1, 1}, {{1, 1}}},
    {"two_by_one", {2, 1}, {{2, 1}, {1, 1}}},
    {"three_by_one", {3, 1}, {{3, 1}, {1, 1}}},
    {"one_by_nine", {1, 9}, {{1, 9}, {1, 4}, {1, 2}, {1, 1}}},
    {"even_square", {4, 4}, {{4, 4}, {2, 2}, {1, 1}}},
    {"odd_both", {7, 5}, {{7, 5}, {3, 2}, {1, 1}}},
    {"wide_even", {8, 2}, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
    {"odd_map", {1001, 500}, {{1001, 500}, {500, 250}, {250, 125}, {125, 62}, {62, 31}, {31, 15}, {15, 7}, {7, 3},
                              {3, 1}, {1, 1}}},
    {"map_of_the_world", {4096, 2048}, {{4096, 2048}, {2048, 1024}, {1024, 512}, {512, 256}, {256, 128}, {128, 64},
                                        {64, 32}, {32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}},
};
// clang-format on

class LevelSizes : public testing::TestWithParam<SizesCase> {};

TEST_P(LevelSizes, HalveEachSideRoundingDownToOnePixel) {
    const SizesCase& c = GetParam();
    const std::vector<CColor> map((size_t)c.map.first * (size_t)c.map.second, CColor(10, 20, 30, 255));
    const MapLevelsBuild built = BuildMapLevels(map.data(), c.map.first, c.map.second);
    ASSERT_TRUE(built) << built.error;
    const MapLevels& levels = built.levels;
    ASSERT_EQ(levels.Count(), (int)c.levels.size());
    for (int k = 0; k < levels.Count(); k++) {
        EXPECT_EQ(levels.Level(k).width, c.levels[(size_t)k].first) << "level " << k;
        EXPECT_EQ(levels.Level(k).height, c.levels[(size_t)k].second) << "level " << k;
    }
    EXPECT_EQ(levels.Level(0).pixels, map.data()) << "level 0 is the map itself, borrowed";
}

INSTANTIATE_TEST_SUITE_P(Maps, LevelSizes, testing::ValuesIn(kSizes),
                         kit::CaseName());

// A channel within half a unit of an exact mean: a rounded mean.
testing::AssertionResult IsRoundedMean(CColor actual, const double (&mean)[4]) {
    const int channels[4] = {actual.r, actual.g, actual.b, actual.a};
    for (int c = 0; c < 4; c++) {
        if (std::fabs(channels[c] - mean[c]) > 0.5)
            return testing::AssertionFailure() << "channel "
                                               << "rgba"[c] << " is " << channels[c] << ", the exact mean " << mean[c];
    }
    return testing::AssertionSuccess();
}

// A 4 x 2 map with a different value in every channel of every pixel, alpha
// included: level 1 is 2 x 1, each pixel the mean of a 2 x 2 block; level 2
// the mean of those two, each counted twice (the block's second row is its
// first). The means are worked out by hand.
TEST(MapLevels, AverageEachTwoByTwoBlockIntoTheNextLevel) {
    const std::vector<CColor> map = {CColor(0, 10, 200, 255), CColor(4, 20, 100, 0),  CColor(255, 255, 0, 1),
                                     CColor(9, 0, 3, 7),      CColor(1, 30, 50, 254), CColor(8, 40, 51, 0),
                                     CColor(254, 251, 1, 2),  CColor(1, 1, 3, 3)};
    const MapLevelsBuild built = BuildMapLevels(map.data(), 4, 2);
    ASSERT_TRUE(built) << built.error;
    ASSERT_EQ(built.levels.Count(), 3);
    const MapLevel& one = built.levels.Level(1);
    ASSERT_EQ(one.width, 2);
    ASSERT_EQ(one.height, 1);
    // (0 + 4 + 1 + 8) / 4, (10 + 20 + 30 + 40) / 4, (200 + 100 + 50 + 51) / 4, (255 + 0 + 254 + 0) / 4
    EXPECT_EQ(one.pixels[0], CColor(3, 25, 100, 127));
    // (255 + 9 + 254 + 1) / 4 = 129.75, (255 + 0 + 251 + 1) / 4 = 126.75, 7 / 4, 13 / 4
    EXPECT_EQ(one.pixels[1], CColor(130, 127, 2, 3));
    const MapLevel& two = built.levels.Level(2);
    ASSERT_EQ(two.width, 1);
    ASSERT_EQ(two.height, 1);
    EXPECT_TRUE(IsRoundedMean(two.pixels[0], {66.5, 76, 51, 65}));
}

// Maps of random pixels, odd and even sides, one pixel wide or high: each
// pixel of level k + 1 is the rounded mean of the 2 x 2 block of level k at
// twice its position (an odd last column or row left out; a side of one
// pixel counted twice).
TEST(MapLevels, AverageEveryBlockOfRandomMaps) {
    std::mt19937 engine(1234);
    for (Size size : {Size{16, 8}, Size{33, 17}, Size{31, 64}, Size{1, 37}, Size{45, 1}, Size{2, 3}}) {
        std::vector<CColor> map((size_t)size.first * (size_t)size.second);
        for (CColor& pixel : map) pixel.SetWord((uint32_t)engine());
        const MapLevelsBuild built = BuildMapLevels(map.data(), size.first, size.second);
        ASSERT_TRUE(built) << built.error;
        for (int k = 0; k + 1 < built.levels.Count(); k++) {
            const MapLevel& from = built.levels.Level(k);
            const MapLevel& to = built.levels.Level(k + 1);
            for (int y = 0; y < to.height; y++) {
                for (int x = 0; x < to.width; x++) {
                    const int x1 = from.width > 1 ? 2 * x + 1 : 0;
                    const int y1 = from.height > 1 ? 2 * y + 1 : 0;
                    const CColor block[4] = {from.pixels[(size_t)(2 * y * from.width + 2 * x)],
                                             from.pixels[(size_t)(2 * y * from.width + x1)],
                                             from.pixels[(size_t)(y1 * from.width + 2 * x)],
                                             from.pixels[(size_t)(y1 * from.width + x1)]};
                    double mean[4] = {0, 0, 0, 0};
                    for (const CColor& b : block) {
                        mean[0] += b.r / 4.0;
                        mean[1] += b.g / 4.0;
                        mean[2] += b.b / 4.0;
                        mean[3] += b.a / 4.0;
                    }
                    ASSERT_TRUE(IsRoundedMean(to.pixels[(size_t)(y * to.width + x)], mean))
                        << size.first << " x " << size.second << " map, level " << k + 1 << " pixel (" << x << ", " << y
                        << ")";
                }
            }
        }
    }
}

}  // namespace
