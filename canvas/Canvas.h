#pragma once

#include "canvas/CColor.h"

namespace earth {

// A picture to draw on: width x height pixels, row-major, row 0 at the top,
// with no gap between rows (an image from CTGA::Load, a screen's frame
// buffer, any pixel array). The canvas points at the pixels and does not own
// them. Every operation stores only into pixels of the picture: a shape that
// crosses an edge sets there exactly what the whole shape sets, and nothing
// outside. Coordinates may be any int values. With null pixels, or a width or
// height of 0 or less, nothing is drawn.
struct Canvas {
    CColor* pixels;
    int width;
    int height;

    // Outline of the rectangle with corners (x1, y1) and (x2, y2), both included.
    // Equal corners give one pixel; x1 > x2 keeps only the two columns between
    // the rows, y1 > y2 only the two rows.
    void DrawRect(int x1, int y1, int x2, int y2, CColor color) const;
    // Pixels with x1 <= x < x2 and y1 <= y < y2: none when x1 >= x2 or y1 >= y2.
    void FillRect(int x1, int y1, int x2, int y2, CColor color) const;
    // Line from (x1, y1) to (x2, y2), both endpoints included. A zero-length
    // line, both endpoints the same point, sets no pixel at all, not that one.
    void DrawLine(int x1, int y1, int x2, int y2, CColor color) const;
    // Midpoint circle outline around (cx, cy): radius 0 is the centre alone,
    // a negative radius sets nothing.
    void DrawCircle(int cx, int cy, int radius, CColor color) const;
    // Disc around (cx, cy): each row spans the outline's extent on it. Radius 0
    // is the centre alone, a negative radius sets nothing.
    void FillCircle(int cx, int cy, int radius, CColor color) const;
    // Pixels whose centres lie inside the triangle, or on its top or left edges.
    // Three vertices on one line enclose no centre and set nothing.
    void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color) const;
    // The three edges as lines: 1 to 2, 2 to 3, 3 to 1. An edge between two
    // equal vertices is a zero-length line and adds nothing.
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color) const;
    // The imageWidth x imageHeight row-major image, top-left at (x, y), laid
    // over the pixels with straight (not premultiplied) alpha. A source pixel
    // s of alpha a over a pixel d of alpha dA gives the alpha
    // (255 a + dA (255 - a) + 127) / 255 and, with the weights ws = 255 a,
    // wd = dA (255 - a) and w = ws + wd, each colour channel
    // (2 (ws s + wd d) + w) / (2 w): the weighted mean rounded to nearest,
    // halves up. Over an opaque pixel that is (s a + d (255 - a) + 127) / 255;
    // over a transparent one, the source pixel. Alpha 255 copies the source
    // pixel and alpha 0 leaves the pixel as it is.
    void DrawImage(int x, int y, const CColor* image, int imageWidth, int imageHeight) const;
    // Text in the built-in 8 x 8 font, the first cell's top-left at (x, y); '\n' starts a new line.
    void DrawText(int x, int y, const char* text, CColor color) const;
};

}  // namespace earth
