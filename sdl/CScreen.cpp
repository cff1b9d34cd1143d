#include "sdl/CScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "sdl/CSDL.h"

namespace earth {

CScreen Screen;

namespace {

// Elements in a width x height buffer, computed in 64 bits; 0 when either side is not positive.
size_t PixelCount(int width, int height) {
    int64_t count = static_cast<int64_t>(width) * height;
    return count > 0 ? static_cast<size_t>(count) : 0;
}

}  // namespace

// The process's screen is left as it is when the process ends (see CScreen.h).
CScreen::~CScreen() {
    if (open && this != &Screen) Close();
}

void CScreen::Init(const char* title, int w, int h) { ExitOnFailure(TryInit(title, w, h)); }

void CScreen::Init(const char* title, int w, int h, const WindowMode& mode) {
    ExitOnFailure(TryInit(title, w, h, mode));
}

bool CScreen::FitToWindow() {
    bool resized = false;
    ExitOnFailure(TryFitToWindow(resized));
    return resized;
}

void CScreen::SetFullscreen(bool on) { ExitOnFailure(TrySetFullscreen(on)); }

void CScreen::CreateFrameBuffer() { ExitOnFailure(TryCreateFrameBuffer()); }

void CScreen::Clear(CColor color) { ExitOnFailure(TryClear(color)); }

void CScreen::Present() { ExitOnFailure(TryPresent()); }

Outcome CScreen::TryInit(const char* title, int w, int h) { return TryInit(title, w, h, WindowMode{}); }

// Once SDL_Init has been called, SDL_Quit is due, even after a failure. A
// fixed window's frame is the size asked, and its output is not asked for.
Outcome CScreen::TryInit(const char* title, int w, int h, const WindowMode& mode) {
    open = true;
    Outcome started = SDL.TryInit(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    if (!started) return started;
    width = w;
    height = h;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (mode.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (mode.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (mode.highDensity) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    fullscreen = mode.fullscreen;
    opaqueFrame = mode.opaqueFrame;
    Outcome opened = SDL.TryCreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags, window);
    if (!opened) return opened;
    Outcome rendered = SDL.TryCreateRenderer(window, -1, SDL_RENDERER_ACCELERATED, renderer);
    if (!rendered || flags == SDL_WINDOW_SHOWN) return rendered;
    return SDL.TryGetRendererOutputSize(renderer, &width, &height);
}

// The viewport is given to the driver again whatever the size: a GL driver
// may learn its drawable's size only when it is given a viewport (Mesa's
// software ones do), the system may have resized the window to the size SDL
// had taken already, and SDL passes a viewport on only when it differs from
// the last, hence a pixel's first.
Outcome CScreen::TryFitToWindow(bool& resized) {
    resized = false;
    int w = 0;
    int h = 0;
    const SDL_Rect pixel{0, 0, 1, 1};
    Outcome measured = SDL.TryGetRendererOutputSize(renderer, &w, &h);
    if (measured) measured = SDL.TryRenderSetViewport(renderer, &pixel);
    if (measured) measured = SDL.TryRenderSetViewport(renderer, nullptr);
    if (!measured || (w == width && h == height)) return measured;
    resized = true;
    width = w;
    height = h;
    if (!pixels) return {};
    delete[] pixels;
    pixels = nullptr;
    SDL.DestroyTexture(texture);
    texture = nullptr;
    return TryCreateFrameBuffer();
}

Outcome CScreen::TrySetFullscreen(bool on) {
    Outcome set = SDL.TrySetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (set) fullscreen = on;
    return set;
}

Outcome CScreen::TryCreateFrameBuffer() {
    Outcome made = SDL.TryCreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height,
                                        texture);
    if (made && opaqueFrame) made = SDL.TrySetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (!made) return made;
    size_t count = PixelCount(width, height);
    pixels = new CColor[count];
    // A new buffer holds the word 0x00000000 everywhere, alpha included.
    std::fill_n(pixels, count, CColor(uint32_t{0}));
    return made;
}

Outcome CScreen::TryClear(CColor color) {
    if (!pixels) {
        Outcome set = SDL.TrySetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        if (!set) return set;
        return SDL.TryRenderClear(renderer);
    }
    size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) pixels[i] = color;
    return {};
}

Outcome CScreen::TryPresent() {
    if (pixels) {
        Outcome uploaded = SDL.TryUpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
        if (!uploaded) return uploaded;
        Outcome copied = SDL.TryRenderCopy(renderer, texture, nullptr, nullptr);
        if (!copied) return copied;
    }
    SDL.RenderPresent(renderer);
    return {};
}

// What a failed TryInit or TryCreateFrameBuffer did not make is null and
// takes no call; a screen opened whole releases the buffer, the texture, the
// renderer and the window, in that order.
void CScreen::Close() {
    delete[] pixels;
    if (texture) SDL.DestroyTexture(texture);
    if (renderer) SDL.DestroyRenderer(renderer);
    if (window) SDL.DestroyWindow(window);
    SDL.Quit();
    open = false;
}

Canvas CScreen::AsCanvas() const { return {pixels, width, height}; }

void CScreen::DrawRect(int x1, int y1, int x2, int y2, CColor color) { AsCanvas().DrawRect(x1, y1, x2, y2, color); }

void CScreen::FillRect(int x1, int y1, int x2, int y2, CColor color) { AsCanvas().FillRect(x1, y1, x2, y2, color); }

void CScreen::DrawLine(int x1, int y1, int x2, int y2, CColor color) { AsCanvas().DrawLine(x1, y1, x2, y2, color); }

void CScreen::DrawCircle(int cx, int cy, int radius, CColor color) { AsCanvas().DrawCircle(cx, cy, radius, color); }

void CScreen::FillCircle(int cx, int cy, int radius, CColor color) { AsCanvas().FillCircle(cx, cy, radius, color); }

void CScreen::FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color) {
    AsCanvas().FillTriangle(x1, y1, x2, y2, x3, y3, color);
}

void CScreen::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color) {
    AsCanvas().DrawTriangle(x1, y1, x2, y2, x3, y3, color);
}

void CScreen::DrawImage(int x, int y, const CColor* image, int imageWidth, int imageHeight) {
    AsCanvas().DrawImage(x, y, image, imageWidth, imageHeight);
}

void CScreen::DrawText(int x, int y, const char* text, CColor color) { AsCanvas().DrawText(x, y, text, color); }

}  // namespace earth
