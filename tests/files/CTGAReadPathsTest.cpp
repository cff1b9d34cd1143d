// Images read by the two ways that take pixel data: uncompressed data in
// stretches of rows through one buffer, run-length streams straight into the
// pixel array (from a pipe, through a block that grows as packets arrive:
// CTGAPipeTest.cpp). Each image is built from a picture whose every pixel is
// known, so the loaded array is compared whole.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"

using namespace earth;

using namespace kit;

namespace {

// A picture of distinct-looking colours, row 0 at the top.
struct Picture {
    int width;
    int height;
    std::vector<CColor> pixels;
};

Picture Noise(int width, int height, uint32_t seed) {
    Picture p{width, height, {}};
    uint32_t state = seed;
    for (int k = 0; k < width * height; k++) {
        state = state * 1664525u + 1013904223u;
        p.pixels.push_back(CColor(state ^ (state >> 15)));
    }
    return p;
}

// The picture's pixels in file order for a descriptor.
std::vector<CColor> StoredOrder(const Picture& p, uint8_t descriptor) {
    std::vector<CColor> stored;
    for (size_t k = 0; k < p.pixels.size(); k++)
        stored.push_back(p.pixels[TgaPictureIndex(descriptor, p.width, p.height, k)]);
    return stored;
}

std::vector<CColor> Load(const std::string& path, int& width, int& height) {
    std::unique_ptr<CColor[]> pixels(TGA.Load(path.c_str(), width, height));
    return std::vector<CColor>(pixels.get(), pixels.get() + size_t(width) * size_t(height));
}

// Uncompressed images tall enough for several stretches of the read buffer
// (256 KiB), the last one short, in each kind of stored pixel.
class TgaUncompressedRows : public ::testing::TestWithParam<TgaKind> {};

TEST_P(TgaUncompressedRows, EveryPixelOfEveryStretchLands) {
    const TgaKind& u = GetParam();
    const int width = 1001, height = 301;  // 87 rows of 24-bit pixels per stretch
    Picture picture = Noise(width, height, uint32_t(u.depth) * 7 + u.descriptor);
    Bytes bytes = TgaHeaderBytes(TgaKindFields(u, width, height));
    std::vector<CColor> want;
    for (CColor c : StoredOrder(picture, u.descriptor)) {
        uint8_t grey = c.g;
        uint16_t packed = uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        if (u.type == 3) bytes.push_back(grey);
        else if (u.depth == 16) Put16(bytes, packed);
        else if (u.depth == 24) bytes.insert(bytes.end(), {c.b, c.g, c.r});
        else PutColor(bytes, c);
    }
    // What each stored pixel must load as, back in picture order.
    for (CColor c : picture.pixels) {
        if (u.type == 3) want.push_back(CColor(c.g, c.g, c.g, 255));
        else if (u.depth == 16)
            want.push_back(CColor(uint8_t(c.r & 0xF8), uint8_t(c.g & 0xF8), uint8_t(c.b & 0xF8), 255));
        else if (u.depth == 24) want.push_back(CColor(c.r, c.g, c.b, 255));
        else want.push_back(c);
    }
    TempFile file("rows.tga");
    file.Write(bytes);
    int w = 0, h = 0;
    std::vector<CColor> got = Load(file.Path(), w, h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (size_t k = 0; k < want.size(); k++) ASSERT_EQ(got[k], want[k]) << "pixel " << k;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaUncompressedRows,
                         ::testing::Values(TgaKind{"rgb24_bottom_up", 2, 24, 0, 0x00},
                                           TgaKind{"rgb24_top_down_right_to_left", 2, 24, 0, 0x30},
                                           TgaKind{"rgba32_top_down", 2, 32, 0, 0x28},
                                           TgaKind{"rgb16_right_to_left", 2, 16, 0, 0x10},
                                           TgaKind{"grey8_bottom_up", 3, 8, 0, 0x00}),
                         CaseName());

// The image maker's own check: each kind, loaded alone, gives the pixels
// worked out for it, so a failure of the loads side by side
// (CTGAConcurrentTest.cpp) or through a pipe (CTGAPipeTest.cpp) comes from
// loading that way.
class TgaKinds : public ::testing::TestWithParam<TgaKind> {};

TEST_P(TgaKinds, LoadAloneAsMade) {
    TgaImage image = MakeTgaImage(GetParam(), 97, 61, 5);
    TempFile file("kind.tga");
    file.Write(image.bytes);
    int width = 0, height = 0;
    std::unique_ptr<CColor[]> pixels(TGA.Load(file.Path(), width, height));
    ASSERT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);
    for (size_t k = 0; k < image.pixels.size(); ++k) ASSERT_EQ(pixels[k], image.pixels[k]) << "pixel " << k;
}

INSTANTIATE_TEST_SUITE_P(Every, TgaKinds, ::testing::ValuesIn(EveryTgaKind()), CaseName());

}  // namespace
