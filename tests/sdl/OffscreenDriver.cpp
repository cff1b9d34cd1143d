// The SDL tests run with SDL's offscreen video driver, which gives an
// accelerated renderer without a display. Tests that need another driver set
// their own and put this one back.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class OffscreenDriver : public ::testing::Environment {
public:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
};

::testing::Environment* const kOffscreenDriver = ::testing::AddGlobalTestEnvironment(new OffscreenDriver);

}  // namespace
