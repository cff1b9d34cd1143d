#include "globe/GlobeView.h"

#include <cmath>
#include <cstring>
#include <new>

#include "globe/Angles.h"

namespace earth {
namespace {

const double kPi = 3.141592653589793;
const double kTwo32 = 4294967296.0;
// Below these, a pixel's footprint is taken as the largest code: at the
// limb (Z -> 0) and at the poles (no longitude) it grows without bound.
const double kSmallestZ = 1.0 / 65536;
const double kSmallestRho = 1e-9;

// ceil(2 log2 v) for v > 0, from the bits of v = m 2^e, 1 <= m < 2: the
// 2 log2 m in [0, 2) adds 0 (m = 1), 1 (m <= sqrt 2) or 2.
int CeilTwiceLog2(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int biased = (int)((bits >> 52) & 0x7FF);
    if (biased == 0) return -2100;  // subnormal: far below any code
    int e = biased - 1023;
    uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    double m;
    uint64_t one = uint64_t(1023) << 52 | fraction;
    std::memcpy(&m, &one, sizeof m);
    if (fraction == 0) return 2 * e;
    return m <= 1.4142135623730951 ? 2 * e + 1 : 2 * e + 2;
}

uint8_t FootprintCode(double squared) {
    int code = CeilTwiceLog2(squared) + kFootprintBias;
    return (uint8_t)(code < 0 ? 0 : code > 255 ? 255 : code);
}

// The sine and cosine of the centre latitude.
struct Tilt {
    double s;
    double c;
};

// Whether the pixel centre dx, dy is on the globe.
bool OnGlobe(double dx, double dy, double r2) { return dx * dx + dy * dy <= r2; }

// The run of globe pixels in the row whose centres lie dy from the globe's centre.
ViewRow RowRun(const ViewGeometry& geometry, double dy) {
    ViewRow row{0, 0, 0};
    const double r2 = geometry.radius * geometry.radius;
    if (dy * dy > r2) return row;
    const double half = geometry.width / 2.0;
    const double reach = std::sqrt(r2 - dy * dy);
    // A first guess from the circle's extent, then moved to the predicate's
    // own edge, which rounding may put a pixel either side.
    double guess = std::ceil(half - reach - 0.5);
    int first = guess < 0 ? 0 : guess > geometry.width ? geometry.width : (int)guess;
    while (first > 0 && OnGlobe(first - 1 + 0.5 - half, dy, r2)) first--;
    while (first < geometry.width && !OnGlobe(first + 0.5 - half, dy, r2)) first++;
    guess = std::floor(half + reach - 0.5);
    int last = guess < -1 ? -1 : guess >= geometry.width ? geometry.width - 1 : (int)guess;
    while (last + 1 < geometry.width && OnGlobe(last + 1 + 0.5 - half, dy, r2)) last++;
    while (last >= first && !OnGlobe(last + 0.5 - half, dy, r2)) last--;
    if (last < first) return row;
    row.first = first;
    row.count = last - first + 1;
    return row;
}

ViewPixel PixelAt(double X, double Y, double radius, const Tilt& tilt) {
    const double z2 = 1 - X * X - Y * Y;
    const double Z = z2 > 0 ? std::sqrt(z2) : 0;
    // The point in Earth-fixed axes for centre longitude 0: X along east
    // (0, 1, 0), Y along north (-s, 0, c), Z along the centre (c, 0, s).
    const double px = Z * tilt.c - Y * tilt.s;
    const double py = X;
    const double pz = Y * tilt.c + Z * tilt.s;
    const double rho = std::sqrt(px * px + py * py);
    const double longitude = Atan2(py, px);
    const double colatitude = Atan2(rho, pz);

    ViewPixel pixel;
    pixel.longitude = (uint32_t)(uint64_t)((longitude + kPi) * (kTwo32 / (2 * kPi)));
    const double v = colatitude * (kTwo32 / kPi);
    pixel.colatitude = v >= kTwo32 - 1 ? 0xFFFFFFFFu : (uint32_t)v;
    const double z16 = Z * 65536;
    pixel.z = z16 >= 65535 ? 65535 : (uint16_t)z16;
    pixel.unused = 0;

    if (Z < kSmallestZ || rho < kSmallestRho) {
        pixel.footprint = 255;
        return pixel;
    }
    // The point's motion for one pixel step right and one down: Z follows
    // X and Y on the sphere (dZ = -(X dX + Y dY) / Z).
    const double step = 1 / radius;
    const double ax = -X / Z;
    const double rx[3] = {step * (ax * tilt.c), step, step * (ax * tilt.s)};
    const double ay = -Y / Z;
    const double ry[3] = {-step * (ay * tilt.c - tilt.s), 0, -step * (ay * tilt.s + tilt.c)};
    // Longitude and colatitude change by (px dpy - py dpx) / rho^2 and -dpz / rho.
    const double rho2 = rho * rho;
    const double lx = (px * rx[1] - py * rx[0]) / rho2;
    const double cx = -rx[2] / rho;
    const double ly = (px * ry[1] - py * ry[0]) / rho2;
    const double cy = -ry[2] / rho;
    const double fx = lx * lx + cx * cx;
    const double fy = ly * ly + cy * cy;
    pixel.footprint = FootprintCode(fx > fy ? fx : fy);
    return pixel;
}

}  // namespace

GlobeViewBuild BuildGlobeView(const ViewGeometry& geometry) {
    GlobeViewBuild build;
    GlobeView& view = build.view;
    view.geometry = geometry;
    view.rows.assign((size_t)(geometry.height > 0 ? geometry.height : 0), ViewRow{0, 0, 0});
    size_t total = 0;
    for (int y = 0; y < geometry.height; y++) {
        ViewRow row = RowRun(geometry, y + 0.5 - geometry.height / 2.0);
        row.start = total;
        view.rows[(size_t)y] = row;
        total += (size_t)row.count;
    }
    if (total > 0) {
        view.pixels.reset(new (std::nothrow) ViewPixel[total]);
        if (!view.pixels) {
            build.view = GlobeView();
            build.error = "Error in BuildGlobeView : Out of memory";
            return build;
        }
    }
    view.count = total;
    const Tilt tilt{SinDegrees(geometry.centerLatitude), CosDegrees(geometry.centerLatitude)};
    const double half = geometry.width / 2.0;
    for (int y = 0; y < geometry.height; y++) {
        const ViewRow& row = view.rows[(size_t)y];
        const double Y = -(y + 0.5 - geometry.height / 2.0) / geometry.radius;
        ViewPixel* out = view.pixels.get() + row.start;
        // The columns x and width - 1 - x lie at dx and exactly -dx, and so
        // does the run: the right half is the left half mirrored, its
        // longitudes negated.
        const bool symmetric = 2 * row.first + row.count == geometry.width;
        for (int k = 0; k < row.count; k++) {
            const int mirror = row.count - 1 - k;
            if (symmetric && mirror < k) {
                out[k] = out[mirror];
                out[k].longitude = 0u - out[mirror].longitude;
                continue;
            }
            const double X = (row.first + k + 0.5 - half) / geometry.radius;
            out[k] = PixelAt(X, Y, geometry.radius, tilt);
        }
    }
    return build;
}

uint32_t LongitudeOffset(double centerLongitude) {
    return (uint32_t)(uint64_t)(WrapDegrees(centerLongitude) * (kTwo32 / 360));
}

Vector3 ViewDirection(const ViewGeometry& geometry, double centerLongitude, const Vector3& d) {
    const double sl = SinDegrees(centerLongitude);
    const double cl = CosDegrees(centerLongitude);
    const double s = SinDegrees(geometry.centerLatitude);
    const double c = CosDegrees(geometry.centerLatitude);
    // Turned about the axis so that the centre's meridian is longitude 0.
    const double x = d.x * cl + d.y * sl;
    const double y = d.y * cl - d.x * sl;
    return Vector3{y, d.z * c - x * s, x * c + d.z * s};
}

ViewPoint ProjectPoint(const ViewGeometry& geometry, double centerLongitude, double latitude, double longitude) {
    const double cosLatitude = CosDegrees(latitude);
    const Vector3 earthFixed{cosLatitude * CosDegrees(longitude), cosLatitude * SinDegrees(longitude),
                               SinDegrees(latitude)};
    const Vector3 v = ViewDirection(geometry, centerLongitude, earthFixed);
    return ViewPoint{geometry.width / 2.0 + v.x * geometry.radius, geometry.height / 2.0 - v.y * geometry.radius, v.z > 0};
}

}  // namespace earth
