#pragma once

#include <cmath>
#include <cstdint>

#include "globe/GlobeView.h"

// The orthographic view as GlobeView.h states it, computed the direct way in
// long double with the maths library: the view's three axes as Earth-fixed
// vectors, each pixel's point as their combination, and a point's position
// as its components along them. Nothing here calls the view's own code, so
// the tests compare the view with it.
namespace earth::reference {

using Real = long double;

const Real kPi = 3.141592653589793238462643383279502884L;
// 2^32, the unit of ViewPixel's longitude (a turn) and colatitude (a half turn).
const Real kTwo32 = 4294967296.0L;

inline Real Radians(Real degrees) { return degrees * kPi / 180; }
inline Real Degrees(Real radians) { return radians * 180 / kPi; }

struct Vector {
    Real x;
    Real y;
    Real z;
};

inline Real Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The Earth-fixed unit vector of (latitude, longitude), in degrees: x toward
// 0 N 0 E, y toward 0 N 90 E, z toward the north pole.
inline Vector EarthPoint(Real latitude, Real longitude) {
    const Real c = std::cos(Radians(latitude));
    return Vector{c * std::cos(Radians(longitude)), c * std::sin(Radians(longitude)), std::sin(Radians(latitude))};
}

// The view's axes for a centre point: east and north along the ground there,
// and the centre itself, toward the viewer.
struct Axes {
    Vector east;
    Vector north;
    Vector centre;
};

inline Axes AxesAt(Real centerLatitude, Real centerLongitude) {
    const Real sa = std::sin(Radians(centerLatitude));
    const Real ca = std::cos(Radians(centerLatitude));
    const Real so = std::sin(Radians(centerLongitude));
    const Real co = std::cos(Radians(centerLongitude));
    return Axes{Vector{-so, co, 0}, Vector{-sa * co, -sa * so, ca}, Vector{ca * co, ca * so, sa}};
}

// Whether pixel (x, y) is on the globe: dx^2 + dy^2 <= radius^2, in whole
// numbers of quarters (2 dx and 2 dy are whole).
inline bool OnGlobe(const earth::ViewGeometry& geometry, int x, int y) {
    const long long a = 2LL * x + 1 - geometry.width;
    const long long b = 2LL * y + 1 - geometry.height;
    return (Real)(a * a + b * b) <= 4 * (Real)geometry.radius * (Real)geometry.radius;
}

// A position on the globe: the view's coordinates of its point and where
// that point lies on the Earth.
struct GlobePoint {
    Real X;
    Real Y;
    Real Z;
    Vector earth;
    Real longitude;   // degrees, in (-180, 180]
    Real colatitude;  // radians from the north pole, in [0, pi]
    Real rho;         // distance from the polar axis: the sine of the colatitude
};

// The point shown at output position (px, py), pixels from the top left
// corner (a pixel's centre is (x + 0.5, y + 0.5)), in the view turned to
// centerLongitude. Z is 0 where the position is at or past the limb.
inline GlobePoint PointAt(const earth::ViewGeometry& geometry, Real centerLongitude, Real px, Real py) {
    GlobePoint p;
    p.X = (px - (Real)geometry.width / 2) / (Real)geometry.radius;
    p.Y = -(py - (Real)geometry.height / 2) / (Real)geometry.radius;
    const Real z2 = 1 - p.X * p.X - p.Y * p.Y;
    p.Z = z2 > 0 ? std::sqrt(z2) : 0;
    const Axes axes = AxesAt(geometry.centerLatitude, centerLongitude);
    p.earth = Vector{p.X * axes.east.x + p.Y * axes.north.x + p.Z * axes.centre.x,
                     p.X * axes.east.y + p.Y * axes.north.y + p.Z * axes.centre.y,
                     p.X * axes.east.z + p.Y * axes.north.z + p.Z * axes.centre.z};
    p.rho = std::hypot(p.earth.x, p.earth.y);
    p.longitude = Degrees(std::atan2(p.earth.y, p.earth.x));
    p.colatitude = std::atan2(p.rho, p.earth.z);
    return p;
}

inline GlobePoint PixelPoint(const earth::ViewGeometry& geometry, Real centerLongitude, int x, int y) {
    return PointAt(geometry, centerLongitude, x + 0.5L, y + 0.5L);
}

// How far a computed pixel's point may stray from the exact one, in radians,
// from the error of Z = sqrt(1 - X^2 - Y^2) in doubles: a few units in the
// last place of the radicand, which near the limb (Z -> 0) move Z by their
// square root.
inline Real PointTolerance(const GlobePoint& p) { return p.Z >= 1e-6L ? 1e-15L / p.Z : 3e-8L; }

// Where the point (latitude, longitude) lies in the view turned to
// centerLongitude: output position x, y in pixels and its Z.
struct Projection {
    Real x;
    Real y;
    Real Z;
};

inline Projection Project(const earth::ViewGeometry& geometry, Real centerLongitude, Real latitude, Real longitude) {
    const Vector p = EarthPoint(latitude, longitude);
    const Axes axes = AxesAt(geometry.centerLatitude, centerLongitude);
    return Projection{(Real)geometry.width / 2 + Dot(p, axes.east) * (Real)geometry.radius,
                      (Real)geometry.height / 2 - Dot(p, axes.north) * (Real)geometry.radius, Dot(p, axes.centre)};
}

// The difference a - b of two longitudes in degrees, wrapped into [-180, 180).
inline Real LongitudeDifference(Real a, Real b) {
    Real d = std::fmod(a - b, (Real)360);
    if (d < -180) d += 360;
    if (d >= 180) d -= 360;
    return d;
}

// The map distance, in radians of longitude and colatitude, that one pixel
// step right or down covers at pixel (x, y), the larger of the two: the
// derivatives of the point's longitude and colatitude, by central
// differences over 10^-5 pixel (so not within that of the limb or a pole).
inline Real Footprint(const earth::ViewGeometry& geometry, int x, int y) {
    const Real h = 1e-5L;
    const Real cx = x + 0.5L;
    const Real cy = y + 0.5L;
    Real largest = 0;
    const Real steps[2][2] = {{h, 0}, {0, h}};
    for (const auto& step : steps) {
        const GlobePoint a = PointAt(geometry, 0, cx - step[0], cy - step[1]);
        const GlobePoint b = PointAt(geometry, 0, cx + step[0], cy + step[1]);
        const Real dLongitude = Radians(LongitudeDifference(b.longitude, a.longitude)) / (2 * h);
        const Real dColatitude = (b.colatitude - a.colatitude) / (2 * h);
        const Real length = std::hypot(dLongitude, dColatitude);
        if (length > largest) largest = length;
    }
    return largest;
}

}  // namespace earth::reference
