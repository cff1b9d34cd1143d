#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "globe/Globe.h"
#include "tests/support/TestKit.h"

using namespace kit;

namespace {

std::vector<int> Offsets(int W, int frames) {
    std::vector<int> offsets = {0};
    while ((int)offsets.size() < frames) offsets.push_back(AdvanceGlobeRotation(offsets.back(), W));
    return offsets;
}

TEST(AdvanceGlobeRotation, CountsDownFromZeroAndWrapsEveryWidth) {
    EXPECT_EQ(Offsets(5, 8), (std::vector<int>{0, 4, 3, 2, 1, 0, 4, 3}));
    EXPECT_EQ(Offsets(2, 4), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Offsets(1, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Offsets(65535, 3), (std::vector<int>{0, 65534, 65533}));
}

// 32768^2 entries of 4 bytes are 2^32 bytes: a size computed in 32 bits would
// come out as 0 and the build would write far past its storage.
TEST(BuildGlobeMap, ReportsStorageThatCannotBeObtained) {
    if (AddressSanitizerBuild() || ThreadSanitizerBuild())
        GTEST_SKIP() << "the sanitizer's allocator cannot be limited this way";
    EXPECT_EXITS_WITH_LINE(
        {
            struct rlimit addressSpace;
            addressSpace.rlim_cur = addressSpace.rlim_max = (rlim_t)1 << 31;
            setrlimit(RLIMIT_AS, &addressSpace);
            BuildGlobeMap(32768, 1024);
        },
        "Error in BuildGlobeMap : Out of memory");
}

}  // namespace
