#include "examples/ShapesScene.h"

namespace {

const CColor kSky(16, 24, 48, 255);
const CColor kGround(40, 110, 60, 255);
const CColor kShadow(25, 70, 40, 255);
const CColor kFrame(220, 220, 230, 255);
const CColor kSun(250, 200, 60, 255);
const CColor kRing(250, 140, 40, 255);
const CColor kBall(210, 50, 60, 255);
const CColor kBallEdge(120, 20, 30, 255);
const CColor kSweep(150, 190, 255, 255);

// 0 up to half the period and back down to 0.
int Triangle(int t) {
    return t < kShapesScenePeriod / 2 ? t : kShapesScenePeriod - t;
}

}  // namespace

void DrawShapesScene(CScreen& screen, int frame) {
    int t = frame % kShapesScenePeriod;
    int w = screen.width;
    int h = screen.height;
    int horizon = h * 3 / 4;

    screen.Clear(kSky);
    screen.FillRect(0, horizon, w, h, kGround);
    screen.DrawRect(4, 4, w - 5, h - 5, kFrame);

    // The sweep runs once across the sky per period.
    screen.DrawLine(w / 2, horizon, t * w / kShapesScenePeriod, 12, kSweep);

    screen.FillCircle(w - 70, 70, 34, kSun);
    screen.DrawCircle(w - 70, 70, 40 + Triangle(t) / 6, kRing);

    // The ball crosses the screen and back, bouncing three times each way.
    int ballRadius = 20;
    int x = 40 + Triangle(t) * (w - 80) / (kShapesScenePeriod / 2);
    int phase = t % 20;
    int lift = phase * (20 - phase) / 2;
    int y = horizon - ballRadius - lift;
    int shadow = 16 - lift / 10;
    screen.FillRect(x - shadow, horizon + 2, x + shadow, horizon + 6, kShadow);
    screen.FillCircle(x, y, ballRadius, kBall);
    screen.DrawCircle(x, y, ballRadius, kBallEdge);
}
