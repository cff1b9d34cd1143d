// Images blended over the buffer: every (source, destination, alpha) of a
// channel over an opaque picture against the rounding formula, straight alpha
// over every destination alpha against the compositing equation and against
// pixels worked out by hand, placement of a lopsided picture at every offset
// around the buffer, and offsets anywhere in the int range.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/DrawReference.h"
#include "tests/support/DrawTestSupport.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

// For each alpha a, a 256 x 256 image whose pixel (s, d) has s in every
// channel is drawn over an opaque buffer whose pixel (s, d) holds d: every
// channel of every pixel must be the rounded blend, and the alpha stays 255.
// Green and blue run the other way, so a channel mixed up with another cannot
// pass.
TEST(DrawImage, BlendsEveryChannelOverAnOpaquePictureByTheRoundingFormula) {
    const int size = 256;
    std::vector<CColor> image(size * size);
    for (int a = 0; a < 256; ++a) {
        for (int d = 0; d < size; ++d)
            for (int s = 0; s < size; ++s)
                image[(size_t)(d * size + s)] = CColor((uint8_t)s, (uint8_t)(255 - s), (uint8_t)(s ^ 0x5A), (uint8_t)a);
        GuardedBuffer buffer(size, size);
        for (int d = 0; d < size; ++d)
            for (int s = 0; s < size; ++s)
                buffer.canvas.pixels[d * size + s] = CColor((uint8_t)d, (uint8_t)(d ^ 0xA5), (uint8_t)(255 - d), 255);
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
                ASSERT_EQ(got.a, 255) << where();
            }
        }
        ASSERT_TRUE(buffer.GuardsIntact());
    }
}

// For a spread of source and destination colours, a 256 x 256 image whose
// pixel (a, dA) has alpha a is drawn over a buffer whose pixel (a, dA) has
// alpha dA: every pixel, over every destination alpha from transparent to
// opaque, must be the compositing equation's. Where the source is transparent
// the buffer is left as it is, also where the result has no colour.
TEST(DrawImage, LaysStraightAlphaOverEveryDestinationAlpha) {
    const int size = 256;
    const int values[] = {0, 1, 127, 128, 200, 254, 255};
    std::vector<CColor> image(size * size);
    for (int s : values) {
        for (int d : values) {
            CColor source((uint8_t)s, (uint8_t)(255 - s), (uint8_t)(s ^ 0x5A), 0);
            CColor destination((uint8_t)d, (uint8_t)(d ^ 0xA5), (uint8_t)(255 - d), 0);
            GuardedBuffer buffer(size, size);
            for (int dA = 0; dA < size; ++dA) {
                for (int a = 0; a < size; ++a) {
                    image[(size_t)(dA * size + a)] = CColor(source.r, source.g, source.b, (uint8_t)a);
                    buffer.canvas.pixels[dA * size + a] =
                        CColor(destination.r, destination.g, destination.b, (uint8_t)dA);
                }
            }
            buffer.canvas.DrawImage(0, 0, image.data(), size, size);
            for (int dA = 0; dA < size; ++dA) {
                for (int a = 0; a < size; ++a) {
                    CColor got = buffer.canvas.pixels[dA * size + a];
                    auto where = [&] {
                        return "s " + std::to_string(s) + " d " + std::to_string(d) + " a " + std::to_string(a) +
                               " dA " + std::to_string(dA);
                    };
                    if (a == 0) {
                        ASSERT_EQ(got, CColor(destination.r, destination.g, destination.b, (uint8_t)dA)) << where();
                        continue;
                    }
                    ASSERT_EQ(got.r, reference::OverChannel(source.r, a, destination.r, dA)) << where();
                    ASSERT_EQ(got.g, reference::OverChannel(source.g, a, destination.g, dA)) << where();
                    ASSERT_EQ(got.b, reference::OverChannel(source.b, a, destination.b, dA)) << where();
                    ASSERT_EQ(got.a, reference::OverAlpha(a, dA)) << where();
                }
            }
            ASSERT_TRUE(buffer.GuardsIntact());
        }
    }
}

// One source pixel over one destination pixel, and the pixel it must leave,
// each worked out by hand from the weights ws = 255 a and wd = dA (255 - a).
struct OverCase {
    const char* name;
    CColor source, destination, expected;
};

void PrintTo(const OverCase& c, std::ostream* os) { *os << c.name; }

class DrawImageOver : public ::testing::TestWithParam<OverCase> {};

TEST_P(DrawImageOver, LeavesThePixelWorkedOutByHand) {
    const OverCase& c = GetParam();
    GuardedBuffer buffer(1, 1);
    buffer.canvas.pixels[0] = c.destination;
    buffer.canvas.DrawImage(0, 0, &c.source, 1, 1);
    EXPECT_EQ(buffer.At(0, 0), c.expected.Word())
        << std::hex << "got 0x" << buffer.At(0, 0) << ", expected 0x" << c.expected.Word();
    EXPECT_TRUE(buffer.GuardsIntact());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pixels, DrawImageOver, ::testing::Values(
    // Over a transparent pixel, the source pixel as it is.
    OverCase{"transparent_destination", CColor(200, 100, 50, 77), CColor(10, 20, 30, 0), CColor(200, 100, 50, 77)},
    OverCase{"transparent_destination_faint_source", CColor(255, 3, 128, 1), CColor(0, 0, 0, 0),
             CColor(255, 3, 128, 1)},
    // ws = 32640, wd = 16256, w = 48896: red 6528000 / w = 133.5..., green
    // exactly 100, blue 4145280 / w = 84.8; alpha 49023 / 255 = 192.2.
    OverCase{"half_over_half", CColor(200, 100, 0, 128), CColor(0, 100, 255, 128), CColor(134, 100, 85, 192)},
    // ws = wd = 7650: each channel the plain mean, 127.5 rounded up to 128
    // whichever side holds the 255; alpha 15427 / 255 = 60.5 less 1 / 510.
    OverCase{"equal_weights_halves_up", CColor(255, 0, 128, 30), CColor(0, 255, 128, 34), CColor(128, 128, 128, 60)},
    // Over an opaque pixel, (s a + d (255 - a) + 127) / 255 as before:
    // 25727 / 255, 25627 / 255 and 32512 / 255 rounded down.
    OverCase{"half_over_opaque", CColor(200, 100, 0, 128), CColor(0, 100, 255, 255), CColor(100, 100, 127, 255)},
    // An opaque source copies, a transparent one changes nothing at all.
    OverCase{"opaque_source", CColor(1, 2, 3, 255), CColor(200, 100, 50, 100), CColor(1, 2, 3, 255)},
    OverCase{"transparent_source", CColor(1, 2, 3, 0), CColor(200, 100, 50, 100), CColor(200, 100, 50, 100)},
    OverCase{"transparent_over_transparent", CColor(1, 2, 3, 0), CColor(9, 8, 7, 0), CColor(9, 8, 7, 0)}),
    kit::CaseName());
// clang-format on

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
