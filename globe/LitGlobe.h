#pragma once

#include "canvas/CColor.h"
#include "globe/GlobeView.h"
#include "globe/MapLevels.h"

// The globe lit by the sun at a moment: a view's frame drawn from a day map
// and a night map, with the line between day and night and its twilight.
namespace earth {

// How one frame of a view is drawn: where it is turned, where the sun is,
// and what the night side shows.
struct LitFrame {
    // The longitude at the centre of the output, degrees east.
    double centerLongitude = 0;
    // Earth-fixed unit vector toward the sun (x toward 0 N 0 E, y toward
    // 0 N 90 E, z toward the north pole).
    Vector3 sun{1, 0, 0};
    // Without shading the day map shows everywhere.
    bool shading = true;
    // The night side's map (city lights); null shows the day map dimmed to
    // kNightDimming / 256 instead.
    const MapLevels* night = nullptr;
    // Every pixel off the globe.
    CColor background{0, 0, 0, 255};
};

// The share of the day map's light that the night side keeps without a night map, in 256ths.
const int kNightDimming = 38;

// The light falls from full (the day map's own colours, where the sun stands
// 20 degrees or more above the horizon) to night (6 degrees or more below,
// civil twilight) as a smooth step of the sine of the sun's altitude,
// non-decreasing with the altitude.
const double kSinFullLight = 0.3420201433256687;  // sin 20 degrees
const double kSinNight = -0.10452846326765347;    // sin -6 degrees

// Draws the frame into output, view.Geometry().width x height pixels, rows
// without gaps: every pixel is written once, the globe's opaque. Each globe
// pixel samples the day map (and the night map) bilinearly between texel
// centres, at the level whose texels best match the pixel's footprint; the
// map is equirectangular, column 0 starting at 180 degrees west and row 0 at
// 90 degrees north; longitude wraps, latitude clamps. The result depends on
// integer and IEEE double operations alone, so it is the same on every
// platform.
void RenderLitGlobe(const GlobeView& view, const MapLevels& day, const LitFrame& frame, CColor* output);

// The level of levels for a pixel of the given footprint code (ViewPixel):
// the one whose texels are nearest in size (on a log scale) to the
// footprint, the last where even it is too fine.
int MapLevelOf(const MapLevels& levels, int footprint);

}  // namespace earth
