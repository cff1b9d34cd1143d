// The map's storage refused: the one line and status 1.
#include <gtest/gtest.h>

#include <cstdint>

#include "globe/Globe.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

// 32768^2 entries of 4 bytes are 2^32 bytes: a size computed in 32 bits would
// come out as 0 and the build would write far past its storage.
TEST(BuildGlobeMap, ReportsStorageThatCannotBeObtained) {
    if (!WhyNoAddressSpaceLimit().empty()) GTEST_SKIP() << WhyNoAddressSpaceLimit();
    EXPECT_EXITS_WITH_LINE(
        {
            LimitAddressSpace(uint64_t(1) << 30);
            BuildGlobeMap(32768, 1024);
        },
        "Error in BuildGlobeMap : Out of memory");
}

}  // namespace
