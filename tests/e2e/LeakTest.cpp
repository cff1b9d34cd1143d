// A normal quit releases everything the program owns. `earth` runs under
// valgrind's memcheck on a private Xvfb display, shows its globe, is closed
// as a window manager closes it, and must end with status 0: valgrind replaces
// that status with its own when it finds a definite or indirect leak. SDL's,
// D-Bus's, Mesa's and X's own leftovers are suppressed (valgrind.supp); the
// program's own allocations are not, so forgetting to release the texture,
// the globe map or anything the screen owns fails this test.
#include <gtest/gtest.h>

#include "tests/support/TestKit.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

const std::string kEarth = EARTH_BINARY;
const std::string kEarthFrame = EARTH_FRAME_BINARY;
const std::string kSuppressions = LEAK_SUPPRESSIONS;

// valgrind runs the program some fifty times slower.
constexpr std::chrono::seconds kCheckedPatience{300};

constexpr int kLeakFound = 99;

std::vector<std::string> CheckedEarth() {
    return {"valgrind", "--leak-check=full", "--show-leak-kinds=definite,indirect",
            "--errors-for-leak-kinds=definite,indirect", "--error-exitcode=" + std::to_string(kLeakFound),
            "--suppressions=" + kSuppressions,
            // Names the libraries that SDL has unloaded by the time of the
            // leak report (the GL driver), so the suppressions can match them.
            "--keep-debuginfo=yes", "--log-file=valgrind.log", kEarth};
}

Image SmallTexture() {
    Image texture(64, 32);
    for (int y = 0; y < texture.height; ++y) {
        for (int x = 0; x < texture.width; ++x) {
            texture.At(x, y) = CColor(static_cast<uint8_t>(y * 8), 90, static_cast<uint8_t>(255 - y * 8), 255);
        }
    }
    return texture;
}

TEST(EarthLeaks, ANormalQuitReleasesEverythingTheProgramOwns) {
    TempDir dir;
    XServer x;
    Image texture = SmallTexture();
    SaveTga(dir.File("earth.tga"), texture);
    SaveTga(dir.File("texture.tga"), texture);
    int made = RunToEnd({kEarthFrame, dir.File("texture.tga"), "0", dir.File("frame.tga")}, dir.Path());
    ASSERT_TRUE(ExitedWith(made, 0)) << "earth-frame " << DescribeStatus(made);
    Image frame = LoadTga(dir.File("frame.tga"));

    Process earth(CheckedEarth(), dir.Path(), x.ProgramEnv());
    // Once a frame is on screen, everything has been allocated.
    Shown shown = WaitForPicture(x, "Earth", earth, OneOf({frame}), Clock::now() + kCheckedPatience);
    ASSERT_TRUE(shown.index) << "no window titled Earth showed the frame; valgrind's log:\n"
                             << ReadFile(dir.File("valgrind.log"));

    x.RequestClose(shown.window);
    std::optional<int> status = earth.WaitUntil(Clock::now() + kCheckedPatience);

    std::string report = ReadFile(dir.File("valgrind.log"));
    ASSERT_TRUE(status) << "earth still runs after the close request";
    EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status) << "\n" << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
}

}  // namespace
}  // namespace e2e
