// Images blended over the buffer: every (source, destination, alpha) of a
// channel against the rounding formula, placement of a lopsided picture at
// every offset around the buffer, and offsets anywhere in the int range.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/DrawReference.h"
#include "tests/support/DrawTestSupport.h"

namespace {

// For each alpha a, a 256 x 256 image whose pixel (s, d) has s in every
// channel is drawn over a buffer whose pixel (s, d) holds d: every channel of
// every pixel must be the rounded blend. Green and blue run the other way, so
// a channel mixed up with another cannot pass; alpha blends over d as 255.
TEST(DrawImage, BlendsEveryChannelByTheRoundingFormula) {
    const int size = 256;
    std::vector<CColor> image(size * size);
    for (int a = 0; a < 256; ++a) {
        for (int d = 0; d < size; ++d)
            for (int s = 0; s < size; ++s)
                image[(size_t)(d * size + s)] = CColor((uint8_t)s, (uint8_t)(255 - s), (uint8_t)(s ^ 0x5A), (uint8_t)a);
        GuardedBuffer buffer(size, size);
        for (int d = 0; d < size; ++d)
            for (int s = 0; s < size; ++s)
                buffer.canvas.pixels[d * size + s] =
                    CColor((uint8_t)d, (uint8_t)(d ^ 0xA5), (uint8_t)(255 - d), (uint8_t)d);
        buffer.canvas.DrawImage(0, 0, image.data(), size, size);
        for (int d = 0; d < size; ++d) {
            for (int s = 0; s < size; ++s) {
                CColor got = buffer.canvas.pixels[d * size + s];
                auto where = [&] {
                    return "s " + std::to_string(s) + " d " + std::to_string(d) + " a " + std::to_string(a);
                };
                ASSERT_EQ(got.r, reference::BlendChannel(s, d, a)) << where();
                ASSERT_EQ(got.g, reference::BlendChannel(255 - s, d ^ 0xA5, a)) << where();
                ASSERT_EQ(got.b, reference::BlendChannel(s ^ 0x5A, 255 - d, a)) << where();
                ASSERT_EQ(got.a, reference::BlendChannel(255, d, a)) << where();
            }
        }
        ASSERT_TRUE(buffer.GuardsIntact());
    }
}

// A 5 x 3 opaque picture whose every pixel differs, so a flipped, shifted or
// transposed copy cannot pass: pixel (i, j) is 0xFF0000 + 16j + i.
const int kImageWidth = 5, kImageHeight = 3;

std::vector<CColor> Lopsided() {
    std::vector<CColor> image;
    for (unsigned j = 0; j < kImageHeight; ++j)
        for (unsigned i = 0; i < kImageWidth; ++i) image.push_back(CColor(0xFF000000u | (16u * j + i)));
    return image;
}

// What drawing the picture at (x, y) leaves in pixel (px, py).
uint32_t Expected(int64_t x, int64_t y, int64_t px, int64_t py) {
    int64_t i = px - x, j = py - y;
    if (i < 0 || j < 0 || i >= kImageWidth || j >= kImageHeight) return kBackground;
    return 0xFF000000u | uint32_t(16 * j + i);
}

void ExpectPictureAt(int x, int y) {
    const int width = 8, height = 6;
    std::vector<CColor> image = Lopsided();
    GuardedBuffer buffer(width, height);
    buffer.canvas.DrawImage(x, y, image.data(), kImageWidth, kImageHeight);
    for (int64_t py = 0; py < height; ++py)
        for (int64_t px = 0; px < width; ++px)
            ASSERT_EQ(buffer.At(px, py), Expected(x, y, px, py))
                << "image at " << x << ", " << y << " pixel " << px << ", " << py;
    ASSERT_TRUE(buffer.GuardsIntact());
}

TEST(DrawImage, PlacesRowZeroAtTheTopAndClipsAtEveryOffset) {
    for (int y = -4; y <= 7; ++y)
        for (int x = -6; x <= 9; ++x) ExpectPictureAt(x, y);
}

TEST(DrawImage, OffsetsAnywhereInTheIntRange) {
    for (int x : {INT_MIN, INT_MIN + 3, -kImageWidth, INT_MAX - 2, INT_MAX})
        for (int y : {INT_MIN, -1, 0, 2, INT_MAX}) ExpectPictureAt(x, y);
}

TEST(DrawImage, NothingForAnEmptySizeOrNoImage) {
    std::vector<CColor> image = Lopsided();
    GuardedBuffer buffer(8, 6);
    buffer.canvas.DrawImage(0, 0, image.data(), 0, 3);
    buffer.canvas.DrawImage(0, 0, image.data(), 5, 0);
    buffer.canvas.DrawImage(0, 0, image.data(), -5, 3);
    buffer.canvas.DrawImage(0, 0, image.data(), 5, INT_MIN);
    buffer.canvas.DrawImage(0, 0, nullptr, 5, 3);
    for (int64_t y = 0; y < 6; ++y)
        for (int64_t x = 0; x < 8; ++x) ASSERT_EQ(buffer.At(x, y), kBackground);
    EXPECT_TRUE(buffer.GuardsIntact());
}

}  // namespace
