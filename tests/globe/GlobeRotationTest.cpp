/*
 * Feeds the globe's rotation offset back into its own step function and compares the resulting
 * sequences with hand-written ones for four widths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "globe/Globe.h"

using namespace earth;

namespace {

// The leading 0 counts as a frame and is returned even when frames is below 1.
std::vector<int> Offsets(int W, int frames) {
    std::vector<int> offsets = {0};
    while ((int)offsets.size() < frames) offsets.push_back(AdvanceGlobeRotation(offsets.back(), W));
    return offsets;
}

TEST(AdvanceGlobeRotation, CountsDownFromZeroAndWrapsEveryWidth) {
    EXPECT_EQ(Offsets(5, 8), (std::vector<int>{0, 4, 3, 2, 1, 0, 4, 3}));
    EXPECT_EQ(Offsets(2, 4), (std::vector<int>{0, 1, 0, 1}));
    // With a width of 1 the only offset is 0, so each step must wrap onto itself.
    EXPECT_EQ(Offsets(1, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Offsets(65535, 3), (std::vector<int>{0, 65534, 65533}));
}

}  // namespace
