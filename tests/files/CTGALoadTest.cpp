#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"

using namespace kit;

namespace {

struct Image {
    std::unique_ptr<CColor[]> pixels;
    int width = -1;
    int height = -1;
    CColor At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Image Load(const TempFile& file) {
    Image image;
    image.pixels.reset(TGA.Load(file.Path(), image.width, image.height));
    return image;
}

// For death tests: loads and drops the image.
void LoadOnly(const TempFile& file) {
    int width = 0;
    int height = 0;
    delete[] TGA.Load(file.Path(), width, height);
}

// Names each parameterised case after its name field.
struct ByName {
    template <typename T>
    std::string operator()(const ::testing::TestParamInfo<T>& param) const {
        return param.param.name;
    }
};

CColor Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return CColor(r, g, b, a); }

const CColor kBlack = Rgba(0, 0, 0);

// A lopsided 'F' of ink (1) on background (0) with one mark (2) at the
// bottom right: any flip, turn or colour swap shows.
const int kPatternWidth = 3;
const int kPatternHeight = 4;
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
    TgaFields header;
    Bytes id;          // image ID
    Bytes colorMap;    // as stored after the ID
    Bytes stored[3];   // stored bytes of pattern values 0, 1, 2
    CColor colors[3];  // the colours they load as
};

// The stored values in file order: the bottom row first unless descriptor bit
// 5 is set, each row left to right unless bit 4 is set.
std::vector<Bytes> StoredOrder(const Case& c) {
    bool topFirst = c.header.descriptor & 0x20;
    bool rightFirst = c.header.descriptor & 0x10;
    std::vector<Bytes> values;
    for (int s = 0; s < kPatternHeight; ++s)
        for (int t = 0; t < kPatternWidth; ++t) {
            int y = topFirst ? s : kPatternHeight - 1 - s;
            int x = rightFirst ? kPatternWidth - 1 - t : t;
            values.push_back(c.stored[kPattern[y][x]]);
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
    Bytes bytes;
    size_t i = 0;
    while (i < values.size()) {
        size_t same = 1;
        while (i + same < values.size() && values[i + same] == values[i] && same < 128) ++same;
        if (same >= 2) {
            bytes.push_back(uint8_t(0x80 | (same - 1)));
            bytes.insert(bytes.end(), values[i].begin(), values[i].end());
            i += same;
            continue;
        }
        size_t end = i + 1;
        while (end < values.size() && end - i < 128 && !(end + 1 < values.size() && values[end] == values[end + 1]))
            ++end;
        bytes.push_back(uint8_t(end - i - 1));
        for (; i < end; ++i) bytes.insert(bytes.end(), values[i].begin(), values[i].end());
    }
    return bytes;
}

TgaFields With(uint8_t type, uint8_t depth, uint8_t descriptor) {
    TgaFields h;
    h.imageType = type;
    h.depth = depth;
    h.descriptor = descriptor;
    h.width = kPatternWidth;
    h.height = kPatternHeight;
    return h;
}

TgaFields Mapped(uint8_t type, uint8_t depth, uint8_t descriptor, uint16_t first, uint8_t entrySize) {
    TgaFields h = With(type, depth, descriptor);
    h.colorMapType = 1;
    h.firstIndex = first;
    h.mapLength = 3;
    h.entrySize = entrySize;
    return h;
}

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
const CColor kBlue248 = Rgba(0, 0, 248), kGreen248 = Rgba(0, 248, 0), kRed248 = Rgba(248, 0, 8);

// Colour-map entries whose pattern values are stored out of order, so the
// first index and the entry number both matter: value 0 -> entry 2,
// 1 -> entry 0, 2 -> entry 1.
const Bytes kMap24 = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23};
const CColor kEntry24[3] = {Rgba(0x03, 0x02, 0x01), Rgba(0x13, 0x12, 0x11), Rgba(0x23, 0x22, 0x21)};
const Bytes kMap32 = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24};
const CColor kEntry32[3] = {Rgba(0x03, 0x02, 0x01, 0x04), Rgba(0x13, 0x12, 0x11, 0x14), Rgba(0x23, 0x22, 0x21, 0x24)};
const Bytes kMap555 = {0x1F, 0x00, 0xE0, 0x83, 0x01, 0x7C};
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

class TgaLoad : public ::testing::TestWithParam<Case> {};

TEST_P(TgaLoad, DecodesTheLopsidedF) {
    const Case& c = GetParam();
    std::vector<Bytes> values = StoredOrder(c);
    Bytes data = (c.header.imageType & 8) ? Packets(values) : Plain(values);
    TempFile file("image.tga");
    // Bytes after the pixel data (a footer) are never read.
    file.Write(Join({TgaHeaderBytes(c.header), c.id, c.colorMap, data, {'E', 'N', 'D'}}));

    Image image = Load(file);
    ASSERT_EQ(image.width, kPatternWidth);
    ASSERT_EQ(image.height, kPatternHeight);
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x)
            EXPECT_EQ(image.At(x, y), c.colors[kPattern[y][x]]) << "at x " << x << ", y " << y;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaLoad, ::testing::ValuesIn(kCases), ByName());

// A 2 x 2 image of four distinct 24-bit pixels P0 P1 P2 P3 in file order.
struct Orientation {
    uint8_t descriptor;
    int top[2];     // the stored pixels that make row 0
    int bottom[2];  // and row 1
};

class TgaOrientation : public ::testing::TestWithParam<Orientation> {};

TEST_P(TgaOrientation, PlacesTheStoredPixels) {
    const Orientation& o = GetParam();
    const CColor stored[4] = {Rgba(1, 2, 3), Rgba(4, 5, 6), Rgba(7, 8, 9), Rgba(10, 11, 12)};
    TgaFields h;
    h.width = 2;
    h.height = 2;
    h.descriptor = o.descriptor;
    Bytes bytes = TgaHeaderBytes(h);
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

INSTANTIATE_TEST_SUITE_P(Descriptors, TgaOrientation,
                         ::testing::Values(Orientation{0x00, {2, 3}, {0, 1}}, Orientation{0x20, {0, 1}, {2, 3}},
                                           Orientation{0x30, {1, 0}, {3, 2}}, Orientation{0x10, {3, 2}, {1, 0}}),
                         [](const ::testing::TestParamInfo<Orientation>& param) {
                             return "descriptor_" + std::to_string(param.param.descriptor);
                         });

// Colour-mapped values that name no entry load as opaque black; nothing past
// the map is read (the sanitizers would see it).
TEST(TgaColorMap, ValuesOutsideTheMapAreOpaqueBlack) {
    TgaFields h;
    h.imageType = 1;
    h.colorMapType = 1;
    h.firstIndex = 10;
    h.mapLength = 3;
    h.entrySize = 24;
    h.depth = 8;
    h.width = 7;
    h.descriptor = 0x20;
    TempFile file("outside.tga");
    file.Write(Join({TgaHeaderBytes(h), kMap24, {9, 10, 12, 13, 0, 255, 11}}));

    Image image = Load(file);
    const CColor expected[7] = {kBlack, kEntry24[0], kEntry24[2], kBlack, kBlack, kBlack, kEntry24[1]};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(image.At(x, 0), expected[x]) << "at x " << x;
}

TEST(TgaColorMap, SixteenBitValuesOutsideTheMapAreOpaqueBlack) {
    TgaFields h;
    h.imageType = 9;
    h.colorMapType = 1;
    h.firstIndex = 0xFFFE;
    h.mapLength = 1;
    h.entrySize = 32;
    h.depth = 16;
    h.width = 3;
    h.descriptor = 0x20;
    TempFile file("outside16.tga");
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

class TgaPixel : public ::testing::TestWithParam<Single> {};

TEST_P(TgaPixel, Decodes) {
    const Single& s = GetParam();
    TgaFields h;
    h.imageType = s.type;
    h.depth = s.depth;
    TempFile file("pixel.tga");
    file.Write(Join({TgaHeaderBytes(h), s.stored}));
    EXPECT_EQ(Load(file).At(0, 0), s.color);
}

INSTANTIATE_TEST_SUITE_P(Values, TgaPixel,
                         ::testing::Values(Single{"rgb16_all_bits", 2, 16, {0xFF, 0x7F}, Rgba(248, 248, 248)},
                                           Single{"rgb16_bit15_is_not_alpha", 2, 16, {0x00, 0x80}, kBlack},
                                           Single{
                                               "bgra32", 2, 32, {0x10, 0x20, 0x30, 0x40}, Rgba(0x30, 0x20, 0x10, 0x40)},
                                           Single{"grey16", 3, 16, {0x34, 0x12}, Rgba(0x12, 0x12, 0x12)},
                                           Single{"grey8", 3, 8, {0x80}, Rgba(128, 128, 128)}),
                         ByName());

// Run-length packets: 82 is a run of three, 01 a raw packet of two.
TEST(TgaRLE, RunAndRawPacketsExpand) {
    TgaFields h;
    h.imageType = 10;
    h.width = 5;
    h.descriptor = 0x20;
    TempFile file("packets.tga");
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
    h.descriptor = 0x20;
    TempFile file("rows.tga");
    // A run of three over rows 0 and 1, then a raw packet of three over rows 1 and 2.
    file.Write(Join({TgaHeaderBytes(h), {0x82, 1, 1, 1, 0x02, 2, 2, 2, 3, 3, 3, 4, 4, 4}}));

    Image image = Load(file);
    EXPECT_EQ(image.At(0, 0), Rgba(1, 1, 1));
    EXPECT_EQ(image.At(1, 0), Rgba(1, 1, 1));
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
    file.Write(Join({TgaHeaderBytes(h), {0x81, 7, 8, 9}}));

    Image image = Load(file);
    EXPECT_EQ(image.At(0, 0), Rgba(9, 8, 7));
    EXPECT_EQ(image.At(1, 0), Rgba(9, 8, 7));
}

// Packets that would run past the end of a 2 x 1 image.
struct Overrun {
    const char* name;
    Bytes packets;
};

void PrintTo(const Overrun& o, std::ostream* os) { *os << o.name; }

class TgaOverrun : public ::testing::TestWithParam<Overrun> {};

TEST_P(TgaOverrun, IsWrongFormatAndClosesTheFile) {
    TgaFields h;
    h.imageType = 10;
    h.width = 2;
    TempFile file("overrun.tga");
    file.Write(Join({TgaHeaderBytes(h), GetParam().packets}));
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(LoadOnly(file), "TGA " + std::string(file.Path()) + " : Wrong format");
}

INSTANTIATE_TEST_SUITE_P(Packets, TgaOverrun,
                         ::testing::Values(Overrun{"run_of_three", {0x82, 1, 2, 3}}, Overrun{"raw_of_three", {0x02}},
                                           Overrun{"second_packet", {0x80, 1, 2, 3, 0x81, 4, 5, 6}}),
                         ByName());

// No pixel data follows these headers: nothing may be read after them.
TEST(TgaEmpty, ZeroWidthOrHeightLoadsAnEmptyArray) {
    struct Empty {
        uint8_t type;
        uint16_t width, height;
    };
    for (Empty e : {Empty{2, 0, 5}, Empty{2, 5, 0}, Empty{10, 0, 7}, Empty{11, 7, 0}, Empty{9, 0, 0}}) {
        TgaFields h;
        h.imageType = e.type;
        h.width = e.width;
        h.height = e.height;
        if (e.type == 9) {
            h.colorMapType = 1;
            h.mapLength = 1;
            h.entrySize = 24;
            h.depth = 8;
        }
        TempFile file("empty.tga");
        file.Write(Join({TgaHeaderBytes(h), e.type == 9 ? Bytes{1, 2, 3} : Bytes{}}));
        Image image = Load(file);
        EXPECT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, e.width) << "type " << int(e.type);
        EXPECT_EQ(image.height, e.height) << "type " << int(e.type);
    }
}

// A header that breaks one rule; everything else about it is valid.
struct Broken {
    const char* name;
    Bytes bytes;
};

Bytes Broke(size_t offset, uint8_t value, TgaFields h = TgaFields()) {
    Bytes bytes = Join({TgaHeaderBytes(h), Bytes(64, 0)});
    bytes[offset] = value;
    return bytes;
}

TgaFields MappedOne() {
    TgaFields h;
    h.imageType = 1;
    h.colorMapType = 1;
    h.mapLength = 1;
    h.entrySize = 24;
    h.depth = 8;
    return h;
}

void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }

class TgaHeaderRule : public ::testing::TestWithParam<Broken> {};

TEST_P(TgaHeaderRule, IsWrongFormatAndClosesTheFile) {
    TempFile file("broken.tga");
    file.Write(GetParam().bytes);
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(LoadOnly(file), "TGA " + std::string(file.Path()) + " : Wrong format");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TgaHeaderRule,
    ::testing::Values(Broken{"map_type_2", Broke(1, 2)}, Broken{"type_0", Broke(2, 0)}, Broken{"type_4", Broke(2, 4)},
                      Broken{"type_8", Broke(2, 8)}, Broken{"type_32", Broke(2, 32)}, Broken{"type_33", Broke(2, 33)},
                      Broken{"entry_size_8", Broke(7, 8, MappedOne())},
                      Broken{"entry_size_0", Broke(7, 0, MappedOne())}, Broken{"depth_15", Broke(16, 15)},
                      Broken{"depth_0", Broke(16, 0)}, Broken{"depth_7", Broke(16, 7)},
                      Broken{"descriptor_0x40", Broke(17, 0x40)}, Broken{"descriptor_0x80", Broke(17, 0x80)},
                      Broken{"descriptor_0x04", Broke(17, 0x04)}, Broken{"descriptor_0x0F", Broke(17, 0x0F)},
                      Broken{"mapped_length_0", Broke(5, 0, MappedOne())},
                      // Each rule is checked as soon as its bytes are in, before
                      // a short file could fail a later read.
                      Broken{"map_type_2_in_two_bytes", {0, 2}}, Broken{"type_0_in_three_bytes", {0, 0, 0}},
                      Broken{"depth_15_before_the_descriptor",
                             Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 15}}),
    ByName());

// Files that end too soon; seeking past the end is not itself a failure.
struct Short {
    const char* name;
    Bytes bytes;
};

TgaFields Sized(uint8_t type, uint16_t width, uint16_t height) {
    TgaFields h;
    h.imageType = type;
    h.width = width;
    h.height = height;
    return h;
}

Bytes Prefix(Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

void PrintTo(const Short& s, std::ostream* os) { *os << s.name; }

class TgaTruncated : public ::testing::TestWithParam<Short> {};

TEST_P(TgaTruncated, IsAReadErrorAndClosesTheFile) {
    TempFile file("short.tga");
    file.Write(GetParam().bytes);
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(LoadOnly(file), std::string(file.Path()) + " : Error while reading file");
}

INSTANTIATE_TEST_SUITE_P(
    Files, TgaTruncated,
    ::testing::Values(Short{"empty", {}}, Short{"inside_the_header", Prefix(TgaHeaderBytes(TgaFields()), 10)},
                      Short{"inside_the_image_id",
                            Join({TgaHeaderBytes(WithIdAndMap(TgaFields(), 20, 0, 0, 0)), {1, 2, 3}})},
                      Short{"inside_the_colour_map", Join({TgaHeaderBytes(MappedOne()), {1, 2}})},
                      Short{"inside_the_pixels", Join({TgaHeaderBytes(Sized(2, 2, 2)), Bytes(11, 0)})},
                      Short{"pixels_after_a_long_map_skip",
                            Join({TgaHeaderBytes(WithIdAndMap(Sized(2, 1, 1), 0, 1, 100, 24)), Bytes(100, 0)})},
                      Short{"before_a_packet", Join({TgaHeaderBytes(Sized(10, 2, 1)), {0x80, 1, 2, 3}})},
                      Short{"inside_a_raw_packet", Join({TgaHeaderBytes(Sized(10, 2, 1)), {0x01, 1, 2, 3, 4}})},
                      Short{"inside_a_run_value", Join({TgaHeaderBytes(Sized(10, 2, 1)), {0x81, 1, 2}})}),
    ByName());

TEST(TgaMissing, IsAnOpenErrorWithoutThePrefix) {
    TempFile missing("missing.tga");
    EXPECT_EXITS_WITH_LINE(LoadOnly(missing), std::string(missing.Path()) + " : Error while opening file");
}

// Memory stays bounded by what the file holds: under a limit far below what
// the header claims, the load still fails on the missing bytes.
struct Claimed {
    const char* name;
    Bytes bytes;
};

void PrintTo(const Claimed& c, std::ostream* os) { *os << c.name; }

class TgaClaimsTooMuch : public ::testing::TestWithParam<Claimed> {};

TEST_P(TgaClaimsTooMuch, FailsOnTheMissingBytesWithLittleMemory) {
    if (AddressSanitizerBuild() || ThreadSanitizerBuild())
        GTEST_SKIP() << "an address-space limit starves the sanitizer's runtime";
    TempFile file("huge.tga");
    file.Write(GetParam().bytes);
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            LimitAddressSpace(64u << 20);
            LoadOnly(file);
        },
        std::string(file.Path()) + " : Error while reading file");
}

// 65535 x 65535 pixels, with a colour map of mapLength 32-bit entries.
TgaFields Largest(uint8_t type, uint8_t depth, uint16_t mapLength = 0) {
    TgaFields h = Sized(type, 65535, 65535);
    h.depth = depth;
    h.colorMapType = mapLength ? 1 : 0;
    h.mapLength = mapLength;
    h.entrySize = 32;
    return h;
}

// The header and its whole colour map, and no pixel data.
Bytes Claim(const TgaFields& h) { return Join({TgaHeaderBytes(h), Bytes(size_t(h.mapLength) * 4, 0)}); }

// The run-length files hold one packet, so the raw data has begun.
INSTANTIATE_TEST_SUITE_P(Files, TgaClaimsTooMuch,
                         ::testing::Values(Claimed{"raw32", Claim(Largest(2, 32))},
                                           Claimed{"rle32", Join({Claim(Largest(10, 32)), {0x80, 1, 2, 3, 4}})},
                                           Claimed{"grey8", Claim(Largest(3, 8))},
                                           Claimed{"mapped16", Claim(Largest(1, 16, 1))},
                                           Claimed{"rle_mapped8", Join({Claim(Largest(9, 8, 1)), {0x00, 0x00}})},
                                           Claimed{"largest_map_cut_short", TgaHeaderBytes(Largest(1, 16, 65535))}),
                         ByName());

// A valid image that does not fit: a run-length file of a few megabytes that
// expands to 16384 x 16384 grey pixels (256 MiB raw, 1 GiB as an array).
Bytes LargeGreyRLE() {
    TgaFields h = Sized(11, 16384, 16384);
    h.depth = 8;
    Bytes bytes = TgaHeaderBytes(h);
    for (size_t k = 0; k < (size_t(16384) * 16384) / 128; ++k) bytes.insert(bytes.end(), {0xFF, 0x80});
    return bytes;
}

struct Room {
    const char* name;
    uint64_t bytes;
};

void PrintTo(const Room& r, std::ostream* os) { *os << r.name; }

class TgaTooLarge : public ::testing::TestWithParam<Room> {};

TEST_P(TgaTooLarge, RunLengthImageReportsImageTooLarge) {
    if (AddressSanitizerBuild() || ThreadSanitizerBuild())
        GTEST_SKIP() << "an address-space limit starves the sanitizer's runtime";
    TempFile file("large.tga");
    file.Write(LargeGreyRLE());
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            LimitAddressSpace(GetParam().bytes);
            LoadOnly(file);
        },
        "TGA " + std::string(file.Path()) + " : Image too large");
}

INSTANTIATE_TEST_SUITE_P(Limits, TgaTooLarge,
                         ::testing::Values(Room{"no_room_for_the_raw_data", uint64_t(128) << 20},
                                           Room{"no_room_for_the_array", uint64_t(640) << 20}),
                         ByName());

TEST(TgaTooLarge, UncompressedImageReportsImageTooLarge) {
    if (AddressSanitizerBuild() || ThreadSanitizerBuild())
        GTEST_SKIP() << "an address-space limit starves the sanitizer's runtime";
    TempFile file("large.tga");
    TgaFields h = Sized(3, 16384, 16384);
    h.depth = 8;
    file.Write(TgaHeaderBytes(h));
    // The pixel data is a hole: the file holds its 256 MiB without the disk space.
    int fd = open(file.Path(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 18 + off_t(16384) * 16384), 0);
    close(fd);
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            LimitAddressSpace(uint64_t(128) << 20);
            LoadOnly(file);
        },
        "TGA " + std::string(file.Path()) + " : Image too large");
}

}  // namespace
