// Shapes: an animated scene drawn on the screen's frame buffer as a canvas,
// shown in a window until the window is closed.
#include "examples/ShapesScene.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"

int main(int, char*[]) {
    ShapesPicture picture = LoadShapesPicture();
    Screen.Init("Shapes", 480, 360);
    Screen.CreateFrameBuffer();

    int frame = 0;
    while (!Input.QuitRequested()) {
        DrawShapesScene(Screen.AsCanvas(), frame, picture);
        Screen.Present();
        Input.Poll();
        Input.Delay(16);
        frame = (frame + 1) % kShapesScenePeriod;
    }

    Screen.Close();
    delete[] picture.pixels;
    return 0;
}
