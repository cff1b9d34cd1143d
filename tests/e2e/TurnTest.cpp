// The `turn` example in a real window on its own Xvfb display, driven with
// real input through XTest, its frames compared pixel for pixel with what
// `earth-frame` renders for the rotation offset the input must have given.
//
// The globe turns by itself, so the tests pause it first (space) and wait
// until it stands still; from there every offset follows from the input
// alone: a drag of D pixels turns it by D columns, and a tap of an arrow key
// by one.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/GlobeWindows.h"
#include "tests/support/TestKit.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

const std::string kTurn = TURN_BINARY;
const std::string kEarthFrame = EARTH_FRAME_BINARY;
// The world map that comes with the programs (data/earth.tga).
const std::string kBundledMap = BUNDLED_MAP;

// A map whose columns all differ in red, so that every rotation offset gives
// its own picture.
constexpr int kW = 240;
constexpr int kN = 120;

Image ColumnsOfTheirOwn() {
    Image texture(kW, kN);
    for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kW; ++x) {
            texture.At(x, y) = CColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y * 2),
                                      static_cast<uint8_t>((x * 7 + y * 3) % 256), 255);
        }
    }
    return texture;
}

int Wrapped(int offset) { return (offset % kW + kW) % kW; }

// Between the screenshots that tell whether the globe stands still: many
// frames of 16 ms and more.
constexpr std::chrono::milliseconds kStillGap{150};

class TurnWindow : public ::testing::Test {
protected:
    void SetUp() override { SaveTga(map, texture); }

    // Starts `turn` on the test's map and waits for its first frame.
    void Start() {
        turn = std::make_unique<Process>(std::vector<std::string>{kTurn, map}, dir.Path(), x.ProgramEnv());
        Shown shown = ExpectWindowShows(x, "Earth", *turn, frames, "a frame of the globe", dir.Path());
        ASSERT_TRUE(shown.index);
        window = shown.window;
        // With no window manager, keys go to the window under the pointer.
        x.MovePointer(window, kN / 2, kN / 2);
        // SDL ignores a click that it takes within 10 ms of the focus event
        // that the pointer's entry brings. Two more frames, each turned on
        // from the last, mean that a poll has taken that event and a 16 ms
        // pause has passed since.
        std::optional<size_t> last = shown.index;
        for (int frame = 0; frame < 2 && last; ++frame) {
            last = WaitForOffset([&](int offset) { return static_cast<size_t>(offset) != *last; },
                                 "a frame turned on after the pointer came in")
                       .index;
        }
        ASSERT_TRUE(last);
    }

    // Waits until the window shows the frame of the rotation offset, as
    // `earth-frame` renders it.
    void ExpectOffset(int offset, const std::string& after) {
        std::vector<Image> expected = {EarthFrameOf(kEarthFrame, dir.Path(), map, (kW - Wrapped(offset)) % kW)};
        Shown shown = ExpectWindowShows(x, "Earth", *turn, OneOf(expected),
                                        "the frame of offset " + std::to_string(Wrapped(offset)) + " after " + after,
                                        dir.Path(), &expected.front());
        if (shown.index) window = shown.window;
    }

    // The offset of a frame that accept takes.
    Shown WaitForOffset(const std::function<bool(int)>& accept, const std::string& what) {
        Recogniser offsets = [this, accept](const Image& shot) -> std::optional<size_t> {
            std::optional<size_t> offset = frames(shot);
            if (offset && accept(static_cast<int>(*offset))) return offset;
            return std::nullopt;
        };
        Shown shown = ExpectWindowShows(x, "Earth", *turn, offsets, what, dir.Path());
        if (shown.index) window = shown.window;
        return shown;
    }

    // The offset at which the globe stands still: the same frame in three
    // screenshots kStillGap apart.
    std::optional<int> WaitUntilStill() {
        Clock::time_point deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && turn->Running()) {
            std::optional<size_t> seen[3];
            for (std::optional<size_t>& offset : seen) {
                offset = WaitForPicture(x, "Earth", *turn, frames, deadline).index;
                std::this_thread::sleep_for(kStillGap);
            }
            if (seen[0] && seen[0] == seen[1] && seen[1] == seen[2]) return static_cast<int>(*seen[0]);
        }
        ADD_FAILURE() << "the globe never stood still";
        return std::nullopt;
    }

    // Pauses the turning by itself and returns the offset it stopped at.
    std::optional<int> Pause() {
        x.TapKey("space");
        return WaitUntilStill();
    }

    // A drag with the left button. With stillFirst, the button stays down
    // and still for a while before the pointer moves, so that the press comes
    // in one frame and the whole movement with the release in a later one.
    void Drag(int fromX, int toX, int y, bool stillFirst = false) {
        x.MovePointer(window, fromX, y);
        x.PressButton(1);
        if (stillFirst) std::this_thread::sleep_for(kStillGap);
        // Through a point between, off the line, so that the drag has more
        // than one motion and the vertical part must not count.
        x.MovePointer(window, (fromX + toX) / 2, y + 7);
        x.MovePointer(window, toX, y);
        x.ReleaseButton(1);
    }

    // The program ends with status 0 and has printed nothing.
    void ExpectQuitCleanly() {
        std::optional<int> status = turn->WaitUntil(Clock::now() + kPatience);
        ASSERT_TRUE(status) << "turn still runs";
        EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status) << "; stderr: " << turn->Stderr();
        EXPECT_EQ(turn->Stdout(), "");
    }

    TempDir dir;
    XServer x;
    Image texture = ColumnsOfTheirOwn();
    std::string map = dir.File("map.tga");
    Recogniser frames = GlobeFrames(texture);
    std::unique_ptr<Process> turn;
    Window window = 0;
};

TEST_F(TurnWindow, ShowsTheBundledMapFromTheCurrentDirectoryAsEarthDoesAndTurnsIt) {
    Image bundled = LoadTga(kBundledMap);
    std::filesystem::copy_file(kBundledMap, dir.File("earth.tga"));
    Process started({kTurn}, dir.Path(), x.ProgramEnv());

    Recogniser bundledFrames = GlobeFrames(bundled);
    Shown first = ExpectWindowShows(x, "Earth", started, bundledFrames, "a frame of the bundled map", dir.Path());
    ASSERT_TRUE(first.index);
    EXPECT_EQ(x.WindowSize(first.window), std::make_pair(512, 512));
    long frame = (bundled.width - static_cast<long>(*first.index)) % bundled.width;
    Image expected = EarthFrameOf(kEarthFrame, dir.Path(), kBundledMap, frame);
    EXPECT_TRUE(SameRGB(first.shot, expected)) << DescribeDifference(first.shot, expected);

    size_t firstOffset = *first.index;
    Recogniser later = [&](const Image& shot) -> std::optional<size_t> {
        std::optional<size_t> offset = bundledFrames(shot);
        return offset == firstOffset ? std::nullopt : offset;
    };
    EXPECT_TRUE(ExpectWindowShows(x, "Earth", started, later, "another frame: it turns", dir.Path()).index);
}

TEST_F(TurnWindow, PausedItTurnsByExactlyTheDraggedColumnsAndOnePerTap) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::optional<int> paused = Pause();
    ASSERT_TRUE(paused);
    int offset = *paused;

    // To the right, 50 pixels: the surface follows, 50 columns.
    Drag(20, 70, 60);
    offset -= 50;
    ExpectOffset(offset, "a drag of 50 pixels to the right");
    // To the left, 73 pixels, held still a moment before the movement: the
    // frame of the release turns it by all of it.
    Drag(100, 27, 40, true);
    offset += 73;
    ExpectOffset(offset, "a drag of 73 pixels to the left, moved and released in one frame");

    x.TapKey("Left");
    ExpectOffset(++offset, "a tap of the left arrow");
    x.TapKey("Right");
    ExpectOffset(--offset, "a tap of the right arrow");
    x.TapKey("Right");
    ExpectOffset(--offset, "a second tap of the right arrow");

    std::optional<int> still = WaitUntilStill();
    EXPECT_EQ(still, Wrapped(offset)) << "it still stands where the input left it";
}

TEST_F(TurnWindow, AnArrowHeldTurnsItUntilReleased) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::optional<int> paused = Pause();
    ASSERT_TRUE(paused);

    // The right arrow turns it as it turns by itself: the offset goes down.
    x.PressKey("Right");
    Shown moved = WaitForOffset(
        [&](int offset) {
            int turned = Wrapped(*paused - offset);
            return turned >= 5 && turned < kW / 2;
        },
        "a frame at least 5 columns on with the right arrow down");
    x.ReleaseKey("Right");
    ASSERT_TRUE(moved.index);

    std::optional<int> still = WaitUntilStill();
    ASSERT_TRUE(still);
    int turned = Wrapped(*paused - *still);
    EXPECT_GE(turned, 5);
    EXPECT_LT(turned, kW / 2);
}

TEST_F(TurnWindow, HoldingItWithTheButtonStopsTheTurningByItselfUntilLetGo) {
    ASSERT_NO_FATAL_FAILURE(Start());
    x.PressButton(1);
    std::optional<int> held = WaitUntilStill();
    ASSERT_TRUE(held);

    x.ReleaseButton(1);
    Shown moved = WaitForOffset([&](int offset) { return offset != *held; }, "a frame that has turned on");
    EXPECT_TRUE(moved.index);
}

TEST_F(TurnWindow, SpaceResumesTheTurning) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::optional<int> paused = Pause();
    ASSERT_TRUE(paused);

    x.TapKey("space");
    Shown moved = WaitForOffset([&](int offset) { return offset != *paused; }, "a frame that has turned on");
    EXPECT_TRUE(moved.index);
}

// How a user ends the example: Escape, or closing the window as a window
// manager does (WM_DELETE_WINDOW).
enum class QuitBy { Escape, DeleteWindow };

class TurnQuit : public TurnWindow, public ::testing::WithParamInterface<QuitBy> {};

TEST_P(TurnQuit, EndsWithStatus0AndPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    if (GetParam() == QuitBy::Escape) x.TapKey("Escape");
    else x.RequestClose(window);
    ExpectQuitCleanly();
}

INSTANTIATE_TEST_SUITE_P(User, TurnQuit, ::testing::Values(QuitBy::Escape, QuitBy::DeleteWindow),
                         [](const ::testing::TestParamInfo<QuitBy>& tested) {
                             return tested.param == QuitBy::Escape ? "Escape" : "DeleteWindow";
                         });

TEST_F(TurnWindow, WithoutItsMapPrintsTheFileFailureAndExitsWithStatus1) {
    Process started({kTurn, "missing.tga"}, dir.Path(), x.ProgramEnv());
    std::optional<int> status = started.WaitUntil(Clock::now() + kPatience);
    ASSERT_TRUE(status) << "turn still runs";
    EXPECT_TRUE(ExitedWith(*status, 1)) << DescribeStatus(*status);
    EXPECT_EQ(started.Stdout(), "missing.tga : Error while opening file\n");
    EXPECT_EQ(x.WindowsCreated(), 0);
}

}  // namespace
}  // namespace e2e
