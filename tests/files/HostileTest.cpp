// Files built to break the reader, and the writer on a device that refuses
// every byte. Each load runs in a child process whose address space is held
// to 256 MiB above what it uses at the start: a load that asked for memory
// the file cannot fill would get "Image too large", an abort or a sanitizer
// report instead of the expected line. The child's peak resident memory is
// measured too and may rise at most kPeakGrowthKiB during the load.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

const uint64_t kAddressSpace = uint64_t(256) << 20;
const long kPeakGrowthKiB = 16 * 1024;

Bytes Tga(const TgaFields& h, std::initializer_list<Bytes> rest) {
    Bytes bytes = TgaHeaderBytes(h);
    for (const Bytes& part : rest) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// count copies of bytes, one after another.
Bytes Times(size_t count, const Bytes& bytes) {
    Bytes all;
    for (size_t k = 0; k < count; ++k) all.insert(all.end(), bytes.begin(), bytes.end());
    return all;
}

// A successful load prints its size and every pixel as 0xAARRGGBB, top row
// first, and exits with status 0; then, as after a failure, comes the line
// about files left open.
[[noreturn]] void LoadPrintAndExit(const char* path) {
    int width = 0;
    int height = 0;
    CColor* pixels = TGA.Load(path, width, height);
    std::printf("loaded %d x %d:", width, height);
    for (size_t k = 0; k < size_t(width) * size_t(height); ++k) std::printf(" %08x", pixels[k].Word());
    std::printf("\n");
    delete[] pixels;
    std::exit(0);
}

struct Outcome {
    int waitStatus = -1;
    std::string output;  // standard output and standard error, in order
    long peakGrowthKiB = -1;
};

// Loads path in a child held to kAddressSpace more address space.
Outcome LoadInChild(const char* path) {
    MeasuredOutcome measured = RunMeasuringPeak(kAddressSpace, [&] {
        CaptureOutputAndOpenFiles();
        LoadPrintAndExit(path);
    });
    return {measured.child.waitStatus, measured.child.output, measured.peakGrowthKiB};
}

std::string StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return "status " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) return "signal " + std::to_string(WTERMSIG(waitStatus));
    return "no status";
}

// What a row must end with.
enum class Ends { loaded, wrongFormat, readError };

struct Hostile {
    const char* name;
    Bytes bytes;
    Ends ends;
    std::string pixels;  // for loaded: the line after "loaded ", e.g. "1 x 1: ff000000"
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

std::string Expected(const Hostile& h, const std::string& path) {
    switch (h.ends) {
    case Ends::loaded:
        return ClosedAfter("loaded " + h.pixels + "\n");
    case Ends::wrongFormat:
        return ClosedAfter("TGA " + path + " : Wrong format\n");
    default:
        return ClosedAfter(path + " : Error while reading file\n");
    }
}

void ExpectOutcome(const Hostile& h, const TempFile& file) {
    Outcome outcome = LoadInChild(file.Path());
    EXPECT_EQ(StatusOf(outcome.waitStatus), h.ends == Ends::loaded ? "status 0" : "status 1");
    EXPECT_EQ(outcome.output, Expected(h, file.Path()));
    EXPECT_GE(outcome.peakGrowthKiB, 0);
    EXPECT_LE(outcome.peakGrowthKiB, kPeakGrowthKiB);
    ::testing::Test::RecordProperty("peak_growth_kib", int(outcome.peakGrowthKiB));
}

class TgaHostile : public ::testing::TestWithParam<Hostile> {};

TEST_P(TgaHostile, LoadsOrFailsWithItsLineAndBoundedMemory) {
    TempFile file("hostile.tga");
    file.Write(GetParam().bytes);
    ExpectOutcome(GetParam(), file);
}

// Colour map entries 0x11 0x22 0x33 (24 bits) load as 0xff332211 and so on.
const Bytes kMap3 = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
const Bytes kMap4 = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};

INSTANTIATE_TEST_SUITE_P(
    Files, TgaHostile,
    ::testing::Values(
        Hostile{"rle_mapped_with_map_length_0", Tga({0, 1, 9, 0, 0, 24, 1, 1, 8, 0}, {{0x80, 0}}), Ends::wrongFormat,
                ""},
        // Values 4 to 8 around a map of entries 5 and 6, then values whose low
        // 16 bits (or low byte) would name an entry.
        Hostile{"mapped32_values_around_the_map",
                Tga({0, 1, 1, 5, 2, 24, 7, 1, 32, 0x20}, {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66},
                                                          {4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0},
                                                          {5, 0, 1, 0, 6, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}}),
                Ends::loaded, "7 x 1: ff000000 ff332211 ff665544 ff000000 ff000000 ff000000 ff000000"},
        // A map from 0xFFFE to 0x10001: entries past 16 bits are reached by
        // 24-bit values, never by the values they would wrap to.
        Hostile{"mapped24_map_past_16_bits",
                Tga({0, 1, 1, 0xFFFE, 4, 24, 7, 1, 24, 0x20},
                    {kMap4, {0xFE, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00,
                             0x01, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}}),
                Ends::loaded, "7 x 1: ff332211 ff665544 ff998877 ffccbbaa ff000000 ff000000 ff000000"},
        Hostile{"mapped16_map_past_16_bits",
                Tga({0, 1, 9, 0xFFFF, 3, 24, 3, 1, 16, 0x20}, {kMap3, {0x02, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}}),
                Ends::loaded, "3 x 1: ff332211 ff000000 ff000000"},
        Hostile{"mapped8_map_beyond_every_value", Tga({0, 1, 1, 0xFFFF, 3, 24, 2, 1, 8, 0}, {kMap3, {0xFF, 0x00}}),
                Ends::loaded, "2 x 1: ff000000 ff000000"},
        // Tiny files that claim the largest image; a few packets of the run-length
        // ones have arrived, so memory for them is in use.
        Hostile{"raw16_65535_square", Tga({0, 0, 2, 0, 0, 0, 65535, 65535, 16, 0}, {{1, 2, 3, 4}}), Ends::readError,
                ""},
        Hostile{"rle8_65535_square_after_2000_runs",
                Tga({0, 0, 11, 0, 0, 0, 65535, 65535, 8, 0}, {Times(2000, {0xFF, 7})}), Ends::readError, ""},
        Hostile{"rle32_65535_wide_cut_in_a_raw_packet",
                Tga({0, 0, 10, 0, 0, 0, 65535, 1, 32, 0}, {Times(100, {0xFF, 1, 2, 3, 4}), {0x7F, 1, 2, 3}}),
                Ends::readError, ""},
        Hostile{"true_colour_65535_square_behind_the_largest_map",
                Tga({0, 1, 2, 0, 65535, 32, 65535, 65535, 24, 0}, {{1, 2, 3}}), Ends::readError, ""},
        // Packets that run past the end of the image.
        Hostile{"rle8_last_raw_packet_one_too_long",
                Tga({0, 0, 11, 0, 0, 0, 10, 10, 8, 0}, {Times(99, {0x80, 5}), {0x01, 1, 2}}), Ends::wrongFormat, ""},
        Hostile{"rle8_run_of_128_over_127_pixels", Tga({0, 0, 11, 0, 0, 0, 127, 1, 8, 0}, {{0xFF, 9}}),
                Ends::wrongFormat, ""},
        Hostile{"rle32_run_of_2_over_1_pixel", Tga({0, 0, 10, 0, 0, 0, 1, 1, 32, 0}, {{0x81, 1, 2, 3, 4}}),
                Ends::wrongFormat, ""},
        Hostile{"rle_empty_image_ignores_what_follows", Tga({0, 0, 10, 0, 0, 0, 0, 3, 24, 0}, {{0xFF, 1, 2, 3}}),
                Ends::loaded, "0 x 3:"},
        // Image IDs that reach past the end of the file.
        Hostile{"image_id_past_the_end_before_a_map", Tga({255, 1, 1, 0, 2, 24, 1, 1, 8, 0}, {Times(10, {7})}),
                Ends::readError, ""},
        Hostile{"image_id_past_the_end_before_packets", Tga({200, 0, 10, 0, 0, 0, 1, 1, 24, 0}, {{0x80, 1, 2, 3}}),
                Ends::readError, ""},
        Hostile{"image_id_past_the_end_of_an_empty_image", Tga({255, 0, 2, 0, 0, 0, 0, 0, 24, 0}, {{1, 2}}),
                Ends::loaded, "0 x 0:"}),
    kit::CaseName());

// Small valid files of different kinds, with what they load as. Every strict
// prefix of each is a file that ends too soon.
struct Whole {
    const char* name;
    Bytes bytes;
    std::string pixels;
};

void PrintTo(const Whole& w, std::ostream* os) { *os << w.name; }

class TgaEveryPrefix : public ::testing::TestWithParam<Whole> {};

TEST_P(TgaEveryPrefix, LoadsWholeAndFailsToReadCutAnywhere) {
    const Whole& whole = GetParam();
    TempFile file("prefix.tga");
    file.Write(whole.bytes);
    ExpectOutcome({whole.name, whole.bytes, Ends::loaded, whole.pixels}, file);
    for (size_t length = 0; length < whole.bytes.size(); ++length) {
        SCOPED_TRACE("first " + std::to_string(length) + " bytes");
        file.Write(Bytes(whole.bytes.begin(), whole.bytes.begin() + long(length)));
        ExpectOutcome({whole.name, {}, Ends::readError, ""}, file);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TgaEveryPrefix,
                         ::testing::Values(
                             // 3 x 2, 16-bit map entries (blue, green, red), an image ID, bottom row
                             // first: a run of 3 of value 1, then values 0, 2, 1 raw.
                             Whole{
                                 "rle_mapped_with_id",
                                 Tga({3, 1, 9, 0, 3, 16, 3, 2, 8, 0},
                                     {{'i', 'd', '!'}, {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C}, {0x82, 1, 0x02, 0, 2, 1}}),
                                 "3 x 2: ff0000f8 fff80000 ff00f800 ff00f800 ff00f800 ff00f800"},
                             // 2 x 2, 16-bit 5-5-5, top row first, behind a colour map it skips.
                             Whole{"raw16_skipping_a_map",
                                   Tga({0, 1, 2, 0, 2, 24, 2, 2, 16, 0x20},
                                       {Times(6, {0xEE}), {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0xFF, 0x7F}}),
                                   "2 x 2: ff0000f8 ff00f800 fff80000 fff8f8f8"},
                             // 5 x 1 greyscale: a run of 4, then one raw value.
                             Whole{"rle_grey8", Tga({0, 0, 11, 0, 0, 0, 5, 1, 8, 0}, {{0x83, 0x40, 0x00, 0xC0}}),
                                   "5 x 1: ff404040 ff404040 ff404040 ff404040 ffc0c0c0"},
                             // 3 x 1, 32 bits, right to left: one raw pixel, then a run of 2.
                             Whole{"rle32_right_to_left",
                                   Tga({0, 0, 10, 0, 0, 0, 3, 1, 32, 0x18},
                                       {{0x00, 0x01, 0x02, 0x03, 0x80}, {0x81, 0x04, 0x05, 0x06, 0x07}}),
                                   "3 x 1: 07060504 07060504 80030201"}),
                         kit::CaseName());

// The writer on a device that takes no byte: what fits in the stream's
// buffer fails when it is closed, more fails while writing. Never a success.
struct Refused {
    const char* name;
    int width;
    bool rle;
    const char* message;
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

class TgaSaveToFullDevice : public ::testing::TestWithParam<Refused> {};

TEST_P(TgaSaveToFullDevice, PrintsTheLineAndExits1) {
    const Refused& r = GetParam();
    // Distinct pixels: run-length encoding saves nothing.
    std::vector<CColor> row;
    for (int x = 0; x < r.width; ++x) row.push_back(CColor(uint32_t(0xFF000000u | uint32_t(x * 7919))));
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(TGA.Save("/dev/full", r.width, r.width ? 1 : 0, row.data(), r.rle),
                                         std::string("/dev/full : ") + r.message);
}

INSTANTIATE_TEST_SUITE_P(Images, TgaSaveToFullDevice,
                         ::testing::Values(Refused{"header_only", 0, false, "Error while closing file"},
                                           Refused{"small_raw", 3, false, "Error while closing file"},
                                           Refused{"large_rle", 4000, true, "Error while writing file"}),
                         kit::CaseName());

}  // namespace
