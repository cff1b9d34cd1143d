// Every way a load or a save fails ends the process with its one line and
// status 1, the file closed first: one table of failing files for the reader,
// and the writer's refusals.
#include <unistd.h>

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

// The line a failing load prints, after the path.
enum class Ends { wrongFormat, readError, tooLarge };

std::string LineFor(Ends ends, const std::string& path) {
    switch (ends) {
    case Ends::wrongFormat:
        return "TGA " + path + " : Wrong format";
    case Ends::readError:
        return path + " : Error while reading file";
    default:
        return "TGA " + path + " : Image too large";
    }
}

// A file the reader refuses: its bytes, then up to length (when larger) a
// hole that reads as zeros and takes no disk space; the address space the
// load may add (0: no limit); and the line it ends with.
struct Failing {
    const char* name;
    Bytes bytes;
    Ends ends;
    uint64_t room = 0;
    off_t length = 0;
};

void PrintTo(const Failing& f, std::ostream* os) { *os << f.name; }

class TgaLoadFailure : public ::testing::TestWithParam<Failing> {};

TEST_P(TgaLoadFailure, EndsWithItsLineAndClosesTheFile) {
    const Failing& f = GetParam();
    if (f.room && !WhyNoAddressSpaceLimit().empty()) GTEST_SKIP() << WhyNoAddressSpaceLimit();
    TempFile file("failing.tga");
    file.Write(f.bytes);
    if (f.length) {
        ASSERT_EQ(truncate(file.Path(), f.length), 0);
    }
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            if (f.room) LimitAddressSpace(f.room);
            int width = 0;
            int height = 0;
            delete[] TGA.Load(file.Path(), width, height);
        },
        LineFor(f.ends, file.Path()));
}

TgaFields Sized(uint8_t type, uint16_t width, uint16_t height) {
    TgaFields h;
    h.imageType = type;
    h.width = width;
    h.height = height;
    return h;
}

// A header of a 2 x 1 run-length image, then packets.
Bytes TwoPixelRLE(const Bytes& packets) { return Join({TgaHeaderBytes(Sized(10, 2, 1)), packets}); }

// A header that breaks one rule; everything else about it is valid.
Bytes Broke(size_t offset, uint8_t value, TgaFields h = TgaFields()) {
    Bytes bytes = Join({TgaHeaderBytes(h), Bytes(64, 0)});
    bytes[offset] = value;
    return bytes;
}

TgaFields MappedOne() {
    TgaFields h = Sized(1, 1, 1);
    h.colorMapType = 1;
    h.mapLength = 1;
    h.entrySize = 24;
    h.depth = 8;
    return h;
}

Bytes Prefix(Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

TgaFields WithId(uint8_t idLength) {
    TgaFields h;
    h.idLength = idLength;
    return h;
}

// 2 x 1 true colour with a colour map of 100 24-bit entries to skip.
TgaFields WithMapToSkip() {
    TgaFields h = Sized(2, 1, 1);
    h.colorMapType = 1;
    h.mapLength = 100;
    h.entrySize = 24;
    return h;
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

// 16384 x 16384 grey pixels, uncompressed.
TgaFields LargeGrey() {
    TgaFields h = Sized(3, 16384, 16384);
    h.depth = 8;
    return h;
}

const uint64_t kLittleRoom = uint64_t(64) << 20;
const uint64_t kRoomForTheRawData = uint64_t(640) << 20;
const uint64_t kRoomForNeither = uint64_t(128) << 20;
const Ends kFormat = Ends::wrongFormat, kRead = Ends::readError, kLarge = Ends::tooLarge;

// clang-format off
const Failing kFailing[] = {
    // Packets that would run past the end of the image.
    {"overrun_run_of_three", TwoPixelRLE({0x82, 1, 2, 3}), kFormat},
    {"overrun_raw_of_three", TwoPixelRLE({0x02}), kFormat},
    {"overrun_second_packet", TwoPixelRLE({0x80, 1, 2, 3, 0x81, 4, 5, 6}), kFormat},
    // Header rules.
    {"rule_map_type_2", Broke(1, 2), kFormat},
    {"rule_type_0", Broke(2, 0), kFormat},
    {"rule_type_4", Broke(2, 4), kFormat},
    {"rule_type_8", Broke(2, 8), kFormat},
    {"rule_type_32", Broke(2, 32), kFormat},
    {"rule_type_33", Broke(2, 33), kFormat},
    {"rule_entry_size_8", Broke(7, 8, MappedOne()), kFormat},
    {"rule_entry_size_0", Broke(7, 0, MappedOne()), kFormat},
    {"rule_depth_15", Broke(16, 15), kFormat},
    {"rule_depth_0", Broke(16, 0), kFormat},
    {"rule_depth_7", Broke(16, 7), kFormat},
    {"rule_descriptor_0x40", Broke(17, 0x40), kFormat},
    {"rule_descriptor_0x80", Broke(17, 0x80), kFormat},
    {"rule_descriptor_0x04", Broke(17, 0x04), kFormat},
    {"rule_descriptor_0x0F", Broke(17, 0x0F), kFormat},
    {"rule_mapped_length_0", Broke(5, 0, MappedOne()), kFormat},
    // Each rule is checked as soon as its bytes are in, before a short file
    // could fail a later read.
    {"rule_map_type_2_in_two_bytes", {0, 2}, kFormat},
    {"rule_type_0_in_three_bytes", {0, 0, 0}, kFormat},
    {"rule_depth_15_before_the_descriptor", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 15}, kFormat},
    // Files that end too soon; seeking past the end is not itself a failure.
    {"short_empty", {}, kRead},
    {"short_inside_the_header", Prefix(TgaHeaderBytes(TgaFields()), 10), kRead},
    {"short_inside_the_image_id", Join({TgaHeaderBytes(WithId(20)), {1, 2, 3}}), kRead},
    {"short_inside_the_colour_map", Join({TgaHeaderBytes(MappedOne()), {1, 2}}), kRead},
    {"short_inside_the_pixels", Join({TgaHeaderBytes(Sized(2, 2, 2)), Bytes(11, 0)}), kRead},
    {"short_pixels_after_a_long_map_skip", Join({TgaHeaderBytes(WithMapToSkip()), Bytes(100, 0)}), kRead},
    {"short_before_a_packet", TwoPixelRLE({0x80, 1, 2, 3}), kRead},
    {"short_inside_a_raw_packet", TwoPixelRLE({0x01, 1, 2, 3, 4}), kRead},
    {"short_inside_a_run_value", TwoPixelRLE({0x81, 1, 2}), kRead},
    // Memory stays bounded by what the file holds: under a limit far below
    // what the header claims, the load still fails on the missing bytes. The
    // run-length files hold one packet, so the raw data has begun.
    {"claims_raw32", Claim(Largest(2, 32)), kRead, kLittleRoom},
    {"claims_rle32", Join({Claim(Largest(10, 32)), {0x80, 1, 2, 3, 4}}), kRead, kLittleRoom},
    {"claims_grey8", Claim(Largest(3, 8)), kRead, kLittleRoom},
    {"claims_mapped16", Claim(Largest(1, 16, 1)), kRead, kLittleRoom},
    {"claims_rle_mapped8", Join({Claim(Largest(9, 8, 1)), {0x00, 0x00}}), kRead, kLittleRoom},
    {"claims_largest_map_cut_short", TgaHeaderBytes(Largest(1, 16, 65535)), kRead, kLittleRoom},
    // Valid images that do not fit: the grey run-length file with room for
    // neither its raw data nor its array, or for its raw data alone, and the
    // same size uncompressed, its pixel data a hole.
    {"too_large_rle_no_room_for_the_raw_data", LargeGreyRLE(), kLarge, kRoomForNeither},
    {"too_large_rle_no_room_for_the_array", LargeGreyRLE(), kLarge, kRoomForTheRawData},
    {"too_large_uncompressed", TgaHeaderBytes(LargeGrey()), kLarge, kRoomForNeither, 18 + off_t(16384) * 16384},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, TgaLoadFailure, ::testing::ValuesIn(kFailing),
                         kit::CaseName());

TEST(TgaMissing, IsAnOpenErrorWithoutThePrefix) {
    TempFile missing("missing.tga");
    int width = 0;
    int height = 0;
    EXPECT_EXITS_WITH_LINE(delete[] TGA.Load(missing.Path(), width, height),
                           std::string(missing.Path()) + " : Error while opening file");
}

// Sides that do not fit the header's 16 bits are refused before the file is
// touched, so what was there stays.
class TgaSaveTooLarge : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TgaSaveTooLarge, IsRefusedAndLeavesTheFileAlone) {
    TempFile file("kept.tga");
    const Bytes before = {1, 2, 3, 4};
    file.Write(before);
    const std::vector<CColor> pixel(1);
    EXPECT_EXITS_WITH_LINE(TGA.Save(file.Path(), GetParam().first, GetParam().second, pixel.data(), false),
                           "TGA " + std::string(file.Path()) + " : Image too large");
    EXPECT_EQ(file.Read(), before);
}

INSTANTIATE_TEST_SUITE_P(Sides, TgaSaveTooLarge,
                         ::testing::Values(std::make_pair(65536, 1), std::make_pair(1, 65536),
                                           std::make_pair(70000, 70000)));

TEST(TgaSaveFailure, UncreatableFileIsAnOpenError) {
    TempFile dir("no-such-dir");
    std::string path = std::string(dir.Path()) + "/out.tga";
    const std::vector<CColor> pixel(1);
    EXPECT_EXITS_WITH_LINE(TGA.Save(path.c_str(), 1, 1, pixel.data(), false), path + " : Error while opening file");
}

// /dev/full takes bytes into the stream's buffer and refuses them when the
// buffer is handed on: on close for a small image, while writing for a large one.
TEST(TgaSaveFailure, FullDeviceFailsOnCloseOrWhileWriting) {
    if (!WhyNoDeviceFiles().empty()) GTEST_SKIP() << WhyNoDeviceFiles();
    const std::vector<CColor> small(3);
    EXPECT_EXITS_WITH_LINE(TGA.Save("/dev/full", 3, 1, small.data(), true), "/dev/full : Error while closing file");

    const std::vector<CColor> large = DistinctPixels(4000);
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(TGA.Save("/dev/full", 4000, 1, large.data(), false),
                                         "/dev/full : Error while writing file");
}

}  // namespace
