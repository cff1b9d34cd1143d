// The SDL tests run with SDL's offscreen video driver, which gives an
// accelerated renderer without a display. On Windows SDL's offscreen driver
// has no accelerated renderer (it needs EGL), so there they run in real
// windows of Windows' own driver (under Wine, on the X server the test is
// given), drawn through OpenGL: Direct3D discards the back buffer when it
// presents, and the target would read back black. Tests that need another
// driver set their own and put this one back.
#include <gtest/gtest.h>

#include "tests/support/Processes.h"

using namespace earth;

namespace {

class TestVideoDriver : public ::testing::Environment {
public:
    void SetUp() override {
#ifdef _WIN32
        kit::SetVariable("SDL_VIDEODRIVER", "windows");
        kit::SetVariable("SDL_RENDER_DRIVER", "opengl");
#else
        kit::SetVariable("SDL_VIDEODRIVER", "offscreen");
#endif
    }
};

::testing::Environment* const kTestVideoDriver = ::testing::AddGlobalTestEnvironment(new TestVideoDriver);

}  // namespace
