#pragma once

#include "canvas/Canvas.h"

namespace earth {

// The scene repeats every this many frames.
constexpr int kShapesScenePeriod = 120;

// The picture the scene blends over the sky: a pixel array with its size.
struct ShapesPicture {
    const CColor* pixels;
    int width;
    int height;
};

// Loads the scene's picture, data/sprite.tga of the source tree, with
// CTGA::Load (a missing or malformed file ends the process with its line).
// The caller releases pixels with delete[].
ShapesPicture LoadShapesPicture();

// Covers the whole canvas with frame number frame (>= 0) of a small animated
// scene that uses every drawing primitive: a framed sky, a sun with a pulsing
// ring, a bouncing ball with its shadow, a line sweeping the sky, a turning
// pinwheel of triangles, the picture drifting across the sky and a caption.
// The picture depends on nothing but the frame number and the picture, and
// every pixel is opaque.
void DrawShapesScene(const Canvas& canvas, int frame, const ShapesPicture& picture);

}  // namespace earth
