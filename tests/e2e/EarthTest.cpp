// The real `earth` program in a real window, each test on its own Xvfb
// display, compared pixel for pixel with what `earth-frame` renders for the
// same texture.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>

#include "globe/Globe.h"
#include "globe/GlobeCompose.h"
#include "tests/support/GlobeTestSupport.h"
#include "tests/support/GlobeWindows.h"
#include "tests/support/TestKit.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

const std::string kEarth = EARTH_BINARY;
const std::string kEarthFrame = EARTH_FRAME_BINARY;
// `earth` linked with an SDL_CreateTexture that always refuses (see
// TextureRefused.cpp): no real texture size makes that call fail first.
const std::string kEarthTextureRefused = EARTH_TEXTURE_REFUSED_BINARY;
// The world map that comes with the program (data/earth.tga).
const std::string kBundledMap = BUNDLED_MAP;

// Every pixel of a row has the row's colour, so every column of the texture
// is the same and every frame of the turning globe is the same picture.
Image RowUniformTexture(int width, int height) {
    Image texture(width, height);
    for (int y = 0; y < height; ++y) {
        CColor color(static_cast<uint8_t>(y * 5), static_cast<uint8_t>(255 - y * 3), static_cast<uint8_t>(40 + y * 11),
                     255);
        for (int x = 0; x < width; ++x) texture.At(x, y) = color;
    }
    return texture;
}

// Every column has colours of its own, so each rotation offset gives a
// different picture.
Image ColumnVaryingTexture(int width, int height) {
    Image texture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture.At(x, y) = CColor(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                                      static_cast<uint8_t>(255 - x * 3), 255);
        }
    }
    return texture;
}

class EarthWindow : public ::testing::Test {
protected:
    // Starts `earth` in the temporary directory, where texture is earth.tga.
    std::unique_ptr<Process> StartEarth(const Image& texture) {
        SaveTga(dir.File("earth.tga"), texture);
        return std::make_unique<Process>(std::vector<std::string>{kEarth}, dir.Path(), x.ProgramEnv());
    }

    // Frame number `frame` of the texture as `earth-frame` renders it.
    Image EarthFrame(const Image& texture, long frame) {
        SaveTga(dir.File("texture.tga"), texture);
        return EarthFrame(dir.File("texture.tga"), frame);
    }

    Image EarthFrame(const std::string& texturePath, long frame, const EnvChanges& env = {}) {
        return EarthFrameOf(kEarthFrame, dir.Path(), texturePath, frame, env);
    }

    // Waits until a window titled Earth shows one of candidates; on failure
    // writes the last screenshot next to the texture for a look.
    Shown WaitForEarth(Process& earth, const std::vector<Image>& candidates, const char* what) {
        return WaitForEarth(earth, OneOf(candidates), what, &candidates.front());
    }

    // The same for the pictures that recognise knows; the failure message
    // compares the last screenshot with reference, if given.
    Shown WaitForEarth(Process& earth, const Recogniser& recognise, const char* what,
                       const Image* reference = nullptr) {
        return ExpectWindowShows(x, "Earth", earth, recognise, what, dir.Path(), reference);
    }

    TempDir dir;
    XServer x;
};

TEST_F(EarthWindow, ShowsTheFrameOfEarthFrameInOneSquareWindowAsTallAsTheTexture) {
    Image texture = RowUniformTexture(300, 400);
    Image expected = EarthFrame(texture, 0);
    std::unique_ptr<Process> earth = StartEarth(texture);

    Shown shown = WaitForEarth(*earth, {expected}, "earth-frame's frame");
    ASSERT_TRUE(shown.index);
    EXPECT_EQ(x.FindWindows("Earth").size(), 1u);
    EXPECT_EQ(x.WindowSize(shown.window), std::make_pair(400, 400));
}

TEST_F(EarthWindow, TurnsThroughTheFramesOfEarthFrame) {
    const int W = 64;
    Image texture = ColumnVaryingTexture(W, 48);
    std::vector<Image> frames;
    for (int frame = 0; frame < W; ++frame) frames.push_back(EarthFrame(texture, frame));
    std::unique_ptr<Process> earth = StartEarth(texture);

    Shown first = WaitForEarth(*earth, frames, "any frame of earth-frame");
    ASSERT_TRUE(first.index);
    std::vector<Image> others = frames;
    others.erase(others.begin() + static_cast<long>(*first.index));
    Shown second = WaitForEarth(*earth, others, "a second, different frame of earth-frame");
    EXPECT_TRUE(second.index);
}

// Each composition path, chosen through the environment, against the frame
// that earth-frame composes on the portable path.
class EarthOnPath : public EarthWindow, public ::testing::WithParamInterface<ComposePath> {};

TEST_P(EarthOnPath, ShowsTheBundledWorldMapAsEarthFrameDoesOnThePortablePath) {
    if (!ComposePathRuns(GetParam()))
        GTEST_SKIP() << "this processor does not run the " << ComposePathName(GetParam()) << " path";
    Image map = LoadTga(kBundledMap);
    ASSERT_EQ(map.width, 1024);
    ASSERT_EQ(map.height, 512);
    std::filesystem::copy_file(kBundledMap, dir.File("earth.tga"));
    EnvChanges env = x.ProgramEnv();
    env.push_back({kComposePathVariable, ComposePathName(GetParam())});
    Process earth({kEarth}, dir.Path(), env);

    Shown shown = WaitForEarth(earth, GlobeFrames(map), "a frame of the bundled map");
    ASSERT_TRUE(shown.index);
    EXPECT_EQ(x.WindowSize(shown.window), std::make_pair(512, 512));
    // Frame number f shows the rotation offset (W - f) mod W.
    long frame = (map.width - static_cast<long>(*shown.index)) % map.width;
    Image expected = EarthFrame(kBundledMap, frame, {{kComposePathVariable, "portable"}});
    EXPECT_TRUE(SameRGB(shown.shot, expected)) << DescribeDifference(shown.shot, expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, EarthOnPath, ::testing::ValuesIn(kComposePaths), ComposePathTestName);

// How a user ends the program: closing the window (the window manager sends
// WM_DELETE_WINDOW) or SIGTERM; SDL turns either into a quit event.
enum class CloseBy { DeleteWindow, Terminate };

class EarthClose : public EarthWindow, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(EarthClose, EndsWithStatus0AndPrintsNothing) {
    Image texture = RowUniformTexture(64, 48);
    Image expected = EarthFrame(texture, 0);
    std::unique_ptr<Process> earth = StartEarth(texture);
    Shown shown = WaitForEarth(*earth, {expected}, "earth-frame's frame");
    ASSERT_TRUE(shown.index);

    if (GetParam() == CloseBy::DeleteWindow) x.RequestClose(shown.window);
    else earth->Signal(SIGTERM);
    std::optional<int> status = earth->WaitUntil(Clock::now() + kPatience);

    ASSERT_TRUE(status) << "earth still runs after the close request";
    EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status) << "; stderr: " << earth->Stderr();
    EXPECT_EQ(earth->Stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(User, EarthClose, ::testing::Values(CloseBy::DeleteWindow, CloseBy::Terminate),
                         [](const ::testing::TestParamInfo<CloseBy>& tested) {
                             return tested.param == CloseBy::DeleteWindow ? "DeleteWindow" : "Terminate";
                         });

// What earth.tga holds in a failure case.
enum class Texture { None, Malformed, ZeroWidth, Small, TooTall };

struct Failure {
    const char* name;
    Texture texture;
    std::string binary;
    EnvChanges env;
    const char* line;  // regular expression for the whole of standard output
    bool windowCreated;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class EarthFailure : public EarthWindow, public ::testing::WithParamInterface<Failure> {
protected:
    void PutTexture(Texture texture) {
        switch (texture) {
        case Texture::None:
            break;
        case Texture::Malformed:
            // Image type 0 ("no image data") is not a kind the reader loads.
            WriteFile(dir.File("earth.tga"), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 8});
            break;
        case Texture::ZeroWidth:
            SaveTga(dir.File("earth.tga"), Image(0, 16));
            break;
        case Texture::Small:
            SaveTga(dir.File("earth.tga"), RowUniformTexture(32, 16));
            break;
        case Texture::TooTall:
            // SDL refuses windows above 16384 pixels, the renderer's texture limit under Mesa.
            SaveTga(dir.File("earth.tga"), RowUniformTexture(1, 16385));
            break;
        }
    }
};

TEST_P(EarthFailure, PrintsOneLineAndExitsWithStatus1) {
    const Failure& failure = GetParam();
    PutTexture(failure.texture);
    EnvChanges env = x.ProgramEnv();
    env.insert(env.end(), failure.env.begin(), failure.env.end());
    Process earth({failure.binary}, dir.Path(), env);
    std::optional<int> status = earth.WaitUntil(Clock::now() + kPatience);

    ASSERT_TRUE(status) << "earth still runs";
    EXPECT_TRUE(std::regex_match(earth.Stdout(), std::regex(failure.line)))
        << "standard output: \"" << earth.Stdout() << "\"";
    EXPECT_TRUE(ExitedWith(*status, 1)) << DescribeStatus(*status);
    EXPECT_EQ(x.WindowsCreated() > 0, failure.windowCreated);
}

// Any text from SDL after the tag, on the one line.
#define SDL_ERROR_LINE(tag) "Error in " tag " : [^\\n]*\\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, EarthFailure,
    ::testing::Values(
        Failure{"MissingTexture", Texture::None, kEarth, {}, "earth\\.tga : Error while opening file\\n", false},
        Failure{"MalformedTexture", Texture::Malformed, kEarth, {}, "TGA earth\\.tga : Wrong format\\n", false},
        Failure{"ZeroWidthTexture", Texture::ZeroWidth, kEarth, {}, "TGA earth\\.tga : Empty image\\n", false},
        Failure{"UnknownVideoDriver",
                Texture::Small,
                kEarth,
                {{"SDL_VIDEODRIVER", "nosuchdriver"}},
                SDL_ERROR_LINE("CSDL::Init"),
                false},
        Failure{"NoAcceleratedRenderer",
                Texture::Small,
                kEarth,
                {{"SDL_VIDEODRIVER", "dummy"}},
                SDL_ERROR_LINE("CSDL::CreateRenderer"),
                false},
        Failure{"WindowTallerThanSDLAllows", Texture::TooTall, kEarth, {}, SDL_ERROR_LINE("CSDL::CreateWindow"), false},
        Failure{"TextureRefused",
                Texture::Small,
                kEarthTextureRefused,
                {},
                "Error in CSDL::CreateTexture : texture refused by the test\\n",
                true}),
    kit::CaseName());

}  // namespace
}  // namespace e2e
