// earth-live's window on its own Xvfb display, driven with real input
// through XTest, its frames compared pixel for pixel with what
// `earth-live --output` writes for the size and the view the input must
// have given. The clock and the spin stand still (--speed 0 --spin 0), so
// every frame follows from the input alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "globe/GlobeView.h"
#include "tests/support/GlobeWindows.h"
#include "tests/support/TestKit.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

const std::string kEarthLive = EARTH_LIVE_BINARY;
const std::string kTitle = "Earth Live";

const int kWidth = 320;
const int kHeight = 240;
const double kLatitude = 20;
const double kLongitude = -40;

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The options of every run but the size and the view.
std::vector<std::string> Fixed() { return {"--time", "2024-03-20T03:06Z", "--speed", "0", "--spin", "0"}; }

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Solves f(a, b) = (0, 0) by Newton's method from (a, b), the derivatives
// taken by differences.
void Solve(const std::function<std::pair<double, double>(double, double)>& f, double& a, double& b) {
    const double h = 1e-6;
    for (int step = 0; step < 30; step++) {
        auto [fx, fy] = f(a, b);
        auto [ax, ay] = f(a + h, b);
        auto [bx, by] = f(a, b + h);
        const double j11 = (ax - fx) / h, j21 = (ay - fy) / h, j12 = (bx - fx) / h, j22 = (by - fy) / h;
        const double det = j11 * j22 - j12 * j21;
        a -= (j22 * fx - j12 * fy) / det;
        b -= (j11 * fy - j21 * fx) / det;
    }
}

class LiveWindowTest : public ::testing::Test {
protected:
    // Starts earth-live's window on the test's view and waits for its first frame.
    void Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = With(With({kEarthLive}, Fixed()), View(kLatitude, kLongitude));
        argv = With(With(argv, {"--size", Size(kWidth, kHeight)}), extra);
        live = std::make_unique<Process>(argv, dir.Path(), x.ProgramEnv());
        ExpectFrame(kWidth, kHeight, View(kLatitude, kLongitude), "the first frame");
        // With no window manager, keys and buttons go to the window under
        // the pointer; SDL ignores a click just after the focus comes.
        x.MovePointer(window, kWidth / 2, kHeight / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    static std::vector<std::string> View(double latitude, double longitude) {
        return {"--center", Degrees(latitude) + "," + Degrees(longitude)};
    }

    // Waits until the window shows what --output writes at the size with the view's options.
    void ExpectFrame(int width, int height, const std::vector<std::string>& view, const std::string& after) {
        const std::string name = "expected-" + std::to_string(++frames);
        std::vector<Image> expected = {
            LiveFrameOf(kEarthLive, dir.Path(), name, With(With(Fixed(), view), {"--size", Size(width, height)}))};
        Shown shown = ExpectWindowShows(x, kTitle, *live, OneOf(expected), "--output's frame (" + name + ") " + after,
                                        dir.Path(), &expected.front());
        if (shown.index) window = shown.window;
    }

    // Waits until the window covers the screen.
    void ExpectScreenSized() {
        const auto screen = x.ScreenSize();
        Clock::time_point deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && x.WindowSize(window) != screen) {
            x.FindWindows(kTitle);  // serves the requests
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(x.WindowSize(window), screen);
    }

    // The program ends with status 0 and has printed nothing.
    void ExpectQuitCleanly() {
        std::optional<int> status = live->WaitUntil(Clock::now() + kPatience);
        ASSERT_TRUE(status) << "earth-live still runs";
        EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status) << "; stderr: " << live->Stderr();
        EXPECT_EQ(live->Stdout(), "");
        EXPECT_EQ(live->Stderr(), "");
    }

    TempDir dir;
    XServer x;
    std::unique_ptr<Process> live;
    Window window = 0;
    int frames = 0;
};

TEST_F(LiveWindowTest, ShowsOutputsFrameAndQuitsOnEscape) {
    Start();
    ASSERT_TRUE(window);
    EXPECT_EQ(x.WindowSize(window), std::make_pair(kWidth, kHeight));
    x.TapKey("Escape");
    ExpectQuitCleanly();
}

TEST_F(LiveWindowTest, ResizedShowsTheFrameOfTheNewSizeAndQuitsWhenClosed) {
    Start();
    ASSERT_TRUE(window);
    x.ResizeWindow(window, 410, 270);
    ExpectFrame(410, 270, View(kLatitude, kLongitude), "after a resize to 410x270");
    x.ResizeWindow(window, 200, 300);
    ExpectFrame(200, 300, View(kLatitude, kLongitude), "after a resize to 200x300");
    x.RequestClose(window);
    ExpectQuitCleanly();
}

// A drag from one pixel to another, held still before the release so that
// no inertia follows: the geographic point under the press is under the
// release, the centre found here by Newton's method on the library's
// forward projection and rounded to millionths of a degree as the window
// rounds it.
TEST_F(LiveWindowTest, ADragTurnsTheViewByTheDraggedAngle) {
    Start();
    ASSERT_TRUE(window);
    const int fromX = 150, fromY = 140, toX = 215, toY = 95;
    const double radius = kHeight * 0.45;
    auto project = [&](double centerLatitude, double centerLongitude, double latitude, double longitude) {
        return ProjectPoint(ViewGeometry{kWidth, kHeight, radius, centerLatitude}, centerLongitude, latitude,
                            longitude);
    };
    double pointLatitude = kLatitude, pointLongitude = kLongitude;
    Solve(
        [&](double latitude, double longitude) {
            ViewPoint p = project(kLatitude, kLongitude, latitude, longitude);
            return std::make_pair(p.x - (fromX + 0.5), p.y - (fromY + 0.5));
        },
        pointLatitude, pointLongitude);
    double centerLatitude = kLatitude, centerLongitude = kLongitude;
    Solve(
        [&](double latitude, double longitude) {
            ViewPoint p = project(latitude, longitude, pointLatitude, pointLongitude);
            return std::make_pair(p.x - (toX + 0.5), p.y - (toY + 0.5));
        },
        centerLatitude, centerLongitude);
    ASSERT_TRUE(project(centerLatitude, centerLongitude, pointLatitude, pointLongitude).visible);
    centerLongitude = std::fmod(centerLongitude + 540, 360) - 180;

    x.MovePointer(window, fromX, fromY);
    x.PressButton(1);
    for (int step = 1; step <= 5; step++) {
        x.MovePointer(window, fromX + (toX - fromX) * step / 5, fromY + (toY - fromY) * step / 5 + (step < 5 ? 6 : 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    x.ReleaseButton(1);
    ExpectFrame(kWidth, kHeight,
                View(std::round(centerLatitude * 1e6) / 1e6, std::round(centerLongitude * 1e6) / 1e6),
                "after a drag from (150, 140) to (215, 95)");
    // Home brings the options' view back.
    x.TapKey("Home");
    ExpectFrame(kWidth, kHeight, View(kLatitude, kLongitude), "after Home");
    x.TapKey("Escape");
    ExpectQuitCleanly();
}

// The radius 108 (45% of 240) times 5/4 a step, rounded: 135, 169, 211; and
// back down by 4/5: 169. A key tapped within one frame counts as a step.
TEST_F(LiveWindowTest, WheelAndKeysZoomByExactSteps) {
    Start();
    ASSERT_TRUE(window);
    x.TurnWheel(2);
    ExpectFrame(kWidth, kHeight, With(View(kLatitude, kLongitude), {"--radius", "169"}), "after two notches up");
    x.TapKey("plus");
    ExpectFrame(kWidth, kHeight, With(View(kLatitude, kLongitude), {"--radius", "211"}), "after a tap of +");
    x.TapKey("minus");
    ExpectFrame(kWidth, kHeight, With(View(kLatitude, kLongitude), {"--radius", "169"}), "after a tap of -");
    x.TapKey("Escape");
    ExpectQuitCleanly();
}

// Full screen: the window asks for it as EWMH has it, the kit's stand-in
// for a window manager puts it over the screen, and the frame then drawn
// (here after a zoom step: 45% of 1024, 460.8, times 5/4 is 576) is
// --output's at the screen's size.
TEST_F(LiveWindowTest, FKeyTogglesFullScreen) {
    Start();
    ASSERT_TRUE(window);
    const auto [screenWidth, screenHeight] = x.ScreenSize();
    x.TapKey("f");
    ExpectScreenSized();
    x.TapKey("plus");
    ExpectFrame(screenWidth, screenHeight, With(View(kLatitude, kLongitude), {"--radius", "576"}),
                "in full screen, a step closer");
    x.TapKey("f");
    x.TapKey("Home");
    ExpectFrame(kWidth, kHeight, View(kLatitude, kLongitude), "back from full screen, and Home");
    x.TapKey("Escape");
    ExpectQuitCleanly();
}

// Opened full screen, the window comes to cover the screen and shows
// --output's frame at the screen's size.
TEST_F(LiveWindowTest, StartsFullScreenWhenAsked) {
    live = std::make_unique<Process>(
        With(With(With({kEarthLive}, Fixed()), View(kLatitude, kLongitude)), {"--fullscreen"}), dir.Path(),
        x.ProgramEnv());
    Shown shown = WaitForPicture(x, kTitle, *live, [](const Image&) { return std::optional<size_t>(0); },
                                 Clock::now() + kPatience);
    ASSERT_TRUE(shown.index) << "no window titled " << kTitle;
    window = shown.window;
    ExpectScreenSized();
    const auto [screenWidth, screenHeight] = x.ScreenSize();
    ExpectFrame(screenWidth, screenHeight, View(kLatitude, kLongitude), "opened full screen");
    x.TapKey("Escape");
    ExpectQuitCleanly();
}

}  // namespace
}  // namespace e2e
