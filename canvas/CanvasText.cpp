// Text in the built-in font. Cell positions are computed in 64 bits, so text
// placed anywhere in the int range never overflows, and a cell entirely
// outside the buffer is skipped without looking at its glyph.
#include <cstdint>

#include "canvas/Canvas.h"
#include "canvas/DrawSupport.h"
#include "canvas/Font8x8.h"

namespace earth {

namespace {

// Sets the glyph's ink pixels of the cell with top-left (left, top) that lie inside.
void DrawGlyph(const draw::Pen& pen, int64_t left, int64_t top, const uint8_t* glyph) {
    if (left >= pen.width || top >= pen.height || left + font::kCell <= 0 || top + font::kCell <= 0) return;
    for (int row = 0; row < font::kCell; ++row) {
        int64_t y = top + row;
        if (y < 0 || y >= pen.height) continue;
        for (int column = 0; column < font::kCell; ++column) {
            int64_t x = left + column;
            if ((glyph[row] & (0x80 >> column)) && x >= 0 && x < pen.width) pen.Set(x, y);
        }
    }
}

}  // namespace

void Canvas::DrawText(int x, int y, const char* text, CColor color) const {
    if (!pixels || !text) return;
    draw::Pen pen{pixels, width, height, color};
    int64_t left = x;
    int64_t top = y;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            left = x;
            top += font::kCell;
            continue;
        }
        DrawGlyph(pen, left, top, font::Glyph(static_cast<unsigned char>(*c)));
        left += font::kCell;
    }
}

}  // namespace earth
