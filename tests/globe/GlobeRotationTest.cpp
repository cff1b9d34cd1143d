#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "globe/Globe.h"

// The address and thread sanitizers keep shadow memory that an address-space
// limit starves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define EARTH_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define EARTH_SANITIZER_ALLOCATOR 1
#endif
#endif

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

TEST(CheckGlobeTexture, RejectsATextureWithRowsButNoColumns) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            CheckGlobeTexture("maps/flat.tga", 0, 3);
        },
        testing::ExitedWithCode(1), "^TGA maps/flat\\.tga : Empty image\n$");
}

TEST(CheckGlobeTexture, AcceptsEveryOtherSize) {
    struct Size { int W, N; };
    for (Size s : {Size{0, 0}, Size{5, 0}, Size{1, 1}, Size{65535, 65535}}) {
        EXPECT_EXIT(
            {
                dup2(2, 1);
                CheckGlobeTexture("earth.tga", s.W, s.N);
                exit(0);
            },
            testing::ExitedWithCode(0), "^$")
            << s.W << " x " << s.N;
    }
}

// 32768^2 entries of 4 bytes are 2^32 bytes: a size computed in 32 bits would
// come out as 0 and the build would write far past its storage.
TEST(BuildGlobeMap, ReportsStorageThatCannotBeObtained) {
#ifdef EARTH_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator cannot be limited this way";
#else
    EXPECT_EXIT(
        {
            dup2(2, 1);
            struct rlimit addressSpace;
            addressSpace.rlim_cur = addressSpace.rlim_max = (rlim_t)1 << 31;
            setrlimit(RLIMIT_AS, &addressSpace);
            free(BuildGlobeMap(32768, 1024));
        },
        testing::ExitedWithCode(1), "^Error in BuildGlobeMap : Out of memory\n$");
#endif
}

}  // namespace
