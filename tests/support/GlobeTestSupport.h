#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "globe/Globe.h"
#include "globe/GlobeCompose.h"
#include "tests/support/GlobeReference.h"

namespace earth {

// A built map and its side.
class BuiltMap {
public:
    BuiltMap(int side, int W) : N(side), entries(BuildGlobeMap(side, W)) {}

    GlobeMapEntry At(int i, int j) const { return Data()[(size_t)i * (size_t)N + (size_t)j]; }
    const GlobeMapEntry* Data() const { return entries; }

    // Whether pixel (i, j) lies in the disc. Rows below the top are told by
    // their own row number; the top row's only possible disc pixel has column
    // W/4 rounded down, so this needs W >= 4 there.
    bool InDisc(int i, int j) const {
        GlobeMapEntry e = At(i, j);
        return e.row == i && (i != 0 || e.column != 0);
    }

    const int N;

private:
    GlobeMap entries;
};

// Sides N and texture widths W on which the built map is checked entry by
// entry. The widths cover texture widths below,
// around and far above twice the side, where rows are built by different
// means, and odd widths, whose right limb is (W - 1) / 2.
inline std::vector<std::pair<int, int>> BroadSidesAndWidths() {
    std::vector<std::pair<int, int>> pairs;
    for (int N = 1; N <= 160; N++) {
        for (int W : {1, 2, 3, 4, 7, N, 2 * N - 1, 2 * N, 2 * N + 1, 4 * N + 3, 16 * N, 32 * N + 1, 997, 65535})
            if (W >= 1) pairs.push_back({N, W});
    }
    for (int N : {255, 256, 257, 511, 512, 513, 700, 1000, 1023, 1024, 1025, 1536, 2047, 2048}) {
        for (int W : {N / 2 + 1, 2 * N, 2 * N + 1, 3 * N}) pairs.push_back({N, W});
    }
    return pairs;
}

inline bool operator==(GlobeMapEntry a, GlobeMapEntry b) { return a.column == b.column && a.row == b.row; }

inline std::ostream& operator<<(std::ostream& out, GlobeMapEntry e) {
    return out << "{" << e.column << ", " << e.row << "}";
}

// Whether the built map holds the N x N entries of want, row-major; the
// first entry that differs otherwise.
inline testing::AssertionResult HoldsEntries(const BuiltMap& built, int W, const std::vector<GlobeMapEntry>& want) {
    const int N = built.N;
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++) {
            GlobeMapEntry expected = want[(size_t)i * (size_t)N + (size_t)j];
            if (!(built.At(i, j) == expected))
                return testing::AssertionFailure() << "N = " << N << ", W = " << W << ", pixel (" << i << ", " << j
                                                   << "): " << built.At(i, j) << " instead of " << expected;
        }
    }
    return testing::AssertionSuccess();
}

// Whether every built map of the broad set holds the per-pixel reference's
// entries; the first entry that differs otherwise. The longitudes of a side
// serve all its widths.
inline testing::AssertionResult BroadMapsHoldTheReferenceEntries() {
    std::vector<float> longitudes;
    int side = -1;
    for (auto [N, W] : BroadSidesAndWidths()) {
        if (N != side) longitudes = reference::Longitudes(side = N);
        testing::AssertionResult holds = HoldsEntries(BuiltMap(N, W), W, reference::Map(N, W, longitudes));
        if (!holds) return holds;
    }
    return testing::AssertionSuccess();
}

// Base of the composition tests that run on every path in kComposePaths,
// each forced through ComposeGlobeFrameOn; on a processor that cannot run a
// path, its tests are skipped. Instantiate with
// INSTANTIATE_TEST_SUITE_P(Paths, Suite, testing::ValuesIn(kComposePaths), ComposePathTestName).
class OnEveryComposePath : public testing::TestWithParam<ComposePath> {
protected:
    void SetUp() override {
        if (!ComposePathRuns(GetParam()))
            GTEST_SKIP() << "this processor does not run the " << ComposePathName(GetParam()) << " path";
    }

    // The N x N frame on this path, in a buffer that starts with every pixel
    // 0xDEADBEEF.
    std::vector<CColor> Composed(const std::vector<CColor>& texture, int W, const GlobeMapEntry* map, int N,
                                 int rotationOffset) const {
        std::vector<CColor> frame((size_t)N * (size_t)N, CColor(0xDEADBEEFu));
        ComposeGlobeFrameOn(GetParam(), texture.data(), W, map, N, rotationOffset, frame.data(), N);
        return frame;
    }
};

inline void PrintTo(ComposePath path, std::ostream* out) { *out << ComposePathName(path); }

inline std::string ComposePathTestName(const testing::TestParamInfo<ComposePath>& info) {
    return ComposePathName(info.param);
}

}  // namespace earth
