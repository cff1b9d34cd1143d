#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "globe/Globe.h"
#include "globe/GlobeCompose.h"

// A built map that frees itself.
class BuiltMap {
public:
    BuiltMap(int side, int W) : N(side), entries(BuildGlobeMap(side, W), &free) {}

    GlobeMapEntry At(int i, int j) const { return entries.get()[(size_t)i * (size_t)N + (size_t)j]; }
    const GlobeMapEntry* Data() const { return entries.get(); }

    // Whether pixel (i, j) lies in the disc. Rows below the top are told by
    // their own row number; the top row's only possible disc pixel has column
    // W/4 rounded down, so this needs W >= 4 there.
    bool InDisc(int i, int j) const {
        GlobeMapEntry e = At(i, j);
        return e.row == i && (i != 0 || e.column != 0);
    }

    const int N;

private:
    std::unique_ptr<GlobeMapEntry, decltype(&free)> entries;
};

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

inline bool operator==(GlobeMapEntry a, GlobeMapEntry b) { return a.column == b.column && a.row == b.row; }

inline std::ostream& operator<<(std::ostream& out, GlobeMapEntry e) {
    return out << "{" << e.column << ", " << e.row << "}";
}
