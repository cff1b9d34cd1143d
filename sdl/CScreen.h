#pragma once

#include <SDL.h>

#include "canvas/CColor.h"
#include "canvas/Canvas.h"

// The one window, its renderer, a frame texture and a software pixel buffer of
// the same size. Users draw straight into pixels; Present shows it.
class CScreen {
public:
    int width;
    int height;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    CColor* pixels;  // width x height, row-major; null until CreateFrameBuffer

    CScreen() : pixels(nullptr) {}

    // Starts SDL and opens a shown, fixed-size window with an accelerated renderer.
    void Init(const char* title, int w, int h);
    // Creates the ARGB8888 frame texture and the zeroed pixel buffer.
    void CreateFrameBuffer();
    // Fills the pixel buffer with color or, without one, clears the renderer's target.
    void Clear(CColor color);
    // Uploads the pixel buffer (if any), copies it to the window and presents.
    void Present();
    // Releases the buffer, texture, renderer and window, then quits SDL.
    void Close();

    // The pixel buffer as a canvas: null pixels until CreateFrameBuffer.
    Canvas AsCanvas() const;

    // The canvas's drawing operations (canvas/Canvas.h) on the pixel buffer;
    // without a buffer they draw nothing.
    void DrawRect(int x1, int y1, int x2, int y2, CColor color);
    void FillRect(int x1, int y1, int x2, int y2, CColor color);
    void DrawLine(int x1, int y1, int x2, int y2, CColor color);
    void DrawCircle(int cx, int cy, int radius, CColor color);
    void FillCircle(int cx, int cy, int radius, CColor color);
    void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color);
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color);
    void DrawImage(int x, int y, const CColor* image, int imageWidth, int imageHeight);
    void DrawText(int x, int y, const char* text, CColor color);
};

// The program's one screen.
extern CScreen Screen;
