/*
 * Wraps SDL calls and gives those checked for failure two forms. A Try form makes the call and
 * returns an Outcome, empty on success and otherwise holding a line with SDL's own error text. The
 * form without Try calls it and passes the Outcome to ExitOnFailure, so each check is written
 * once. The remaining calls go straight to SDL. Init must come before the window, the window
 * before its renderer, and the renderer before its textures.
 */
#include "sdl/CSDL.h"

#include <cstring>
#include <string>

namespace earth {

CSDL SDL;

namespace {

const char* const kHiddenVideoDrivers[] = {"offscreen", "dummy", "evdev"};

// True when SDL, left to choose, settled on a video driver whose windows
// nobody sees: with no display it falls back on one of these and would run
// invisibly. Named in SDL_VIDEODRIVER (the hint reads the variable too) they
// are what the user asked for.
bool FellBackOnHiddenVideo() {
    // An empty hint counts as no choice, so the driver is still checked.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // No current driver means video is not running, so there is nothing to judge.
    if (!driver) return false;
    for (const char* hidden : kHiddenVideoDrivers) {
        if (std::strcmp(driver, hidden) == 0) return true;
    }
    return false;
}

}  // namespace

void CSDL::Init(Uint32 flags) { ExitOnFailure(TryInit(flags)); }

// The caller gets the handle and must later hand it to DestroyWindow.
SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    SDL_Window* window = nullptr;
    ExitOnFailure(TryCreateWindow(title, x, y, w, h, flags, window));
    return window;
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    SDL_Renderer* renderer = nullptr;
    ExitOnFailure(TryCreateRenderer(window, index, flags, renderer));
    return renderer;
}

// SDL frees a renderer's textures with it, so textures must be destroyed before this call, not
// after.
void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }

void CSDL::Quit() { SDL_Quit(); }

void CSDL::Delay(Uint32 ms) { SDL_Delay(ms); }

// Gives 1 with an event taken from the queue and 0 when it is empty, which is what ends the loop
// in CInput::PollEvents.
int CSDL::PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    ExitOnFailure(TrySetRenderDrawColor(renderer, r, g, b, a));
}

void CSDL::RenderClear(SDL_Renderer* renderer) { ExitOnFailure(TryRenderClear(renderer)); }

// SDL reports no result here, so there is nothing to check and no Try form.
void CSDL::RenderPresent(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    SDL_Texture* texture = nullptr;
    ExitOnFailure(TryCreateTexture(renderer, format, access, w, h, texture));
    return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    ExitOnFailure(TryUpdateTexture(texture, rect, pixels, pitch));
}

void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }

// A null srcrect takes the whole texture and a null dstrect fills the whole target, stretching the
// picture if the sizes differ.
void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect) {
    ExitOnFailure(TryRenderCopy(renderer, texture, srcrect, dstrect));
}

// The size is in pixels, which can outnumber the window's units on a dense display.
void CSDL::GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    ExitOnFailure(TryGetRendererOutputSize(renderer, w, h));
}

// flags of 0 bring the window back from full screen.
void CSDL::SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    ExitOnFailure(TrySetWindowFullscreen(window, flags));
}

void CSDL::SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode) {
    ExitOnFailure(TrySetTextureBlendMode(texture, mode));
}

void CSDL::RenderSetViewport(SDL_Renderer* renderer, const SDL_Rect* rect) {
    ExitOnFailure(TryRenderSetViewport(renderer, rect));
}

// SDL_Init succeeds even on a hidden fallback driver, and the driver is known only after it, so
// the check follows. It applies only when flags ask for video: other subsystems need no display.
Outcome CSDL::TryInit(Uint32 flags) {
    if (SDL_Init(flags) != 0) return Failed("CSDL::Init");
    if ((flags & SDL_INIT_VIDEO) != 0 && FellBackOnHiddenVideo()) {
        // Failed takes its reason from SDL's error text, so the text is set first; the line
        // becomes "Error in CSDL::Init : No display available".
        SDL_SetError("No display available");
        return Failed("CSDL::Init");
    }
    return {};
}

// window is overwritten either way and is null on failure.
Outcome CSDL::TryCreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags, SDL_Window*& window) {
    window = SDL_CreateWindow(title, x, y, w, h, flags);
    return window ? Outcome{} : Failed("CSDL::CreateWindow");
}

Outcome CSDL::TryCreateRenderer(SDL_Window* window, int index, Uint32 flags, SDL_Renderer*& renderer) {
    renderer = SDL_CreateRenderer(window, index, flags);
    return renderer ? Outcome{} : Failed("CSDL::CreateRenderer");
}

Outcome CSDL::TrySetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0 ? Failed("CSDL::SetRenderDrawColor") : Outcome{};
}

Outcome CSDL::TryRenderClear(SDL_Renderer* renderer) {
    return SDL_RenderClear(renderer) != 0 ? Failed("CSDL::RenderClear") : Outcome{};
}

Outcome CSDL::TryCreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h,
                               SDL_Texture*& texture) {
    texture = SDL_CreateTexture(renderer, format, access, w, h);
    return texture ? Outcome{} : Failed("CSDL::CreateTexture");
}

// pitch counts the bytes from one row of pixels to the next: packed rows of 640 pixels at 4 bytes
// each need 2560.
Outcome CSDL::TryUpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    return SDL_UpdateTexture(texture, rect, pixels, pitch) != 0 ? Failed("CSDL::UpdateTexture") : Outcome{};
}

Outcome CSDL::TryRenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                            const SDL_Rect* dstrect) {
    return SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0 ? Failed("CSDL::RenderCopy") : Outcome{};
}

Outcome CSDL::TryGetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    return SDL_GetRendererOutputSize(renderer, w, h) != 0 ? Failed("CSDL::GetRendererOutputSize") : Outcome{};
}

Outcome CSDL::TrySetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return SDL_SetWindowFullscreen(window, flags) != 0 ? Failed("CSDL::SetWindowFullscreen") : Outcome{};
}

Outcome CSDL::TryRenderSetViewport(SDL_Renderer* renderer, const SDL_Rect* rect) {
    return SDL_RenderSetViewport(renderer, rect) != 0 ? Failed("CSDL::RenderSetViewport") : Outcome{};
}

Outcome CSDL::TrySetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode) {
    return SDL_SetTextureBlendMode(texture, mode) != 0 ? Failed("CSDL::SetTextureBlendMode") : Outcome{};
}

// Must run right after the failing call, as a later SDL error would replace the text it reads. tag
// names the method without Try, so both forms report the same line.
Outcome CSDL::Failed(const char* tag) { return {std::string("Error in ") + tag + " : " + SDL_GetError()}; }

}  // namespace earth
