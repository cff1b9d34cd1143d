// The example's scene drawn on an in-memory canvas, as a screenshot test
// draws it for comparison with the window.
#include <gtest/gtest.h>

#include <vector>

#include "examples/ShapesScene.h"

using namespace earth;

namespace {

// A 480 x 360 picture and the canvas on it.
struct MemoryCanvas {
    explicit MemoryCanvas(uint32_t fill) : memory(480 * 360, CColor(fill)), canvas{memory.data(), 480, 360} {}

    // Must stay declared before canvas: members are initialised in this order, and canvas takes
    // memory.data().
    std::vector<CColor> memory;
    Canvas canvas;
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
    // Starting from alpha 0 makes any pixel that frame 0 leaves unwritten fail the check. Later
    // frames are drawn over earlier ones, without clearing.
    MemoryCanvas memory(0x00000000);
    for (int frame = 0; frame < kShapesScenePeriod; ++frame) {
        DrawShapesScene(memory.canvas, frame, Picture());
        for (CColor pixel : memory.memory) ASSERT_EQ(pixel.a, 0xFF) << "frame " << frame;
    }
}

TEST(ShapesScene, DependsOnlyOnTheFrameNumber) {
    // The different fills, and frame 90 already drawn on used, would show if a frame let old
    // contents through.
    MemoryCanvas fresh(0x12345678), used(0x9ABCDEF0);
    DrawShapesScene(used.canvas, 90, Picture());
    for (int frame : {0, 37, 119}) {
        DrawShapesScene(fresh.canvas, frame, Picture());
        // One period later must give the same picture: frame 37 is matched with 37 +
        // kShapesScenePeriod.
        DrawShapesScene(used.canvas, frame + kShapesScenePeriod, Picture());
        EXPECT_TRUE(fresh.memory == used.memory) << "frame " << frame;
    }
}

TEST(ShapesScene, MovesFromEachFrameToTheNext) {
    MemoryCanvas previous(0), current(0);
    // Frame 0 is compared with the period's last frame, so the step where the animation starts
    // over must move too.
    DrawShapesScene(previous.canvas, kShapesScenePeriod - 1, Picture());
    for (int frame = 0; frame < kShapesScenePeriod; ++frame) {
        DrawShapesScene(current.canvas, frame, Picture());
        ASSERT_FALSE(current.memory == previous.memory) << "frame " << frame;
        // Brings previous up to this frame, so that the next pass compares neighbours.
        DrawShapesScene(previous.canvas, frame, Picture());
    }
}

}  // namespace
