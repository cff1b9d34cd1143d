#include <SDL.h>

#include <memory>

#include "loop/FrameLoop.h"
#include "programs/support/GlobeViewer.h"
#include "programs/support/OwnConsole.h"
#include "programs/support/Program.h"

using namespace earth;

// Shows the world map "earth.tga" as a turning, shaded globe until the window
// is closed.
//
// The arguments are not used, but main keeps the two-argument form: where the
// platform needs it, SDL.h renames main to SDL_main, and SDL's main wrapper
// then calls it as int SDL_main(int, char*[]), which no other form matches.
// A failing allocation that throws (the frame buffer's) ends the run as any
// other failure does: one line, status 1, the screen left open. Started
// from Explorer or the Start menu on Windows, it shows that line in a message
// box instead, and keeps no console window.
int main(int, char*[]) {
    LeaveOwnConsole("Earth");
    return RunProgram("earth", [] {
        std::unique_ptr<GlobeViewer> viewer = std::make_unique<GlobeViewer>("earth.tga");
        earth::RunFrames(*viewer);
    });
}
