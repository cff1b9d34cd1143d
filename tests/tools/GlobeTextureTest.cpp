// The refusal of a texture that the globe cannot show, as the programs that
// read a texture make it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "programs/support/GlobeTexture.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

TEST(CheckGlobeTexture, RejectsATextureWithRowsButNoColumns) {
    EXPECT_EXITS_WITH_LINE(CheckGlobeTexture("maps/flat.tga", 0, 3), "TGA maps/flat.tga : Empty image");
}

TEST(CheckGlobeTexture, AcceptsEveryOtherSize) {
    struct Size {
        int W, N;
    };
    for (Size s : {Size{0, 0}, Size{5, 0}, Size{1, 1}, Size{65535, 65535}}) {
        EXPECT_EXIT(
            {
                SendOutputToTheCheckedStream();
                CheckGlobeTexture("earth.tga", s.W, s.N);
                exit(0);
            },
            testing::ExitedWithCode(0), "^$")
            << s.W << " x " << s.N;
    }
}

}  // namespace
