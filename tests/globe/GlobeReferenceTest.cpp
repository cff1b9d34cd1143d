#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/GlobeReference.h"
#include "tests/support/GlobeTestSupport.h"

using namespace earth;

namespace {

// Texels that differ from their neighbours in every component.
std::vector<CColor> NoisyTexture(int W, int N) {
    std::vector<CColor> texture((size_t)W * (size_t)N);
    uint32_t state = 12345;
    for (CColor& t : texture) {
        state = state * 1664525u + 1013904223u;
        t = CColor(state ^ (state >> 13));
    }
    return texture;
}

// Each test runs on every composition path.
class ComposeGlobeFrameReference : public OnEveryComposePath {};

std::vector<CColor> ComposedPerPixel(const std::vector<CColor>& texture, int W, const GlobeMapEntry* map, int N,
                                     int offset) {
    std::vector<CColor> frame((size_t)N * (size_t)N);
    reference::Compose(texture.data(), W, map, N, offset, frame.data(), N);
    return frame;
}

// Built maps, offsets on both sides of where the texture's end passes the
// left limb, the darkened band and the right limb.
TEST_P(ComposeGlobeFrameReference, FramesOfBuiltMapsEqualThePerPixelComposition) {
    struct Case {
        int N, W;
    };
    for (Case c : {Case{1, 1}, Case{2, 4}, Case{9, 17}, Case{64, 128}, Case{101, 203}, Case{256, 512}, Case{300, 65535},
                   Case{512, 1024}}) {
        BuiltMap map(c.N, c.W);
        std::vector<CColor> texture = NoisyTexture(c.W, c.N);
        for (int offset : {0, 1 % c.W, c.W / 3, c.W / 2, (c.W - c.W / 3) % c.W, c.W - 1}) {
            std::vector<CColor> frame = Composed(texture, c.W, map.Data(), c.N, offset);
            std::vector<CColor> want = ComposedPerPixel(texture, c.W, map.Data(), c.N, offset);
            for (size_t p = 0; p < want.size(); p++)
                ASSERT_EQ(frame[p].Word(), want[p].Word())
                    << "N = " << c.N << ", W = " << c.W << ", offset " << offset << ", pixel " << p;
        }
    }
}

// Entries that no built map holds, among long runs of ordinary ones: other
// rows' entries, columns past W/2 (up to the largest a field holds), columns
// that fall back or leap, and {0, 0} inside the disc's run. Each path must
// still compose every pixel by the formula.
TEST_P(ComposeGlobeFrameReference, EntriesNoBuiltMapHoldsEqualThePerPixelComposition) {
    const int N = 77, W = 120;
    std::vector<GlobeMapEntry> map((size_t)N * N);
    uint32_t state = 99;
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++) {
            state = state * 1664525u + 1013904223u;
            GlobeMapEntry ordinary{(uint16_t)(j * 3 / 4), (uint16_t)i};
            uint32_t pick = (state >> 24) % 16;
            GlobeMapEntry e = ordinary;
            if (pick == 0) e = GlobeMapEntry{(uint16_t)(state % 61), (uint16_t)(((uint32_t)i + 1 + state % 5) % N)};
            else if (pick == 1) e = GlobeMapEntry{(uint16_t)(W / 2 + 1 + state % 65000), (uint16_t)i};
            else if (pick == 2) e = GlobeMapEntry{(uint16_t)(state % 61), (uint16_t)i};
            else if (pick == 3) e = GlobeMapEntry{0, 0};
            map[(size_t)i * N + (size_t)j] = e;
        }
    }
    std::vector<CColor> texture = NoisyTexture(W, N);
    for (int offset : {0, 1, W / 3, W / 2, W - 1}) {
        std::vector<CColor> frame = Composed(texture, W, map.data(), N, offset);
        std::vector<CColor> want = ComposedPerPixel(texture, W, map.data(), N, offset);
        for (size_t p = 0; p < want.size(); p++)
            ASSERT_EQ(frame[p].Word(), want[p].Word())
                << "offset " << offset << ", pixel " << p << ", entry " << map[p];
    }
}

// Rows whose columns spread as far as a vector path's window reaches (31
// past the first of sixteen pixels, 15 past the first of each eight), at
// every offset: the windows then start at every texel of the row, up to
// where the widest lane's texel wraps to the row's start, and cross into the
// darkened band.
TEST_P(ComposeGlobeFrameReference, WidestWindowsAtEveryOffsetEqualThePerPixelComposition) {
    const int N = 16, W = 96;
    const int fromFirst[N] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 31};
    std::vector<GlobeMapEntry> map((size_t)N * N);
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++)
            map[(size_t)i * N + (size_t)j] = GlobeMapEntry{(uint16_t)(i + fromFirst[j]), (uint16_t)i};
    }
    std::vector<CColor> texture = NoisyTexture(W, N);
    for (int offset = 0; offset < W; offset++) {
        std::vector<CColor> frame = Composed(texture, W, map.data(), N, offset);
        std::vector<CColor> want = ComposedPerPixel(texture, W, map.data(), N, offset);
        for (size_t p = 0; p < want.size(); p++)
            ASSERT_EQ(frame[p].Word(), want[p].Word())
                << "offset " << offset << ", pixel " << p << ", entry " << map[p];
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ComposeGlobeFrameReference, testing::ValuesIn(kComposePaths), ComposePathTestName);

}  // namespace
