#include "loop/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace earth {

FrameRunner::FrameRunner(FrameProgram& driven, FrameClock& timing) : program(driven), clock(timing) {}

bool FrameRunner::Step() {
    if (finished) return false;
    double now = clock.Now();
    double elapsed = started ? now - last : 0.0;
    if (elapsed < 0) elapsed = 0;
    if (elapsed > kMaxFrameSeconds) elapsed = kMaxFrameSeconds;
    started = true;
    last = now;
    if (program.Frame(elapsed)) return true;
    finished = true;
    program.Finish();
    return false;
}

#ifdef __EMSCRIPTEN__

namespace {

// One frame, called from the browser's animation callback. After the last
// one the program finishes, no frame follows, and the program ends with
// status 0, which the page is told as it would be of a failure.
void BrowserFrame(void* argument) {
    FrameRunner* runner = static_cast<FrameRunner*>(argument);
    if (runner->Step()) return;
    delete runner;
    emscripten_cancel_main_loop();
    emscripten_force_exit(0);
}

}  // namespace

// The browser shows a frame whenever it paints, and the program draws one
// then: it paces the frames instead of the pause, and the page stays
// responsive between them. The call does not return: it leaves main for the
// browser's event loop, with the runner on the heap.
void RunFrames(FrameProgram& program, FrameClock& clock) {
    emscripten_set_main_loop_arg(BrowserFrame, new FrameRunner(program, clock), 0, 1);
}

#else

void RunFrames(FrameProgram& program, FrameClock& clock) {
    FrameRunner runner(program, clock);
    while (runner.Step()) clock.Wait(kFramePauseSeconds);
}

#endif

void RunFrames(FrameProgram& program) {
    // Static: in a browser it outlives the call, as the frames do.
    static SteadyClock steady;
    RunFrames(program, steady);
}

}  // namespace earth
