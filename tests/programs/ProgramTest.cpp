// Running a program's body, and the native frame loop.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "programs/support/FrameLoop.h"
#include "programs/support/Program.h"
#include "tests/support/TestKit.h"

namespace {

// The flag tells a body that really ran from a 0 returned without calling it. Capturing by
// reference works because RunProgram has finished with the body by the time the flag is read.
TEST(RunProgram, ReturnsZeroOnceTheBodyHasRun) {
    bool ran = false;
    EXPECT_EQ(RunProgram("earth", [&] { ran = true; }), 0);
    EXPECT_TRUE(ran);
}

class RunProgramOutOfMemory : public ::testing::TestWithParam<const char*> {};

// The line names the program; nothing printed before it is lost.
TEST_P(RunProgramOutOfMemory, EndsWithTheProgramsLineAndStatus1) {
    const std::string name = GetParam();
    // RunProgram must end the process here instead of returning, and the text printed before the
    // throw must come out ahead of the error line.
    EXPECT_EXITS_WITH_LINE(RunProgram(name.c_str(),
                                      [] {
                                          std::printf("started\n");
                                          throw std::bad_alloc();
                                      }),
                           "started\nError in " + name + " : Out of memory");
}

INSTANTIATE_TEST_SUITE_P(Programs, RunProgramOutOfMemory, ::testing::Values("earth", "turn"));

// Shows a given number of frames, then ends; logs every call.
class CountedFrames : public FrameProgram {
public:
    explicit CountedFrames(int frames) : left(frames) {}
    bool Frame() override {
        calls.push_back("Frame");
        // The call is logged before this check, so the Frame that answers false is in the log as
        // well.
        if (left == 0) return false;
        --left;
        ++shown;
        return true;
    }
    void Finish() override { calls.push_back("Finish"); }
    int Offset() const override { return shown; }

    std::vector<std::string> calls;

private:
    int left;
    int shown = 0;
};

TEST(RunFrames, CallsFrameUntilItAnswersFalseThenFinishesOnce) {
    for (int frames : {0, 1, 3}) {
        CountedFrames program(frames);
        RunFrames(program);
        // One entry more than the frames shown: for 3, three calls answer true and a fourth false,
        // giving four "Frame" and then "Finish". For 0 the first call already answers false.
        std::vector<std::string> expected(static_cast<size_t>(frames) + 1, "Frame");
        expected.push_back("Finish");
        EXPECT_EQ(program.calls, expected) << frames << " frames";
        EXPECT_EQ(program.Offset(), frames);
    }
}

}  // namespace
