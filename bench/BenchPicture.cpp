/*
 * Computes a repeatable test picture from sine waves and a position hash, packs it into TGA bytes
 * in memory, and works out the pixels a decoder should return for those bytes. Encoding writes the
 * header, then takes one row at a time: each colour becomes a stored integer, and the row goes out
 * raw or as run-length packets. The encoder and the expected result share the cube and grey
 * conversions, so changing one of those moves both sides together.
 */
#include "bench/BenchPicture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace earth {

namespace {

const double kTwoPi = 6.283185307179586;

// A well-mixed 32-bit hash of a pixel position: the picture's noise.
uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}

uint8_t Clamp(double value) { return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value); }

// Which kind of area a point lies in: detail above 0.35, flat below -0.45,
// a smooth gradient between.
double AreaMask(double fx, double fy) {
    return std::sin(kTwoPi * fx * 3) * std::sin(kTwoPi * fy * 2) + 0.3 * std::sin(kTwoPi * (fx + fy) * 5);
}

CColor PicturePixel(int x, int y, int width, int height) {
    double fx = (double)x / width;
    double fy = (double)y / height;
    double r = 120 + 60 * std::sin(kTwoPi * (fx * 0.5 + fy * 0.3));
    double g = 110 + 50 * std::sin(kTwoPi * (fx * 0.4 - fy * 0.6) + 1);
    double b = 140 + 55 * std::cos(kTwoPi * fy * 0.7 + fx);
    double mask = AreaMask(fx, fy);
    uint32_t noise = Hash((uint32_t)x, (uint32_t)y);
    if (mask > 0.35) {
        // Each channel takes its own six bits of the hash, which shift it by -32 to 31, so
        // neighbouring pixels rarely match.
        r += (double)(noise & 63) - 32;
        g += (double)((noise >> 6) & 63) - 32;
        b += (double)((noise >> 12) & 63) - 32;
    } else if (mask < -0.45) {
        // Rounding down to a multiple of 32 turns the slow gradient into plateaus of equal colour,
        // which give the long runs: 117 and 100 both become 96.
        r = std::floor(r / 32) * 32;
        g = std::floor(g / 32) * 32;
        b = std::floor(b / 32) * 32;
    }
    // Mostly opaque; a band at the bottom fades out in steps.
    uint8_t a = fy > 0.8 ? Clamp(255 - std::floor((fy - 0.8) * 5 * 16) * 12) : 255;
    // Alpha falls by 12 a step: at fy = 0.96 the step is floor(12.8) = 12, giving 255 - 144 = 111.
    // The last step, 15, gives 75.
    return CColor(Clamp(r), Clamp(g), Clamp(b), a);
}

// 6 x 6 x 6 colour cube: index = 36 red + 6 green + blue levels.
uint8_t CubeLevel(uint8_t component) { return (uint8_t)((component * 6) >> 8); }
uint8_t CubeValue(int level) { return (uint8_t)(level * 51); }
// Levels run from 0 to 5, so the index stays within 0 to 215. For (200, 100, 50) the levels are 4,
// 2 and 1, the index is 144 + 12 + 1 = 157, and CubeColor(157) gives (204, 102, 51).
uint8_t CubeIndex(CColor c) { return (uint8_t)(36 * CubeLevel(c.r) + 6 * CubeLevel(c.g) + CubeLevel(c.b)); }
CColor CubeColor(int index) {
    return CColor(CubeValue(index / 36), CubeValue(index / 6 % 6), CubeValue(index % 6), 255);
}

// The weights add up to 256, so white stays 255 after the shift and the sum cannot overflow a
// byte.
uint8_t GreyLevel(CColor c) { return (uint8_t)((c.r * 77 + c.g * 150 + c.b * 29) >> 8); }

uint16_t To555(CColor c) { return (uint16_t)(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)); }

// Bytes per stored pixel of the given kind.
int StoredSize(TgaKind kind) {
    switch (kind) {
    case TgaKind::Raw24:
    case TgaKind::Rle24:
        return 3;
    case TgaKind::Raw32:
    case TgaKind::Rle32:
        return 4;
    case TgaKind::Raw16:
        return 2;
    default:
        return 1;
    }
}

// The stored value of one pixel of the given kind, its bytes least
// significant first.
uint32_t StoredPixel(CColor c, TgaKind kind) {
    switch (kind) {
    case TgaKind::Raw24:
    case TgaKind::Rle24:
        // Masking off the top byte also lets pixels that differ only there count as equal when
        // runs are sought.
        return c.Word() & 0xFFFFFF;
    case TgaKind::Raw32:
    case TgaKind::Rle32:
        return c.Word();
    case TgaKind::Rle8Mapped:
        return CubeIndex(c);
    case TgaKind::Raw16:
        return To555(c);
    case TgaKind::Grey8:
        return GreyLevel(c);
    }
    return 0;
}

void PutStored(std::vector<uint8_t>& out, uint32_t value, int size) {
    for (int k = 0; k < size; k++) out.push_back((uint8_t)(value >> (8 * k)));
}

bool IsRunLength(TgaKind kind) {
    return kind == TgaKind::Rle32 || kind == TgaKind::Rle24 || kind == TgaKind::Rle8Mapped;
}

// Low byte first, and only 16 bits are kept, so a picture's sides must not exceed 65535.
void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

void PutHeader(std::vector<uint8_t>& out, const Picture& picture, TgaKind kind) {
    bool mapped = kind == TgaKind::Rle8Mapped;
    int type = mapped ? 1 : kind == TgaKind::Grey8 ? 3 : 2;
    int depth = StoredSize(kind) * 8;
    out.push_back(0);               // no image ID
    out.push_back(mapped ? 1 : 0);  // colour map present
    // Adding 8 to the type marks the run-length form: 2 becomes 10, and 1 becomes 9.
    out.push_back((uint8_t)(type | (IsRunLength(kind) ? 8 : 0)));
    Put16(out, 0);                   // first map entry
    Put16(out, mapped ? 216 : 0);    // map length
    out.push_back(mapped ? 24 : 0);  // map entry size
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, picture.width);
    Put16(out, picture.height);
    out.push_back((uint8_t)depth);
    out.push_back(StoredSize(kind) == 4 ? 8 : 0);  // alpha bits; bottom row first
    // The map must follow CubeIndex's numbering, since the pixel data holds nothing but these
    // indices. Entries are stored blue first.
    for (int k = 0; mapped && k < 216; k++) {
        CColor c = CubeColor(k);
        out.insert(out.end(), {c.b, c.g, c.r});
    }
}

// Run packets for two or more equal stored pixels, raw packets for the rest;
// no packet crosses a row.
void PutRowRLE(std::vector<uint8_t>& out, const std::vector<uint32_t>& row, int size) {
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i]) run++;
        if (run >= 2) {
            // The high bit marks a run and the low seven bits hold the length less one, hence the
            // limit of 128 pixels a packet.
            out.push_back((uint8_t)(0x80 | (run - 1)));
            PutStored(out, row[i], size);
            i += run;
            continue;
        }
        // A raw packet stops before a pixel that equals its successor, leaving that pair to the
        // next run. The row A A A B C C becomes 0x82 A, 0x00 B, 0x81 C.
        size_t raw = 1;
        while (i + raw < row.size() && raw < 128 && row[i + raw] != row[i + raw - 1] &&
               (i + raw + 1 >= row.size() || row[i + raw + 1] != row[i + raw]))
            raw++;
        out.push_back((uint8_t)(raw - 1));
        for (size_t k = 0; k < raw; k++) PutStored(out, row[i + k], size);
        i += raw;
    }
}

}  // namespace

Picture MakePicture(int width, int height) {
    Picture picture{width, height, std::vector<CColor>((size_t)width * (size_t)height)};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++)
            picture.pixels[(size_t)y * (size_t)width + (size_t)x] = PicturePixel(x, y, width, height);
    }
    return picture;
}

const std::vector<TgaKindInfo>& TgaKinds() {
    static const std::vector<TgaKindInfo> kinds = {
        {TgaKind::Raw24, "24-bit raw", "raw24.tga"}, {TgaKind::Rle32, "32-bit RLE", "rle32.tga"},
        {TgaKind::Rle24, "24-bit RLE", "rle24.tga"}, {TgaKind::Rle8Mapped, "8-bit colour-mapped RLE", "rle8map.tga"},
        {TgaKind::Raw16, "16-bit raw", "raw16.tga"}, {TgaKind::Grey8, "8-bit greyscale", "grey8.tga"},
        {TgaKind::Raw32, "32-bit raw", "raw32.tga"},
    };
    return kinds;
}

std::vector<uint8_t> EncodeTga(const Picture& picture, TgaKind kind) {
    std::vector<uint8_t> out;
    PutHeader(out, picture, kind);
    const int size = StoredSize(kind);
    std::vector<uint32_t> stored((size_t)picture.width);
    // The header declares a bottom-up image, so the rows are written from the last to the first.
    for (int y = picture.height - 1; y >= 0; y--) {
        const CColor* row = &picture.pixels[(size_t)y * (size_t)picture.width];
        // Converting before packing means that runs are found among stored values: different
        // colours with the same cube index still form one run.
        for (int x = 0; x < picture.width; x++) stored[(size_t)x] = StoredPixel(row[x], kind);
        if (IsRunLength(kind)) {
            PutRowRLE(out, stored, size);
            continue;
        }
        for (uint32_t value : stored) PutStored(out, value, size);
    }
    return out;
}

// Keeps the picture's own row order, so a reader has to undo the file's bottom-up order before the
// two can be compared.
std::vector<CColor> ExpectedPixels(const Picture& picture, TgaKind kind) {
    std::vector<CColor> expected;
    expected.reserve(picture.pixels.size());
    for (CColor c : picture.pixels) {
        switch (kind) {
        case TgaKind::Raw24:
        case TgaKind::Rle24:
            expected.push_back(CColor(c.r, c.g, c.b, 255));
            break;
        case TgaKind::Raw32:
        case TgaKind::Rle32:
            expected.push_back(c);
            break;
        case TgaKind::Rle8Mapped:
            expected.push_back(CubeColor(CubeIndex(c)));
            break;
        case TgaKind::Raw16:
            // Clearing the low three bits equals To555's shift right followed by a shift left: 117
            // becomes 112, and 255 becomes 248.
            expected.push_back(CColor((uint8_t)(c.r & 0xF8), (uint8_t)(c.g & 0xF8), (uint8_t)(c.b & 0xF8), 255));
            break;
        case TgaKind::Grey8: {
            uint8_t level = GreyLevel(c);
            expected.push_back(CColor(level, level, level, 255));
            break;
        }
        }
    }
    return expected;
}

}  // namespace earth
