// The reader on good files: one lopsided picture written every way a TGA or
// PNG file can hold it reads back to the same pixels, from a path and from
// memory; the format is told by the contents, not the name; JPEG files that
// libjpeg wrote read to the pixels that libjpeg decodes them to, within the
// rounding of two decoders.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "images/ReadImage.h"
#include "images/WritePng.h"
#include "tests/support/PngFiles.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

// The picture: a red F on blue, a green corner at the top left and a
// half-transparent white pixel on the right, 7 x 5, so that a flip, a
// transposition or a red/blue swap cannot pass. Each character is an index
// into the picture's four colours.
const int kWidth = 7;
const int kHeight = 5;
const char* const kRows[kHeight] = {"GBBBBBB", "BRRRRBB", "BRBBBBW", "BRRRBBB", "BRBBBBB"};
const std::string kIndices = "BRGW";

int IndexAt(int x, int y) { return int(kIndices.find(kRows[y][x])); }

// What each index stands for in a colour picture, in a picture without
// alpha, and as grey levels.
const CColor kColors[] = {CColor(0, 0, 255, 255), CColor(255, 0, 0, 255), CColor(0, 255, 0, 255),
                          CColor(255, 255, 255, 128)};
const uint8_t kGrey[] = {0x30, 0x90, 0xD0, 0xFF};

CColor Colored(int index) { return kColors[index]; }
CColor Opaque(int index) {
    CColor color = kColors[index];
    color.a = 255;
    return color;
}
CColor Grey(int index) { return CColor(kGrey[index], kGrey[index], kGrey[index], 255); }
CColor GreyWithAlpha(int index) { return CColor(kGrey[index], kGrey[index], kGrey[index], kColors[index].a); }
// One bit: the F white, the rest black.
CColor Mask(int index) { return index == 1 ? CColor(255, 255, 255, 255) : CColor(0, 0, 0, 255); }
// Two and four bits: levels 0 to 3 of 3, and 0, 5, 10, 15 of 15: each index
// a third of the way up from the one before.
CColor Level(int index) { return CColor(uint8_t(index * 85), uint8_t(index * 85), uint8_t(index * 85), 255); }
// A colour key (tRNS) on blue: blue becomes transparent, its colour kept.
CColor KeyedBlue(int index) {
    CColor color = Opaque(index);
    if (index == 0) color.a = 0;
    return color;
}
CColor KeyedGrey(int index) {
    CColor color = Grey(index);
    if (index == 0) color.a = 0;
    return color;
}

std::vector<CColor> Pixels(CColor (*of)(int)) {
    std::vector<CColor> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(of(IndexAt(x, y)));
    return pixels;
}

// The picture's samples for a PNG of the colour type and depth, each index
// through sample(index, channel).
PngPicture Samples(uint8_t colorType, uint8_t depth, const std::function<uint16_t(int, int)>& sample) {
    PngPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.colorType = colorType;
    picture.depth = depth;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < ChannelsOf(colorType); ++c) picture.samples.push_back(sample(IndexAt(x, y), c));
    return picture;
}

uint16_t Channel(CColor color, int c) {
    const uint8_t channels[] = {color.r, color.g, color.b, color.a};
    return channels[c];
}

// 16-bit samples whose low byte differs from the high one: the reader keeps the high byte.
uint16_t Wide(uint8_t value) { return uint16_t(value << 8 | (value ^ 0x5A)); }

PngPicture Rgba8() {
    return Samples(6, 8, [](int i, int c) { return Channel(kColors[i], c); });
}
PngPicture Rgb8() {
    return Samples(2, 8, [](int i, int c) { return Channel(kColors[i], c); });
}
PngPicture Rgba16() {
    return Samples(6, 16, [](int i, int c) { return Wide(uint8_t(Channel(kColors[i], c))); });
}
PngPicture Rgb16() {
    return Samples(2, 16, [](int i, int c) { return Wide(uint8_t(Channel(kColors[i], c))); });
}
PngPicture Grey8() {
    return Samples(0, 8, [](int i, int) { return uint16_t(kGrey[i]); });
}
PngPicture Grey16() {
    return Samples(0, 16, [](int i, int) { return Wide(kGrey[i]); });
}
PngPicture GreyAlpha8() {
    return Samples(4, 8, [](int i, int c) { return uint16_t(c == 0 ? kGrey[i] : kColors[i].a); });
}
PngPicture GreyAlpha16() {
    return Samples(4, 16, [](int i, int c) { return Wide(c == 0 ? kGrey[i] : kColors[i].a); });
}
PngPicture Indexed(uint8_t depth) {
    return Samples(3, depth, [](int i, int) { return uint16_t(i); });
}
PngPicture Grey1() {
    return Samples(0, 1, [](int i, int) { return uint16_t(i == 1 ? 1 : 0); });
}
PngPicture GreyN(uint8_t depth) {
    return Samples(0, depth, [depth](int i, int) { return uint16_t(i * (depth == 4 ? 5 : 1)); });
}

// The palette of the four colours and tRNS with their alphas.
PngLayout WithPalette() {
    PngLayout layout;
    layout.palette = Bytes(3 * std::size(kColors));
    layout.transparency = Bytes(std::size(kColors));
    for (size_t k = 0; k < std::size(kColors); ++k) {
        layout.palette[3 * k] = kColors[k].r;
        layout.palette[3 * k + 1] = kColors[k].g;
        layout.palette[3 * k + 2] = kColors[k].b;
        layout.transparency[k] = kColors[k].a;
    }
    return layout;
}

PngLayout Filters(std::vector<uint8_t> filters, bool interlaced = false) {
    PngLayout layout;
    layout.filters = std::move(filters);
    layout.interlaced = interlaced;
    return layout;
}

// A colour key: tRNS holds one sample value per channel, 16 bits each.
PngLayout Key(Bytes key) {
    PngLayout layout;
    layout.transparency = std::move(key);
    return layout;
}

// The picture as a top-down 32-bit TGA (descriptor: 8 alpha bits, top row
// first) and a bottom-up 24-bit one.
Bytes Tga32() {
    TgaFields h;
    h.width = kWidth;
    h.height = kHeight;
    h.depth = 32;
    h.descriptor = 0x28;
    Bytes bytes = TgaHeaderBytes(h);
    for (const CColor& color : Pixels(Colored)) PutColor(bytes, color);
    return bytes;
}

Bytes Tga24BottomUp() {
    TgaFields h;
    h.width = kWidth;
    h.height = kHeight;
    Bytes bytes = TgaHeaderBytes(h);
    const std::vector<CColor> pixels = Pixels(Opaque);
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const CColor& color = pixels[size_t(y * kWidth + x)];
            bytes.insert(bytes.end(), {color.b, color.g, color.r});
        }
    return bytes;
}

// The picture as WritePng writes it.
Bytes Written(CColor (*of)(int)) {
    TempFile file("written.png");
    const std::vector<CColor> pixels = Pixels(of);
    EXPECT_EQ(earth::WritePng(file.Path(), kWidth, kHeight, pixels.data()).error, "");
    return file.Read();
}

struct Encoding {
    const char* name;
    std::function<Bytes()> bytes;
    CColor (*pixel)(int);  // what each index reads as
};

void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }

const Encoding kEncodings[] = {
    {"tga_32_top_down", Tga32, Colored},
    {"tga_24_bottom_up", Tga24BottomUp, Opaque},
    {"png_written_rgba", [] { return Written(Colored); }, Colored},
    {"png_written_rgb", [] { return Written(Opaque); }, Opaque},
    {"png_rgba8_every_filter",
     [] {
         return PngFile(Rgba8(), Filters({0, 1, 2, 3, 4}));
     },
     Colored},
    {"png_rgb8_paeth", [] { return PngFile(Rgb8(), Filters({4})); }, Opaque},
    {"png_rgba16_average", [] { return PngFile(Rgba16(), Filters({3})); }, Colored},
    {"png_rgb16_sub_up",
     [] {
         return PngFile(Rgb16(), Filters({1, 2}));
     },
     Opaque},
    {"png_grey8", [] { return PngFile(Grey8()); }, Grey},
    {"png_grey16_paeth", [] { return PngFile(Grey16(), Filters({4})); }, Grey},
    {"png_grey_alpha8_every_filter",
     [] {
         return PngFile(GreyAlpha8(), Filters({4, 3, 2, 1, 0}));
     },
     GreyWithAlpha},
    {"png_grey_alpha16", [] { return PngFile(GreyAlpha16()); }, GreyWithAlpha},
    {"png_grey1",
     [] {
         return PngFile(Grey1(), Filters({1, 2}));
     },
     Mask},
    {"png_grey2", [] { return PngFile(GreyN(2)); }, Level},
    {"png_grey4_paeth", [] { return PngFile(GreyN(4), Filters({4})); }, Level},
    {"png_palette8_alpha", [] { return PngFile(Indexed(8), WithPalette()); }, Colored},
    {"png_palette4_alpha", [] { return PngFile(Indexed(4), WithPalette()); }, Colored},
    {"png_palette2_alpha", [] { return PngFile(Indexed(2), WithPalette()); }, Colored},
    {"png_rgb8_key_blue",
     [] {
         return PngFile(Rgb8(), Key({0, 0, 0, 0, 0, 255}));
     },
     KeyedBlue},
    {"png_grey8_key",
     [] {
         return PngFile(Grey8(), Key({0, kGrey[0]}));
     },
     KeyedGrey},
    {"png_rgba8_interlaced_every_filter",
     [] {
         return PngFile(Rgba8(), Filters({0, 1, 2, 3, 4}, true));
     },
     Colored},
    {"png_palette2_interlaced",
     [] {
         PngLayout layout = WithPalette();
         layout.interlaced = true;
         return PngFile(Indexed(2), layout);
     },
     Colored},
    // An IDAT chunk of no bytes first, as the format allows.
    {"png_empty_first_idat",
     [] {
         PngLayout layout;
         layout.ancillary = PngChunk("IDAT", {});
         return PngFile(Rgba8(), layout);
     },
     Colored},
    // The zlib stream over IDAT chunks of 5 bytes, behind a text chunk.
    {"png_split_idat_after_text",
     [] {
         PngLayout layout;
         layout.idatSize = 5;
         layout.ancillary = PngChunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'F'});
         return PngFile(Rgba8(), layout);
     },
     Colored},
};

// From a path or from memory.
enum class Source { path, memory };

earth::ImageRead Read(Source source, const Bytes& bytes, const std::string& fileName) {
    if (source == Source::memory) return earth::ReadImageMemory(bytes.data(), bytes.size(), "picture in memory");
    TempFile file(fileName);
    file.Write(bytes);
    return earth::ReadImage(file.Path());
}

std::vector<CColor> PixelsOf(const earth::Image& image) {
    return std::vector<CColor>(image.pixels.get(), image.pixels.get() + image.PixelCount());
}

class EveryEncoding : public ::testing::TestWithParam<std::tuple<Encoding, Source>> {};

TEST_P(EveryEncoding, ReadsToThePicture) {
    const Encoding& encoding = std::get<0>(GetParam());
    earth::ImageRead read = Read(std::get<1>(GetParam()), encoding.bytes(), "picture");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.image.width, kWidth);
    EXPECT_EQ(read.image.height, kHeight);
    EXPECT_EQ(PixelsOf(read.image), Pixels(encoding.pixel));
}

INSTANTIATE_TEST_SUITE_P(Files, EveryEncoding,
                         ::testing::Combine(::testing::ValuesIn(kEncodings),
                                            ::testing::Values(Source::path, Source::memory)),
                         [](const ::testing::TestParamInfo<std::tuple<Encoding, Source>>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) == Source::path ? "_path" : "_memory");
                         });

// The name of a file says nothing of its format.
TEST(FormatByContents, PngNamedTgaAndTgaNamedPng) {
    earth::ImageRead png = Read(Source::path, PngFile(Rgba8()), "picture.tga");
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(PixelsOf(png.image), Pixels(Colored));
    earth::ImageRead tga = Read(Source::path, Tga32(), "picture.png");
    ASSERT_EQ(tga.error, "");
    EXPECT_EQ(PixelsOf(tga.image), Pixels(Colored));
}

// --- JPEG: files that libjpeg wrote, against what libjpeg decodes them to ---

const std::string kFixtures = EARTH_IMAGE_FIXTURES;

struct JpegFixture {
    const char* name;
    int width;
    int height;
};

void PrintTo(const JpegFixture& f, std::ostream* os) { *os << f.name; }

// A fixture's name as a test's.
std::string Identifier(std::string name) {
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// stb and libjpeg round their inverse DCT, their upsampling of colour and
// their conversion to RGB differently: on these files by 3 at most.
const int kDecoderTolerance = 3;

class JpegFromLibjpeg : public ::testing::TestWithParam<JpegFixture> {};

TEST_P(JpegFromLibjpeg, ReadsToLibjpegsPixelsWithinRounding) {
    const JpegFixture& f = GetParam();
    earth::ImageRead read = earth::ReadImage((kFixtures + "/" + f.name + ".jpg").c_str());
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.image.width, f.width);
    ASSERT_EQ(read.image.height, f.height);
    const Bytes expected = ReadBytes(kFixtures + "/" + f.name + ".rgb");
    ASSERT_EQ(expected.size(), read.image.PixelCount() * 3);
    int worst = 0;
    for (size_t k = 0; k < read.image.PixelCount(); ++k) {
        const CColor got = read.image.pixels[k];
        EXPECT_EQ(got.a, 255) << "pixel " << k;
        const uint8_t channels[] = {got.r, got.g, got.b};
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(channels[c]) - int(expected[3 * k + size_t(c)])));
    }
    EXPECT_LE(worst, kDecoderTolerance);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegFromLibjpeg,
                         ::testing::Values(JpegFixture{"lopsided-444", 48, 32}, JpegFixture{"lopsided-420", 48, 32},
                                           JpegFixture{"lopsided-progressive", 48, 32},
                                           JpegFixture{"lopsided-grey", 48, 32}, JpegFixture{"lopsided-odd", 45, 29},
                                           JpegFixture{"photo", 64, 32}),
                         [](const ::testing::TestParamInfo<JpegFixture>& param) {
                             return Identifier(param.param.name);
                         });

// The centre of each flat block of the lopsided files is near the colour it
// was written in (JPEG's loss), which neither decoder's reading can vouch
// for alone.
class JpegFlatBlocks : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegFlatBlocks, KeepTheirColours) {
    earth::ImageRead read = earth::ReadImage((kFixtures + "/" + GetParam() + ".jpg").c_str());
    ASSERT_EQ(read.error, "");
    const CColor blocks[2][3] = {{CColor(255, 0, 0, 255), CColor(0, 255, 0, 255), CColor(0, 0, 255, 255)},
                                 {CColor(255, 255, 255, 255), CColor(0, 0, 0, 255), CColor(255, 255, 0, 255)}};
    const bool grey = std::string(GetParam()).find("grey") != std::string::npos;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            CColor want = blocks[row][column];
            if (grey) {
                // JFIF's luma: 0.299 R + 0.587 G + 0.114 B.
                int level = int(0.299 * want.r + 0.587 * want.g + 0.114 * want.b + 0.5);
                want = CColor(uint8_t(level), uint8_t(level), uint8_t(level), 255);
            }
            const CColor got = read.image.At(16 * column + 8, 16 * row + 8);
            SCOPED_TRACE("block " + std::to_string(row) + "," + std::to_string(column));
            EXPECT_NEAR(got.r, want.r, 12);
            EXPECT_NEAR(got.g, want.g, 12);
            EXPECT_NEAR(got.b, want.b, 12);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegFlatBlocks,
                         ::testing::Values("lopsided-444", "lopsided-420", "lopsided-progressive", "lopsided-grey"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return Identifier(param.param); });

// The decoder runs the same scalar code everywhere: the photo reads to the
// very pixels it read to on x86-64 when the fixture was made (red, green,
// blue, alpha), on every machine that runs this, cross builds included.
TEST(JpegEverywhere, SamePixelsOnEveryMachine) {
    earth::ImageRead read = earth::ReadImage((kFixtures + "/photo.jpg").c_str());
    ASSERT_EQ(read.error, "");
    Bytes samples(read.image.PixelCount() * 4);
    for (size_t k = 0; k < read.image.PixelCount(); ++k) {
        const CColor c = read.image.pixels[k];
        samples[4 * k] = c.r;
        samples[4 * k + 1] = c.g;
        samples[4 * k + 2] = c.b;
        samples[4 * k + 3] = c.a;
    }
    if (samples == ReadBytes(kFixtures + "/photo-read.rgba")) return;
    const std::string kept = TempDirectory() + "/photo-read.rgba";
    WriteFile(kept, samples);
    ADD_FAILURE() << "other pixels than the fixture's; this machine's are in " << kept;
}

// From memory the same bytes give the same pixels as from the file.
TEST(JpegFromMemory, SameAsFromTheFile) {
    const std::string path = kFixtures + "/lopsided-progressive.jpg";
    const Bytes bytes = ReadBytes(path);
    earth::ImageRead fromFile = earth::ReadImage(path.c_str());
    earth::ImageRead fromMemory = earth::ReadImageMemory(bytes.data(), bytes.size(), "in memory");
    ASSERT_EQ(fromFile.error, "");
    ASSERT_EQ(fromMemory.error, "");
    EXPECT_EQ(PixelsOf(fromMemory.image), PixelsOf(fromFile.image));
}

// As many scans as the reader takes: 32 in a progressive file (its first
// scan, of the DC coefficients, written again until there are 32), and one
// per component in a sequential one (the one scan of a file of three
// components written three times). Each scan again gives the same
// coefficients, so the same pixels.
TEST(JpegScans, AsManyAsTheReaderTakes) {
    for (const auto& [name, scans, extra] : {std::tuple<const char*, int, int>{"lopsided-progressive", 10, 22},
                                             std::tuple<const char*, int, int>{"lopsided-444", 1, 2}}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadBytes(kFixtures + "/" + name + ".jpg");
        ASSERT_EQ(JpegMarkerAt(bytes, 0xDA, scans - 1) < bytes.size(), true);
        ASSERT_EQ(JpegMarkerAt(bytes, 0xDA, scans), bytes.size());
        const Bytes more = JpegWithFirstScanAgain(bytes, extra);
        earth::ImageRead once = earth::ReadImageMemory(bytes.data(), bytes.size(), "once");
        earth::ImageRead again = earth::ReadImageMemory(more.data(), more.size(), "again");
        ASSERT_EQ(again.error, "");
        EXPECT_EQ(PixelsOf(again.image), PixelsOf(once.image));
    }
}

// --- Failures of the file itself ---

// A missing file, in the file service's words.
TEST(ReadFileFailures, MissingFile) {
    TempDir dir;
    const std::string missing = dir.File("missing.png");
    EXPECT_EQ(earth::ReadImage(missing.c_str()).error, missing + " : Error while opening file");
}

// The value of a failed read holds no picture.
TEST(ReadFileFailures, NoPictureWithTheLine) {
    const Bytes png = PngFile(Rgba8());
    earth::ImageRead read = earth::ReadImageMemory(png.data(), png.size() - 20, "cut");
    EXPECT_EQ(read.error, "PNG cut : Truncated file");
    EXPECT_EQ(read.image.pixels, nullptr);
    EXPECT_EQ(read.image.width, 0);
    EXPECT_EQ(read.image.height, 0);
}

// --- The picture type ---

TEST(ImageBlank, IsOpaqueBlackOfItsSize) {
    earth::Image image = earth::Image::Blank(3, 2);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(std::vector<CColor>(image.pixels.get(), image.pixels.get() + 6), std::vector<CColor>(6, CColor()));
    image.At(2, 1) = CColor(1, 2, 3, 4);
    EXPECT_EQ(image.Row(1)[2], CColor(1, 2, 3, 4));
    EXPECT_EQ(image.pixels[5], CColor(1, 2, 3, 4));
}

TEST(ImageBlank, NegativeSideIsEmpty) {
    earth::Image image = earth::Image::Blank(-1, 4);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
}

}  // namespace
