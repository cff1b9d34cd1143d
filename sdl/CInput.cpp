#include "sdl/CInput.h"

#include "sdl/CSDL.h"

CInput Input;

void CInput::Poll() {
    SDL_Event event;
    if (SDL.PollEvent(&event) == 0) return;
    if (event.type == SDL_QUIT) {
        quit = true;
    } else if (event.type == SDL_MOUSEMOTION) {
        mouseX = event.motion.x;
        mouseY = event.motion.y;
    }
}

void CInput::Delay(Uint32 ms) { SDL.Delay(ms); }
