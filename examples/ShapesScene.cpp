#include "examples/ShapesScene.h"

#include <cstdio>

#include "files/CTGA.h"

namespace earth {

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
const CColor kBlade(240, 240, 250, 255);
const CColor kBladeLit(90, 200, 240, 255);
const CColor kBladeEdge(60, 70, 110, 255);
const CColor kCaption(255, 255, 255, 255);

// The pinwheel's rim: twelve points around (0, 0) at radius 36, every 30
// degrees clockwise from the top (36 cos 30 = 31.2, 36 sin 30 = 18).
const int kRim[12][2] = {{0, -36}, {18, -31}, {31, -18}, {36, 0},  {31, 18},   {18, 31},
                         {0, 36},  {-18, 31}, {-31, 18}, {-36, 0}, {-31, -18}, {-18, -31}};

// 0 up to half the period and back down to 0.
int Triangle(int t) { return t < kShapesScenePeriod / 2 ? t : kShapesScenePeriod - t; }

// A fan of twelve triangles around (cx, cy); the lit blade goes round once
// per period.
void DrawPinwheel(const Canvas& canvas, int cx, int cy, int t) {
    int lit = t / (kShapesScenePeriod / 12);
    for (int i = 0; i < 12; ++i) {
        const int* a = kRim[i];
        const int* b = kRim[(i + 1) % 12];
        CColor color = i == lit ? kBladeLit : i % 2 ? kBlade : kSweep;
        canvas.FillTriangle(cx, cy, cx + a[0], cy + a[1], cx + b[0], cy + b[1], color);
    }
    const int* a = kRim[lit];
    const int* b = kRim[(lit + 1) % 12];
    canvas.DrawTriangle(cx, cy, cx + a[0], cy + a[1], cx + b[0], cy + b[1], kBladeEdge);
}

}  // namespace

ShapesPicture LoadShapesPicture() {
    int width = 0;
    int height = 0;
    CColor* pixels = TGA.Load(SHAPES_PICTURE, width, height);
    return {pixels, width, height};
}

void DrawShapesScene(const Canvas& canvas, int frame, const ShapesPicture& picture) {
    int t = frame % kShapesScenePeriod;
    int w = canvas.width;
    int h = canvas.height;
    int horizon = h * 3 / 4;

    canvas.FillRect(0, 0, w, h, kSky);
    canvas.FillRect(0, horizon, w, h, kGround);
    canvas.DrawRect(4, 4, w - 5, h - 5, kFrame);

    // The sweep runs once across the sky per period.
    canvas.DrawLine(w / 2, horizon, t * w / kShapesScenePeriod, 12, kSweep);

    canvas.FillCircle(w - 70, 70, 34, kSun);
    canvas.DrawCircle(w - 70, 70, 40 + Triangle(t) / 6, kRing);

    // The ball crosses the screen and back, bouncing three times each way.
    int ballRadius = 20;
    int x = 40 + Triangle(t) * (w - 80) / (kShapesScenePeriod / 2);
    int phase = t % 20;
    int lift = phase * (20 - phase) / 2;
    int y = horizon - ballRadius - lift;
    int shadow = 16 - lift / 10;
    canvas.FillRect(x - shadow, horizon + 2, x + shadow, horizon + 6, kShadow);
    canvas.FillCircle(x, y, ballRadius, kBall);
    canvas.DrawCircle(x, y, ballRadius, kBallEdge);

    DrawPinwheel(canvas, 70, 70, t);

    // The picture drifts right across the sky and back, crossing the sweep.
    int drift = Triangle(t) * (w - 200) / (kShapesScenePeriod / 2);
    canvas.DrawImage(80 + drift, horizon - 110, picture.pixels, picture.width, picture.height);

    char caption[32];
    std::snprintf(caption, sizeof caption, "Shapes: frame %d", t);
    canvas.DrawText(16, h - 24, caption, kCaption);
}

}  // namespace earth
