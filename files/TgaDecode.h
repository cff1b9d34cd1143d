#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "canvas/CColor.h"
#include "files/TgaFailure.h"
#include "files/TgaHeader.h"
#include "files/TgaSource.h"

// The TGA reader's pixel decoding: the stored bytes of one pixel to its
// colour for every kind and depth, the one dispatch to those decoders, the
// one place that knows where stored pixels land (Placement) and the one
// walker over run-length packets. All of it is templates that the reader's
// loops inline, so it lives here whole. Internal to the files library: not
// installed.
namespace earth::detail::tga {

// Every buffer that pixels are decoded from holds this byte after its last
// pixel, for the wide read of a 24-bit pixel.
inline constexpr size_t kSpareByte = 1;

// A 24-bit pixel read as four bytes in one load: the pixel is the low three,
// the top byte belongs to the next pixel or to the spare byte.
inline uint32_t WideRead24(const uint8_t* stored) {
    uint32_t word;
    std::memcpy(&word, stored, sizeof word);
    return word;
}

// The N stored bytes of a pixel as a little-endian number.
template <int N>
uint32_t Value(const uint8_t* stored) {
    if constexpr (N == 1) {
        return stored[0];
    } else if constexpr (N == 2) {
        uint16_t value;
        std::memcpy(&value, stored, sizeof value);
        return value;
    } else if constexpr (N == 3) {
        return WideRead24(stored) & 0x00FFFFFFu;
    } else {
        uint32_t value;
        std::memcpy(&value, stored, sizeof value);
        return value;
    }
}

// 15- and 16-bit colours: 5 bits each of blue, green and red from the bottom
// up; bit 15 is not alpha. Each lands in the top bits of its byte of the word
// 0xAARRGGBB.
inline CColor From555(uint32_t value) {
    return CColor(0xFF000000u | (value & 0x7C00) << 9 | (value & 0x03E0) << 6 | (value & 0x001F) << 3);
}

// 8-bit true colour defines no colours; 16 bits are 5-5-5; 24 and 32 bits are
// blue, green, red (and alpha) as a CColor holds them. Colour-map entries are
// decoded the same way.
template <int N>
struct TrueColorPixel {
    static constexpr int kBytes = N;
    CColor operator()([[maybe_unused]] const uint8_t* stored) const {
        if constexpr (N == 1) return CColor();
        else if constexpr (N == 2) return From555(Value<2>(stored));
        else if constexpr (N == 3) return CColor(WideRead24(stored) | 0xFF000000u);
        else return CColor(Value<4>(stored));
    }
};

// The most significant byte of the value is the grey level.
template <int N>
struct GreyPixel {
    static constexpr int kBytes = N;
    CColor operator()(const uint8_t* stored) const {
        uint32_t level = stored[N - 1];
        return CColor(0xFF000000u | level * 0x010101u);
    }
};

// A value outside the colour map, or any value when no map is held, names no
// entry and is opaque black.
template <int N>
struct MappedPixel {
    static constexpr int kBytes = N;
    const CColor* map;
    uint32_t first;
    uint32_t length;
    CColor operator()(const uint8_t* stored) const {
        uint32_t index = Value<N>(stored) - first;  // below first wraps past length
        return index < length ? map[index] : CColor();
    }
};

// WithDecoder's second step: calls use with the decoder of N-byte values of the kind.
template <int N, typename Use>
void WithKindDecoder(int kind, const Header& header, const CColor* colorMap, Use use) {
    switch (kind) {
    case colorMapped:
        use(MappedPixel<N>{colorMap, header.colorMapFirstIndex, colorMap ? header.colorMapLength : 0u});
        break;
    case greyscale:
        use(GreyPixel<N>{});
        break;
    default:  // trueColor, the one kind left
        use(TrueColorPixel<N>{});
        break;
    }
}

// The one dispatch to a pixel decoder: calls use with the decoder for values
// of the given kind and size in bits, the image's pixels with (kind, pixel
// depth), its colour-map entries as true colour of the entry size. A decoder
// takes the address of a pixel's stored bytes, followed by at least the
// spare byte, and gives its colour; its kBytes is the bytes per pixel.
template <typename Use>
void WithDecoder(int kind, int bits, const Header& header, const CColor* colorMap, Use use) {
    switch (BytesFor(bits)) {
    case 1:
        WithKindDecoder<1>(kind, header, colorMap, use);
        break;
    case 2:
        WithKindDecoder<2>(kind, header, colorMap, use);
        break;
    case 3:
        WithKindDecoder<3>(kind, header, colorMap, use);
        break;
    default:
        WithKindDecoder<4>(kind, header, colorMap, use);
        break;
    }
}

// The pixel array's positions in stored order: the first stored row is the
// bottom one unless the header says otherwise, and a row runs right to left
// when it says so. Every position is written exactly once.
class Placement {
public:
    Placement(CColor* array, const Header& header)
        : pixels(array),
          width(header.width),
          height(header.height),
          bottomToTop(header.bottomToTop != 0),
          rightToLeft(header.rightToLeft != 0),
          target(height != 0 ? RowOf(0) : array) {}

    // The next count stored pixels, decoded, in as many rows as they reach.
    template <typename Decode>
    void Put(const uint8_t* stored, size_t count, Decode decode) {
        while (count > 0) {
            size_t stretch = std::min(count, width - column);
            if (rightToLeft) {
                CColor* out = target + (width - 1 - column);
                for (size_t k = 0; k < stretch; ++k, stored += Decode::kBytes) *out-- = decode(stored);
            } else {
                CColor* out = target + column;
                for (size_t k = 0; k < stretch; ++k, stored += Decode::kBytes) *out++ = decode(stored);
            }
            Advance(stretch);
            count -= stretch;
        }
    }

    // count copies of color, in as many rows as they reach.
    void Repeat(CColor color, size_t count) {
        while (count > 0) {
            size_t stretch = std::min(count, width - column);
            std::fill_n(target + (rightToLeft ? width - column - stretch : column), stretch, color);
            Advance(stretch);
            count -= stretch;
        }
    }

private:
    // The pixel array's row for stored row i (i < height).
    CColor* RowOf(size_t i) const { return pixels + (bottomToTop ? height - 1 - i : i) * width; }

    void Advance(size_t stretch) {
        column += stretch;
        if (column < width) return;
        column = 0;
        if (++row < height) target = RowOf(row);
    }

    CColor* const pixels;
    const size_t width;
    const size_t height;
    const bool bottomToTop;
    const bool rightToLeft;
    size_t row = 0;     // stored row of the next pixel
    size_t column = 0;  // its place in the stored row
    CColor* target;     // the pixel array's row for it
};

// The fewest bytes a run-length stream of count pixels of n bytes can take:
// a packet of at most 128 pixels takes at least 1 + n bytes.
inline uint64_t LeastRunLengthBytes(uint64_t count, int n) {
    return (count + kLargestPacket - 1) / kLargestPacket * uint64_t(1 + n);
}

// The one walker over run-length packets: reads the packets of a stream of
// count N-byte pixels and hands each to sink, sink.Run(value, pixels) for a
// run packet, sink.Raw(stored, pixels) for a raw one. A packet that would
// run past the last pixel is a wrong format, found before its bytes are read.
// A sink keeps its own failure in the source, which ends the walk.
template <int N, typename Sink>
void WalkPackets(Source& in, uint64_t count, Sink&& sink) {
    uint8_t packet[kLargestPacket * N + kSpareByte] = {};
    for (uint64_t placed = 0; placed < count && !in.Failed();) {
        uint8_t head = in.ReadU8();
        int pixels = (head & 0x7F) + 1;
        if (placed + uint64_t(pixels) > count) return in.Refuse(kWrongFormat);
        bool run = (head & kRunBit) != 0;
        in.Read(packet, size_t(run ? 1 : pixels) * N);
        if (in.Failed()) return;
        if (run) sink.Run(packet, pixels);
        else sink.Raw(packet, pixels);
        placed += uint64_t(pixels);
    }
}

}  // namespace earth::detail::tga
