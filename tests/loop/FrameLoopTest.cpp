// The frame loop's hosts, timed on clocks that the tests move: each frame is
// given the clock's time since the frame before (0 for the first, none below
// 0, none above a quarter second), the native loop pauses 16 ms on the clock
// after each frame that goes on, and the program is finished once, after the
// frame that answers false.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "loop/FrameClock.h"
#include "loop/FrameLoop.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

using Calls = std::vector<std::string>;

std::string Call(const char* what, double seconds) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %.6f", what, seconds);
    return line;
}

// Goes on for a given number of frames, then ends; logs every call.
class CountedFrames : public earth::FrameProgram {
public:
    CountedFrames(int frames, Calls& log) : left(frames), calls(log) {}
    bool Frame(double elapsedSeconds) override {
        calls.push_back(Call("Frame", elapsedSeconds));
        elapsed.push_back(elapsedSeconds);
        if (left == 0) return false;
        --left;
        return true;
    }
    void Finish() override { calls.push_back("Finish"); }

    std::vector<double> elapsed;

private:
    int left;
    Calls& calls;
};

// A manual clock that logs its waits beside the program's calls.
class LoggedClock : public earth::ManualClock {
public:
    explicit LoggedClock(Calls& log) : calls(log) {}
    void Wait(double seconds) override {
        calls.push_back(Call("Wait", seconds));
        ManualClock::Wait(seconds);
    }

private:
    Calls& calls;
};

// What the clock reads at each step, and the elapsed times the frames must
// be given. The times are sums of powers of two, so that every difference is
// exact.
struct Times {
    const char* name;
    std::vector<double> readings;
    std::vector<double> elapsed;
};

void PrintTo(const Times& times, std::ostream* os) { *os << times.name; }

class FrameRunnerTimes : public ::testing::TestWithParam<Times> {};

TEST_P(FrameRunnerTimes, GivesEachFrameTheClocksTimeSinceTheLastClamped) {
    const Times& times = GetParam();
    Calls calls;
    CountedFrames program(static_cast<int>(times.readings.size()), calls);
    earth::ManualClock clock;
    earth::FrameRunner runner(program, clock);
    for (double reading : times.readings) {
        clock.Set(reading);
        ASSERT_TRUE(runner.Step());
    }
    EXPECT_EQ(program.elapsed, times.elapsed);
}

INSTANTIATE_TEST_SUITE_P(Clocks, FrameRunnerTimes,
                         ::testing::Values(
                             // The first frame is given 0, whatever the clock reads then.
                             Times{"differences", {1000.0, 1000.125, 1000.1875, 1000.4375}, {0.0, 0.125, 0.0625, 0.25}},
                             // An hour's stall counts as a quarter second, and the next frame is
                             // timed from the stall's end.
                             Times{"stall", {0.0, 0.0625, 3600.0625, 3600.125}, {0.0, 0.0625, 0.25, 0.0625}},
                             Times{"just_over_the_limit", {2.0, 2.25 + 0x1p-20, 2.5}, {0.0, 0.25, 0.25 - 0x1p-20}},
                             // A clock set back gives 0, and the next frame is timed from there.
                             Times{"set_back", {10.0, 5.0, 5.125}, {0.0, 0.0, 0.125}}),
                         kit::CaseName());

// Frames ended at once, after one and after three: the native loop shows the
// frame that ends the program, with no pause after it, and finishes once.
class RunFramesEnd : public ::testing::TestWithParam<int> {};

TEST_P(RunFramesEnd, PausesAfterEachFrameThatGoesOnThenFinishesOnce) {
    const int frames = GetParam();
    Calls calls;
    CountedFrames program(frames, calls);
    LoggedClock clock(calls);
    earth::RunFrames(program, clock);

    Calls expected = {"Frame 0.000000"};
    for (int k = 0; k < frames; ++k) {
        expected.push_back("Wait 0.016000");
        expected.push_back("Frame 0.016000");
    }
    expected.push_back("Finish");
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, RunFramesEnd, ::testing::Values(0, 1, 3));

TEST(FrameRunner, CallsNothingOnceTheProgramHasEnded) {
    Calls calls;
    CountedFrames program(1, calls);
    earth::ManualClock clock;
    earth::FrameRunner runner(program, clock);
    EXPECT_TRUE(runner.Step());
    EXPECT_FALSE(runner.Step());
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(calls, (Calls{"Frame 0.000000", "Frame 0.000000", "Finish"}));
}

// The machine's clock counts seconds and its pause lasts at least as long
// as asked; the upper bound is far above any pause of 20 ms and far below
// the same pause counted in milliseconds.
TEST(SteadyClock, WaitLetsAtLeastThatManySecondsPass) {
    earth::SteadyClock clock;
    double before = clock.Now();
    clock.Wait(0.02);
    double waited = clock.Now() - before;
    EXPECT_GE(waited, 0.02);
    EXPECT_LT(waited, 10.0);
}

}  // namespace
