// tga-view FILE: shows a TGA image in a window of its size titled FILE,
// blended over a grey checkerboard so that transparent pixels show, until the
// window is closed.
#include <SDL.h>

#include <cstdio>

#include "files/CTGA.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"
#include "tools/ToolOptions.h"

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

}  // namespace

int main(int argc, char** argv) {
    HandleToolOptions(argc, argv, "tga-view", kUsage);
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int width = 0;
    int height = 0;
    CColor* image = TGA.Load(argv[1], width, height);

    Screen.Init(argv[1], width, height);
    Screen.CreateFrameBuffer();
    DrawCheckerboard(Screen);
    Screen.DrawImage(0, 0, image, width, height);
    while (!Input.QuitRequested()) {
        Screen.Present();
        Input.Poll();
        Input.Delay(16);
    }

    Screen.Close();
    delete[] image;
    return 0;
}
