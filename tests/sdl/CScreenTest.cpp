// CScreen against real SDL (the offscreen video driver gives an accelerated
// renderer without a display): the new buffer, both modes of Clear, drawing
// through the canvas, and what Present puts on the window's target, read back
// from SDL.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sdl/CColor.h"  // the pixel type from its old place, as programs include it
#include "sdl/CScreen.h"

using namespace earth;

namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 5;
const CColor kSlateBlue(0x33, 0x66, 0x99, 0xFF);  // the word 0xFF336699

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { screen.Init("CScreen test", kWidth, kHeight); }
    void TearDown() override { screen.Close(); }

    // The renderer's target, as 0xAARRGGBB words, row by row.
    std::vector<uint32_t> Target() {
        std::vector<uint32_t> words(kWidth * kHeight);
        EXPECT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, words.data(), kWidth * 4), 0)
            << SDL_GetError();
        return words;
    }

    std::vector<uint32_t> Buffer() const {
        std::vector<uint32_t> words;
        for (int i = 0; i < kWidth * kHeight; ++i) words.push_back(screen.pixels[i].Word());
        return words;
    }

    CScreen screen;
};

TEST_F(ScreenTest, InitOpensAShownWindowOfTheGivenSizeAndTitle) {
    int w = 0, h = 0;
    SDL_GetWindowSize(screen.window, &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_STREQ(SDL_GetWindowTitle(screen.window), "CScreen test");
    EXPECT_TRUE(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(screen.width, kWidth);
    EXPECT_EQ(screen.height, kHeight);
    EXPECT_EQ(screen.pixels, nullptr);
}

TEST_F(ScreenTest, ANewBufferHoldsZeroInEveryWordAndTheTextureMatchesIt) {
    screen.CreateFrameBuffer();
    ASSERT_NE(screen.pixels, nullptr);
    EXPECT_EQ(Buffer(), std::vector<uint32_t>(kWidth * kHeight, 0x00000000));
    Uint32 format = 0;
    int access = -1, w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(screen.texture, &format, &access, &w, &h), 0);
    EXPECT_EQ(format, 0x16362004u);
    EXPECT_EQ(access, 0);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
}

TEST_F(ScreenTest, ClearWithABufferStoresTheColourEverywhereAndLeavesSDLAlone) {
    screen.CreateFrameBuffer();
    ASSERT_EQ(SDL_SetRenderDrawColor(screen.renderer, 1, 2, 3, 4), 0);
    screen.pixels[3] = CColor(0x12345678u);
    screen.Clear(kSlateBlue);
    EXPECT_EQ(Buffer(), std::vector<uint32_t>(kWidth * kHeight, 0xFF336699));
    Uint8 r, g, b, a;
    ASSERT_EQ(SDL_GetRenderDrawColor(screen.renderer, &r, &g, &b, &a), 0);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ScreenTest, ClearWithoutABufferSetsTheDrawColourAndClearsTheTarget) {
    screen.Clear(kSlateBlue);
    Uint8 r, g, b, a;
    ASSERT_EQ(SDL_GetRenderDrawColor(screen.renderer, &r, &g, &b, &a), 0);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0x33, 0x66, 0x99, 0xFF}));
    EXPECT_EQ(Target(), std::vector<uint32_t>(kWidth * kHeight, 0xFF336699));
}

TEST_F(ScreenTest, PresentWithABufferShowsTheBuffer) {
    screen.CreateFrameBuffer();
    std::vector<uint32_t> expected;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // Opaque, and different in every channel from pixel to pixel.
        uint32_t word = 0xFF000000u | uint32_t(i * 0x070503 + 0x102030);
        screen.pixels[i] = CColor(word);
        expected.push_back(word);
    }
    screen.Present();
    EXPECT_EQ(Target(), expected);

    screen.Clear(kSlateBlue);
    screen.Present();
    EXPECT_EQ(Target(), std::vector<uint32_t>(kWidth * kHeight, 0xFF336699));
}

TEST_F(ScreenTest, PresentWithoutABufferShowsTheClearedTarget) {
    screen.Clear(kSlateBlue);
    screen.Present();
    EXPECT_EQ(Target(), std::vector<uint32_t>(kWidth * kHeight, 0xFF336699));
}

// One drawing operation of the screen, and the same call on a canvas. The
// arguments differ from each other, so that a forward that mixes them up
// draws something else.
struct Drawing {
    const char* name;
    void (*onScreen)(CScreen&);
    void (*onCanvas)(const Canvas&);
};

void PrintTo(const Drawing& drawing, std::ostream* os) { *os << drawing.name; }

const CColor kInk(0xF0, 0x80, 0x10, 0xFF);
const CColor kImage[] = {CColor(0xFF, 0, 0, 0xFF),    CColor(0, 0xFF, 0, 0x80), CColor(0, 0, 0xFF, 0x40),
                         CColor(0xFF, 0xFF, 0, 0xFF), CColor(0, 0, 0, 0xC0),    CColor(0x10, 0x20, 0x30, 0xFF)};

// clang-format off
const Drawing kDrawings[] = {
    {"DrawRect", [](CScreen& s) { s.DrawRect(1, 0, 5, 3, kInk); },
                 [](const Canvas& c) { c.DrawRect(1, 0, 5, 3, kInk); }},
    {"FillRect", [](CScreen& s) { s.FillRect(1, 2, 6, 4, kInk); },
                 [](const Canvas& c) { c.FillRect(1, 2, 6, 4, kInk); }},
    {"DrawLine", [](CScreen& s) { s.DrawLine(0, 1, 6, 4, kInk); },
                 [](const Canvas& c) { c.DrawLine(0, 1, 6, 4, kInk); }},
    {"DrawCircle", [](CScreen& s) { s.DrawCircle(3, 2, 1, kInk); },
                   [](const Canvas& c) { c.DrawCircle(3, 2, 1, kInk); }},
    {"FillCircle", [](CScreen& s) { s.FillCircle(4, 1, 2, kInk); },
                   [](const Canvas& c) { c.FillCircle(4, 1, 2, kInk); }},
    {"FillTriangle", [](CScreen& s) { s.FillTriangle(0, 0, 6, 1, 2, 5, kInk); },
                     [](const Canvas& c) { c.FillTriangle(0, 0, 6, 1, 2, 5, kInk); }},
    {"DrawTriangle", [](CScreen& s) { s.DrawTriangle(0, 4, 6, 0, 1, 1, kInk); },
                     [](const Canvas& c) { c.DrawTriangle(0, 4, 6, 0, 1, 1, kInk); }},
    {"DrawImage", [](CScreen& s) { s.DrawImage(2, 1, kImage, 3, 2); },
                  [](const Canvas& c) { c.DrawImage(2, 1, kImage, 3, 2); }},
    {"DrawText", [](CScreen& s) { s.DrawText(-2, -1, "A", kInk); },
                 [](const Canvas& c) { c.DrawText(-2, -1, "A", kInk); }},
};
// clang-format on

class ScreenDrawing : public ScreenTest, public ::testing::WithParamInterface<Drawing> {};

// The screen draws on its buffer what the canvas draws on the same pixels,
// and Present shows it.
TEST_P(ScreenDrawing, DrawsOnTheBufferAsTheCanvasDoesAndPresentShowsIt) {
    screen.CreateFrameBuffer();
    screen.Clear(kSlateBlue);
    std::vector<CColor> expected(kWidth * kHeight, kSlateBlue);
    GetParam().onCanvas(Canvas{expected.data(), kWidth, kHeight});
    ASSERT_NE(expected, std::vector<CColor>(kWidth * kHeight, kSlateBlue)) << "the call draws something";

    GetParam().onScreen(screen);
    std::vector<uint32_t> words;
    for (CColor pixel : expected) words.push_back(pixel.Word());
    EXPECT_EQ(Buffer(), words);
    screen.Present();
    EXPECT_EQ(Target(), words);
}

// Before the buffer exists the screen has no pixels to draw on: the calls
// leave the cleared target as it is.
TEST_P(ScreenDrawing, WithoutABufferDrawsNothing) {
    screen.Clear(kSlateBlue);
    GetParam().onScreen(screen);
    EXPECT_EQ(screen.pixels, nullptr);
    screen.Present();
    EXPECT_EQ(Target(), std::vector<uint32_t>(kWidth * kHeight, 0xFF336699));
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ScreenDrawing, ::testing::ValuesIn(kDrawings),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// A screen opened in a window mode, its buffer made, closed after the test.
class ScreenModeTest : public ::testing::Test {
protected:
    void TearDown() override { screen.Close(); }

    void Open(const WindowMode& mode) {
        screen.Init("CScreen mode test", 40, 30, mode);
        screen.CreateFrameBuffer();
    }

    CScreen screen;
};

TEST_F(ScreenModeTest, AResizableWindowIsResizableAndItsFrameIsItsOutput) {
    Open(WindowMode{true, false, true});
    Uint32 flags = SDL_GetWindowFlags(screen.window);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_ALLOW_HIGHDPI);
    EXPECT_FALSE(screen.Fullscreen());
    int w = 0, h = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(screen.renderer, &w, &h), 0) << SDL_GetError();
    EXPECT_EQ((std::vector<int>{screen.width, screen.height}), (std::vector<int>{w, h}));
}

TEST_F(ScreenModeTest, FitToWindowTakesTheNewSizeWithAZeroedBufferAndTexture) {
    Open(WindowMode{true, false, false});
    EXPECT_FALSE(screen.FitToWindow());
    screen.pixels[0] = CColor(0xFF102030u);
    SDL_SetWindowSize(screen.window, 64, 24);
    ASSERT_TRUE(screen.FitToWindow());
    EXPECT_EQ((std::vector<int>{screen.width, screen.height}), (std::vector<int>{64, 24}));
    for (int i = 0; i < 64 * 24; ++i) ASSERT_EQ(screen.pixels[i].Word(), 0u) << "pixel " << i;
    int w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(screen.texture, nullptr, nullptr, &w, &h), 0) << SDL_GetError();
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{64, 24}));
    EXPECT_FALSE(screen.FitToWindow());
}

// The offscreen driver keeps a window's size in full screen: the size that
// follows is the end-to-end tests' business, under a real X server.
TEST_F(ScreenModeTest, FullScreenIsSetAndCleared) {
    Open(WindowMode{true, false, false});
    screen.SetFullscreen(true);
    EXPECT_TRUE(screen.Fullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    screen.SetFullscreen(false);
    EXPECT_FALSE(screen.Fullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN, 0u);
}

// A translucent frame presented after a white one shows its colours as they
// are: the texture is copied, not laid over the target.
TEST_F(ScreenModeTest, AnOpaqueFrameShowsItsColoursWhateverTheirAlpha) {
    WindowMode mode;
    mode.opaqueFrame = true;
    Open(mode);
    std::fill_n(screen.pixels, 40 * 30, CColor(255, 255, 255));
    screen.Present();
    std::fill_n(screen.pixels, 40 * 30, CColor(0x11, 0x22, 0x33, 0x80));
    screen.Present();
    SDL_BlendMode blend;
    ASSERT_EQ(SDL_GetTextureBlendMode(screen.texture, &blend), 0) << SDL_GetError();
    EXPECT_EQ(blend, SDL_BLENDMODE_NONE);
    std::vector<uint32_t> words(40 * 30);
    ASSERT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, words.data(), 40 * 4), 0)
        << SDL_GetError();
    for (size_t i = 0; i < words.size(); ++i) ASSERT_EQ(words[i] & 0xFFFFFFu, 0x112233u) << "pixel " << i;
    // A new frame buffer at a new size is copied the same way.
    SDL_SetWindowSize(screen.window, 20, 10);
    ASSERT_TRUE(screen.FitToWindow());
    ASSERT_EQ(SDL_GetTextureBlendMode(screen.texture, &blend), 0) << SDL_GetError();
    EXPECT_EQ(blend, SDL_BLENDMODE_NONE);
}

TEST_F(ScreenModeTest, AWindowOpenedFullScreenSaysSo) {
    Open(WindowMode{false, true, false});
    EXPECT_TRUE(screen.Fullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace
