// The `tga-view` tool in a real window on a private Xvfb display: the
// screenshot against the image blended over the checkerboard, worked out here
// pixel by pixel; the close request; the failure lines.
#include <gtest/gtest.h>

#include <regex>

#include "tests/support/DrawReference.h"
#include "tests/support/TestKit.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

const std::string kTgaView = TGA_VIEW_BINARY;

// The two greys of the checkerboard's 8 x 8 squares, the light one at the top-left.
const int kLight = 204, kDark = 153;

// What the window shows for image: each pixel blended over its square.
Image OverCheckerboard(const Image& image) {
    Image expected(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int grey = (x / 8 + y / 8) % 2 == 0 ? kLight : kDark;
            CColor s = image.At(x, y);
            expected.At(x, y) = CColor(static_cast<uint8_t>(reference::BlendChannel(s.r, grey, s.a)),
                                       static_cast<uint8_t>(reference::BlendChannel(s.g, grey, s.a)),
                                       static_cast<uint8_t>(reference::BlendChannel(s.b, grey, s.a)), 255);
        }
    }
    return expected;
}

// 37 x 21, so that the squares at the right and bottom edges are cut: every
// pixel has its own colour, and alpha runs through all values, with column 0
// fully transparent and column 1 opaque.
Image WithAlpha() {
    Image image(37, 21);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int alpha = x == 0 ? 0 : x == 1 ? 255 : (x * 7 + y * 29) % 256;
            image.At(x, y) = CColor(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(255 - y * 11),
                                    static_cast<uint8_t>(x * y), static_cast<uint8_t>(alpha));
        }
    }
    return image;
}

// 19 x 13 without alpha: a raw 24-bit TGA stored bottom row first, written
// byte by byte here, and the picture it holds with row 0 at the top.
std::pair<std::vector<unsigned char>, Image> WithoutAlpha() {
    const int width = 19, height = 13;
    Image image(width, height);
    std::vector<unsigned char> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, width, 0, height, 0, 24, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.At(x, y) = CColor(uint8_t(200 - 9 * x), uint8_t(17 * y), uint8_t(x + 40 * (y % 3)), 255);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            CColor c = image.At(x, y);
            bytes.insert(bytes.end(), {c.b, c.g, c.r});
        }
    }
    return {bytes, image};
}

class TgaView : public ::testing::Test {
protected:
    // Runs tga-view on file in the test's directory, waits for its window to
    // show expected, closes it as a window manager does and expects status 0.
    void ShowAndClose(const std::string& file, const Image& expected) {
        Process view({kTgaView, file}, dir.Path(), x.ProgramEnv());
        std::vector<Image> candidates = {expected};
        Shown shown = WaitForPicture(x, file, view, OneOf(candidates), Clock::now() + kPatience);
        if (!shown.index && shown.shot.width > 0) SaveTga(dir.File("actual.tga"), shown.shot);
        ASSERT_TRUE(shown.index) << "no window titled " << file << " showed the image over the checkerboard; "
                                 << (shown.window ? DescribeDifference(shown.shot, expected) : "no such window")
                                 << "; output: " << view.Stdout() << view.Stderr();
        EXPECT_EQ(x.WindowSize(shown.window), std::make_pair(expected.width, expected.height));

        x.RequestClose(shown.window);
        std::optional<int> status = view.WaitUntil(Clock::now() + kPatience);
        ASSERT_TRUE(status) << "tga-view still runs after the close request";
        EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status);
        EXPECT_EQ(view.Stdout(), "");
    }

    TempDir dir;
    XServer x;
};

TEST_F(TgaView, ShowsAnImageWithAlphaOverTheCheckerboard) {
    Image image = WithAlpha();
    SaveTga(dir.File("alpha.tga"), image);
    ShowAndClose("alpha.tga", OverCheckerboard(image));
}

TEST_F(TgaView, ShowsAnImageWithoutAlphaAsItIsTopRowFirst) {
    auto [bytes, image] = WithoutAlpha();
    WriteFile(dir.File("plain.tga"), bytes);
    ShowAndClose("plain.tga", image);
}

struct Failure {
    const char* name;
    std::vector<unsigned char> file;  // empty: no file at all
    bool tooTall;
    const char* line;  // regular expression for the whole of standard output
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class TgaViewFailure : public TgaView, public ::testing::WithParamInterface<Failure> {};

TEST_P(TgaViewFailure, PrintsOneLineAndExitsWithStatus1) {
    const Failure& failure = GetParam();
    if (failure.tooTall) {
        // SDL refuses windows above 16384 pixels, the renderer's texture limit under Mesa.
        SaveTga(dir.File("picture.tga"), Image(1, 16385));
    } else if (!failure.file.empty()) {
        WriteFile(dir.File("picture.tga"), failure.file);
    }
    int status = RunToEnd({kTgaView, "picture.tga"}, dir.Path(), x.ProgramEnv());
    ASSERT_NE(status, kNoStatus) << "tga-view still runs";
    std::string output = ReadFile(dir.File("tga-view.stdout"));
    EXPECT_TRUE(std::regex_match(output, std::regex(failure.line))) << "standard output: \"" << output << "\"";
    EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
    EXPECT_EQ(x.WindowsCreated(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TgaViewFailure,
    ::testing::Values(Failure{"MissingFile", {}, false, "picture\\.tga : Error while opening file\\n"},
                      // Image type 0 ("no image data") is not a kind the reader loads.
                      Failure{"MalformedFile",
                              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 8},
                              false,
                              "TGA picture\\.tga : Wrong format\\n"},
                      Failure{"WindowTallerThanSDLAllows", {}, true, "Error in CSDL::CreateWindow : [^\\n]*\\n"}),
    kit::CaseName());

}  // namespace
}  // namespace e2e
