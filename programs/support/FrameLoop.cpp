#include "programs/support/FrameLoop.h"

#include "sdl/CInput.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page learns the rotation offset of the frame shown: the canvas's
// data-offset.
EM_JS(void, ShowOffset, (int offset), { Module['canvas'].dataset.offset = offset; });

namespace {

// One frame, called from the browser's animation callback. After the last
// one the program finishes, no frame follows, and the program ends with
// status 0, which the page is told as it would be of a failure.
void BrowserFrame(void* argument) {
    FrameProgram& program = *static_cast<FrameProgram*>(argument);
    if (!program.Frame()) {
        program.Finish();
        emscripten_cancel_main_loop();
        emscripten_force_exit(0);
        return;
    }
    ShowOffset(program.Offset());
}

}  // namespace

// The browser shows a frame whenever it paints, and the program draws one
// then: it paces the frames instead of the 16 ms pause, and the page stays
// responsive between them. The call does not return: it leaves main for the
// browser's event loop, with main's frames (and the program in them) kept.
void RunFrames(FrameProgram& program) { emscripten_set_main_loop_arg(BrowserFrame, &program, 0, 1); }

#else

void RunFrames(FrameProgram& program) {
    while (program.Frame()) Input.Delay(16);
    program.Finish();
}

#endif
