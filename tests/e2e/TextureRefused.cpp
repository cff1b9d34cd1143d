// A link-time seam for the one SDL failure that no real condition brings
// about: SDL refuses windows wider or taller than 16384 pixels, which is also
// the largest texture of Mesa's renderers, so the frame texture, as large as
// the window, is never too large; and SDL's OpenGL renderer does not check
// for an allocation failure when it creates a texture. Linked into a copy of
// `earth` with -Wl,--wrap=SDL_CreateTexture, this stands in for SDL's
// function; every other SDL call is the real one.
#include <SDL.h>

extern "C" SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int) {
    SDL_SetError("texture refused by the test");
    return nullptr;
}
