// present-loop N: the floor of the running program. Opens an N x N window
// as the viewer does and, frame after frame, only uploads and presents its
// unchanged pixel buffer, through the same calls and with the same pause,
// until the window is closed.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "sdl/CInput.h"
#include "sdl/CScreen.h"

using namespace earth;

int main(int argc, char* argv[]) {
    int N = argc == 2 ? std::atoi(argv[1]) : 0;
    if (N <= 0) {
        std::fputs("usage: present-loop SIDE\n", stderr);
        return 2;
    }
    Screen.Init("Earth", N, N);
    Screen.CreateFrameBuffer();
    Screen.Clear(CColor(0, 0, 0, 255));
    while (!Input.QuitRequested()) {
        Screen.Present();
        Input.Poll();
        Input.Delay(16);
    }
    Screen.Close();
    return 0;
}
