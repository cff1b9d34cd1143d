// Shapes: an animated scene drawn on the screen's frame buffer as a canvas,
// shown in a window until the window is closed. A failure (a missing or
// malformed picture, a failing SDL call, memory that cannot be had) prints one
// line and ends with status 1.
#include <SDL.h>

#include <memory>

#include "examples/ShapesScene.h"
#include "loop/FrameLoop.h"
#include "programs/support/Program.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"

using namespace earth;

namespace {

// The scene, one frame number a frame. Its pace is counted in frames, not
// seconds: the elapsed time is not used, so that a frame's picture depends on
// its number alone, as in `earth` (the tests pin frames).
class ShapesProgram : public earth::FrameProgram {
public:
    // Reads the scene's picture and opens the screen, 480 x 360 and titled
    // "Shapes". A failure prints its one line and ends the process.
    ShapesProgram() : picture(LoadShapesPicture()) {
        Screen.Init("Shapes", 480, 360);
        Screen.CreateFrameBuffer();
    }

    // Unless quit was asked: draws the frame, presents it, takes at most one
    // event and moves on to the next frame number.
    bool Frame(double) override {
        if (Input.QuitRequested()) return false;
        DrawShapesScene(Screen.AsCanvas(), frame, picture);
        Screen.Present();
        Input.Poll();
        frame = (frame + 1) % kShapesScenePeriod;
        return true;
    }

    // Closes the screen, then releases the picture.
    void Finish() override {
        Screen.Close();
        delete[] picture.pixels;
        picture.pixels = nullptr;
    }

private:
    ShapesPicture picture;
    int frame = 0;
};

}  // namespace

// The arguments are not used, but main keeps the two-argument form that SDL's
// main wrapper calls where SDL.h renames main.
int main(int, char*[]) {
    return RunProgram("shapes", [] {
        std::unique_ptr<ShapesProgram> program = std::make_unique<ShapesProgram>();
        earth::RunFrames(*program);
    });
}
