#pragma once

#include "sdl/CScreen.h"

// The scene repeats every this many frames.
constexpr int kShapesScenePeriod = 120;

// Clears the screen's pixel buffer and draws frame number frame (>= 0) of a
// small animated scene that uses every drawing primitive: a framed sky, a sun
// with a pulsing ring, a bouncing ball with its shadow, and a line sweeping
// the sky. The picture depends on nothing but the frame number, and every
// pixel is opaque.
void DrawShapesScene(CScreen& screen, int frame);
