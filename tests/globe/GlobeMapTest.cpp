#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "globe/Globe.h"
#include "tests/support/GlobeTestSupport.h"

using namespace earth;

namespace {

const GlobeMapEntry kOutside{0, 0};

TEST(GlobeMap, TheOnlyPixelOfASideOneWindowLiesOutside) {
    for (int W : {1, 2, 4, 1000, 65535}) {
        BuiltMap map(1, W);
        EXPECT_EQ(map.At(0, 0), kOutside) << "W = " << W;
    }
}

TEST(GlobeMap, SideTwoWidthFour) {
    BuiltMap map(2, 4);
    EXPECT_EQ(map.At(0, 0), kOutside);
    EXPECT_EQ(map.At(0, 1), (GlobeMapEntry{1, 0}));
    EXPECT_EQ(map.At(1, 0), (GlobeMapEntry{0, 1}));
    EXPECT_EQ(map.At(1, 1), (GlobeMapEntry{1, 1}));
}

TEST(GlobeMap, OddSideNineHasNoDiscPixelInRowOrColumnZero) {
    const std::vector<std::string> disc = {
        ".........", "..######.", ".########", ".########", ".########",
        ".########", ".########", ".########", "..######.",
    };
    BuiltMap map(9, 18);
    for (int i = 0; i < 9; i++) {
        std::string row;
        for (int j = 0; j < 9; j++) row += map.InDisc(i, j) ? '#' : '.';
        EXPECT_EQ(row, disc[(size_t)i]) << "row " << i;
    }
}

// An even side puts the disc's centre on pixel (N/2, N/2): the top row and the
// left column touch the circle at one pixel each, and the middle row spans it.
TEST(GlobeMap, EvenSideTouchesTopRowAndLeftColumnOnce) {
    struct Case {
        int N, W;
    };
    for (Case c : {Case{2, 4}, Case{4, 7}, Case{16, 30}, Case{26, 52}, Case{100, 1024}, Case{512, 65535}}) {
        SCOPED_TRACE(testing::Message() << "N = " << c.N << ", W = " << c.W);
        BuiltMap map(c.N, c.W);
        const int half = c.N / 2;
        const GlobeMapEntry top{(uint16_t)(c.W / 4), 0}, left{0, (uint16_t)half};
        for (int k = 0; k < c.N; k++) {
            EXPECT_EQ(map.At(0, k), k == half ? top : kOutside) << "column " << k;
            EXPECT_EQ(map.At(k, 0), k == half ? left : kOutside) << "row " << k;
            EXPECT_TRUE(map.InDisc(half, k)) << "middle row, column " << k;
        }
    }
    BuiltMap map(16, 30);
    EXPECT_EQ(map.At(0, 8), (GlobeMapEntry{7, 0}));
    EXPECT_EQ(map.At(8, 0), (GlobeMapEntry{0, 8}));
}

TEST(GlobeMap, SomePixelsExactlyOnTheCircleLieOutside) {
    BuiltMap map(26, 52);
    struct Pixel {
        int i, j;
    };
    for (Pixel p : {Pixel{1, 8}, Pixel{1, 18}, Pixel{25, 8}, Pixel{25, 18}}) {
        // (j - 13)^2 + (i - 13)^2 = 25 + 144 = 13^2.
        ASSERT_EQ((p.j - 13) * (p.j - 13) + (p.i - 13) * (p.i - 13), 13 * 13);
        EXPECT_EQ(map.At(p.i, p.j), kOutside) << "(" << p.i << ", " << p.j << ")";
    }
    EXPECT_TRUE(map.InDisc(1, 9));
    EXPECT_TRUE(map.InDisc(1, 17));
}

// Pixel (1, 8) of a side-10 window sits exactly on the right limb (x = 1).
TEST(GlobeMap, RightLimbGetsHalfTheWidthRoundedDown) {
    struct Case {
        int W;
        uint16_t limb;
    };
    for (Case c : {Case{20, 10}, Case{21, 10}, Case{19, 9}, Case{1, 0}, Case{2, 1}, Case{65535, 32767}}) {
        BuiltMap map(10, c.W);
        EXPECT_EQ(map.At(1, 8), (GlobeMapEntry{c.limb, 1})) << "W = " << c.W;
    }
    BuiltMap map(10, 20);
    EXPECT_EQ(map.At(2, 9), (GlobeMapEntry{10, 2}));
    EXPECT_EQ(map.At(8, 9), (GlobeMapEntry{10, 8}));
    EXPECT_EQ(map.At(9, 8), (GlobeMapEntry{10, 9}));
}

TEST(GlobeMap, WidthOneMapsEveryPixelToColumnZero) {
    for (int N : {1, 2, 9, 10, 64, 101}) {
        BuiltMap map(N, 1);
        for (int i = 0; i < N; i++) {
            for (int j = 0; j < N; j++)
                ASSERT_EQ(map.At(i, j).column, 0) << "N = " << N << " (" << i << ", " << j << ")";
        }
    }
}

// Properties of the map for one (N, W), against the disc membership of the
// same N built with a width where every disc pixel can be told apart.
class MapProperties {
public:
    MapProperties(int side, int width) : N(side), W(width), map(side, width), disc(side, 1024) {}

    // Outside pixels are {0, 0}; disc pixels show their own row and a column
    // of at most W/2; along a row the disc is one run whose columns never
    // decrease.
    testing::AssertionResult EntriesFollowTheirRows() const {
        for (int i = 0; i < N; i++) {
            int runs = 0;
            for (int j = 0; j < N; j++) {
                GlobeMapEntry e = map.At(i, j);
                if (!disc.InDisc(i, j)) {
                    if (!(e == kOutside)) return Fail(i, j) << "outside but " << e;
                    continue;
                }
                if (j == 0 || !disc.InDisc(i, j - 1)) runs++;
                if (e.row != i) return Fail(i, j) << "row " << e.row;
                if (e.column > W / 2) return Fail(i, j) << "column " << e.column;
                if (runs > 1) return Fail(i, j) << "second run of disc pixels";
                if (j > 0 && disc.InDisc(i, j - 1) && map.At(i, j - 1).column > e.column) {
                    return Fail(i, j) << "column " << e.column << " after " << map.At(i, j - 1).column;
                }
            }
        }
        return testing::AssertionSuccess();
    }

    // The disc is symmetric about row N/2 and column N/2 (j - r and y change
    // sign exactly). The unrounded columns of a mirrored pair add up to W/2
    // within a small fraction of a column, so their truncations add up to
    // W/2 rounded down, less 0, 1 or 2.
    testing::AssertionResult MirrorsMatch() const {
        for (int i = 1; i < N; i++) {
            for (int j = 1; j < N; j++) {
                if (disc.InDisc(i, j) != disc.InDisc(N - i, j)) return Fail(i, j) << "not mirrored across rows";
                if (disc.InDisc(i, j) != disc.InDisc(i, N - j)) return Fail(i, j) << "not mirrored across columns";
                if (!disc.InDisc(i, j)) continue;
                int sum = map.At(i, j).column + map.At(i, N - j).column;
                if (sum < W / 2 - 2 || sum > W / 2) return Fail(i, j) << "mirrored columns add up to " << sum;
            }
        }
        return testing::AssertionSuccess();
    }

    // Membership agrees with the exact circle (2j - N)^2 + (2i - N)^2 <= N^2,
    // except where the single-precision radius of a chord, good to a few
    // parts in 10^8 of N, cannot decide: within N^2 / 2^19 of the circle.
    testing::AssertionResult DiscFollowsTheCircle() const {
        int64_t N2 = (int64_t)N * N;
        for (int i = 0; i < N; i++) {
            for (int j = 0; j < N; j++) {
                int64_t d = (int64_t)(2 * j - N) * (2 * j - N) + (int64_t)(2 * i - N) * (2 * i - N);
                if ((d <= N2) == disc.InDisc(i, j)) continue;
                if ((d > N2 ? d - N2 : N2 - d) * (1 << 19) > N2) return Fail(i, j) << "far from the circle";
            }
        }
        return testing::AssertionSuccess();
    }

    // With an even side, column N/2 has x = 0 exactly in every row and shows
    // the middle of the visible half: W/4 rounded down.
    testing::AssertionResult CentreColumnShowsAQuarterOfTheWidth() const {
        if (N % 2 != 0) return testing::AssertionSuccess();
        for (int i = 0; i < N; i++) {
            if (map.At(i, N / 2).column != W / 4) return Fail(i, N / 2) << "column " << map.At(i, N / 2).column;
        }
        return testing::AssertionSuccess();
    }

private:
    testing::AssertionResult Fail(int i, int j) const {
        return testing::AssertionFailure() << "N = " << N << ", W = " << W << ", pixel (" << i << ", " << j << "): ";
    }

    const int N;
    const int W;
    const BuiltMap map;
    const BuiltMap disc;
};

std::vector<std::pair<int, int>> PropertyPairs() {
    std::vector<std::pair<int, int>> pairs;
    for (int N = 1; N <= 120; N++) {
        for (int W : {1, 2, 3, 5, 2 * N, 2 * N + 1, 997, 65535}) pairs.push_back({N, W});
    }
    for (int N : {255, 256, 257, 600, 723}) {
        for (int W : {3, 2 * N, 2 * N + 1, 65534}) pairs.push_back({N, W});
    }
    // Wide enough for pixels near, not on, the circle to be undecided.
    pairs.push_back({1500, 3001});
    pairs.push_back({1500, 65535});
    return pairs;
}

TEST(GlobeMap, PropertiesHoldOverManySidesAndWidths) {
    for (auto [N, W] : PropertyPairs()) {
        MapProperties properties(N, W);
        EXPECT_TRUE(properties.EntriesFollowTheirRows());
        EXPECT_TRUE(properties.MirrorsMatch());
        EXPECT_TRUE(properties.DiscFollowsTheCircle());
        EXPECT_TRUE(properties.CentreColumnShowsAQuarterOfTheWidth());
    }
}

// Below N = 724, N^2 / 2^19 < 1: the only pixels that can leave the exact
// circle's membership are those exactly on it. They all fall outside.
TEST(GlobeMap, OnlyPixelsExactlyOnTheCircleDisagreeWithIt) {
    int onCircleOutside = 0;
    for (int N = 1; N <= 400; N++) {
        BuiltMap map(N, 1024);
        int64_t N2 = (int64_t)N * N;
        for (int i = 0; i < N; i++) {
            for (int j = 0; j < N; j++) {
                int64_t d = (int64_t)(2 * j - N) * (2 * j - N) + (int64_t)(2 * i - N) * (2 * i - N);
                if ((d <= N2) == map.InDisc(i, j)) continue;
                ASSERT_EQ(d, N2) << "N = " << N << " (" << i << ", " << j << ")";
                ASSERT_FALSE(map.InDisc(i, j)) << "N = " << N << " (" << i << ", " << j << ")";
                onCircleOutside++;
            }
        }
    }
    EXPECT_GT(onCircleOutside, 0);
}

uint64_t Fnv1a64(const GlobeMapEntry* entries, size_t count) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t k = 0; k < count; k++) {
        const uint8_t bytes[4] = {(uint8_t)entries[k].column, (uint8_t)(entries[k].column >> 8),
                                  (uint8_t)entries[k].row, (uint8_t)(entries[k].row >> 8)};
        for (uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// The tables of this implementation, hashed with FNV-1a 64 over each entry's
// column then row, little-endian. They came out identical from g++ at -O0 and
// -O3 and from clang++, and agree with a model of the computation in exact
// rational arithmetic with every rounding made explicitly. A build whose
// compiler or flags round anywhere else produces other boundary pixels or
// columns and fails here.
TEST(GlobeMap, TablesAreTheSameInEveryBuild) {
    struct Case {
        int N, W;
        uint64_t hash;
    };
    const Case cases[] = {
        {1, 1, 0x4d25767f9dce13f5ull},        {2, 4, 0xcf7bba439df01885ull},       {9, 17, 0xfbde7faabacd5195ull},
        {10, 20, 0xd472b37bbf789655ull},      {26, 52, 0x8555fb2d777ca221ull},     {101, 3, 0x7a5e30f462b0bf65ull},
        {255, 511, 0xa726d2efa3d7dd85ull},    {256, 512, 0x1064362da73e019aull},   {333, 999, 0x683a408b9cb2c959ull},
        {512, 1024, 0xd1db58a01b5722beull},   {1000, 2000, 0xe50e3057990e88ecull}, {1001, 2001, 0x7273b3c47784eca9ull},
        {1023, 65535, 0xb7d6f5e4e9f071fdull},
    };
    for (Case c : cases) {
        BuiltMap map(c.N, c.W);
        EXPECT_EQ(Fnv1a64(map.Data(), (size_t)c.N * (size_t)c.N), c.hash) << "N = " << c.N << ", W = " << c.W;
    }
}

}  // namespace
