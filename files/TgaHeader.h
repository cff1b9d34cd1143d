#pragma once

#include <cstdint>

// The TGA file header: its record, the format's constants, and its reading.
// Internal to the files library: not installed.
namespace earth::detail::tga {

class Source;

// The header of a TGA file, field by field, and the descriptor's bits.
struct Header {
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    uint16_t colorMapFirstIndex;
    uint16_t colorMapLength;
    uint8_t colorMapEntrySize;
    uint16_t xOrigin;
    uint16_t yOrigin;
    uint16_t width;
    uint16_t height;
    uint8_t pixelDepth;
    uint8_t alphaBits;
    int32_t rightToLeft;
    int32_t bottomToTop;
};

// The header holds width and height in 16 bits.
inline constexpr int kLargestSide = 65535;

// Bit 3 of the image type marks run-length data; with it cleared the type is the kind.
inline constexpr uint8_t kRleBit = 0x08;
enum Kind { colorMapped = 1, trueColor = 2, greyscale = 3 };

// Run-length data is a series of packets, each a header byte, bit 7 set for a
// run, the pixel count minus 1 in bits 0 to 6.
inline constexpr uint8_t kRunBit = 0x80;
inline constexpr int kLargestPacket = 128;

inline int KindOf(const Header& header) { return header.imageType & ~kRleBit; }

inline bool IsRunLength(const Header& header) { return (header.imageType & kRleBit) != 0; }

// Bytes per stored pixel or colour-map entry of the given bits (15 takes 2).
inline int BytesFor(int bits) { return (bits + 7) / 8; }

// The colour-map entry sizes the reader decodes.
inline bool IsEntrySize(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// The bytes of the colour map, which follows the image ID.
inline uint64_t ColorMapBytes(const Header& header) {
    return uint64_t(header.colorMapLength) * uint64_t(BytesFor(header.colorMapEntrySize));
}

// Reads the 18 bytes of the header from in, checking each rule as soon as its
// bytes are in; a header that breaks one is refused as "Wrong format", and
// the source keeps the first failure.
void ReadHeader(Source& in, Header& header);

}  // namespace earth::detail::tga
