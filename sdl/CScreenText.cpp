// Text in the built-in font. Cell positions are computed in 64 bits, so text
// placed anywhere in the int range never overflows, and a cell entirely
// outside the buffer is skipped without looking at its glyph.
#include <cstdint>

#include "sdl/CScreen.h"
#include "sdl/DrawSupport.h"
#include "sdl/Font8x8.h"

namespace {

// Sets the glyph's ink pixels of the cell with top-left (left, top) that lie inside.
void DrawGlyph(const draw::Canvas& canvas, int64_t left, int64_t top, const uint8_t* glyph) {
    if (left >= canvas.width || top >= canvas.height || left + font::kCell <= 0 || top + font::kCell <= 0) return;
    for (int row = 0; row < font::kCell; ++row) {
        int64_t y = top + row;
        if (y < 0 || y >= canvas.height) continue;
        for (int column = 0; column < font::kCell; ++column) {
            int64_t x = left + column;
            if ((glyph[row] & (0x80 >> column)) && x >= 0 && x < canvas.width) canvas.Set(x, y);
        }
    }
}

}  // namespace

void CScreen::DrawText(int x, int y, const char* text, CColor color) {
    if (!pixels || !text) return;
    draw::Canvas canvas{pixels, width, height, color};
    int64_t left = x;
    int64_t top = y;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            left = x;
            top += font::kCell;
            continue;
        }
        DrawGlyph(canvas, left, top, font::Glyph(static_cast<unsigned char>(*c)));
        left += font::kCell;
    }
}
