#include "programs/support/FrameLoop.h"

#include "sdl/CInput.h"

void RunFrames(FrameProgram& program) {
    while (program.Frame()) Input.Delay(16);
    program.Finish();
}
