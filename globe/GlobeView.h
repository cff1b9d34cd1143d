#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/Outcome.h"
#include "globe/Vector3.h"

namespace earth {

// An orthographic view of the globe, north up, drawn into an output of
// width x height pixels with a globe of radius pixels.
//
// Conventions: pixel (x, y) has its centre at (x + 0.5, y + 0.5); the globe's
// centre is (width / 2, height / 2). With dx = x + 0.5 - width / 2 and
// dy = y + 0.5 - height / 2, a pixel is on the globe where
// dx^2 + dy^2 <= radius^2, and shows the point X = dx / radius (east),
// Y = -dy / radius (north), Z = sqrt(1 - X^2 - Y^2) of the unit sphere,
// turned so that (0, 0, 1) is the centre point (centreLatitude,
// centreLongitude) and the centre's meridian runs straight up the output.
// Latitudes and longitudes are in degrees, north and east positive.
struct ViewGeometry {
    int width = 0;
    int height = 0;
    double radius = 0;
    double centerLatitude = 0;  // -90 ... 90
};

// What the view keeps for one pixel on the globe.
struct ViewPixel {
    // The pixel's longitude, seen with centre longitude 0, as a fraction of a
    // whole turn east from 180 degrees west: 2^32 is a turn, so that another
    // centre longitude is one wrapping addition (LongitudeOffset). A pixel
    // right of the centre column holds the negation (mod 2^32) of its
    // mirror image's on the left.
    uint32_t longitude;
    // The angle from the north pole, as a fraction of a half turn: 0 is the
    // north pole, 2^32 - 1 the south pole.
    uint32_t colatitude;
    // Z, the pixel's height toward the viewer, in units of 2^-16.
    uint16_t z;
    // The map distance that one pixel step covers, as 4 log2 of its radians,
    // rounded up, plus kFootprintBias, within 0 ... 255; for MapLevelOf.
    uint8_t footprint;
    uint8_t unused;
};

// The footprint code of one radian.
const int kFootprintBias = 96;

// The pixels on the globe in one output row: columns first ... first + count - 1,
// their entries at pixels[start ... start + count - 1].
struct ViewRow {
    int first;
    int count;
    size_t start;
};

struct GlobeViewBuild;

// A view's tables: each row's run of globe pixels, and what each of them
// shows. They hold everything per pixel that depends on the size, the radius
// and the centre latitude alone: a frame at any centre longitude, spin, time
// or map is drawn from them without building them again.
class GlobeView {
public:
    // An empty view, as a failed build leaves it: no rows and no pixels.
    GlobeView() = default;
    // The geometry it was built for; output row y's run of globe pixels
    // (0 <= y < height); their entries, row after row, PixelCount() of them.
    const ViewGeometry& Geometry() const { return geometry; }
    const ViewRow& Row(int y) const { return rows[(size_t)y]; }
    const ViewPixel* Pixels() const { return pixels.get(); }
    size_t PixelCount() const { return count; }

private:
    friend GlobeViewBuild BuildGlobeView(const ViewGeometry& geometry);
    ViewGeometry geometry;
    std::vector<ViewRow> rows;
    std::unique_ptr<ViewPixel[]> pixels;
    size_t count = 0;
};

// What BuildGlobeView gives: the view, or on failure an empty one and the
// line "Error in BuildGlobeView : Out of memory".
struct GlobeViewBuild : Outcome {
    GlobeView view;
};

// The view's tables for geometry: width and height from 0 to 65535, radius above
// 0, centre latitude within [-90, 90]. Never prints or exits.
GlobeViewBuild BuildGlobeView(const ViewGeometry& geometry);

// The addition to ViewPixel::longitude that turns the view to a centre
// longitude (degrees, any value).
uint32_t LongitudeOffset(double centerLongitude);

// Where the point (latitude, longitude) lies in the view turned to
// centerLongitude: the output position of its projection in pixels (x from
// the left edge, y from the top; the pixel is (floor x, floor y)), and
// whether it is on the visible half (Z > 0).
struct ViewPoint {
    double x;
    double y;
    bool visible;
};
// Projects the point (latitude, longitude) into the view of geometry turned
// to centerLongitude (degrees, any values).
ViewPoint ProjectPoint(const ViewGeometry& geometry, double centerLongitude, double latitude, double longitude);

// A direction in the view's axes (X east, Y north, Z toward the viewer)
// from an Earth-fixed direction, in the view turned to centerLongitude.
Vector3 ViewDirection(const ViewGeometry& geometry, double centerLongitude, const Vector3& earthFixed);

}  // namespace earth
