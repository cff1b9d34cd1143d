// The example's scene drawn into an in-memory screen, as a screenshot test
// would draw it for comparison with the window.
#include <gtest/gtest.h>

#include <vector>

#include "examples/ShapesScene.h"

namespace {

// A 480 x 360 screen without SDL: only the fields the drawing uses.
struct MemoryScreen {
    explicit MemoryScreen(uint32_t fill) : memory(480 * 360, CColor(fill)) {
        screen.width = 480;
        screen.height = 360;
        screen.pixels = memory.data();
    }

    std::vector<CColor> memory;
    CScreen screen;
};

// The example's own picture, loaded once.
const ShapesPicture& Picture() {
    static const ShapesPicture picture = LoadShapesPicture();
    return picture;
}

TEST(ShapesScene, ThePictureHasPartlyTransparentPixels) {
    int partly = 0;
    for (int i = 0; i < Picture().width * Picture().height; ++i) {
        uint8_t alpha = Picture().pixels[i].a;
        partly += alpha > 0 && alpha < 255;
    }
    EXPECT_GT(partly, 0);
}

TEST(ShapesScene, EveryPixelOfEveryFrameIsOpaque) {
    MemoryScreen memory(0x00000000);
    for (int frame = 0; frame < kShapesScenePeriod; ++frame) {
        DrawShapesScene(memory.screen, frame, Picture());
        for (CColor pixel : memory.memory) ASSERT_EQ(pixel.a, 0xFF) << "frame " << frame;
    }
}

TEST(ShapesScene, DependsOnlyOnTheFrameNumber) {
    MemoryScreen fresh(0x12345678), used(0x9ABCDEF0);
    DrawShapesScene(used.screen, 90, Picture());
    for (int frame : {0, 37, 119}) {
        DrawShapesScene(fresh.screen, frame, Picture());
        DrawShapesScene(used.screen, frame + kShapesScenePeriod, Picture());
        EXPECT_TRUE(fresh.memory == used.memory) << "frame " << frame;
    }
}

TEST(ShapesScene, MovesFromEachFrameToTheNext) {
    MemoryScreen previous(0), current(0);
    DrawShapesScene(previous.screen, kShapesScenePeriod - 1, Picture());
    for (int frame = 0; frame < kShapesScenePeriod; ++frame) {
        DrawShapesScene(current.screen, frame, Picture());
        ASSERT_FALSE(current.memory == previous.memory) << "frame " << frame;
        DrawShapesScene(previous.screen, frame, Picture());
    }
}

}  // namespace
