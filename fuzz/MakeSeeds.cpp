// tga-fuzz-seeds DIR: writes the fuzzer's seed files into DIR. Each is a
// small valid TGA file, 4 x 2 pixels, and together they cover every kind the
// reader accepts: colour-mapped, true-colour and greyscale, raw and
// run-length encoded, 8 to 32 bits per pixel, every colour-map entry size,
// the row orders and alpha bits of the descriptor, an image ID, a skipped
// colour map and an empty image.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/TgaImages.h"

using namespace earth;

namespace {

using kit::Bytes;

const int kWidth = 4;
const int kHeight = 2;
const int kRleBit = 8;
const uint16_t kFirstIndex = 2;
const uint16_t kMapLength = 4;

struct Seed {
    int type;
    int depth;
    int entrySize;  // colour-map entry size; 0 for no colour map
    int descriptor;
    int idLength;
    int imageWidth;
};

// Pixel k's stored value: an index into the map (one of them below it and
// one past it) for colour-mapped images, otherwise bytes that differ per pixel.
uint32_t PixelValue(const Seed& seed, int k) {
    if ((seed.type & ~kRleBit) == 1) return uint32_t(kFirstIndex - 1 + k % (kMapLength + 2));
    return 0x01020304u * uint32_t(k + 1) + 0x10305070u;
}

Bytes Header(const Seed& seed) {
    kit::TgaKind kind{"", uint8_t(seed.type), uint8_t(seed.depth), uint8_t(seed.entrySize), uint8_t(seed.descriptor)};
    kit::TgaFields h = kit::TgaKindFields(kind, seed.imageWidth, kHeight, kFirstIndex, kMapLength);
    h.idLength = uint8_t(seed.idLength);
    h.xOrigin = 0;
    h.yOrigin = 0;
    return kit::TgaHeaderBytes(h);
}

void PutIdAndMap(Bytes& bytes, const Seed& seed) {
    for (int k = 0; k < seed.idLength; ++k) bytes.push_back(uint8_t('a' + k));
    int entryBytes = (seed.entrySize + 7) / 8;
    for (int k = 0; k < kMapLength && entryBytes > 0; ++k)
        kit::PutLittle(bytes, 0x11223344u * uint32_t(k + 1), entryBytes);
}

// Raw data: every pixel in turn. Run-length data: a run packet of three
// copies of pixel 0, then a raw packet of the other five, which runs on from
// the first row into the second.
void PutPixels(Bytes& bytes, const Seed& seed) {
    const int n = (seed.depth + 7) / 8;
    const int count = seed.imageWidth * kHeight;
    if (count == 0) return;
    if (!(seed.type & kRleBit)) {
        for (int k = 0; k < count; ++k) kit::PutLittle(bytes, PixelValue(seed, k), n);
        return;
    }
    kit::PutLittle(bytes, 0x80 | 2, 1);
    kit::PutLittle(bytes, PixelValue(seed, 0), n);
    kit::PutLittle(bytes, uint32_t(count - 3 - 1), 1);
    for (int k = 3; k < count; ++k) kit::PutLittle(bytes, PixelValue(seed, k), n);
}

std::string NameOf(const Seed& seed) {
    char name[64];
    std::snprintf(name, sizeof name, "type%02d-depth%02d-map%02d-desc%02x-id%d-width%d.tga", seed.type, seed.depth,
                  seed.entrySize, seed.descriptor, seed.idLength, seed.imageWidth);
    return name;
}

std::vector<Seed> AllSeeds() {
    std::vector<Seed> seeds;
    for (int type : {1, 9}) {
        for (int entrySize : {15, 16, 24, 32}) seeds.push_back({type, 8, entrySize, 0x00, 0, kWidth});
        seeds.push_back({type, 16, 24, 0x20, 0, kWidth});
        seeds.push_back({type, 24, 32, 0x10, 0, kWidth});
        seeds.push_back({type, 32, 16, 0x30, 0, kWidth});
    }
    for (int type : {2, 10}) {
        seeds.push_back({type, 8, 0, 0x00, 0, kWidth});
        seeds.push_back({type, 16, 0, 0x21, 0, kWidth});
        seeds.push_back({type, 24, 0, 0x10, 0, kWidth});
        seeds.push_back({type, 32, 0, 0x38, 0, kWidth});
    }
    for (int type : {3, 11}) {
        seeds.push_back({type, 8, 0, 0x20, 0, kWidth});
        seeds.push_back({type, 16, 0, 0x00, 0, kWidth});
        seeds.push_back({type, 24, 0, 0x30, 0, kWidth});
        seeds.push_back({type, 32, 0, 0x18, 0, kWidth});
    }
    seeds.push_back({2, 24, 0, 0x00, 5, kWidth});   // an image ID to skip
    seeds.push_back({2, 24, 24, 0x00, 0, kWidth});  // a colour map to skip
    seeds.push_back({10, 32, 0, 0x08, 0, 0});       // no pixels at all
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: tga-fuzz-seeds DIR\n");
        return 2;
    }
    for (const Seed& seed : AllSeeds()) {
        Bytes bytes = Header(seed);
        PutIdAndMap(bytes, seed);
        PutPixels(bytes, seed);
        std::string path = std::string(argv[1]) + "/" + NameOf(seed);
        try {
            kit::WriteFile(path, bytes);
        } catch (const std::runtime_error&) {
            std::printf("%s : cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
