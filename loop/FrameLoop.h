#pragma once

// A program that shows one frame at a time, and the hosts that drive it:
//
//   class Spinner : public earth::FrameProgram {
//   public:
//       bool Frame(double elapsedSeconds) override {
//           if (quitAsked) return false;
//           angle += 90.0 * elapsedSeconds;       // a quarter turn a second, at any frame rate
//           Draw(angle);
//           return true;
//       }
//       void Finish() override { Close(); }
//   };
//
//   Spinner spinner;
//   earth::RunFrames(spinner);                     // until Frame answers false, then Finish
//
//   earth::ManualClock clock;                      // a test, or a host with a loop of its own
//   earth::FrameRunner runner(spinner, clock);
//   runner.Step();                                 // Frame(0): the first frame
//   clock.Advance(0.1);
//   runner.Step();                                 // Frame(0.1)
//   clock.Advance(3600);                           // a laptop suspended for an hour
//   runner.Step();                                 // Frame(kMaxFrameSeconds)
//
// Motion is counted in seconds from the elapsed time, so that it keeps its
// speed at any frame rate and a test replays it exactly on a ManualClock.

#include "loop/FrameClock.h"

namespace earth {

// The most time a frame is told has passed since the one before: a longer
// stall (a suspended laptop, a hidden browser tab, a debugger's stop) counts
// as this much, so that motion resumes where it stopped instead of leaping.
constexpr double kMaxFrameSeconds = 0.25;

// The native loop's pause after each frame.
constexpr double kFramePauseSeconds = 0.016;

// A program that shows frames one at a time, so that any host can drive it:
// the native loop (RunFrames), a browser's animation callback, a test calling
// Frame as often as it likes. Its state lives in the object.
class FrameProgram {
public:
    // Any program may be destroyed through a FrameProgram pointer.
    virtual ~FrameProgram() = default;
    // Shows one frame, elapsedSeconds after the one before: 0 for the first,
    // never negative, never more than kMaxFrameSeconds. False once the
    // program should end: the host then shows no more frames and calls
    // Finish.
    virtual bool Frame(double elapsedSeconds) = 0;
    // After the last frame, once: releases what the program holds.
    virtual void Finish() = 0;
};

// Drives a program one frame at a time on a clock, for a host that decides
// when frames are shown. Owns neither; both must outlive the runner.
class FrameRunner {
public:
    // A runner before its first step, of program on clock; not copied.
    FrameRunner(FrameProgram& program, FrameClock& clock);
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    // Shows the next frame, given the clock's time since the previous step
    // (0 for the first step; a clock set back gives 0, a stall
    // kMaxFrameSeconds). When the frame answers false, finishes the program.
    // True while the program goes on; once false, a step calls nothing and
    // answers false.
    bool Step();

private:
    FrameProgram& program;
    FrameClock& clock;
    double last = 0;
    bool started = false;
    bool finished = false;
};

// Shows frames until the program ends, pausing kFramePauseSeconds on the
// clock after each, then finishes it. In a browser (emscripten) the browser's
// animation callback shows them instead, and the call leaves main for the
// browser's event loop without returning: the program and the clock must
// live on the heap there, as the stack under a try block (RunProgram's) is
// handed back on the way out.
void RunFrames(FrameProgram& program, FrameClock& clock);

// RunFrames on the machine's steady clock (SteadyClock).
void RunFrames(FrameProgram& program);

}  // namespace earth
