#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "globe/Globe.h"
#include "tests/support/GlobeTestSupport.h"

using namespace earth;

namespace {

// Components as the darkening describes them: X / (k / 8 + 1), the divisor
// formed in extended precision, truncated toward zero.
uint8_t DarkenedComponent(uint8_t X, int k) {
    long double f = (long double)k * 0.125L + 1;
    return (uint8_t)((long double)X / f);
}

CColor Darkened(CColor t, int k) {
    return CColor(DarkenedComponent(t.r, k), DarkenedComponent(t.g, k), DarkenedComponent(t.b, k), t.a);
}

// A texture whose texels all differ in their low bits: red from the column,
// green from the row, blue and alpha from both.
std::vector<CColor> PatternTexture(int W, int N) {
    std::vector<CColor> texture((size_t)W * (size_t)N);
    for (int v = 0; v < N; v++) {
        for (int c = 0; c < W; c++) {
            texture[(size_t)v * (size_t)W + (size_t)c] = CColor((uint8_t)(c * 7 + 3), (uint8_t)(v * 13 + 250),
                                                                (uint8_t)(c + v * 31), (uint8_t)(c * 5 + v * 11 + 1));
        }
    }
    return texture;
}

// The pixel that entry e shows at a rotation offset, straight from the
// description: remainder, texel, darkening beyond a third of the width.
CColor ExpectedPixel(const std::vector<CColor>& texture, int W, GlobeMapEntry e, int rotationOffset) {
    CColor t = texture[(size_t)e.row * (size_t)W + (size_t)((rotationOffset + e.column) % W)];
    return e.column > W / 3 ? Darkened(t, e.column - W / 3) : t;
}

// Every test runs on every composition path.
class ComposeGlobeFrame : public OnEveryComposePath {};

// Every darkened column of the widest texture (21846 ... 32767) meets every
// component value over 256 offsets, its entry once in a row of the pixel's
// own number, as the disc's pixels are, and once in row 0, which pixels of
// other rows compose by the formula alone; the rest of the frame is outside
// the disc.
TEST_P(ComposeGlobeFrame, DarkensByTheExtendedPrecisionDivisorForEveryComponentAndColumn) {
    const int W = 65535, T = W / 3, N = 105, kMax = W / 2 - T;
    ASSERT_GE(N * N, kMax);
    // Each row runs through every component value every 256 columns; green
    // also tells the rows apart.
    std::vector<CColor> texture((size_t)W * N);
    for (int v = 0; v < N; v++) {
        for (int c = 0; c < W; c++)
            texture[(size_t)v * W + (size_t)c] =
                CColor((uint8_t)(255 - c), (uint8_t)(3 * c + v), (uint8_t)c, (uint8_t)(7 * c));
    }
    for (bool ownRow : {true, false}) {
        // Pixel k - 1 shows column T + k of its row v.
        std::vector<GlobeMapEntry> map((size_t)N * N, GlobeMapEntry{0, 0});
        for (int k = 1; k <= kMax; k++)
            map[(size_t)k - 1] = GlobeMapEntry{(uint16_t)(T + k), (uint16_t)(ownRow ? (k - 1) / N : 0)};
        for (int rotationOffset = 0; rotationOffset < 256; rotationOffset++) {
            std::vector<CColor> frame = Composed(texture, W, map.data(), N, rotationOffset);
            for (int p = 0; p < N * N; p++) {
                // From the offset on, column T + k stays below W; pixels
                // outside the disc show row 0 at the offset.
                const int k = p + 1;
                const size_t v = map[(size_t)p].row;
                CColor expected = k <= kMax ? Darkened(texture[v * W + (size_t)(rotationOffset + T + k)], k)
                                            : texture[(size_t)rotationOffset];
                ASSERT_EQ(frame[(size_t)p].Word(), expected.Word())
                    << "pixel " << p << " in row " << v << ", offset " << rotationOffset;
            }
        }
    }
}

TEST_P(ComposeGlobeFrame, DarkeningWithWidth1024) {
    const int W = 1024;
    std::vector<CColor> texture((size_t)W * 2);
    for (size_t c = 0; c < W; c++) {
        texture[c] = CColor(255, 255, 255, 77);
        texture[W + c] = CColor(1, 255, 1, 200);
    }
    const GlobeMapEntry map[] = {{341, 0}, {342, 0}, {512, 0}, {342, 1}};
    std::vector<CColor> frame = Composed(texture, W, map, 2, 0);
    EXPECT_EQ(frame[0], CColor(255, 255, 255, 77));  // column 341 = W/3: kept
    EXPECT_EQ(frame[1], CColor(226, 226, 226, 77));  // f = 1.125
    EXPECT_EQ(frame[2], CColor(11, 11, 11, 77));     // f = 22.375 at the right limb
    EXPECT_EQ(frame[3], CColor(0, 226, 0, 200));
}

TEST_P(ComposeGlobeFrame, RotationShiftsTheTextureColumn) {
    // W = 8: a third of the width is 2, so columns 3 and 4 are darkened.
    const int W = 8;
    std::vector<CColor> texture((size_t)W * 2, CColor(9, 9, 9, 9));
    texture[W + 0] = CColor(10, 20, 30, 40);
    texture[W + 1] = CColor(200, 100, 8, 50);
    texture[2] = CColor(200, 200, 200, 60);
    texture[6] = CColor(70, 80, 90, 100);
    const GlobeMapEntry map[] = {{3, 1}, {2, 1}, {4, 0}, {0, 0}};
    std::vector<CColor> frame = Composed(texture, W, map, 2, 6);
    EXPECT_EQ(frame[0], CColor(177, 88, 7, 50));     // column 1 of row 1, f = 1.125
    EXPECT_EQ(frame[1], CColor(10, 20, 30, 40));     // column 0 of row 1, as it is
    EXPECT_EQ(frame[2], CColor(160, 160, 160, 60));  // column 2 of row 0, f = 1.25
    EXPECT_EQ(frame[3], CColor(70, 80, 90, 100));    // column 6 of row 0
}

TEST_P(ComposeGlobeFrame, NarrowTextures) {
    // W = 2: a third of the width is 0, so column 1 is darkened by 1.125.
    std::vector<CColor> two = {CColor(255, 9, 0, 1), CColor(18, 27, 36, 2), CColor(0u), CColor(0u)};
    const GlobeMapEntry columns[] = {{1, 0}, {0, 0}, {1, 0}, {0, 0}};
    std::vector<CColor> frame = Composed(two, 2, columns, 2, 1);
    EXPECT_EQ(frame[0], CColor(226, 8, 0, 1));
    EXPECT_EQ(frame[1], CColor(18, 27, 36, 2));
    // W = 1: every pixel shows the one texel of its row, undarkened.
    const int N = 7;
    BuiltMap map(N, 1);
    std::vector<CColor> one = PatternTexture(1, N);
    frame = Composed(one, 1, map.Data(), N, 0);
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++) EXPECT_EQ(frame[(size_t)(i * N + j)], one[map.At(i, j).row]) << i << ", " << j;
    }
}

TEST_P(ComposeGlobeFrame, EveryPixelShowsItsEntryAtEveryOffset) {
    struct Case {
        int N, W;
    };
    for (Case c : {Case{48, 101}, Case{33, 64}, Case{20, 7}}) {
        BuiltMap map(c.N, c.W);
        std::vector<CColor> texture = PatternTexture(c.W, c.N);
        for (int rotationOffset : {0, 1, c.W / 2, c.W - 1}) {
            std::vector<CColor> frame = Composed(texture, c.W, map.Data(), c.N, rotationOffset);
            for (int i = 0; i < c.N; i++) {
                for (int j = 0; j < c.N; j++) {
                    ASSERT_EQ(frame[(size_t)(i * c.N + j)], ExpectedPixel(texture, c.W, map.At(i, j), rotationOffset))
                        << "N = " << c.N << ", W = " << c.W << ", offset " << rotationOffset << ", (" << i << ", " << j
                        << ")";
                }
            }
        }
    }
}

// With an odd side no disc pixel has the entry {0, 0}, so those are exactly
// the pixels outside the disc.
TEST_P(ComposeGlobeFrame, OutsideTheDiscShowsTheTopRowTexelAtTheOffset) {
    const int N = 31, W = 12;
    BuiltMap map(N, W);
    std::vector<CColor> texture = PatternTexture(W, N);
    int rotationOffset = 0;
    for (int frameNumber = 0; frameNumber < W; frameNumber++) {
        std::vector<CColor> frame = Composed(texture, W, map.Data(), N, rotationOffset);
        EXPECT_EQ(frame[0], texture[(size_t)rotationOffset]) << "frame " << frameNumber;
        for (size_t p = 0; p < N * N; p++) {
            if (map.Data()[p].row != 0) continue;
            ASSERT_EQ(frame[p], frame[0]) << "frame " << frameNumber << ", pixel " << p;
        }
        rotationOffset = AdvanceGlobeRotation(rotationOffset, W);
    }
}

TEST_P(ComposeGlobeFrame, SideOneShowsTheTopRowTexelAtTheOffset) {
    const int W = 5;
    BuiltMap map(1, W);
    std::vector<CColor> texture = PatternTexture(W, 1);
    for (int rotationOffset = 0; rotationOffset < W; rotationOffset++) {
        EXPECT_EQ(Composed(texture, W, map.Data(), 1, rotationOffset)[0], texture[(size_t)rotationOffset]);
    }
}

TEST_P(ComposeGlobeFrame, WritesOnlyTheTopLeftSquareOfAWiderDestination) {
    const int N = 9, W = 30, rowLength = N + 3, rows = N + 2;
    const CColor sentinel(0x12345678u);
    BuiltMap map(N, W);
    std::vector<CColor> texture = PatternTexture(W, N);
    std::vector<CColor> destination((size_t)rowLength * rows, sentinel);
    ComposeGlobeFrameOn(GetParam(), texture.data(), W, map.Data(), N, 17, destination.data(), rowLength);
    std::vector<CColor> square = Composed(texture, W, map.Data(), N, 17);
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < rowLength; x++) {
            CColor expected = (x < N && y < N) ? square[(size_t)(y * N + x)] : sentinel;
            EXPECT_EQ(destination[(size_t)(y * rowLength + x)], expected) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ComposeGlobeFrame, testing::ValuesIn(kComposePaths), ComposePathTestName);

// The public entry point takes the path chosen for this processor.
TEST(ComposeGlobeFrameChoice, ComposesAsTheChosenPath) {
    ASSERT_TRUE(ComposePathRuns(ChosenComposePath()));
    const int N = 40, W = 90;
    BuiltMap map(N, W);
    std::vector<CColor> texture = PatternTexture(W, N);
    std::vector<CColor> chosen((size_t)N * N), onThePath((size_t)N * N);
    earth::ComposeGlobeFrame(texture.data(), W, map.Data(), N, 55, chosen.data(), N);
    ComposeGlobeFrameOn(ChosenComposePath(), texture.data(), W, map.Data(), N, 55, onThePath.data(), N);
    EXPECT_EQ(chosen, onThePath) << ComposePathName(ChosenComposePath());
}

// What EARTH_COMPOSE_PATH may hold: a path's name takes that path where it
// runs; anything else leaves the widest path that runs.
TEST(ComposeGlobeFrameChoice, TakesTheNamedPathWhereItRuns) {
    ComposePath widest = ComposePath::Portable;
    for (ComposePath path : kComposePaths)  // narrowest first
        if (ComposePathRuns(path)) widest = path;
    EXPECT_EQ(ComposePathFor(nullptr), widest);
    for (const char* other : {"", "AVX2", "avx", "avx512 ", "sse2"})
        EXPECT_EQ(ComposePathFor(other), widest) << '"' << other << '"';
    for (ComposePath path : kComposePaths)
        EXPECT_EQ(ComposePathFor(ComposePathName(path)), ComposePathRuns(path) ? path : widest)
            << ComposePathName(path);
}

}  // namespace
