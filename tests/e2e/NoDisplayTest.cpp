// The window programs without a display. Left to choose, SDL falls back on a
// video driver that shows nothing, and the program would run unseen: it
// refuses at start-up with one line and status 1. Asked for through
// SDL_VIDEODRIVER, the same driver is used and the program runs until it is
// told to stop.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include "tests/support/TestKit.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

struct WindowProgram {
    const char* name;
    std::vector<std::string> argv;  // run in a folder holding earth.tga
};

void PrintTo(const WindowProgram& program, std::ostream* out) { *out << program.name; }

// Neither an X nor a Wayland display, and no driver asked for.
const EnvChanges kNoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

class NoDisplay : public ::testing::TestWithParam<WindowProgram> {
protected:
    void SetUp() override {
        Image map(32, 16);
        for (int y = 0; y < map.height; ++y) {
            for (int x = 0; x < map.width; ++x) map.At(x, y) = CColor(static_cast<uint8_t>(x * 8), 90, 200, 255);
        }
        SaveTga(dir.File("earth.tga"), map);
    }

    TempDir dir;
};

TEST_P(NoDisplay, RefusesToRunUnseenWithOneLineAndStatus1) {
    Finished run = RunCommand(GetParam().argv, dir.Path(), kNoDisplay);

    EXPECT_EQ(run.out, "Error in CSDL::Init : No display available\n");
    EXPECT_EQ(run.status, 1) << "stderr: " << run.err;
}

TEST_P(NoDisplay, RunsOnAHiddenDriverAskedForThroughSDL_VIDEODRIVER) {
    EnvChanges env = kNoDisplay;
    env.push_back({"SDL_VIDEODRIVER", "offscreen"});
    Process program(GetParam().argv, dir.Path(), env);

    // Start-up takes a fraction of this; a refusal would have ended it.
    std::optional<int> early = program.WaitUntil(Clock::now() + std::chrono::seconds(2));
    ASSERT_FALSE(early) << "it ended, " << DescribeStatus(*early) << ", printing \"" << program.Stdout() << "\"";
    program.Signal(SIGTERM);
    std::optional<int> status = program.WaitUntil(Clock::now() + kPatience);

    ASSERT_TRUE(status) << "it still runs after SIGTERM";
    EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status) << "; stderr: " << program.Stderr();
    EXPECT_EQ(program.Stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(Programs, NoDisplay,
                         ::testing::Values(WindowProgram{"earth", {EARTH_BINARY}},
                                           WindowProgram{"tga_view", {TGA_VIEW_BINARY, "earth.tga"}}),
                         kit::CaseName());

}  // namespace
}  // namespace e2e
