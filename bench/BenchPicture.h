#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/CColor.h"

namespace earth {

// The benchmarks' input: a photo-like picture (smooth gradients, flat areas
// and noisy detail, so that run-length encoding meets long runs as well as
// raw stretches), and the TGA files of each kind made from it by an encoder
// of the benchmark's own.
struct Picture {
    int width;
    int height;
    std::vector<CColor> pixels;  // row 0 at the top
};

// The same picture for the same size, every time.
Picture MakePicture(int width, int height);

// The kinds of TGA file that the reading benchmarks load.
enum class TgaKind { Raw24, Rle32, Rle24, Rle8Mapped, Raw16, Grey8, Raw32 };

struct TgaKindInfo {
    TgaKind kind;
    const char* name;      // shown in benchmark names and the table
    const char* fileName;  // in the benchmarks' temporary directory
};

const std::vector<TgaKindInfo>& TgaKinds();

// The file's bytes: header, colour map if any, pixel data bottom row first.
std::vector<uint8_t> EncodeTga(const Picture& picture, TgaKind kind);

// What a reader that follows the format must deliver for the file of this
// kind, as 32-bit pixels, row 0 at the top. 16-bit colours expand their five
// bits by shifting left three places.
std::vector<CColor> ExpectedPixels(const Picture& picture, TgaKind kind);

}  // namespace earth
