// earth's viewer driven frame by frame, as a browser's animation callback or
// any other host drives it: each frame shown is the globe composed at the
// offset the viewer reports, the offsets count down from 0 one column per
// frame whatever time the host says has passed, and a quit event ends it
// after the frame whose poll took it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "globe/Globe.h"
#include "loop/FrameLoop.h"
#include "programs/support/GlobeViewer.h"
#include "sdl/CScreen.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

// A texture whose columns all differ, so that each offset gives its own frame.
Image Columns(int W, int N) {
    Image texture(W, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < W; ++x)
            texture.At(x, y) = CColor(static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 5), 77, 255);
    return texture;
}

// The frame at an offset, composed without the viewer.
Image Composed(const Image& texture, int offset) {
    const int W = texture.width, N = texture.height;
    GlobeMap map = BuildGlobeMap(N, W);
    Image frame(N, N);
    ComposeGlobeFrame(texture.pixels.data(), W, map, N, offset, frame.pixels.data(), N);
    return frame;
}

Image ScreenPicture() {
    Image shown(Screen.width, Screen.height);
    shown.pixels.assign(Screen.pixels, Screen.pixels + shown.pixels.size());
    return shown;
}

TEST(GlobeViewer, ShowsTheComposedFrameOfEachOffsetUntilAQuitIsTaken) {
    TempDir dir;
    const Image texture = Columns(12, 6);
    SaveTga(dir.File("earth.tga"), texture);

    GlobeViewer viewer(dir.File("earth.tga").c_str());
    ASSERT_EQ(Screen.width, 6);
    ASSERT_EQ(Screen.height, 6);
    // The first frame, given 0; a frame at 60 a second, one after a stall,
    // one at 1000 a second: one column each.
    struct Step {
        double elapsed;
        int offset;
    };
    for (Step step : {Step{0.0, 0}, Step{1.0 / 60, 11}, Step{earth::kMaxFrameSeconds, 10}, Step{0.001, 9}}) {
        const int expected = step.offset;
        ASSERT_TRUE(viewer.Frame(step.elapsed));
        EXPECT_EQ(viewer.Offset(), expected);
        Image shown = ScreenPicture();
        Image wanted = Composed(texture, expected);
        EXPECT_EQ(shown.pixels, wanted.pixels) << DescribeDifference(shown, wanted);
    }

    // The frame whose poll takes the quit is still shown; the next is not.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ASSERT_TRUE(viewer.Frame(1.0 / 60));
    EXPECT_EQ(viewer.Offset(), 8);
    EXPECT_FALSE(viewer.Frame(1.0 / 60));
    viewer.Finish();
}

}  // namespace
