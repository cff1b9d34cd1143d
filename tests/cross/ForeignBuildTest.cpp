// The programs of a foreign build (another architecture under qemu-user,
// Windows under Wine, WebAssembly under node) against this machine's own:
// the same input gives the same bytes, the same failure line and the same
// status. The foreign build is named by the environment:
//   EARTH_FOREIGN_BIN     the folder of its programs
//   EARTH_FOREIGN_RUNNER  the command that runs them, words separated by
//                         spaces ("qemu-aarch64 -L /usr/aarch64-linux-gnu",
//                         "wine", "node --no-experimental-fetch"); unset or
//                         empty: they run directly
//   EARTH_FOREIGN_SUFFIX  the ending of its programs' file names (".exe",
//                         ".js")
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"
#include "tests/support/XServer.h"

namespace cross {

using namespace kit;
namespace {

const std::string kEarthFrame = EARTH_FRAME_BINARY;
const std::string kTgaConvert = TGA_CONVERT_BINARY;
// The world map that comes with the program (data/earth.tga).
const std::string kBundledMap = BUNDLED_MAP;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The foreign build's program name, as a command line through its runner.
std::vector<std::string> Foreign(const std::string& program) {
    std::vector<std::string> command;
    std::istringstream runner(Environment("EARTH_FOREIGN_RUNNER"));
    for (std::string word; runner >> word;) command.push_back(word);
    command.push_back(Environment("EARTH_FOREIGN_BIN") + "/" + program + Environment("EARTH_FOREIGN_SUFFIX"));
    return command;
}

std::vector<std::string> With(std::vector<std::string> command, const std::vector<std::string>& arguments) {
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// A texture whose neighbouring texels differ in every channel, so that any
// texel taken from a neighbour's place shows.
Image ScatteredTexture(int width, int height) {
    Image texture(width, height);
    uint32_t state = (uint32_t)(width * 7919 + height);
    for (CColor& texel : texture.pixels) {
        state = state * 1664525u + 1013904223u;
        texel = CColor((uint8_t)(state >> 24), (uint8_t)(state >> 16), (uint8_t)(state >> 8), 255);
    }
    return texture;
}

// Standard output as text: Windows ends each line with CR LF there.
std::string TextLines(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

class ForeignBuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (Environment("EARTH_FOREIGN_BIN").empty()) {
            GTEST_SKIP() << "EARTH_FOREIGN_BIN names no foreign build";
        }
    }

    // Runs both commands with the same arguments (paths in the temporary
    // folder, where OUT stands for each one's own output file) and expects
    // the same status, the same standard output and, when both wrote one,
    // the same output file.
    void ExpectSameRun(const std::string& program, const std::string& native, std::vector<std::string> arguments) {
        std::vector<std::string> nativeArguments = arguments;
        for (size_t k = 0; k < arguments.size(); ++k) {
            if (arguments[k] != "OUT") continue;
            nativeArguments[k] = dir.File("native.tga");
            arguments[k] = dir.File("foreign.tga");
        }
        std::filesystem::remove(dir.File("native.tga"));
        std::filesystem::remove(dir.File("foreign.tga"));
        Finished expected = RunCommand(With({native}, nativeArguments), dir.Path());
        Finished actual = RunCommand(With(Foreign(program), arguments), dir.Path());

        EXPECT_EQ(actual.status, expected.status) << program << " standard error: " << actual.err;
        EXPECT_EQ(TextLines(actual.out), expected.out);
        bool nativeWrote = std::filesystem::exists(dir.File("native.tga"));
        ASSERT_EQ(std::filesystem::exists(dir.File("foreign.tga")), nativeWrote);
        if (!nativeWrote) return;
        Bytes written = ReadBytes(dir.File("foreign.tga"));
        Bytes reference = ReadBytes(dir.File("native.tga"));
        size_t same = (size_t)(std::mismatch(written.begin(), written.end(), reference.begin(), reference.end()).first -
                               written.begin());
        EXPECT_TRUE(written == reference) << program << " wrote " << written.size() << " bytes, this machine's "
                                          << reference.size() << "; the first " << same << " agree";
    }

    TempDir dir;
};

// A frame of a texture: the bundled map, or a scattered texture of a size.
struct FrameCase {
    const char* name;
    int width;  // 0: the bundled map
    int height;
    const char* frame;
    bool rle;
};

void PrintTo(const FrameCase& tested, std::ostream* out) { *out << tested.name; }

class EarthFrameOutput : public ForeignBuild, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(EarthFrameOutput, IsTheSameFileAsThisMachinesOne) {
    const FrameCase& tested = GetParam();
    std::string texture = kBundledMap;
    if (tested.width > 0) {
        texture = dir.File("texture.tga");
        SaveTga(texture, ScatteredTexture(tested.width, tested.height));
    }
    std::vector<std::string> arguments = {texture, tested.frame, "OUT"};
    if (tested.rle) arguments.push_back("--rle");
    ExpectSameRun("earth-frame", kEarthFrame, arguments);
}

// Sizes where the disc's edge, the texture's seam and the rounding of the
// column starts fall differently: odd and even sides, textures narrower and
// much wider than tall, a single pixel; frames at the start, past a whole
// turn and beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Frames, EarthFrameOutput,
    ::testing::Values(FrameCase{"BundledMapFirstFrame", 0, 0, "0", false},
                      FrameCase{"BundledMapFrame300RunLength", 0, 0, "300", true},
                      FrameCase{"BundledMapLastFrameOfATurn", 0, 0, "1023", false},
                      FrameCase{"OnePixel", 1, 1, "0", false}, FrameCase{"ThreeByTwo", 3, 2, "1", false},
                      FrameCase{"OddSide", 333, 257, "4000000007", false},
                      FrameCase{"NarrowerThanTall", 64, 301, "17", true},
                      FrameCase{"MuchWiderThanTall", 2000, 999, "1999", false},
                      FrameCase{"EvenSideWide", 4096, 1024, "18446744073709551615", false}),
    [](const ::testing::TestParamInfo<FrameCase>& tested) { return tested.param.name; });

TEST_F(ForeignBuild, EarthFrameRefusesAMissingTextureWithTheSameLine) {
    ExpectSameRun("earth-frame", kEarthFrame, {dir.File("none.tga"), "0", "OUT"});
}

// Every kind of TGA file the reader accepts, converted raw and run-length.
class TgaConvertOutput : public ForeignBuild, public ::testing::WithParamInterface<TgaKind> {};

TEST_P(TgaConvertOutput, IsTheSameFileAsThisMachinesOne) {
    const TgaKind& kind = GetParam();
    TgaImage image = MakeTgaImage(kind, 37, 23, kind.type * 131u + kind.depth);
    WriteFile(dir.File("in.tga"), image.bytes);
    ExpectSameRun("tga-convert", kTgaConvert, {dir.File("in.tga"), "OUT"});
    ExpectSameRun("tga-convert", kTgaConvert, {dir.File("in.tga"), "OUT", "--rle"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaConvertOutput, ::testing::ValuesIn(EveryTgaKind()),
                         [](const ::testing::TestParamInfo<TgaKind>& tested) { return tested.param.name; });

TEST_F(ForeignBuild, TgaConvertWritesTheBundledMapRunLengthAsThisMachineDoes) {
    ExpectSameRun("tga-convert", kTgaConvert, {kBundledMap, "OUT", "--rle"});
}

TEST_F(ForeignBuild, TgaConvertRefusesATruncatedFileWithTheSameLine) {
    Bytes bytes = ReadBytes(kBundledMap);
    bytes.resize(bytes.size() / 2);
    WriteFile(dir.File("half.tga"), bytes);
    ExpectSameRun("tga-convert", kTgaConvert, {dir.File("half.tga"), "OUT"});
}

// The foreign `earth` in a window on a private Xvfb, compared pixel for pixel
// with this machine's `earth-frame`; run where the foreign build can open a
// window (EARTH_FOREIGN_WINDOW=1: Windows under Wine).
class ForeignWindow : public ForeignBuild {
protected:
    void SetUp() override {
        ForeignBuild::SetUp();
        if (IsSkipped()) return;
        if (Environment("EARTH_FOREIGN_WINDOW") != "1") {
            GTEST_SKIP() << "EARTH_FOREIGN_WINDOW is not 1";
        }
    }
};

TEST_F(ForeignWindow, EarthTurnsThroughTheFramesOfEarthFrameAndEndsWhenClosed) {
    const int W = 64;
    Image texture = ScatteredTexture(W, 48);
    SaveTga(dir.File("earth.tga"), texture);
    std::vector<Image> frames;
    for (int frame = 0; frame < W; ++frame) {
        std::string path = dir.File("frame.tga");
        int status = RunToEnd({kEarthFrame, dir.File("earth.tga"), std::to_string(frame), path}, dir.Path());
        ASSERT_TRUE(ExitedWith(status, 0)) << "earth-frame " << DescribeStatus(status);
        frames.push_back(LoadTga(path));
    }
    XServer x;
    Process earth(Foreign("earth"), dir.Path(), x.ProgramEnv());

    Shown first = WaitForPicture(x, "Earth", earth, OneOf(frames), Clock::now() + kPatience);
    ASSERT_TRUE(first.index) << "no window titled Earth showed a frame of earth-frame; earth "
                             << (earth.Running() ? "runs" : "has ended") << ": " << earth.Stdout() << earth.Stderr();
    EXPECT_EQ(x.WindowSize(first.window), std::make_pair(48, 48));
    std::vector<Image> others = frames;
    others.erase(others.begin() + static_cast<long>(*first.index));
    Shown second = WaitForPicture(x, "Earth", earth, OneOf(others), Clock::now() + kPatience);
    EXPECT_TRUE(second.index) << "the window showed no second, different frame of earth-frame";

    x.RequestClose(second.window ? second.window : first.window);
    std::optional<int> status = earth.WaitUntil(Clock::now() + kPatience);
    ASSERT_TRUE(status) << "earth still runs after the close request";
    EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status) << "; stderr: " << earth.Stderr();
    EXPECT_EQ(earth.Stdout(), "");
}

}  // namespace
}  // namespace cross
