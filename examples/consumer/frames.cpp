// frames N: a program of the frame loop, run for N frames on a clock of its
// own, with no window and no SDL. Each frame prints the time it is given and
// how far a point moving at one unit a second has come. The clock moves only
// by the loop's pauses, but once, after the second frame, it jumps an hour
// ahead, as across a laptop's sleep: the third frame is given the loop's
// longest step instead.
#include <cstdio>
#include <cstdlib>

#include "loop/FrameClock.h"
#include "loop/FrameLoop.h"

using namespace earth;

namespace {

class Walk : public earth::FrameProgram {
public:
    Walk(int frames, earth::ManualClock& time) : left(frames), clock(time) {}

    bool Frame(double elapsedSeconds) override {
        if (left <= 0) return false;
        --left;
        ++shown;
        distance += elapsedSeconds;
        std::printf("frame %d: %.3f s, at %.3f\n", shown, elapsedSeconds, distance);
        if (shown == 2) clock.Advance(3600);
        return true;
    }

    void Finish() override { std::printf("finished after %d frames\n", shown); }

private:
    int left;
    int shown = 0;
    double distance = 0;
    earth::ManualClock& clock;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: frames N\n", stderr);
        return 2;
    }
    earth::ManualClock clock;
    Walk walk(std::atoi(argv[1]), clock);
    earth::RunFrames(walk, clock);
    return 0;
}
