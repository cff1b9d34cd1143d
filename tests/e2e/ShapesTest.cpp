// The `shapes` example in a real window on a private Xvfb display, compared
// pixel for pixel with its scene drawn on an in-memory canvas.
#include <gtest/gtest.h>

#include "examples/ShapesScene.h"
#include "tests/support/TestKit.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

const std::string kShapes = SHAPES_BINARY;

// Frame number frame of the scene, drawn on a canvas in memory: no window,
// no SDL.
Image SceneFrame(int width, int height, int frame, const ShapesPicture& picture) {
    Image image(width, height);
    DrawShapesScene(Canvas{image.pixels.data(), width, height}, frame, picture);
    return image;
}

TEST(ShapesWindow, ShowsTheAnimatedSceneAndEndsWithStatus0WhenClosed) {
    ShapesPicture picture = LoadShapesPicture();
    std::vector<Image> frames;
    for (int frame = 0; frame < kShapesScenePeriod; ++frame) frames.push_back(SceneFrame(480, 360, frame, picture));
    delete[] picture.pixels;
    TempDir dir;
    XServer x;
    Process shapes({kShapes}, dir.Path(), x.ProgramEnv());

    Shown first = WaitForPicture(x, "Shapes", shapes, OneOf(frames), Clock::now() + kPatience);
    if (!first.index && first.shot.width > 0) SaveTga(dir.File("actual.tga"), first.shot);
    ASSERT_TRUE(first.index) << "no window titled Shapes showed a frame of the scene; "
                             << (first.window ? "last screenshot in " + dir.File("actual.tga") : "no such window")
                             << "; output: " << shapes.Stdout() << shapes.Stderr();
    EXPECT_EQ(x.WindowSize(first.window), std::make_pair(480, 360));

    std::vector<Image> others = frames;
    others.erase(others.begin() + static_cast<long>(*first.index));
    EXPECT_TRUE(WaitForPicture(x, "Shapes", shapes, OneOf(others), Clock::now() + kPatience).index)
        << "the scene does not move";

    x.RequestClose(first.window);
    std::optional<int> status = shapes.WaitUntil(Clock::now() + kPatience);
    ASSERT_TRUE(status) << "shapes still runs after the close request";
    EXPECT_TRUE(ExitedWith(*status, 0)) << DescribeStatus(*status);
    EXPECT_EQ(shapes.Stdout(), "");
}

}  // namespace
}  // namespace e2e
