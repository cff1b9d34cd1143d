// The program's frame loop, run for real with SDL's offscreen video driver
// and real events pushed into SDL's queue, followed through the calls it
// makes (LoopSeam.cpp logs them): the quit flag is tested only at the top of
// the loop, so the frame whose poll took the quit event is the last, and the
// queue is taken one event per frame. (The pause between frames is the frame
// loop's, on its clock, not SDL's: tests/loop follows it.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

using Calls = std::vector<std::string>;

// The log lines split at their ends.
Calls Lines(const std::string& text) {
    Calls lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// One frame as the loop runs it: upload, present, take one event.
Calls Frame(const std::string& taken) { return {"UpdateTexture", "RenderPresent", "PollEvent took " + taken}; }

const Calls kTeardown = {"DestroyTexture", "DestroyRenderer", "DestroyWindow", "Quit"};

// Runs the program on a small texture; the events go into the queue just
// before the upload of frame pushAtFrame, and the log starts there.
Calls CallsFromFrame(int pushAtFrame, int motions) {
    TempDir dir;
    SaveTga(dir.File("earth.tga"), Image(8, 4));
    Finished run = RunCommand({EARTH_LOOP_SEAM}, dir.Path(),
                              {{"SDL_VIDEODRIVER", "offscreen"},
                               {"EARTH_PUSH_AT_FRAME", std::to_string(pushAtFrame)},
                               {"EARTH_MOTIONS", std::to_string(motions)},
                               {"EARTH_CALL_LOG", dir.File("calls.log")}});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    return Lines(ReadFile(dir.File("calls.log")));
}

TEST(EarthLoop, EndsWithoutAnotherFrameAfterThePollThatTakesTheQuit) {
    Calls expected = Frame("quit");
    expected.insert(expected.end(), kTeardown.begin(), kTeardown.end());
    EXPECT_EQ(CallsFromFrame(3, 0), expected);
}

TEST(EarthLoop, FiveMotionsBeforeTheQuitGiveFiveMoreFramesOneEventEach) {
    Calls expected;
    for (int k = 0; k < 5; ++k) {
        Calls frame = Frame("motion to " + std::to_string(10 + k) + ", " + std::to_string(20 + k));
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    Calls last = Frame("quit");
    expected.insert(expected.end(), last.begin(), last.end());
    expected.insert(expected.end(), kTeardown.begin(), kTeardown.end());
    EXPECT_EQ(CallsFromFrame(2, 5), expected);
}

}  // namespace
