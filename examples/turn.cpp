// turn [MAP]: the globe of `earth`, which the user can take and turn. MAP is
// the world map, "earth.tga" in the current directory when it is not given;
// the window is that of `earth`, and every frame is ComposeGlobeFrame at the
// current rotation offset.
//
// The globe turns by itself by one column per frame, as in `earth`, except in
// the frames where the user holds it (the left mouse button or an arrow key
// down, the frame of the button's release included) or has paused it:
//   - dragging with the left button turns it by the dragged distance, one
//     texture column per window pixel of horizontal movement, anywhere in the
//     window: dragged to the right, the surface moves to the right. The disc
//     is N pixels across and shows W / 2 columns, so with a map twice as wide
//     as tall (the bundled one) a drag from limb to limb carries the surface
//     from limb to limb;
//   - the right arrow turns it by one column per frame the same way, the left
//     arrow one column back; a key pressed and released within a frame still
//     turns it by one column;
//   - space pauses the turning by itself, and resumes it;
//   - Escape or closing the window quits, with status 0.
// A failure (a missing or malformed map, a failing SDL call, memory that
// cannot be had) prints one line and ends with status 1, as in `earth`.
#include <SDL.h>

#include <memory>

#include "globe/Globe.h"
#include "loop/FrameLoop.h"
#include "programs/support/GlobeViewer.h"
#include "programs/support/Program.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"

using namespace earth;

namespace {

// Down now, or pressed and released since the last frame.
bool Active(const KeyState& key) { return key.held || key.pressed; }

// The rotation offset of the next frame, from what the user did since the
// last one. The offset is the texture column at the globe's left limb, so
// lowering it moves the surface to the right, as AdvanceGlobeRotation does.
int NextOffset(int offset, int W, bool paused, const CInput& input) {
    const MouseButtonState& left = input.mouseButtons[SDL_BUTTON_LEFT];
    bool forward = Active(input.keys[SDL_SCANCODE_RIGHT]);
    bool back = Active(input.keys[SDL_SCANCODE_LEFT]);
    // The frame of the button's release counts as held: the motions that came
    // before the release in that frame were made holding it.
    bool held = left.held || left.pressed || left.released || forward || back;
    if (!held) return paused ? offset : AdvanceGlobeRotation(offset, W);
    long long turned = static_cast<long long>(offset) - left.dragX - forward + back;
    return static_cast<int>((turned % W + W) % W);
}

// The globe of `earth`, turned by the user's input as well as by itself.
// As in `earth`, the elapsed time is not used: the globe turns by one column
// per frame, and a drag by the distance dragged.
class TurnProgram : public GlobeViewer {
public:
    explicit TurnProgram(const char* path) : GlobeViewer(path) {}

    bool Frame(double) override {
        if (Input.QuitRequested() || Input.keys[SDL_SCANCODE_ESCAPE].pressed) return false;
        ComposeFrame();
        Screen.Present();
        Input.NewFrame();
        Input.PollEvents();
        if (Input.keys[SDL_SCANCODE_SPACE].pressed) paused = !paused;
        rotationOffset = NextOffset(rotationOffset, W, paused, Input);
        return true;
    }

private:
    bool paused = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    const char* path = argc > 1 ? argv[1] : "earth.tga";
    return RunProgram("turn", [path] {
        std::unique_ptr<TurnProgram> program = std::make_unique<TurnProgram>(path);
        earth::RunFrames(*program);
    });
}
