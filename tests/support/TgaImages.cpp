/*
 * Builds TGA files in memory together with the pixels a reader must get from them. A seeded
 * generator supplies colour-map entries and stored values, and each value's expected colour is
 * worked out beside it rather than by reading the file back. The values are then written plainly
 * or as run-length packets, while their colours are moved from stored order to picture order
 * according to the descriptor. All randomness comes from one state passed by reference, so the
 * order of the draws is part of what a seed means.
 */
#include "tests/support/TgaImages.h"

#include <algorithm>
#include <ostream>

using namespace earth;

namespace earth::kit {

namespace {

// The colour map of the colour-mapped kinds: this many entries, the first one
// numbered kMapFirst.
const int kMapLength = 200;
// Not 0, so stored indices run from 7 to 206 and a reader must subtract the first index. The
// highest, 7 + 199, still fits the 8-bit kinds.
const uint16_t kMapFirst = 7;

// Advances the caller's state and folds its high bits into the low ones, because the low bits of
// such a generator repeat after short periods and callers take remainders and single bits.
uint32_t Next(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 15);
}

// A value of n bytes, least significant first.
Bytes Stored(uint32_t value, int n) {
    Bytes bytes;
    PutLittle(bytes, value, n);
    return bytes;
}

// A colour-map entry of the given size and the colour it stands for.
CColor PutEntry(Bytes& bytes, uint32_t random, int entrySize) {
    // The four bytes of one random number become blue, green, red and alpha, the order in which
    // the file stores them.
    uint8_t b = uint8_t(random), g = uint8_t(random >> 8), r = uint8_t(random >> 16), a = uint8_t(random >> 24);
    if (entrySize == 15 || entrySize == 16) {
        // Each channel keeps its upper five bits: red 0xAB is stored as 21 and expected as 21 << 3
        // = 0xA8. The top bit stays random while the expected alpha is 255, so a reader that takes
        // that bit for transparency shows up.
        Put16(bytes, uint16_t(unsigned(r >> 3) << 10 | unsigned(g >> 3) << 5 | unsigned(b >> 3) | (random & 0x8000)));
        return CColor(uint8_t(r & 0xF8), uint8_t(g & 0xF8), uint8_t(b & 0xF8), 255);
    }
    bytes.insert(bytes.end(), {b, g, r});
    if (entrySize == 24) return CColor(r, g, b, 255);
    bytes.push_back(a);
    return CColor(r, g, b, a);
}

// What a stored value of a true-colour or greyscale kind loads as.
CColor Expected(const TgaKind& kind, uint32_t value) {
    auto byte = [&](int k) { return uint8_t(value >> (8 * k)); };
    // Dropping bit 3 gives run-length types the rule of their raw partner: 11 becomes 3, 10
    // becomes 2.
    int kind0 = kind.type & 7;
    if (kind0 == 3) {
        // The grey is the last stored byte: byte 0 at 8 bits, byte 1 at 16 bits, where the random
        // low byte must not affect the result.
        uint8_t grey = byte(kind.depth / 8 - 1);
        return CColor(grey, grey, grey, 255);
    }
    if (kind.depth == 16)
        return CColor(uint8_t(((value >> 10) & 0x1F) << 3), uint8_t(((value >> 5) & 0x1F) << 3),
                      uint8_t((value & 0x1F) << 3), 255);
    if (kind.depth == 24) return CColor(byte(2), byte(1), byte(0), 255);
    return CColor(byte(2), byte(1), byte(0), byte(3));
}

// Packets of at most 128: a run while a value repeats, else raw up to the next repeat.
void PutPackets(Bytes& bytes, const std::vector<Bytes>& values) {
    // Each round writes one packet, whose first byte holds the length less one, with the top bit
    // set for a run. A B B becomes a raw packet of one (0x00 A), then a run of two (0x81 B).
    for (size_t i = 0; i < values.size();) {
        size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
        if (run > 1) {
            Put8(bytes, uint8_t(0x80 | (run - 1)));
            bytes.insert(bytes.end(), values[i].begin(), values[i].end());
            i += run;
            continue;
        }
        size_t raw = 1;
        // Stops before a value that equals its successor, leaving it to start the next run. The
        // last value has no successor and is always taken if the packet has room.
        while (i + raw < values.size() && raw < 128 &&
               (i + raw + 1 >= values.size() || values[i + raw] != values[i + raw + 1]))
            ++raw;
        Put8(bytes, uint8_t(raw - 1));
        for (size_t k = i; k < i + raw; ++k) bytes.insert(bytes.end(), values[k].begin(), values[k].end());
        i += raw;
    }
}

}  // namespace

TgaFields TgaKindFields(const TgaKind& kind, int width, int height, uint16_t firstIndex, uint16_t mapLength) {
    const bool map = kind.entrySize != 0;
    TgaFields fields;
    fields.colorMapType = map ? 1 : 0;
    fields.imageType = kind.type;
    fields.firstIndex = map ? firstIndex : 0;
    fields.mapLength = map ? mapLength : 0;
    fields.entrySize = kind.entrySize;
    fields.width = uint16_t(width);
    fields.height = uint16_t(height);
    fields.depth = kind.depth;
    fields.descriptor = kind.descriptor;
    return fields;
}

// For a 4 x 3 image, stored pixel 1 is row 0, column 1. With descriptor 0 it lands at y = 2, x =
// 1, index 9; with 0x30 it lands at y = 0, x = 2, index 2.
size_t TgaPictureIndex(uint8_t descriptor, int width, int height, size_t stored) {
    const size_t w = size_t(width), row = stored / w, column = stored % w;
    const size_t y = (descriptor & 0x20) ? row : size_t(height) - 1 - row;
    const size_t x = (descriptor & 0x10) ? w - 1 - column : column;
    return y * w + x;
}

TgaImage MakeTgaImage(const TgaKind& kind, int width, int height, uint32_t seed, int longest) {
    const bool mapped = (kind.type & 7) == 1;
    const int n = kind.depth / 8;
    TgaKind stored = kind;
    // Only the colour-mapped types get a map here. For others the entry size is cleared, so the
    // header announces no map and the loop below writes none.
    stored.entrySize = mapped ? kind.entrySize : 0;
    Bytes bytes = TgaHeaderBytes(TgaKindFields(stored, width, height, kMapFirst, kMapLength));

    uint32_t state = seed;
    std::vector<CColor> map;
    for (int k = 0; mapped && k < kMapLength; ++k) map.push_back(PutEntry(bytes, Next(state), kind.entrySize));

    // The stored values, in stored order, and what each loads as.
    std::vector<Bytes> values;
    std::vector<CColor> colors;
    const size_t count = size_t(width) * size_t(height);
    while (values.size() < count) {
        uint32_t random = Next(state);
        // Clipped to what is left, so the loop ends with exactly count values. longest must be at
        // least 1, as it divides here.
        size_t length = std::min<size_t>(1 + random % uint32_t(longest), count - values.size());
        bool run = (random >> 9) & 1;
        uint32_t value = Next(state);
        for (size_t k = 0; k < length; ++k) {
            // A run repeats the value drawn before the loop; a stretch draws afresh for each
            // pixel, its first one included.
            if (!run) value = Next(state);
            if (mapped) {
                uint32_t index = value % kMapLength;
                values.push_back(Stored(kMapFirst + index, n));
                colors.push_back(map[index]);
            } else {
                values.push_back(Stored(value, n));
                colors.push_back(Expected(kind, value));
            }
        }
    }
    // Packets follow the values alone, so neighbouring stretches that happen to share a value
    // merge into one run, and runs may cross rows.
    if (kind.type & 8) PutPackets(bytes, values);
    else
        for (const Bytes& value : values) bytes.insert(bytes.end(), value.begin(), value.end());

    TgaImage image{width, height, std::vector<CColor>(count), bytes};
    for (size_t k = 0; k < count; ++k) image.pixels[TgaPictureIndex(kind.descriptor, width, height, k)] = colors[k];
    return image;
}

const std::vector<TgaKind>& EveryTgaKind() {
    static const std::vector<TgaKind> kinds = {
        {"mapped8_entry24", 1, 8, 24, 0x00},
        {"mapped16_entry16", 1, 16, 16, 0x20},
        {"mapped8_entry32_rle", 9, 8, 32, 0x10},
        {"mapped16_entry24_rle", 9, 16, 24, 0x30},
        {"rgb16", 2, 16, 0, 0x30},
        {"rgb24", 2, 24, 0, 0x00},
        {"rgba32", 2, 32, 0, 0x28},
        {"rgb16_rle", 10, 16, 0, 0x10},
        {"rgb24_rle", 10, 24, 0, 0x00},
        {"rgba32_rle", 10, 32, 0, 0x28},
        {"grey8", 3, 8, 0, 0x20},
        {"grey16_rle", 11, 16, 0, 0x00},
        {"grey8_rle", 11, 8, 0, 0x30},
    };
    return kinds;
}

void PrintTo(const TgaKind& kind, std::ostream* os) { *os << kind.name; }

Bytes LargeGreyRLE() {
    TgaFields h;
    h.imageType = 11;
    h.depth = 8;
    h.width = 16384;
    h.height = 16384;
    Bytes bytes = TgaHeaderBytes(h);
    // Each pair is a run of 128 pixels of grey 0x80. 16384 x 16384 / 128 gives 2,097,152 pairs, 4
    // MiB after the header.
    for (size_t k = 0; k < (size_t(16384) * 16384) / 128; ++k) bytes.insert(bytes.end(), {0xFF, 0x80});
    return bytes;
}

}  // namespace earth::kit
