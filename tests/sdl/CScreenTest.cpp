// CScreen against real SDL (the offscreen video driver gives an accelerated
// renderer without a display): the new buffer, both modes of Clear, and what
// Present puts on the window's target, read back from SDL.
#include <gtest/gtest.h>

#include <vector>

#include "sdl/CScreen.h"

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

}  // namespace
