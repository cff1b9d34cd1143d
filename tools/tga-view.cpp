// tga-view FILE: shows a TGA image in a window of its size titled FILE,
// blended over a grey checkerboard so that transparent pixels show, until the
// window is closed. In a browser the page's arguments give FILE. A failure (a
// missing or malformed file, a failing SDL call, memory that cannot be had)
// prints one line and ends with status 1.
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "files/CTGA.h"
#include "loop/FrameLoop.h"
#include "programs/support/Program.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"
#include "tools/ToolOptions.h"

using namespace earth;

namespace {

const char kUsage[] = "usage: tga-view FILE\n";

// Squares of 8 x 8 pixels, the light one at the top-left corner.
const int kSquare = 8;
const CColor kLight(204, 204, 204, 255);
const CColor kDark(153, 153, 153, 255);

void DrawCheckerboard(CScreen& screen) {
    for (int top = 0; top < screen.height; top += kSquare) {
        for (int left = 0; left < screen.width; left += kSquare) {
            CColor color = (top / kSquare + left / kSquare) % 2 == 0 ? kLight : kDark;
            screen.FillRect(left, top, left + kSquare, top + kSquare, color);
        }
    }
}

// The image over the checkerboard, drawn once and shown in every frame until
// a quit event. The frames do not change, so the elapsed time is not used.
class ViewProgram : public earth::FrameProgram {
public:
    // Reads the image at path and opens the screen titled path at its size,
    // with the image drawn. A failure prints its one line and ends the
    // process with status 1.
    explicit ViewProgram(const char* path) {
        int width = 0;
        int height = 0;
        image.reset(TGA.Load(path, width, height));
        Screen.Init(path, width, height);
        Screen.CreateFrameBuffer();
        DrawCheckerboard(Screen);
        Screen.DrawImage(0, 0, image.get(), width, height);
    }

    // Unless quit was asked: presents the frame and takes at most one event.
    bool Frame(double) override {
        if (Input.QuitRequested()) return false;
        Screen.Present();
        Input.Poll();
        return true;
    }

    // Closes the screen, then releases the image.
    void Finish() override {
        Screen.Close();
        image.reset();
    }

private:
    std::unique_ptr<CColor[]> image;
};

}  // namespace

int main(int argc, char** argv) {
    HandleToolOptions(argc, argv, "tga-view", kUsage);
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* path = argv[1];
    return RunProgram("tga-view", [path] {
        std::unique_ptr<ViewProgram> program = std::make_unique<ViewProgram>(path);
        earth::RunFrames(*program);
    });
}
