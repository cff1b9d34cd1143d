// x11-window: opens the framework's screen beside Xlib's own names and asks
// the X server about the window. Xlib declares a global Screen (a type) and
// SDL_syswm.h brings all of Xlib in; the framework's names live in namespace
// earth, so both are at hand, the framework's spelled earth::. Prints the
// window's size and its X screen's, as the server has them, then closes.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "canvas/CColor.h"
#include "sdl/CInput.h"
#include "sdl/CScreen.h"

int main() {
    earth::Screen.Init("x11-window", 64, 48);
    earth::Screen.CreateFrameBuffer();
    earth::Screen.Clear(earth::colors::kBlue);
    earth::Screen.Present();
    earth::Input.Poll();

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(earth::Screen.window, &info) || info.subsystem != SDL_SYSWM_X11) {
        std::printf("the window is not an X11 window: %s\n", SDL_GetError());
        earth::Screen.Close();
        return 1;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
    Screen* screen = attributes.screen;  // Xlib's
    std::printf("window %d x %d on a screen of %d x %d\n", attributes.width, attributes.height,
                WidthOfScreen(screen), HeightOfScreen(screen));
    earth::Screen.Close();
    return 0;
}
