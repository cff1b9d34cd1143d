// The PNG writer: what it writes reads back through the reader (stb's
// decoder, which shares no code with stb's encoder) to the very pixels,
// transparent ones included; its file is well formed chunk by chunk (the
// kit's own CRC-32); it is the same, byte for byte, as the file written on
// the machine that made the fixture; and each failure gives its line, and
// what it refuses for its size it refuses before touching the file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "images/ReadImage.h"
#include "images/WritePng.h"
#include "tests/support/PngFiles.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

const int kWidth = 37;
const int kHeight = 23;

uint32_t Big32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

Bytes Write(const std::vector<CColor>& pixels, int width, int height) {
    TempFile file("written.png");
    EXPECT_EQ(earth::WritePng(file.Path(), width, height, pixels.data()).error, "");
    return file.Read();
}

std::vector<CColor> ReadBack(const Bytes& bytes) {
    earth::ImageRead read = earth::ReadImageMemory(bytes.data(), bytes.size(), "written");
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.image.width, kWidth);
    EXPECT_EQ(read.image.height, kHeight);
    return std::vector<CColor>(read.image.pixels.get(), read.image.pixels.get() + read.image.PixelCount());
}

std::vector<CColor> OpaquePixels() {
    std::vector<CColor> pixels = DistinctPixels(kWidth * kHeight);
    for (CColor& pixel : pixels) pixel.a = 255;
    return pixels;
}

// Every alpha from 255 down to 0 comes by, each with its own colour: a
// transparent pixel keeps its red, green and blue.
TEST(WritePng, RoundTripKeepsEveryPixelTransparentOnesIncluded) {
    const std::vector<CColor> pixels = DistinctPixels(kWidth * kHeight);
    ASSERT_EQ(pixels[255].a, 0);
    ASSERT_NE(pixels[255].Word() & 0xFFFFFF, 0u);
    EXPECT_EQ(ReadBack(Write(pixels, kWidth, kHeight)), pixels);
}

TEST(WritePng, RoundTripOfAnOpaquePicture) {
    const std::vector<CColor> pixels = OpaquePixels();
    EXPECT_EQ(ReadBack(Write(pixels, kWidth, kHeight)), pixels);
}

// Signature, IHDR, the IDAT chunks and IEND, each with its right CRC: RGB
// (colour type 2) when every alpha is 255, RGBA (6) otherwise, 8 bits.
void ExpectChunks(const Bytes& bytes, uint8_t colorType) {
    const Bytes signature = PngSignature();
    ASSERT_GT(bytes.size(), signature.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), signature);
    std::vector<std::string> types;
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = Big32(bytes, at);
        ASSERT_LE(at + 12 + length, bytes.size());
        const std::string type(bytes.begin() + long(at + 4), bytes.begin() + long(at + 8));
        EXPECT_EQ(Big32(bytes, at + 8 + length), Crc32(bytes.data() + at + 4, 4 + length)) << type;
        if (type == "IHDR") {
            EXPECT_EQ(Bytes(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + length)),
                      PngHeaderData(kWidth, kHeight, 8, colorType, false));
        }
        if (types.empty() || types.back() != type) types.push_back(type);
        at += 12 + length;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST(WritePng, RgbaWhenAnyAlphaIsBelow255) {
    ExpectChunks(Write(DistinctPixels(kWidth * kHeight), kWidth, kHeight), 6);
}

TEST(WritePng, RgbWhenEveryAlphaIs255) { ExpectChunks(Write(OpaquePixels(), kWidth, kHeight), 2); }

// The encoder depends on nothing the machine chooses: the photo of the JPEG
// fixtures as libjpeg decoded it, with alpha falling along each row, is
// written to the very bytes it was written to on x86-64 when the fixture was
// made (and PIL read that file back to these pixels), on every machine that
// runs this, cross builds included.
TEST(WritePng, SameBytesOnEveryMachine) {
    const std::string fixtures = EARTH_IMAGE_FIXTURES;
    const Bytes rgb = ReadBytes(fixtures + "/photo.rgb");
    const int width = 64;
    const int height = 32;
    ASSERT_EQ(rgb.size(), size_t(width * height * 3));
    std::vector<CColor> pixels;
    for (size_t k = 0; k < rgb.size() / 3; ++k)
        pixels.push_back(CColor(rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2], uint8_t(255 - 4 * (k % size_t(width)))));
    TempFile file("photo.png");
    ASSERT_EQ(earth::WritePng(file.Path(), width, height, pixels.data()).error, "");
    const Bytes written = file.Read();
    if (written == ReadBytes(fixtures + "/written-photo.png")) return;
    const std::string kept = TempDirectory() + "/written-photo.png";
    WriteFile(kept, written);
    ADD_FAILURE() << "other bytes than the fixture's; this machine's are in " << kept;
}

// --- Its failures ---

struct WriteFailure {
    const char* name;
    int width;
    int height;
    const char* line;  // after the path; "PNG " goes before it when format is set
    bool format;
};

void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class WriteFailures : public ::testing::TestWithParam<WriteFailure> {};

// Sizes refused before a pixel is read: one pixel is all there is.
TEST_P(WriteFailures, GiveTheirLineAndWriteNothing) {
    const WriteFailure& c = GetParam();
    TempFile file("refused.png");
    const CColor pixel;
    EXPECT_EQ(earth::WritePng(file.Path(), c.width, c.height, &pixel).error,
              std::string(c.format ? "PNG " : "") + file.Path() + " : " + c.line);
    EXPECT_FALSE(file.Exists());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WriteFailures,
                         ::testing::Values(WriteFailure{"no_columns", 0, 5, "Image has no pixels", true},
                                           WriteFailure{"no_rows", 5, 0, "Image has no pixels", true},
                                           WriteFailure{"negative", -3, 5, "Image has no pixels", true},
                                           WriteFailure{"65536_wide", 65536, 1, "Image too large", true},
                                           WriteFailure{"16385_square", 16385, 16385, "Image too large", true}),
                         kit::CaseName());

TEST(WriteFileFailures, MissingFolder) {
    TempDir dir;
    const std::string path = dir.File("missing/out.png");
    const CColor pixel;
    EXPECT_EQ(earth::WritePng(path.c_str(), 1, 1, &pixel).error, path + " : Error while opening file");
}

// A device that takes no byte: a small file fails when it is closed, a
// large one while it is written.
TEST(WriteFileFailures, FullDevice) {
    if (!WhyNoDeviceFiles().empty()) GTEST_SKIP() << WhyNoDeviceFiles();
    const CColor pixel;
    EXPECT_EQ(earth::WritePng("/dev/full", 1, 1, &pixel).error, "/dev/full : Error while closing file");
    // Pixels that do not compress: a file of some 48 KiB.
    std::vector<CColor> noise(128 * 128);
    uint32_t state = 1;
    for (CColor& color : noise) color.SetWord((state = state * 1664525u + 1013904223u) | 0xFF000000u);
    EXPECT_EQ(earth::WritePng("/dev/full", 128, 128, noise.data()).error, "/dev/full : Error while writing file");
}

}  // namespace
