// The view's tables and the map's levels refused their storage: each build
// gives back the one line and nothing built, in a child held to little more
// address space than it uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/CColor.h"
#include "globe/GlobeView.h"
#include "globe/MapLevels.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

const uint64_t kLittleRoom = uint64_t(8) << 20;

// Some 13 million entries of 12 bytes for a globe of radius 2048.
TEST(BuildGlobeView, GivesAnEmptyViewWhereItsTablesCannotBeStored) {
    if (!WhyNoAddressSpaceLimit().empty()) GTEST_SKIP() << WhyNoAddressSpaceLimit();
    const ChildOutcome child = RunWithinAddressSpace(kLittleRoom, [] {
        earth::ViewGeometry geometry;
        geometry.width = 4096;
        geometry.height = 4096;
        geometry.radius = 2048;
        geometry.centerLatitude = 10;
        const earth::GlobeViewBuild built = earth::BuildGlobeView(geometry);
        const std::string line = built.error + "|" + std::to_string(built.view.PixelCount()) + " pixels|width " +
                                 std::to_string(built.view.Geometry().width) + "\n";
        std::fputs(line.c_str(), stdout);
    });
    EXPECT_TRUE(ExitedWith(child.waitStatus, 0)) << DescribeStatus(child.waitStatus);
    EXPECT_EQ(child.output, "Error in BuildGlobeView : Out of memory|0 pixels|width 0\n");
}

// The levels of a 4096 x 4096 map take some 21 MB; the map itself is
// already there.
TEST(BuildMapLevels, GivesNoLevelsWhereTheyCannotBeStored) {
    if (!WhyNoAddressSpaceLimit().empty()) GTEST_SKIP() << WhyNoAddressSpaceLimit();
    const std::vector<CColor> map((size_t)4096 * 4096, CColor(1, 2, 3, 255));
    const ChildOutcome child = RunWithinAddressSpace(kLittleRoom, [&] {
        const earth::MapLevelsBuild built = earth::BuildMapLevels(map.data(), 4096, 4096);
        const std::string line = built.error + "|" + std::to_string(built.levels.Count()) + " levels\n";
        std::fputs(line.c_str(), stdout);
    });
    EXPECT_TRUE(ExitedWith(child.waitStatus, 0)) << DescribeStatus(child.waitStatus);
    EXPECT_EQ(child.output, "Error in BuildMapLevels : Out of memory|0 levels\n");
}

}  // namespace
