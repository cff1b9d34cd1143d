/*
 * Runs the converter named by TGA_CONVERT as a separate process and judges it by exit status,
 * output streams and the bytes it leaves behind. Each conversion test writes a hand-built image to
 * a temporary file, passes the paths to Convert and compares the result byte for byte. The
 * expected statuses are 0 for success, 1 for a file that cannot be converted and 2 for bad
 * arguments. File errors are expected on standard output, the usage line on standard error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

// Runs tga-convert with the arguments, as a user would from a shell.
Finished Convert(const std::vector<std::string>& arguments) {
    TempDir dir;
    std::vector<std::string> argv = {TGA_CONVERT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunCommand(argv, dir.Path());
}

// A 2 x 2 colour-mapped image, 8-bit values into 24-bit entries, top row
// stored first: row 0 = entry 1, entry 0; row 1 = entry 2, entry 2.
const Bytes kMappedTopDown = {
    0,    1,    1,    0,    0,    3,    0,    24,   0,    0, 0, 0, 2, 0, 2, 0, 8, 0x20,  // header
    0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23,                                // map
    1,    0,    2,    2,                                                                 // pixels
};

// The 24-bit map entries carry no alpha, so every pixel gains 0xFF. Row 1 (entry 2 twice) comes
// out first, then row 0 with entries 1 and 0, and the header turns from type 1 to type 2 with no
// map.
TEST(TgaConvert, WritesAnyImageAsPlain32BitBottomRowFirst) {
    TempFile in("in.tga");
    TempFile out("out.tga");
    in.Write(kMappedTopDown);
    Finished run = Convert({in.Path(), out.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(out.Read(), (Bytes{
                              0,    0,    2,    0,    0,    0,    0,    0,    0,    0,    0,    0,    2, 0,
                              2,    0,    32,   8,    0x21, 0x22, 0x23, 0xFF, 0x21, 0x22, 0x23, 0xFF,  // bottom row
                              0x11, 0x12, 0x13, 0xFF, 0x01, 0x02, 0x03, 0xFF,                          // top row
                          }));
}

// Packet byte 0x82 has the run bit set and a count of 2, meaning 3 pixels, so one four-byte colour
// stands for the whole row.
TEST(TgaConvert, RleFlagWritesRunLengthPackets) {
    TempFile in("in.tga");
    TempFile out("out.tga");
    // A 3 x 1 greyscale image of one level.
    in.Write({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 8, 0, 0x80, 0x80, 0x80});
    Finished run = Convert({in.Path(), out.Path(), "--rle"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(out.Read(),
              (Bytes{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 32, 8, 0x82, 0x80, 0x80, 0x80, 0xFF}));
}

struct Failure {
    const char* name;
    Bytes input;  // empty: no input file at all
    bool outputDirMissing;
    std::string message;  // after "<path> : "
    bool tgaPrefix;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class TgaConvertFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(TgaConvertFailure, PrintsTheOneLineAndExits1) {
    const Failure& f = GetParam();
    TempFile in("in.tga");
    // Only the name is used: nothing is written there, so an output path below it has no parent
    // directory.
    TempFile dir("no-such-dir");
    TempFile out("out.tga");
    if (!f.input.empty()) in.Write(f.input);
    std::string outPath = f.outputDirMissing ? std::string(dir.Path()) + "/out.tga" : out.Path();
    // The message names the file that failed, which is the output only when its directory is
    // missing.
    std::string named = f.outputDirMissing ? outPath : in.Path();

    Finished run = Convert({in.Path(), outPath});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, (f.tgaPrefix ? "TGA " : "") + named + " : " + f.message + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(out.Exists());
}

// The truncated case holds 2 of its single pixel's 3 bytes. The last case needs a valid input, so
// that loading succeeds and the output is what fails.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TgaConvertFailure,
    ::testing::Values(
        Failure{"missing_input", {}, false, "Error while opening file", false},
        Failure{"wrong_format", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0}, false, "Wrong format", true},
        Failure{"truncated",
                {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2},
                false,
                "Error while reading file",
                false},
        Failure{"output_not_creatable", kMappedTopDown, true, "Error while opening file", false}),
    kit::CaseName());

class TgaConvertUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(TgaConvertUsage, PrintsUsageOnStandardErrorAndExits2) {
    Finished run = Convert(GetParam());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "usage: tga-convert IN OUT [--rle]\n");
}

// No in.tga is written for these cases, yet the usage line is expected rather than an opening
// error: arguments are checked before files.
INSTANTIATE_TEST_SUITE_P(Arguments, TgaConvertUsage,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"in.tga"},
                                           std::vector<std::string>{"in.tga", "out.tga", "--fast"},
                                           std::vector<std::string>{"in.tga", "out.tga", "--rle", "extra"}));

}  // namespace
