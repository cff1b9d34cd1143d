#pragma once

#include <cstdint>
#include <cstring>

namespace earth {

// One pixel. Memory order is blue, green, red, alpha, so the four bytes read
// as a little-endian word give 0xAARRGGBB: the layout of SDL's ARGB8888
// textures and the order in which TGA files store 24- and 32-bit pixels.
// Every constructor works in constant expressions.
struct CColor {
    uint8_t b;
    uint8_t g;
    uint8_t r;
    uint8_t a;

    // Opaque black: how every element of a new CColor array starts.
    constexpr CColor() : b(0), g(0), r(0), a(255) {}
    // From components, in the order red, green, blue, alpha; opaque when alpha is left out.
    constexpr CColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : b(blue), g(green), r(red), a(alpha) {}
    // From a 32-bit word 0xAARRGGBB, stored unchanged: its low byte is blue.
    constexpr explicit CColor(uint32_t word)
        : b(static_cast<uint8_t>(word)),
          g(static_cast<uint8_t>(word >> 8)),
          r(static_cast<uint8_t>(word >> 16)),
          a(static_cast<uint8_t>(word >> 24)) {}

    // The four bytes as one word, 0xAARRGGBB: read, or set from a word.
    uint32_t Word() const {
        uint32_t word;
        std::memcpy(&word, this, sizeof word);
        return word;
    }
    void SetWord(uint32_t word) { std::memcpy(this, &word, sizeof word); }

    // Equal when all four bytes are, alpha included.
    bool operator==(CColor other) const { return Word() == other.Word(); }
    bool operator!=(CColor other) const { return Word() != other.Word(); }
};

static_assert(sizeof(CColor) == 4, "a CColor is exactly four bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Word() reads the bytes as a little-endian word");

// Colours by name, usable in constant expressions; all but kTransparent are
// opaque, and kTransparent is all zero bytes.
namespace colors {
inline constexpr CColor kBlack(0, 0, 0);
inline constexpr CColor kWhite(255, 255, 255);
inline constexpr CColor kRed(255, 0, 0);
inline constexpr CColor kGreen(0, 255, 0);
inline constexpr CColor kBlue(0, 0, 255);
inline constexpr CColor kYellow(255, 255, 0);
inline constexpr CColor kTransparent(0, 0, 0, 0);
}  // namespace colors

}  // namespace earth
