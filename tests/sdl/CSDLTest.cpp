// CSDL against real SDL: each checked call, failing for a real reason, ends
// the process with status 1 and the one line naming it and SDL's own text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "sdl/CSDL.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

// Each failure is provoked twice from one table entry: straight through SDL in the test process,
// to learn the error text SDL gives here, and then through CSDL in a death test that expects that
// text behind the tag. The fixture selects the video driver through the environment before SDL
// starts and puts the old value back afterwards. Two plain tests at the end call CSDL in the test
// process itself and check what a successful call passes on or returns.
constexpr Uint32 kTimerAndVideo = 0x21;

// Only the width varies, so a refused window can be blamed on that alone: 8 is ordinary, 100000 is
// too wide.
SDL_Window* Window(int width) { return SDL.CreateWindow("CSDL test", 0, 0, width, 8, 4); }

// A window and renderer through CSDL, for the calls that need them.
SDL_Renderer* OpenRenderer() {
    SDL.Init(kTimerAndVideo);
    return SDL.CreateRenderer(Window(8), -1, 2);
}

// Both functions must reach the same failure by the same steps, or the texts differ. The direct
// one may prepare through CSDL, but its last, failing call must go to SDL, since CSDL would end
// the test process.
struct RealFailure {
    const char* name;
    const char* tag;
    const char* videoDriver;
    void (*straightToSDL)();  // the same failure without CSDL, to learn SDL's own text
    void (*throughCSDL)();
};

void PrintTo(const RealFailure& failure, std::ostream* os) { *os << failure.name; }

class CSDLFailure : public ::testing::TestWithParam<RealFailure> {
protected:
    void SetUp() override {
        kit::RunDeathTestsInANewProcess();
        // Copied into a string, because the pointer from getenv may not survive the next change of
        // the variable.
        if (const char* driver = getenv("SDL_VIDEODRIVER")) savedDriver = driver;
    }
    void TearDown() override {
        if (savedDriver) kit::SetVariable("SDL_VIDEODRIVER", *savedDriver);
        else kit::UnsetVariable("SDL_VIDEODRIVER");
    }

    // Empty when the variable was not set at all, so that TearDown unsets it instead of leaving an
    // empty value.
    std::optional<std::string> savedDriver;
};

TEST_P(CSDLFailure, PrintsTheTagAndSDLsTextAndExitsWithStatus1) {
    const RealFailure& failure = GetParam();
    // SDL reads the variable when its video part starts, so it has to be set before either
    // function runs.
    kit::SetVariable("SDL_VIDEODRIVER", failure.videoDriver);
    SDL_ClearError();  // a text left by an earlier call would pass for the failure's
    failure.straightToSDL();
    // Copied before SDL_Quit, as SDL_GetError returns a pointer into SDL's own buffer.
    std::string error = SDL_GetError();
    SDL_Quit();
    ASSERT_NE(error, "") << "the failure leaves a text behind";
    std::string line = std::string("Error in ") + failure.tag + " : " + error;

    EXPECT_EXITS_WITH_LINE(failure.throughCSDL(), line);
}

const Uint32 kArgb8888 = 0x16362004;
// Real memory for the upload, which leaves the null texture as the only bad argument. A pitch of 8
// bytes makes it two rows of two 4-byte pixels.
const Uint32 kPixels[4] = {};

// On Windows Direct3D 11 gives an accelerated renderer even to the dummy
// driver's windows: there a renderer fails for want of the driver asked for.
const RealFailure kRealFailures[] = {
    RealFailure{"InitWithAnUnknownVideoDriver", "CSDL::Init", "nonexistent", [] { SDL_Init(kTimerAndVideo); },
                [] { SDL.Init(kTimerAndVideo); }},
    RealFailure{"CreateWindowTooWide", "CSDL::CreateWindow", "offscreen",
                [] {
                    SDL.Init(kTimerAndVideo);
                    SDL_CreateWindow("CSDL test", 0, 0, 100000, 8, 4);
                },
                [] {
                    SDL.Init(kTimerAndVideo);
                    Window(100000);
                }},
#ifndef _WIN32
    RealFailure{"CreateRendererWithoutAcceleration", "CSDL::CreateRenderer", "dummy",
                [] {
                    SDL.Init(kTimerAndVideo);
                    SDL_CreateRenderer(Window(8), -1, 2);
                },
                [] {
                    SDL.Init(kTimerAndVideo);
                    SDL.CreateRenderer(Window(8), -1, 2);
                }},
#endif
    RealFailure{"CreateRendererPastTheLastDriver", "CSDL::CreateRenderer", "offscreen",
                [] {
                    SDL.Init(kTimerAndVideo);
                    // Valid indexes run from 0 to the count less one: with 3 drivers, 3 is the
                    // first past the end. Flags of 0 ask for nothing that could fail first.
                    SDL_CreateRenderer(Window(8), SDL_GetNumRenderDrivers(), 0);
                },
                [] {
                    SDL.Init(kTimerAndVideo);
                    SDL.CreateRenderer(Window(8), SDL_GetNumRenderDrivers(), 0);
                }},
    RealFailure{"CreateTextureTallerThanTheRendererAllows", "CSDL::CreateTexture", "offscreen",
                [] { SDL_CreateTexture(OpenRenderer(), kArgb8888, 0, 8, 100000); },
                [] { SDL.CreateTexture(OpenRenderer(), kArgb8888, 0, 8, 100000); }},
    RealFailure{"SetRenderDrawColorWithoutARenderer", "CSDL::SetRenderDrawColor", "offscreen",
                [] { SDL_SetRenderDrawColor(nullptr, 1, 2, 3, 4); },
                [] { SDL.SetRenderDrawColor(nullptr, 1, 2, 3, 4); }},
    RealFailure{"RenderClearWithoutARenderer", "CSDL::RenderClear", "offscreen", [] { SDL_RenderClear(nullptr); },
                [] { SDL.RenderClear(nullptr); }},
    RealFailure{"UpdateTextureWithoutATexture", "CSDL::UpdateTexture", "offscreen",
                [] { SDL_UpdateTexture(nullptr, nullptr, kPixels, 8); },
                [] { SDL.UpdateTexture(nullptr, nullptr, kPixels, 8); }},
    RealFailure{"RenderCopyWithoutATexture", "CSDL::RenderCopy", "offscreen",
                [] { SDL_RenderCopy(OpenRenderer(), nullptr, nullptr, nullptr); },
                [] { SDL.RenderCopy(OpenRenderer(), nullptr, nullptr, nullptr); }},
    RealFailure{"SetTextureBlendModeWithoutATexture", "CSDL::SetTextureBlendMode", "offscreen",
                [] { SDL_SetTextureBlendMode(nullptr, SDL_BLENDMODE_NONE); },
                [] { SDL.SetTextureBlendMode(nullptr, SDL_BLENDMODE_NONE); }}};

// The entry's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(RealConditions, CSDLFailure, ::testing::ValuesIn(kRealFailures),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CSDL, SetRenderDrawColorPassesOnlyTheLow8BitsOfEachComponent) {
    static_assert(
        std::is_same_v<decltype(&CSDL::SetRenderDrawColor), void (CSDL::*)(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8)>,
        "each component is an 8-bit parameter");
    SDL_Renderer* renderer = OpenRenderer();
    // Cutting to 8 bits gives 0x33, 0xFF, 0x00 and 0xAB. Clamping would give 0xFF for all four.
    int red = 0x133, green = 0x2FF, blue = 0x400, alpha = 0x1AB;
    // The ints narrow implicitly at the call, as in a caller's code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
    SDL.SetRenderDrawColor(renderer, red, green, blue, alpha);
#pragma GCC diagnostic pop
    Uint8 r, g, b, a;
    // Stops the test on failure, since the four variables would then be read unset.
    ASSERT_EQ(SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a), 0);
    EXPECT_EQ(r, 0x33);
    EXPECT_EQ(g, 0xFF);
    EXPECT_EQ(b, 0x00);
    EXPECT_EQ(a, 0xAB);
    SDL_Quit();
}

TEST(CSDL, PollEventOnAnEmptyQueueReturns0AndPrintsNothing) {
    SDL.Init(kTimerAndVideo);
    // Starting video can itself queue events, so the whole range of types is emptied before the
    // poll.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event event;
    ::testing::internal::CaptureStdout();
    int taken = SDL.PollEvent(&event);
    // Ends the capture before the next check, whose failure message would otherwise be swallowed.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(taken, 0);
    SDL_Quit();
}

}  // namespace
