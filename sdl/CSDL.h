#pragma once

#include <SDL.h>

#include "canvas/Outcome.h"

namespace earth {

// The one gate to SDL. Each operation calls the SDL function of the same name
// with the caller's arguments unchanged; a failing call prints
// "Error in CSDL::<name> : <SDL's error>" on standard output and exits with
// status 1, so a returned handle is never null.
//
// The Try forms make the same calls and never print or exit: a failure comes
// back as the line above, without its newline, and a handle that the call
// makes comes back in the last argument (null on failure). The exiting
// operations are the Try forms and one report each.
class CSDL {
public:
    // Also fails, with the text "No display available", when SDL found no
    // display and fell back on a video driver that shows nothing, unless
    // SDL_VIDEODRIVER asked for that driver.
    void Init(Uint32 flags);
    // SDL's functions of the same names. Those that report failure in SDL
    // (CreateWindow, CreateRenderer, SetRenderDrawColor, RenderClear,
    // CreateTexture, UpdateTexture, RenderCopy, GetRendererOutputSize,
    // SetWindowFullscreen, RenderSetViewport, SetTextureBlendMode) are checked
    // as above; the others cannot fail and are passed through.
    SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
    void DestroyWindow(SDL_Window* window);
    SDL_Renderer* CreateRenderer(SDL_Window* window, int index, Uint32 flags);
    void DestroyRenderer(SDL_Renderer* renderer);
    void Quit();
    void Delay(Uint32 ms);
    int PollEvent(SDL_Event* event);
    void SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    void RenderClear(SDL_Renderer* renderer);
    void RenderPresent(SDL_Renderer* renderer);
    SDL_Texture* CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
    void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    void DestroyTexture(SDL_Texture* texture);
    void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect);
    void GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h);
    void SetWindowFullscreen(SDL_Window* window, Uint32 flags);
    void RenderSetViewport(SDL_Renderer* renderer, const SDL_Rect* rect);
    void SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode);

    // The value forms of Init and of the checked calls above.
    Outcome TryInit(Uint32 flags);
    Outcome TryCreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags, SDL_Window*& window);
    Outcome TryCreateRenderer(SDL_Window* window, int index, Uint32 flags, SDL_Renderer*& renderer);
    Outcome TrySetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    Outcome TryRenderClear(SDL_Renderer* renderer);
    Outcome TryCreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h, SDL_Texture*& texture);
    Outcome TryUpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    Outcome TryRenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                          const SDL_Rect* dstrect);
    Outcome TryGetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h);
    Outcome TrySetWindowFullscreen(SDL_Window* window, Uint32 flags);
    Outcome TryRenderSetViewport(SDL_Renderer* renderer, const SDL_Rect* rect);
    Outcome TrySetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode);

private:
    // "Error in <tag> : <SDL_GetError()>", the failure of the call named by tag.
    Outcome Failed(const char* tag);
};

// The program's one SDL gate.
extern CSDL SDL;

}  // namespace earth
