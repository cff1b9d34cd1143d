#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "files/CTGA.h"
#include "globe/Globe.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"
#include "tools/GlobeTexture.h"

// Shows the world map "earth.tga" as a turning, shaded globe until the window
// is closed.
//
// The arguments are not used, but main keeps the two-argument form: where the
// platform needs it, SDL.h renames main to SDL_main, and SDL's main wrapper
// then calls it as int SDL_main(int, char*[]), which no other form matches.
// A failing allocation that throws (the frame buffer's) ends the run as any
// other failure does: one line, status 1, nothing released.
int main(int, char*[]) try {
    int W = 0;
    int N = 0;
    CColor* texture = TGA.Load("earth.tga", W, N);
    CheckGlobeTexture("earth.tga", W, N);

    Screen.Init("Earth", N, N);
    Screen.CreateFrameBuffer();
    Screen.Clear(CColor(0, 0, 0, 255));
    GlobeMap map = BuildGlobeMap(N, W);
    int rotationOffset = 0;

    while (!Input.QuitRequested()) {
        ComposeGlobeFrame(texture, W, map, N, rotationOffset, Screen.pixels, Screen.width);
        rotationOffset = AdvanceGlobeRotation(rotationOffset, W);
        Screen.Present();
        Input.Poll();
        Input.Delay(16);
    }

    Screen.Close();
    delete[] texture;
    free(map);
    return 0;
} catch (const std::bad_alloc&) {
    std::printf("Error in earth : Out of memory\n");
    std::exit(1);
}
