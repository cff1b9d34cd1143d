// earth-live run as a user runs it: its failures and usage errors, exactly
// as printed, and its frames: the same picture whatever file it is written
// to or its maps are read from.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "images/ReadImage.h"
#include "images/WritePng.h"
#include "programs/live/LiveOptions.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

// The build passes these paths in as macros that expand to string literals; the tests run the real
// program and read its bundled maps through them.
const std::string kProgram = EARTH_LIVE;
const std::string kDayMap = DAY_MAP;
const std::string kNightMap = NIGHT_MAP;
// A fixed moment and view, so that frames can be compared.
const std::vector<std::string> kFixed{"--time", "2024-03-20T03:06Z", "--center", "20,-40", "--size", "160x120"};

// Takes its list by value, so the program's path can go in front without touching the caller's
// copy: {"--help"} becomes {kProgram, "--help"}.
std::vector<std::string> Command(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kProgram);
    return arguments;
}

// Appends b to its own copy of a, which leaves kFixed unchanged for the next run that adds it to
// other options.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs earth-live in directory and expects it to end with status 0 and print nothing.
void Render(const std::vector<std::string>& arguments, const std::string& directory) {
    kit::Finished run = kit::RunCommand(Command(arguments), directory);
    // A failed ASSERT leaves Render but not the test that called it, which goes on to read a frame
    // that may not be there. The status comes first so that its message carries what the program
    // printed.
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out, "");
    ASSERT_EQ(run.err, "");
}

// Reports a failed read with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller may therefore get an image without pixels, which SamePixels checks for.
earth::Image Read(const std::string& path) {
    earth::ImageRead read = earth::ReadImage(path.c_str());
    EXPECT_TRUE(read) << read.error;
    return std::move(read.image);
}

::testing::AssertionResult SamePixels(const earth::Image& a, const earth::Image& b) {
    // The sizes must agree before the loop below, which counts by a's pixels and uses the same
    // index into b.
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
    if (!a.pixels || !b.pixels) return ::testing::AssertionFailure() << "no pixels";
    // Stops at the first difference and turns its index into column and row: at a width of 160, k
    // = 9680 is reported as pixel 80,60.
    for (size_t k = 0; k < a.PixelCount(); k++)
        if (a.pixels[k] != b.pixels[k])
            return ::testing::AssertionFailure() << "pixel " << k % (size_t)a.width << "," << k / (size_t)a.width
                                                 << ": " << std::hex << a.pixels[k].Word() << " against "
                                                 << b.pixels[k].Word();
    return ::testing::AssertionSuccess();
}

// One command line the program must refuse. DIR is a placeholder because the table is built
// without knowing the temporary folder, which each test makes for itself.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;  // DIR stands for the test's folder
    std::string line;                    // DIR likewise
    int status;                          // 2: the usage follows the line
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Replaces each DIR, searching again from the start of the text after each one, so dir must not
// contain those three letters itself.
std::string Replace(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

class EarthLiveRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(EarthLiveRefuses, WithOneLineAndItsStatus) {
    const Refusal& c = GetParam();
    kit::TempDir directory;
    // The eight bytes of a PNG signature and two more: enough to be taken for a PNG, too short for
    // even the length field of a first chunk. Hence the "PNG" and "Truncated file" in the lines
    // expected below.
    kit::WriteFile(directory.File("garbage.png"), kit::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    kit::WriteFile(directory.File("bad-markers.txt"), kit::Bytes{'1', ' ', '2', '\n', 'x', '\n'});
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(Replace(argument, directory.Path()));
    kit::Finished run = kit::RunCommand(Command(arguments), directory.Path());
    // Status 2 is a usage error and brings the usage text after the line; with status 1 the line
    // stands alone.
    const std::string expected =
        "earth-live: " + Replace(c.line, directory.Path()) + "\n" + (c.status == 2 ? live::kLiveUsage : "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(kit::TextLines(run.err), expected);
}

// A good output for the rows that test another option, so that the refusal can only come from that
// option.
const std::string kOut = "--output=DIR/out.png";

// The time out of range ends with 1, not 2: its form is right and only its value is refused. The
// unwritable row names out.png.part because the frame is first opened under that name, not under
// the one asked for.
INSTANTIATE_TEST_SUITE_P(
    Table, EarthLiveRefuses,
    ::testing::Values(
        Refusal{"every_without_output", {"--every", "1m"}, "--every needs --output FILE", 2},
        Refusal{"unknown", {kOut, "--zoom", "2"}, "unknown option --zoom", 2},
        Refusal{"bad_radius", {kOut, "--radius", "big"}, "bad value for --radius: \"big\"", 2},
        Refusal{"bad_size", {kOut, "--size", "10x"}, "bad value for --size: \"10x\"", 2},
        Refusal{"time_range", {kOut, "--time", "1850-01-01T00:00Z"},
                "time out of range (1900 to 2100): 1850-01-01T00:00Z", 1},
        Refusal{"missing_map", {kOut, "--map", "DIR/none.jpg"}, "DIR/none.jpg : Error while opening file", 1},
        Refusal{"bad_map", {kOut, "--map", "DIR/garbage.png"}, "PNG DIR/garbage.png : Truncated file", 1},
        Refusal{"bad_night", {kOut, "--night", "DIR/garbage.png"}, "PNG DIR/garbage.png : Truncated file", 1},
        Refusal{"bad_markers", {kOut, "--markers", "DIR/bad-markers.txt"},
                "DIR/bad-markers.txt:2: expected a latitude in degrees, not \"x\"", 1},
        Refusal{"unwritable", {"--output", "DIR/no/such/folder/out.png"},
                "DIR/no/such/folder/out.png.part : Error while opening file", 1}));

TEST(EarthLive, AnswersHelpAndVersionOnStandardOutput) {
    kit::TempDir directory;
    kit::Finished help = kit::RunCommand(Command({"--help"}), directory.Path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(kit::TextLines(help.out), live::kLiveUsage);
    EXPECT_EQ(help.err, "");
    kit::Finished version = kit::RunCommand(Command({"--version"}), directory.Path());
    EXPECT_EQ(version.status, 0);
    // The literals around EARTH_EXPECTED_VERSION are joined by the compiler, so the macro has to
    // be a string literal too.
    EXPECT_EQ(kit::TextLines(version.out), "earth-live " EARTH_EXPECTED_VERSION "\n");
}

// Both runs take the time, centre and size from kFixed; without the fixed time the light could
// differ between them.
TEST(EarthLive, WritesTheSameFrameAsTgaAndAsPng) {
    kit::TempDir directory;
    Render(With({"--output", directory.File("frame.tga")}, kFixed), directory.Path());
    Render(With({"--output", directory.File("frame.png")}, kFixed), directory.Path());
    earth::Image tga = Read(directory.File("frame.tga"));
    EXPECT_EQ(tga.width, 160);
    EXPECT_EQ(tga.height, 120);
    EXPECT_TRUE(SamePixels(tga, Read(directory.File("frame.png"))));
}

// JPEG is lossy, so the maps are decoded once here and saved as they came out. The three day maps
// then hold the same pixels, and a differing frame points to how a format is written or read.
TEST(EarthLive, DrawsAMapAsTheSameFrameFromTgaPngAndJpeg) {
    kit::TempDir directory;
    // The bundled JPEG maps' decoded pixels, as TGA and as PNG.
    earth::Image day = Read(kDayMap);
    earth::Image night = Read(kNightMap);
    ASSERT_TRUE(TGA.Write(directory.File("day.tga").c_str(), day.width, day.height, day.pixels.get(), true));
    ASSERT_TRUE(earth::WritePng(directory.File("day.png").c_str(), day.width, day.height, day.pixels.get()));
    ASSERT_TRUE(TGA.Write(directory.File("night.tga").c_str(), night.width, night.height, night.pixels.get(), false));
    std::vector<std::string> frames;
    // Only the day map changes from run to run; the night map is the TGA copy each time. The name
    // is made before the push, so the frames are frame0.tga, frame1.tga and frame2.tga.
    for (const std::string& map : {kDayMap, directory.File("day.tga"), directory.File("day.png")}) {
        frames.push_back(directory.File("frame" + std::to_string(frames.size()) + ".tga"));
        Render(With({"--output", frames.back(), "--map", map, "--night", directory.File("night.tga")}, kFixed),
               directory.Path());
    }
    earth::Image first = Read(frames[0]);
    EXPECT_TRUE(SamePixels(first, Read(frames[1])));
    EXPECT_TRUE(SamePixels(first, Read(frames[2])));
    // The bundled maps found without being named give the same frame.
    Render(With({"--output", directory.File("bundled.tga")}, kFixed), directory.Path());
    // This run reads the night map from its JPEG as well, so it also checks that map against its
    // TGA copy.
    EXPECT_TRUE(SamePixels(first, Read(directory.File("bundled.tga"))));
}

TEST(EarthLive, TheBackgroundIsTransparentOnRequest) {
    kit::TempDir directory;
    Render(With({"--output", directory.File("frame.png"), "--background", "transparent"}, kFixed),
           directory.Path());
    earth::Image frame = Read(directory.File("frame.png"));
    // The indices below are worked out for rows of 160 pixels, so a frame of another width must
    // end the test here.
    ASSERT_EQ(frame.width, 160);
    // The globe's default radius is 0.45 of the smaller side, here 54 pixels, while a corner lies
    // 100 pixels from the centre.
    EXPECT_EQ(frame.pixels[0], CColor(0, 0, 0, 0)) << "a corner, off the globe";
    // Row 60, column 80 of a 160 by 120 frame.
    EXPECT_EQ(frame.pixels[60 * 160 + 80].a, 255) << "the centre, on the globe";
}

}  // namespace
