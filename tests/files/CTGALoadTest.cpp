/*
 * Writes small TGA files byte by byte into temporary files, loads them through TGA.Load and
 * compares the pixels with literal colours. The main suite stores one 3 x 4 pattern in many ways:
 * StoredOrder arranges its values as the descriptor asks, Plain or Packets turns them into pixel
 * data, and the test joins header, ID, colour map and data into one file. Smaller tests cover
 * orientation, values outside the colour map, single pixels, packet boundaries and empty images.
 * Each test builds its own file, so the tests share no state but constants.
 */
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

// Owns the array that TGA.Load returns and frees it with delete[]. The sizes start at -1, which no
// header can hold, so a load that leaves them unset fails the size checks.
struct Image {
    std::unique_ptr<CColor[]> pixels;
    int width = -1;
    int height = -1;
    // No bounds check: x and y must lie inside the loaded image, so tests with varying input
    // compare the sizes first. The casts keep the index arithmetic in size_t.
    CColor At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The sizes are filled in through the arguments while the pixels come back as the result, so all
// three land in one Image. Returning it moves the ownership of the pixels to the caller.
Image Load(const TempFile& file) {
    Image image;
    image.pixels.reset(TGA.Load(file.Path(), image.width, image.height));
    return image;
}

// Alpha defaults to 255 because pixels stored without an alpha byte are expected to load as
// opaque.
CColor Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return CColor(r, g, b, a); }

// Opaque black, with alpha 255, so a pixel left entirely zero does not compare equal to it.
const CColor kBlack = Rgba(0, 0, 0);

// A lopsided 'F' of ink (1) on background (0) with one mark (2) at the
// bottom right: any flip, turn or colour swap shows.
const int kPatternWidth = 3;
// Height differs from width, so exchanging the two shows up in the size checks.
const int kPatternHeight = 4;
// Indexed [y][x] with the top row first, like a loaded image. Each number selects an element of
// both Case::stored and Case::colors.
const int kPattern[kPatternHeight][kPatternWidth] = {
    {1, 1, 1},
    {1, 0, 0},
    {1, 1, 0},
    {1, 0, 2},
};

// One decoding case: how the three pattern values are stored and which
// colours they must load as.
struct Case {
    const char* name;
    // Must agree with the bytes beside it: idLength with the size of id, and depth with the size
    // of each stored value. Nothing here checks that, and a mismatch would shift all the data that
    // follows.
    TgaFields header;
    Bytes id;          // image ID
    Bytes colorMap;    // as stored after the ID
    Bytes stored[3];   // stored bytes of pattern values 0, 1, 2
    CColor colors[3];  // the colours they load as
};

// The stored values in file order.
std::vector<Bytes> StoredOrder(const Case& c) {
    std::vector<Bytes> values;
    for (size_t k = 0; k < size_t(kPatternWidth * kPatternHeight); ++k) {
        // k counts pixels in file order, and the result is the row-by-row index in the upright
        // picture. With descriptor 0x00 the file starts at the bottom left: k = 0 gives index 9,
        // which is row 9 / 3 = 3, column 9 % 3 = 0, pattern value 1.
        size_t at = TgaPictureIndex(c.header.descriptor, kPatternWidth, kPatternHeight, k);
        values.push_back(c.stored[kPattern[at / kPatternWidth][at % kPatternWidth]]);
    }
    return values;
}

// Plain pixel data: the values one after another.
Bytes Plain(const std::vector<Bytes>& values) {
    Bytes bytes;
    for (const Bytes& value : values) bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

// Packets over the whole image, so they run on from row to row: two or more
// equal values make a run packet, the rest raw packets.
Bytes Packets(const std::vector<Bytes>& values) {
    // Example: the bottom-up pattern is stored as 1 0 2 1 1 0 1 0 0 1 1 1. It becomes raw 1 0 2
    // (header 0x02), run of two 1s (0x81), raw 0 1 (0x01), run of two 0s (0x81) and run of three
    // 1s (0x82). The raw 0 1 crosses from one stored row into the next.
    Bytes bytes;
    size_t i = 0;
    while (i < values.size()) {
        // Counts the value at i itself, so it is at least 1. The limit of 128 is the most a packet
        // header can express.
        size_t same = 1;
        while (i + same < values.size() && values[i + same] == values[i] && same < 128) ++same;
        if (same >= 2) {
            // The top bit marks a run and the low seven bits hold the count minus one, so three
            // equal values give 0x82. The value itself follows once.
            bytes.push_back(uint8_t(0x80 | (same - 1)));
            bytes.insert(bytes.end(), values[i].begin(), values[i].end());
            i += same;
            continue;
        }
        // The value at i differs from its successor or is the last one, so it belongs to the raw
        // packet in any case. The packet grows until two equal neighbours begin, which are left
        // for the next run, or until it holds 128 values. The final value has no neighbour to
        // compare and is simply taken in.
        size_t end = i + 1;
        while (end < values.size() && end - i < 128 && !(end + 1 < values.size() && values[end] == values[end + 1]))
            ++end;
        // With the top bit clear the header means a raw packet, again storing the count minus one:
        // three values give 0x02.
        bytes.push_back(uint8_t(end - i - 1));
        // Leaves i at end, where the outer loop begins the next packet.
        for (; i < end; ++i) bytes.insert(bytes.end(), values[i].begin(), values[i].end());
    }
    return bytes;
}

// Header for a pattern image without a colour map, hence the entry size of 0.
TgaFields With(uint8_t type, uint8_t depth, uint8_t descriptor) {
    return TgaKindFields({"", type, depth, 0, descriptor}, kPatternWidth, kPatternHeight);
}

// Header for a pattern image with a map of three entries. A stored value counts from first, not
// from zero: with first = 10, the value 12 means entry 2; with first = 300, the bytes 0x2E 0x01
// are 302 and also mean entry 2.
TgaFields Mapped(uint8_t type, uint8_t depth, uint8_t descriptor, uint16_t first, uint8_t entrySize) {
    return TgaKindFields({"", type, depth, entrySize, descriptor}, kPatternWidth, kPatternHeight, first, 3);
}

// Overrides the ID and map fields of a copy of the header, which allows combinations that With and
// Mapped do not give, such as a map length with map type 0. The case must supply the matching
// bytes to skip: 4 entries of 24 bits are 12 bytes, and 2 entries of 12 bits, each rounded up to 2
// bytes, are 4.
TgaFields WithIdAndMap(TgaFields h, uint8_t idLength, uint8_t mapType, uint16_t mapLength, uint8_t entrySize) {
    h.idLength = idLength;
    h.colorMapType = mapType;
    h.mapLength = mapLength;
    h.entrySize = entrySize;
    return h;
}

// 16-bit colours: 0x001F is all blue, 0x83E0 all green (bit 15 is not
// alpha), 0x7C01 all red with a touch of blue.
const Bytes kBlue555 = {0x1F, 0x00}, kGreen555 = {0xE0, 0x83}, kRed555 = {0x01, 0x7C};
// Each 5-bit channel is multiplied by 8, so the full value 31 gives 248 and not 255, and the blue
// 1 in 0x7C01 gives 8.
const CColor kBlue248 = Rgba(0, 0, 248), kGreen248 = Rgba(0, 248, 0), kRed248 = Rgba(248, 0, 8);

// Colour-map entries whose pattern values are stored out of order, so the
// first index and the entry number both matter: value 0 -> entry 2,
// 1 -> entry 0, 2 -> entry 1.
const Bytes kMap24 = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23};
// Entries are stored blue, green, red, so 01 02 03 loads as red 3, green 2, blue 1, with full
// alpha.
const CColor kEntry24[3] = {Rgba(0x03, 0x02, 0x01), Rgba(0x13, 0x12, 0x11), Rgba(0x23, 0x22, 0x21)};
const Bytes kMap32 = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24};
// The fourth byte of a 32-bit entry is its alpha.
const CColor kEntry32[3] = {Rgba(0x03, 0x02, 0x01, 0x04), Rgba(0x13, 0x12, 0x11, 0x14), Rgba(0x23, 0x22, 0x21, 0x24)};
const Bytes kMap555 = {0x1F, 0x00, 0xE0, 0x83, 0x01, 0x7C};
// Shared by the 15-bit and 16-bit entry cases: both sizes take two bytes and must decode alike.
const CColor kEntry555[3] = {kBlue248, kGreen248, kRed248};

// clang-format off
const Case kCases[] = {
    {"raw24_bottom_up", With(2, 24, 0x00), {}, {},
     {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
     {Rgba(0x30, 0x20, 0x10), Rgba(0x60, 0x50, 0x40), Rgba(0x90, 0x80, 0x70)}},
    {"raw24_top_down", With(2, 24, 0x20), {}, {},
     {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
     {Rgba(0x30, 0x20, 0x10), Rgba(0x60, 0x50, 0x40), Rgba(0x90, 0x80, 0x70)}},
    {"raw24_right_to_left", With(2, 24, 0x10), {}, {},
     {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
     {Rgba(0x30, 0x20, 0x10), Rgba(0x60, 0x50, 0x40), Rgba(0x90, 0x80, 0x70)}},
    {"raw24_top_down_right_to_left", With(2, 24, 0x30), {}, {},
     {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
     {Rgba(0x30, 0x20, 0x10), Rgba(0x60, 0x50, 0x40), Rgba(0x90, 0x80, 0x70)}},
    {"raw32_alpha8", With(2, 32, 0x08), {}, {},
     {{0x10, 0x20, 0x30, 0x00}, {0x40, 0x50, 0x60, 0x7F}, {0x70, 0x80, 0x90, 0xFF}},
     {Rgba(0x30, 0x20, 0x10, 0x00), Rgba(0x60, 0x50, 0x40, 0x7F), Rgba(0x90, 0x80, 0x70, 0xFF)}},
    {"raw32_top_down_right_to_left", With(2, 32, 0x38), {}, {},
     {{0x10, 0x20, 0x30, 0x00}, {0x40, 0x50, 0x60, 0x7F}, {0x70, 0x80, 0x90, 0xFF}},
     {Rgba(0x30, 0x20, 0x10, 0x00), Rgba(0x60, 0x50, 0x40, 0x7F), Rgba(0x90, 0x80, 0x70, 0xFF)}},
    {"raw16", With(2, 16, 0x00), {}, {}, {kBlue555, kGreen555, kRed555}, {kBlue248, kGreen248, kRed248}},
    {"raw16_alpha1_top_down", With(2, 16, 0x21), {}, {}, {kBlue555, kGreen555, kRed555}, {kBlue248, kGreen248, kRed248}},
    {"raw8_true_colour_is_black", With(2, 8, 0x00), {}, {}, {{0x01}, {0x02}, {0x03}}, {kBlack, kBlack, kBlack}},
    {"grey8", With(3, 8, 0x00), {}, {}, {{0x00}, {0x80}, {0xFF}},
     {Rgba(0, 0, 0), Rgba(0x80, 0x80, 0x80), Rgba(0xFF, 0xFF, 0xFF)}},
    {"grey16_takes_high_byte", With(3, 16, 0x20), {}, {}, {{0x34, 0x12}, {0xFF, 0x00}, {0x00, 0xFF}},
     {Rgba(0x12, 0x12, 0x12), Rgba(0, 0, 0), Rgba(0xFF, 0xFF, 0xFF)}},
    {"grey32_takes_high_byte", With(3, 32, 0x10), {}, {},
     {{0x11, 0x22, 0x33, 0x44}, {0xFF, 0xFF, 0xFF, 0x00}, {0, 0, 0, 0x99}},
     {Rgba(0x44, 0x44, 0x44), Rgba(0, 0, 0), Rgba(0x99, 0x99, 0x99)}},
    {"mapped8_entry24_first10", Mapped(1, 8, 0x00, 10, 24), {}, kMap24, {{12}, {10}, {11}},
     {kEntry24[2], kEntry24[0], kEntry24[1]}},
    {"mapped16_entry32_first300", Mapped(1, 16, 0x28, 300, 32), {}, kMap32,
     {{0x2E, 0x01}, {0x2C, 0x01}, {0x2D, 0x01}}, {kEntry32[2], kEntry32[0], kEntry32[1]}},
    {"mapped8_entry15", Mapped(1, 8, 0x10, 0, 15), {}, kMap555, {{2}, {0}, {1}},
     {kEntry555[2], kEntry555[0], kEntry555[1]}},
    {"mapped8_entry16_first5", Mapped(1, 8, 0x00, 5, 16), {}, kMap555, {{7}, {5}, {6}},
     {kEntry555[2], kEntry555[0], kEntry555[1]}},
    {"mapped24_first256", Mapped(1, 24, 0x00, 256, 24), {}, kMap24,
     {{0x02, 0x01, 0x00}, {0x00, 0x01, 0x00}, {0x01, 0x01, 0x00}}, {kEntry24[2], kEntry24[0], kEntry24[1]}},
    {"mapped32_first1", Mapped(1, 32, 0x20, 1, 24), {}, kMap24,
     {{3, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}}, {kEntry24[2], kEntry24[0], kEntry24[1]}},
    {"mapped_without_map_type_reads_no_entries", WithIdAndMap(With(1, 8, 0x00), 0, 0, 3, 8), {}, {},
     {{0}, {1}, {2}}, {kBlack, kBlack, kBlack}},
    {"true_colour_skips_id_and_map", WithIdAndMap(With(2, 24, 0x00), 5, 1, 4, 24), {9, 9, 9, 9, 9},
     Bytes(12, 0xEE), {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
     {Rgba(0x30, 0x20, 0x10), Rgba(0x60, 0x50, 0x40), Rgba(0x90, 0x80, 0x70)}},
    {"true_colour_skips_unchecked_map", WithIdAndMap(With(2, 24, 0x00), 0, 0, 2, 12), {}, {0xEE, 0xEE, 0xEE, 0xEE},
     {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
     {Rgba(0x30, 0x20, 0x10), Rgba(0x60, 0x50, 0x40), Rgba(0x90, 0x80, 0x70)}},
    {"grey_skips_empty_map_of_any_entry_size", WithIdAndMap(With(3, 8, 0x00), 0, 1, 0, 7), {}, {},
     {{0x00}, {0x80}, {0xFF}}, {Rgba(0, 0, 0), Rgba(0x80, 0x80, 0x80), Rgba(0xFF, 0xFF, 0xFF)}},
    {"rle24_bottom_up", With(10, 24, 0x00), {}, {},
     {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
     {Rgba(0x30, 0x20, 0x10), Rgba(0x60, 0x50, 0x40), Rgba(0x90, 0x80, 0x70)}},
    {"rle32_top_down", With(10, 32, 0x28), {}, {},
     {{0x10, 0x20, 0x30, 0x00}, {0x40, 0x50, 0x60, 0x7F}, {0x70, 0x80, 0x90, 0xFF}},
     {Rgba(0x30, 0x20, 0x10, 0x00), Rgba(0x60, 0x50, 0x40, 0x7F), Rgba(0x90, 0x80, 0x70, 0xFF)}},
    {"rle16_right_to_left", With(10, 16, 0x10), {}, {}, {kBlue555, kGreen555, kRed555}, {kBlue248, kGreen248, kRed248}},
    {"rle_grey8_top_down", With(11, 8, 0x20), {}, {}, {{0x00}, {0x80}, {0xFF}},
     {Rgba(0, 0, 0), Rgba(0x80, 0x80, 0x80), Rgba(0xFF, 0xFF, 0xFF)}},
    {"rle_grey16", With(11, 16, 0x00), {}, {}, {{0x34, 0x12}, {0xFF, 0x00}, {0x00, 0xFF}},
     {Rgba(0x12, 0x12, 0x12), Rgba(0, 0, 0), Rgba(0xFF, 0xFF, 0xFF)}},
    {"rle_mapped8_entry24_first10", Mapped(9, 8, 0x00, 10, 24), {}, kMap24, {{12}, {10}, {11}},
     {kEntry24[2], kEntry24[0], kEntry24[1]}},
    {"rle_mapped16_entry16_first300", Mapped(9, 16, 0x30, 300, 16), {}, kMap555,
     {{0x2E, 0x01}, {0x2C, 0x01}, {0x2D, 0x01}}, {kEntry555[2], kEntry555[0], kEntry555[1]}},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs once for each element of kCases.
class TgaLoad : public ::testing::TestWithParam<Case> {};

TEST_P(TgaLoad, DecodesTheLopsidedF) {
    const Case& c = GetParam();
    std::vector<Bytes> values = StoredOrder(c);
    // Bit 3 of the image type marks run-length data: types 9, 10 and 11 have it, 1, 2 and 3 do
    // not.
    Bytes data = (c.header.imageType & 8) ? Packets(values) : Plain(values);
    TempFile file("image.tga");
    // Bytes after the pixel data (a footer) are never read.
    file.Write(Join({TgaHeaderBytes(c.header), c.id, c.colorMap, data, {'E', 'N', 'D'}}));

    Image image = Load(file);
    // Fatal on purpose: At computes its index from the loaded width, so the loop below needs the
    // right sizes.
    ASSERT_EQ(image.width, kPatternWidth);
    ASSERT_EQ(image.height, kPatternHeight);
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x)
            EXPECT_EQ(image.At(x, y), c.colors[kPattern[y][x]]) << "at x " << x << ", y " << y;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaLoad, ::testing::ValuesIn(kCases), CaseName());

// A 2 x 2 image of four distinct 24-bit pixels P0 P1 P2 P3 in file order.
struct Orientation {
    uint8_t descriptor;
    // Indices into the file order, left to right: {2, 3} means P2 is at the top left and P3 at the
    // top right.
    int top[2];     // the stored pixels that make row 0
    int bottom[2];  // and row 1
};

// The expected places are spelled out in the parameters, so this suite does not depend on
// TgaPictureIndex as TgaLoad does.
class TgaOrientation : public ::testing::TestWithParam<Orientation> {};

TEST_P(TgaOrientation, PlacesTheStoredPixels) {
    const Orientation& o = GetParam();
    const CColor stored[4] = {Rgba(1, 2, 3), Rgba(4, 5, 6), Rgba(7, 8, 9), Rgba(10, 11, 12)};
    // Type and depth keep their defaults, which have to describe raw 24-bit colour for the three
    // bytes per pixel written below.
    TgaFields h;
    h.width = 2;
    h.height = 2;
    h.descriptor = o.descriptor;
    Bytes bytes = TgaHeaderBytes(h);
    // The file order is blue, green, red. Alpha is not stored and must load as the 255 that Rgba
    // supplies.
    for (CColor p : stored) bytes.insert(bytes.end(), {p.b, p.g, p.r});
    TempFile file("orientation.tga");
    file.Write(bytes);

    Image image = Load(file);
    EXPECT_EQ(image.At(0, 0), stored[o.top[0]]);
    EXPECT_EQ(image.At(1, 0), stored[o.top[1]]);
    EXPECT_EQ(image.At(0, 1), stored[o.bottom[0]]);
    EXPECT_EQ(image.At(1, 1), stored[o.bottom[1]]);
}

void PrintTo(const Orientation& o, std::ostream* os) { *os << "descriptor " << int(o.descriptor); }

// Bit 0x20 stores the top row first and bit 0x10 stores each row from right to left. With 0x10
// alone the file starts at the bottom right, so the top row reads P3 P2 and the bottom row P1 P0.
INSTANTIATE_TEST_SUITE_P(Descriptors, TgaOrientation,
                         ::testing::Values(Orientation{0x00, {2, 3}, {0, 1}}, Orientation{0x20, {0, 1}, {2, 3}},
                                           Orientation{0x30, {1, 0}, {3, 2}}, Orientation{0x10, {3, 2}, {1, 0}}),
                         [](const ::testing::TestParamInfo<Orientation>& param) {
                             // The descriptor is printed in decimal, so 0x20 becomes
                             // descriptor_32. Test names may hold only letters, digits and
                             // underscores, and must be unique within the suite.
                             return "descriptor_" + std::to_string(param.param.descriptor);
                         });

// Colour-mapped values that name no entry load as opaque black; nothing past
// the map is read (the sanitizers would see it).
TEST(TgaColorMap, ValuesOutsideTheMapAreOpaqueBlack) {
    TgaFields h;
    h.imageType = 1;
    h.colorMapType = 1;
    // With three entries the valid values are 10, 11 and 12.
    h.firstIndex = 10;
    h.mapLength = 3;
    h.entrySize = 24;
    h.depth = 8;
    h.width = 7;
    h.descriptor = 0x20;
    TempFile file("outside.tga");
    // One row of seven values: 9 and 13 lie just outside the map, 0 and 255 are the extremes of a
    // byte, and 10, 12 and 11 hit entries 0, 2 and 1.
    file.Write(Join({TgaHeaderBytes(h), kMap24, {9, 10, 12, 13, 0, 255, 11}}));

    Image image = Load(file);
    const CColor expected[7] = {kBlack, kEntry24[0], kEntry24[2], kBlack, kBlack, kBlack, kEntry24[1]};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(image.At(x, 0), expected[x]) << "at x " << x;
}

TEST(TgaColorMap, SixteenBitValuesOutsideTheMapAreOpaqueBlack) {
    TgaFields h;
    h.imageType = 9;
    h.colorMapType = 1;
    // The single entry answers to 0xFFFE, so the map ends right at the top of the 16-bit range,
    // where a careless sum or difference would wrap round.
    h.firstIndex = 0xFFFE;
    h.mapLength = 1;
    h.entrySize = 32;
    h.depth = 16;
    h.width = 3;
    h.descriptor = 0x20;
    TempFile file("outside16.tga");
    // After the map entry comes a raw packet of three low-byte-first values: 0xFFFE is the entry,
    // 0xFFFF is one past it, and 0x0000 lies below the first index.
    file.Write(Join({TgaHeaderBytes(h), {1, 2, 3, 4}, {0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00}}));

    Image image = Load(file);
    EXPECT_EQ(image.At(0, 0), Rgba(3, 2, 1, 4));
    EXPECT_EQ(image.At(1, 0), kBlack);
    EXPECT_EQ(image.At(2, 0), kBlack);
}

// The single pixel values the format defines, written out by hand.
struct Single {
    const char* name;
    uint8_t type;
    uint8_t depth;
    Bytes stored;
    CColor color;
};

void PrintTo(const Single& s, std::ostream* os) { *os << s.name; }

// Each file holds one pixel, so orientation plays no part and only the decoding of the value is
// tested.
class TgaPixel : public ::testing::TestWithParam<Single> {};

TEST_P(TgaPixel, Decodes) {
    const Single& s = GetParam();
    TgaFields h;
    h.imageType = s.type;
    h.depth = s.depth;
    TempFile file("pixel.tga");
    file.Write(Join({TgaHeaderBytes(h), s.stored}));
    // The temporary Image lives until the call to At has returned its colour by value, so nothing
    // refers to freed pixels.
    EXPECT_EQ(Load(file).At(0, 0), s.color);
}

// 0x7FFF sets all three 5-bit channels to 31, giving 248 each. 0x8000 sets only bit 15 and must
// still be opaque black. In 16-bit grey, 34 12 is 0x1234, of which the high byte 0x12 is kept.
INSTANTIATE_TEST_SUITE_P(Values, TgaPixel,
                         ::testing::Values(Single{"rgb16_all_bits", 2, 16, {0xFF, 0x7F}, Rgba(248, 248, 248)},
                                           Single{"rgb16_bit15_is_not_alpha", 2, 16, {0x00, 0x80}, kBlack},
                                           Single{
                                               "bgra32", 2, 32, {0x10, 0x20, 0x30, 0x40}, Rgba(0x30, 0x20, 0x10, 0x40)},
                                           Single{"grey16", 3, 16, {0x34, 0x12}, Rgba(0x12, 0x12, 0x12)},
                                           Single{"grey8", 3, 8, {0x80}, Rgba(128, 128, 128)}),
                         CaseName());

// Run-length packets: 82 is a run of three, 01 a raw packet of two.
TEST(TgaRLE, RunAndRawPacketsExpand) {
    TgaFields h;
    h.imageType = 10;
    h.width = 5;
    h.descriptor = 0x20;
    TempFile file("packets.tga");
    // The run carries one pixel for three places, while the raw packet carries its own three bytes
    // for each of its two pixels: 3 + 2 fills the width of 5.
    file.Write(Join({TgaHeaderBytes(h), {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}}));

    Image image = Load(file);
    EXPECT_EQ(image.At(0, 0), Rgba(3, 2, 1));
    EXPECT_EQ(image.At(1, 0), Rgba(3, 2, 1));
    EXPECT_EQ(image.At(2, 0), Rgba(3, 2, 1));
    EXPECT_EQ(image.At(3, 0), Rgba(6, 5, 4));
    EXPECT_EQ(image.At(4, 0), Rgba(9, 8, 7));
}

TEST(TgaRLE, PacketsRunOnIntoTheNextStoredRow) {
    TgaFields h;
    h.imageType = 10;
    h.width = 2;
    h.height = 3;
    // Top row first, so stored rows and picture rows are the same and the expected positions
    // follow the file order.
    h.descriptor = 0x20;
    TempFile file("rows.tga");
    // A run of three over rows 0 and 1, then a raw packet of three over rows 1 and 2.
    file.Write(Join({TgaHeaderBytes(h), {0x82, 1, 1, 1, 0x02, 2, 2, 2, 3, 3, 3, 4, 4, 4}}));

    Image image = Load(file);
    EXPECT_EQ(image.At(0, 0), Rgba(1, 1, 1));
    EXPECT_EQ(image.At(1, 0), Rgba(1, 1, 1));
    // The last pixel of the run, already in the second row. The raw packet has to continue at x =
    // 1 of this row, not at the start of a new one.
    EXPECT_EQ(image.At(0, 1), Rgba(1, 1, 1));
    EXPECT_EQ(image.At(1, 1), Rgba(2, 2, 2));
    EXPECT_EQ(image.At(0, 2), Rgba(3, 3, 3));
    EXPECT_EQ(image.At(1, 2), Rgba(4, 4, 4));
}

TEST(TgaRLE, PacketEndingExactlyAtTheEndCompletesTheImage) {
    TgaFields h;
    h.imageType = 10;
    h.width = 2;
    TempFile file("exact.tga");
    // 0x81 is a run of two, exactly the two pixels of the image, and the file ends with it. A
    // decoder that asked for one more packet header would find no data.
    file.Write(Join({TgaHeaderBytes(h), {0x81, 7, 8, 9}}));

    Image image = Load(file);
    EXPECT_EQ(image.At(0, 0), Rgba(9, 8, 7));
    EXPECT_EQ(image.At(1, 0), Rgba(9, 8, 7));
}

// No pixel data follows these headers: nothing may be read after them.
TEST(TgaEmpty, ZeroWidthOrHeightLoadsAnEmptyArray) {
    struct Empty {
        uint8_t type;
        uint16_t width, height;
    };
    // Covers width zero, height zero and both, for raw and run-length types. The nonzero side has
    // to be reported as stored.
    for (Empty e : {Empty{2, 0, 5}, Empty{2, 5, 0}, Empty{10, 0, 7}, Empty{11, 7, 0}, Empty{9, 0, 0}}) {
        TgaFields h;
        h.imageType = e.type;
        h.width = e.width;
        h.height = e.height;
        // A colour-mapped header needs a map even when there are no pixels: one 24-bit entry,
        // whose three bytes are written below.
        if (e.type == 9) {
            h.colorMapType = 1;
            h.mapLength = 1;
            h.entrySize = 24;
            h.depth = 8;
        }
        TempFile file("empty.tga");
        file.Write(Join({TgaHeaderBytes(h), e.type == 9 ? Bytes{1, 2, 3} : Bytes{}}));
        Image image = Load(file);
        // An empty image is still an array, of length zero, and not a null pointer. No pixel of it
        // may be accessed, so only the pointer and the sizes are checked.
        EXPECT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, e.width) << "type " << int(e.type);
        EXPECT_EQ(image.height, e.height) << "type " << int(e.type);
    }
}

}  // namespace
