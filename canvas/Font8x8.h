#pragma once

// The canvas's built-in bitmap font: 8 x 8 cells for the printable ASCII
// characters 32 to 126, and a hollow box for every other byte.
#include <cstdint>

namespace earth {

namespace font {

// The side of a character cell, in pixels.
constexpr int kCell = 8;

// The eight rows of the glyph for byte c, top row first; bit 7 of a row is
// the cell's left column.
const uint8_t* Glyph(unsigned char c);

}  // namespace font

}  // namespace earth
