// Drawing on a canvas without pixels, in a child: any store would fault.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/DrawTestSupport.h"

using namespace earth;

namespace {

// Null pixels: any store would fault, so the child must end normally.
TEST(Primitives, DoNothingWithoutPixels) {
    EXPECT_EXIT(
        {
            DrawEveryPrimitive(Canvas{nullptr, 64, 64});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
