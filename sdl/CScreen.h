#pragma once

#include <SDL.h>

#include "sdl/CColor.h"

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

    // Outline of the rectangle with corners (x1, y1) and (x2, y2), both included.
    // Equal corners give one pixel; x1 > x2 keeps only the two columns between
    // the rows, y1 > y2 only the two rows.
    void DrawRect(int x1, int y1, int x2, int y2, CColor color);
    // Pixels with x1 <= x < x2 and y1 <= y < y2: none when x1 >= x2 or y1 >= y2.
    void FillRect(int x1, int y1, int x2, int y2, CColor color);
    // Line from (x1, y1) to (x2, y2), both endpoints included. A zero-length
    // line, both endpoints the same point, sets no pixel at all, not that one.
    void DrawLine(int x1, int y1, int x2, int y2, CColor color);
    // Midpoint circle outline around (cx, cy): radius 0 is the centre alone,
    // a negative radius sets nothing.
    void DrawCircle(int cx, int cy, int radius, CColor color);
    // Disc around (cx, cy): each row spans the outline's extent on it. Radius 0
    // is the centre alone, a negative radius sets nothing.
    void FillCircle(int cx, int cy, int radius, CColor color);
    // Pixels whose centres lie inside the triangle, or on its top or left edges.
    // Three vertices on one line enclose no centre and set nothing.
    void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color);
    // The three edges as lines: 1 to 2, 2 to 3, 3 to 1. An edge between two
    // equal vertices is a zero-length line and adds nothing.
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color);
    // The imageWidth x imageHeight row-major image, top-left at (x, y), blended by its alpha.
    void DrawImage(int x, int y, const CColor* image, int imageWidth, int imageHeight);
    // Text in the built-in 8 x 8 font, the first cell's top-left at (x, y); '\n' starts a new line.
    void DrawText(int x, int y, const char* text, CColor color);
};

// The program's one screen.
extern CScreen Screen;
