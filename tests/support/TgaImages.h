#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "canvas/CColor.h"
#include "tests/support/Files.h"

namespace earth::kit {

// A kind of TGA file: image type (1 to 3, 9 to 11), bits per pixel, colour-map
// entry size (colour-mapped types only) and descriptor.
struct TgaKind {
    const char* name;
    uint8_t type;
    uint8_t depth;
    uint8_t entrySize;
    uint8_t descriptor;
};

// Names a kind in GoogleTest's output.
void PrintTo(const TgaKind& kind, std::ostream* os);

// The header fields of a width x height image of the kind: a colour map of
// mapLength entries from firstIndex when the kind has an entry size (which a
// true-colour kind may have too, for a map the reader skips), else none.
TgaFields TgaKindFields(const TgaKind& kind, int width, int height, uint16_t firstIndex = 0, uint16_t mapLength = 0);

// Where the stored-th pixel of a width x height image goes in its picture
// (row 0 at the top, rows one after another): stored rows come from the
// bottom unless descriptor bit 5 is set, each right to left when bit 4 is.
size_t TgaPictureIndex(uint8_t descriptor, int width, int height, size_t stored);

// A TGA file and the pixels it must load as (row 0 at the top).
struct TgaImage {
    int width;
    int height;
    std::vector<CColor> pixels;
    Bytes bytes;
};

// A width x height image of the given kind whose stored pixels come in runs
// of equal values and stretches of different ones, 1 to longest long,
// running on from row to row; seed chooses the values. Each colour is one the kind can
// store exactly, and the expected pixels are worked out from the values as
// stored, each kind by its own rule. Run-length kinds use run packets for
// repeats and raw packets otherwise, at most 128 pixels each, across rows.
TgaImage MakeTgaImage(const TgaKind& kind, int width, int height, uint32_t seed, int longest = 150);

// Kinds of every sort: raw and run-length; true colour of 16, 24 and 32
// bits; greyscale of 8 and 16; colour-mapped of 8 and 16 bits into maps of
// 16-, 24- and 32-bit entries; the four descriptor orientations among them.
const std::vector<TgaKind>& EveryTgaKind();

// A run-length file of a few megabytes that expands to 16384 x 16384 grey
// pixels (256 MiB stored, 1 GiB as an array): valid, and too large for a
// reader with a few hundred megabytes of room.
Bytes LargeGreyRLE();

}  // namespace earth::kit
