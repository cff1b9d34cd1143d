#include "sdl/CScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "sdl/CSDL.h"

CScreen Screen;

namespace {

// Elements in a width x height buffer, computed in 64 bits; 0 when either side is not positive.
size_t PixelCount(int width, int height) {
    int64_t count = static_cast<int64_t>(width) * height;
    return count > 0 ? static_cast<size_t>(count) : 0;
}

}  // namespace

void CScreen::Init(const char* title, int w, int h) {
    SDL.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = SDL.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_SHOWN);
    renderer = SDL.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

void CScreen::CreateFrameBuffer() {
    texture = SDL.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    size_t count = PixelCount(width, height);
    pixels = new CColor[count];
    // A new buffer holds the word 0x00000000 everywhere, alpha included.
    std::fill_n(pixels, count, CColor(uint32_t{0}));
}

void CScreen::Clear(CColor color) {
    if (!pixels) {
        SDL.SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        SDL.RenderClear(renderer);
        return;
    }
    size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) pixels[i] = color;
}

void CScreen::Present() {
    if (pixels) {
        SDL.UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
        SDL.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    SDL.RenderPresent(renderer);
}

void CScreen::Close() {
    if (pixels) {
        delete[] pixels;
        SDL.DestroyTexture(texture);
    }
    SDL.DestroyRenderer(renderer);
    SDL.DestroyWindow(window);
    SDL.Quit();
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
