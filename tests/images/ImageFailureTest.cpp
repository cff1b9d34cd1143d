// Files built to break the reader, each read from a path and from memory in
// a child process whose address space is held to 256 MiB above what it uses
// at the start and whose peak resident memory may rise at most 16 MiB: a
// read that allocated for a picture its file cannot fill, or let a stream
// expand without bound, would end with "Out of memory", an abort or a
// sanitizer report, or exceed the peak, instead of giving its line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "files/CFile.h"
#include "images/Image.h"
#include "images/ReadImage.h"
#include "tests/support/PngFiles.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

const uint64_t kAddressSpace = uint64_t(256) << 20;
const long kPeakGrowthKiB = 16 * 1024;
const char* const kMemoryName = "picture in memory";

// --- PNG files to break ---

PngPicture Rgb(uint32_t width, uint32_t height) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = 2;
    for (const CColor& color : DistinctPixels(int(width * height)))
        picture.samples.insert(picture.samples.end(), {color.r, color.g, color.b});
    return picture;
}

// A good 16 x 8 RGB file.
Bytes Png() { return PngFile(Rgb(16, 8)); }

// Where the chunk of the given type begins (at its length) in a PNG file.
size_t ChunkAt(const Bytes& png, const std::string& type) {
    size_t at = 8;
    while (at + 8 <= png.size() && std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)) != type)
        at += 12 + (size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3]);
    return at;
}

Bytes Cut(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + long(size)); }

Bytes Flipped(Bytes bytes, size_t at) {
    bytes[at] ^= 0x10;
    return bytes;
}

// The signature, IHDR of the given fields, the chunks given and IEND.
Bytes PngOf(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, const Bytes& chunks) {
    return Join({PngSignature(), PngChunk("IHDR", PngHeaderData(width, height, depth, colorType, false)), chunks,
                 PngChunk("IEND", {})});
}

// A chunk header that claims length bytes, followed by only a few.
Bytes ClaimedChunk(uint32_t length, const std::string& type) {
    Bytes bytes = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), 100, 0x55);
    return bytes;
}

Bytes Idat(const Bytes& stream) { return PngChunk("IDAT", stream); }

// --- JPEG files to break: libjpeg's fixtures, patched ---

Bytes Fixture(const std::string& name) { return ReadBytes(std::string(EARTH_IMAGE_FIXTURES) + "/" + name + ".jpg"); }

// The 48 x 32 baseline file.
Bytes Jpeg() { return Fixture("lopsided-444"); }

const uint8_t kFrame = 0xC0;
const uint8_t kHuffmanTable = 0xC4;
const uint8_t kScan = 0xDA;
const uint8_t kEnd = 0xD9;

// The frame header: FF C0, length, precision, height, width, components.
Bytes JpegSized(uint16_t width, uint16_t height) {
    Bytes bytes = Jpeg();
    const size_t frame = JpegMarkerAt(bytes, kFrame);
    bytes[frame + 5] = uint8_t(height >> 8);
    bytes[frame + 6] = uint8_t(height);
    bytes[frame + 7] = uint8_t(width >> 8);
    bytes[frame + 8] = uint8_t(width);
    return bytes;
}

Bytes JpegPatched(uint8_t marker, size_t offset, uint8_t value) {
    Bytes bytes = Jpeg();
    bytes[JpegMarkerAt(bytes, marker) + offset] = value;
    return bytes;
}

// Halfway through the scan's data.
Bytes JpegCutInTheScan() {
    const Bytes bytes = Jpeg();
    return Cut(bytes, (JpegMarkerAt(bytes, kScan) + JpegMarkerAt(bytes, kEnd)) / 2);
}

// --- The cases ---

// Whose words the line is in: a format's ("PNG <name> : ...") or the file
// service's ("<name> : ...").
struct ReadFailure {
    const char* name;
    Bytes bytes;
    const char* format;  // "PNG", "JPEG", "TGA", or null for the file service
    const char* reason;
};

void PrintTo(const ReadFailure& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ReadFailure kReadFailures[] = {
    // Ends too soon.
    {"png_signature_only", PngSignature(), "PNG", "Truncated file"},
    {"png_cut_in_the_idat_data", Cut(Png(), ChunkAt(Png(), "IDAT") + 40), "PNG", "Truncated file"},
    {"png_cut_before_iend", Cut(Png(), ChunkAt(Png(), "IEND")), "PNG", "Truncated file"},
    {"png_without_the_iend_crc", Cut(Png(), Png().size() - 4), "PNG", "Truncated file"},
    {"png_idat_claims_1_gib", Join({PngSignature(), PngChunk("IHDR", PngHeaderData(16, 8, 8, 2, false)),
                                    ClaimedChunk(1u << 30, "IDAT")}), "PNG", "Truncated file"},
    {"jpeg_start_of_image_only", {0xFF, 0xD8, 0xFF}, "JPEG", "Truncated file"},
    {"jpeg_cut_in_the_scan", JpegCutInTheScan(), "JPEG", "Truncated file"},
    {"jpeg_without_the_end_of_image", Cut(Jpeg(), JpegMarkerAt(Jpeg(), kEnd)), "JPEG", "Truncated file"},
    // Damaged.
    {"png_idat_byte_flipped", Flipped(Png(), ChunkAt(Png(), "IDAT") + 20), "PNG", "Checksum mismatch"},
    {"png_ihdr_crc_flipped", Flipped(Png(), ChunkAt(Png(), "IHDR") + 8 + 13 + 2), "PNG", "Checksum mismatch"},
    {"png_zlib_method_9", PngOf(1, 1, 8, 2, Idat({0x79, 0x01, 1, 4, 0, 0xFB, 0xFF, 1, 2, 3, 4})), "PNG", "Corrupt PNG"},
    {"png_deflate_block_type_3", PngOf(1, 1, 8, 2, Idat({0x78, 0x01, 0x07, 0, 0, 0, 0})), "PNG", "Corrupt PNG"},
    {"png_filter_type_7", PngOf(1, 1, 8, 2, Idat(ZlibStored({7, 1, 2, 3}))), "PNG", "Corrupt PNG"},
    {"png_palette_without_plte", PngOf(1, 1, 8, 3, Idat(ZlibStored({0, 0}))), "PNG", "Corrupt PNG"},
    {"png_zero_width", PngOf(0, 5, 8, 2, Idat(ZlibStored({0}))), "PNG", "Corrupt PNG"},
    {"png_chunk_longer_than_2_31", Join({PngSignature(), PngChunk("IHDR", PngHeaderData(1, 1, 8, 2, false)),
                                         ClaimedChunk(0x80000000u, "teXt")}), "PNG", "Corrupt PNG"},
    {"png_depth_3", PngOf(1, 1, 3, 0, Idat(ZlibStored({0, 0}))), "PNG", "PNG not supported: 1/2/4/8/16-bit only"},
    {"jpeg_huffman_counts_over_256", JpegPatched(kHuffmanTable, 5, 0xFF), "JPEG", "Corrupt JPEG"},
    {"jpeg_zero_width", JpegSized(0, 32), "JPEG", "Corrupt JPEG"},
    // A length one more than its tables: stb fails without a reason of its own.
    {"jpeg_huffman_segment_a_byte_long", JpegPatched(kHuffmanTable, 3, uint8_t(Jpeg()[JpegMarkerAt(Jpeg(), kHuffmanTable) + 3] + 1)),
     "JPEG", "Corrupt JPEG"},
    {"jpeg_12_bit", JpegPatched(kFrame, 4, 12), "JPEG", "JPEG format not supported: 8-bit only"},
    // Too large, or claiming more than the file can hold: refused before
    // the picture's memory is taken.
    {"png_100000_square", PngOf(100000, 100000, 8, 2, Idat(ZlibStored({0}))), "PNG", "Image too large"},
    {"png_65536_wide", PngOf(65536, 1, 8, 0, Idat(ZlibStored({0}))), "PNG", "Image too large"},
    {"png_16385_square", PngOf(16385, 16385, 8, 0, Idat(ZlibStored({0}))), "PNG", "Image too large"},
    {"png_16384_square_of_two_bytes", PngOf(16384, 16384, 8, 6, Idat(ZlibStored({0, 0}))), "PNG", "Corrupt PNG"},
    {"jpeg_65535_square", JpegSized(65535, 65535), "JPEG", "Image too large"},
    {"jpeg_16384_square_of_729_bytes", JpegSized(16384, 16384), "JPEG", "Truncated file"},
    // Work without end: a stream that expands past its 1 x 1 picture to
    // 64 MiB; a progressive file of 33 scans (its 10 and 23 more), one more
    // than the reader takes; sequential files with a scan more than they
    // have components.
    {"png_zlib_stream_of_64_mib", PngOf(1, 1, 8, 2, Idat(ZlibZeros(size_t(64) << 20))), "PNG", "Corrupt PNG"},
    {"jpeg_progressive_33_scans", JpegWithFirstScanAgain(Fixture("lopsided-progressive"), 23), "JPEG", "Too many scans"},
    {"jpeg_three_components_4_scans", JpegWithFirstScanAgain(Jpeg(), 3), "JPEG", "Too many scans"},
    {"jpeg_grey_2_scans", JpegWithFirstScanAgain(Fixture("lopsided-grey"), 1), "JPEG", "Too many scans"},
    // Anything else goes to the TGA reader.
    {"empty", {}, nullptr, CFile::kReadFailure},
    {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 's', '!', '!', '!', '!', '!'}, "TGA",
     "Wrong format"},
    {"png_signature_cut_short", Cut(PngSignature(), 7), "TGA", "Wrong format"},
};
// clang-format on

enum class Source { path, memory };

std::string Line(const ReadFailure& c, const std::string& name) {
    return (c.format ? std::string(c.format) + " " : "") + name + " : " + c.reason;
}

// In a child: the read's line, or its size when it read.
void ReadAndPrint(Source source, const Bytes& bytes, const char* path) {
    earth::ImageRead read = source == Source::path ? earth::ReadImage(path)
                                                   : earth::ReadImageMemory(bytes.data(), bytes.size(), kMemoryName);
    if (read) std::printf("read %d x %d\n", read.image.width, read.image.height);
    else std::printf("%s\n", read.error.c_str());
}

class ReadFailures : public ::testing::TestWithParam<std::tuple<ReadFailure, Source>> {};

TEST_P(ReadFailures, GiveTheirLineWithBoundedMemory) {
    const ReadFailure& c = std::get<0>(GetParam());
    const Source source = std::get<1>(GetParam());
    TempFile file("broken");
    file.Write(c.bytes);
    MeasuredOutcome measured = RunMeasuringPeak(kAddressSpace, [&] { ReadAndPrint(source, c.bytes, file.Path()); });
    EXPECT_TRUE(ExitedWith(measured.child.waitStatus, 0)) << DescribeStatus(measured.child.waitStatus);
    EXPECT_EQ(measured.child.output, Line(c, source == Source::path ? file.Path() : kMemoryName) + "\n");
    EXPECT_GE(measured.peakGrowthKiB, 0);
    EXPECT_LE(measured.peakGrowthKiB, kPeakGrowthKiB);
    ::testing::Test::RecordProperty("peak_growth_kib", int(measured.peakGrowthKiB));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadFailures,
                         ::testing::Combine(::testing::ValuesIn(kReadFailures),
                                            ::testing::Values(Source::path, Source::memory)),
                         [](const ::testing::TestParamInfo<std::tuple<ReadFailure, Source>>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) == Source::path ? "_path" : "_memory");
                         });

// A blank picture that does not fit gives an empty one, in a child held to
// 64 MiB more address space.
TEST(ImageBlank, FailedAllocationIsEmpty) {
    if (!WhyNoAddressSpaceLimit().empty()) GTEST_SKIP() << WhyNoAddressSpaceLimit();
    ChildOutcome child = RunWithinAddressSpace(uint64_t(64) << 20, [] {
        earth::Image image = earth::Image::Blank(8192, 8192);
        std::printf("%d x %d %s\n", image.width, image.height, image.pixels ? "pixels" : "no pixels");
    });
    EXPECT_TRUE(ExitedWith(child.waitStatus, 0)) << DescribeStatus(child.waitStatus);
    EXPECT_EQ(child.output, "0 x 0 no pixels\n");
}

}  // namespace
