// The view's tables and ProjectPoint against the view computed the direct
// way from the conventions GlobeView.h states (tests/support/ViewReference.h):
// which pixels are on the globe, what point each shows at any centre
// longitude, its height and its footprint, and where a point projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "globe/GlobeView.h"
#include "tests/support/TestKit.h"
#include "tests/support/ViewReference.h"

using namespace earth;

namespace {

using earth::BuildGlobeView;
using earth::GlobeView;
using earth::GlobeViewBuild;
using earth::LongitudeOffset;
using earth::ProjectPoint;
using earth::ViewPixel;
using earth::ViewPoint;
using earth::ViewRow;
using earth::ViewGeometry;
using reference::Real;

struct ViewCase {
    const char* name;
    int width;
    int height;
    double radius;
    double centerLatitude;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// Odd and even sides (pixel centres on or between the globe's axes), square
// and not, the poles, globes larger than the output and smaller than a
// pixel, radii whose circle passes through pixel centres (12 at 25 x 25,
// 17.5 across 64 columns) and radii that are not binary fractions.
// clang-format off
const ViewCase kViews[] = {
    {"equator_odd_square", 41, 41, 20, 0},
    {"equator_even_square", 40, 40, 20, 0},
    {"limb_through_pixel_centres", 25, 25, 12, 0},
    {"mid_north_wide", 64, 37, 17.5, 37.25},
    {"mid_south_fractional_radius", 33, 50, 15.3, -52.7},
    {"north_pole_odd", 31, 31, 15.25, 90},
    {"south_pole_even", 30, 24, 11, -90},
    {"near_the_north_pole", 200, 9, 70, 89.5},
    {"radius_beyond_the_output", 21, 14, 40, 60},
    {"radius_beyond_the_width", 15, 61, 20, -10},
    {"three_by_two", 3, 2, 0.75, 10},
    {"one_pixel", 1, 1, 0.5, 45},
    {"no_pixel_centre_inside", 2, 2, 0.7, -30},
    {"no_columns", 0, 5, 3, 0},
    {"no_rows", 7, 0, 3, 0},
    {"large_odd_by_even", 257, 130, 100.3, 23.4},
};
// clang-format on

// Centre longitudes for LongitudeOffset: the date line from both sides,
// beyond a turn either way, and next to 0 and 360.
const double kCentreLongitudes[] = {0, 180, -180, 37.5, -123.25, 540, -719.75, 1e-9, 359.9999999};

// How many failures a sweep reports in full before it only counts them.
const int kReported = 8;

class ViewTables : public testing::TestWithParam<ViewCase> {
protected:
    void SetUp() override {
        const ViewCase& c = GetParam();
        geometry.width = c.width;
        geometry.height = c.height;
        geometry.radius = c.radius;
        geometry.centerLatitude = c.centerLatitude;
        built = BuildGlobeView(geometry);
        ASSERT_TRUE(built) << built.error;
    }

    // Calls check(x, y, pixel) for every pixel the tables hold.
    template <typename Check>
    void ForEachPixel(const Check& check) const {
        const GlobeView& view = built.view;
        for (int y = 0; y < geometry.height; y++) {
            const ViewRow& row = view.Row(y);
            for (int k = 0; k < row.count; k++) check(row.first + k, y, view.Pixels()[row.start + (size_t)k]);
        }
    }

    ViewGeometry geometry;
    GlobeViewBuild built;
};

TEST_P(ViewTables, HoldExactlyThePixelsInsideTheCircle) {
    const GlobeView& view = built.view;
    EXPECT_EQ(view.Geometry().width, geometry.width);
    EXPECT_EQ(view.Geometry().height, geometry.height);
    EXPECT_EQ(view.Geometry().radius, geometry.radius);
    EXPECT_EQ(view.Geometry().centerLatitude, geometry.centerLatitude);
    size_t start = 0;
    for (int y = 0; y < geometry.height; y++) {
        int first = -1;
        int count = 0;
        for (int x = 0; x < geometry.width; x++) {
            if (!reference::OnGlobe(geometry, x, y)) continue;
            if (first < 0) first = x;
            ASSERT_EQ(x, first + count) << "a disc's row is one run";
            count++;
        }
        const ViewRow& row = view.Row(y);
        EXPECT_EQ(row.count, count) << "row " << y;
        if (count > 0) {
            EXPECT_EQ(row.first, first) << "row " << y;
        } else {
            // An empty row's run still lies in the row, where a frame's fill starts.
            EXPECT_TRUE(row.first >= 0 && row.first <= geometry.width) << "row " << y << " starts at " << row.first;
        }
        EXPECT_EQ(row.start, start) << "row " << y;
        start += (size_t)count;
    }
    EXPECT_EQ(view.PixelCount(), start);
}

// ViewPixel::longitude + LongitudeOffset(c) against the point's longitude
// at centre longitude c, and colatitude, in their units (2^32 a turn, and a
// half turn): within the two truncations and the error of Z near the limb,
// divided by the distance from the axis for the longitude (at the poles
// themselves it means nothing).
TEST_P(ViewTables, ShowEachPixelsPointAtEveryCentreLongitude) {
    int wrong = 0;
    ForEachPixel([&](int x, int y, const ViewPixel& p) {
        const reference::GlobePoint at0 = reference::PixelPoint(geometry, 0, x, y);
        const Real pointTolerance = reference::PointTolerance(at0);
        Real expected = at0.colatitude / reference::kPi * reference::kTwo32;
        if (expected > reference::kTwo32 - 1) expected = reference::kTwo32 - 1;
        if (std::fabs((Real)p.colatitude - expected) > 1.01L + pointTolerance * reference::kTwo32 / reference::kPi &&
            ++wrong <= kReported)
            ADD_FAILURE() << "pixel (" << x << ", " << y << "): colatitude " << p.colatitude << ", exactly "
                          << (double)expected;
        if (at0.rho < 1e-12L) return;
        for (double c : kCentreLongitudes) {
            const reference::GlobePoint at = reference::PixelPoint(geometry, c, x, y);
            const uint32_t actual = p.longitude + LongitudeOffset(c);
            Real difference = (Real)actual - (at.longitude + 180) / 360 * reference::kTwo32;
            difference = std::fmod(difference, reference::kTwo32);
            if (difference >= reference::kTwo32 / 2) difference -= reference::kTwo32;
            if (difference < -reference::kTwo32 / 2) difference += reference::kTwo32;
            const Real tolerance =
                2.01L + (pointTolerance + 1e-15L) / at.rho * reference::kTwo32 / (2 * reference::kPi);
            if (std::fabs(difference) > tolerance && ++wrong <= kReported)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") at centre longitude " << c << ": longitude "
                              << actual << ", " << (double)difference << " from the exact one";
        }
    });
    EXPECT_EQ(wrong, 0) << "pixel values off";
}

// z is Z in 2^-16, rounded down, 65535 at most.
TEST_P(ViewTables, KeepEachPixelsHeightTowardTheViewer) {
    int wrong = 0;
    ForEachPixel([&](int x, int y, const ViewPixel& p) {
        const Real Z = reference::PixelPoint(geometry, 0, x, y).Z;
        const Real expected = std::min(std::floor(Z * 65536), (Real)65535);
        if (std::fabs(p.z - expected) > 1 && ++wrong <= kReported)
            ADD_FAILURE() << "pixel (" << x << ", " << y << "): z " << p.z << ", exactly " << (double)(Z * 65536);
    });
    EXPECT_EQ(wrong, 0) << "heights off";
}

// The footprint code is ceil(4 log2 f) + kFootprintBias for the larger map
// distance f, in radians, that a step right or down covers; 255 at the limb
// (Z below 2^-16) and at a pole. Pixels within reach of either, where the
// central differences would straddle it, are left out but for those codes.
TEST_P(ViewTables, CodeEachPixelsFootprintAsQuarterOctaves) {
    int wrong = 0;
    ForEachPixel([&](int x, int y, const ViewPixel& p) {
        const reference::GlobePoint at = reference::PixelPoint(geometry, 0, x, y);
        const Real limb = 1.0L / 65536;
        if ((at.Z < limb && limb - at.Z > 1e-7L) || at.rho < 1e-12L) {
            if (p.footprint != 255 && ++wrong <= kReported)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") at the limb or a pole: footprint "
                              << (int)p.footprint;
            return;
        }
        if (at.Z < 0.01L || at.rho < 1e-3L) return;
        const Real quarters = 4 * std::log2(reference::Footprint(geometry, x, y));
        // Within 10^-4 of a whole number of quarters the code may be either.
        const Real low = std::ceil(quarters - 1e-4L) + earth::kFootprintBias;
        const Real high = std::ceil(quarters + 1e-4L) + earth::kFootprintBias;
        const Real code = p.footprint;
        if (std::min(std::max(low, (Real)0), (Real)255) > code || std::min(std::max(high, (Real)0), (Real)255) < code) {
            if (++wrong <= kReported)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): footprint " << (int)p.footprint
                              << ", 4 log2 f = " << (double)quarters;
        }
    });
    EXPECT_EQ(wrong, 0) << "footprints off";
}

INSTANTIATE_TEST_SUITE_P(Views, ViewTables, testing::ValuesIn(kViews), kit::CaseName());

// --- ProjectPoint ---

struct Place {
    double latitude;
    double longitude;
};

// The centre and its antipode, the poles, the date line, the limb east and
// north of the centre, and a seeded sweep spread evenly over the sphere.
std::vector<Place> Places(double centerLatitude, double centerLongitude) {
    std::vector<Place> places = {{centerLatitude, centerLongitude},
                                 {-centerLatitude, centerLongitude + 180},
                                 {90, 0},
                                 {-90, 0},
                                 {0, 180},
                                 {0, -180},
                                 {centerLatitude / 2, 180},
                                 {centerLatitude, centerLongitude + 89.5},
                                 {std::min(centerLatitude + 89.5, 90.0), centerLongitude}};
    std::mt19937_64 engine(4242);
    for (int n = 0; n < 3000; n++) {
        const Real u = (Real)(engine() >> 11) * 0x1p-53L;
        const Real v = (Real)(engine() >> 11) * 0x1p-53L;
        places.push_back({(double)reference::Degrees(std::asin(2 * u - 1)), (double)(360 * v - 180)});
    }
    return places;
}

// The Earth-fixed unit vector of the point a table entry shows.
reference::Vector PointOfEntry(const ViewPixel& p, double centerLongitude) {
    const uint32_t longitude = p.longitude + LongitudeOffset(centerLongitude);
    const Real degrees = (Real)longitude / reference::kTwo32 * 360 - 180;
    const Real colatitude = (Real)p.colatitude / reference::kTwo32 * 180;
    return reference::EarthPoint(90 - colatitude, degrees);
}

Real AngleBetween(const reference::Vector& a, const reference::Vector& b) {
    const reference::Vector cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return std::atan2(std::sqrt(reference::Dot(cross, cross)), reference::Dot(a, b));
}

using ProjectPointOnView = ViewTables;

// ProjectPoint's position against the direct projection, its visibility
// against the sign of Z; and the table entry of the pixel it names shows a
// point within that pixel's reach of the place: half a pixel's diagonal,
// 0.7072 / radius on the plane, which the sphere stretches by at most 1 / Z.
TEST_P(ProjectPointOnView, AgreesWithTheDirectProjectionAndWithTheTables) {
    int wrong = 0;
    int onTables = 0;
    const Real R = geometry.radius;
    for (double c : {0.0, 180.0, -180.0, 75.5, -400.0}) {
        for (const Place& place : Places(geometry.centerLatitude, c)) {
            const ViewPoint v = ProjectPoint(geometry, c, place.latitude, place.longitude);
            const reference::Projection e = reference::Project(geometry, c, place.latitude, place.longitude);
            const Real slack = 1e-9L * std::max((Real)1, R);
            const bool visibleRight = std::fabs(e.Z) < 1e-12L || v.visible == (e.Z > 0);
            if ((std::fabs(v.x - e.x) > slack || std::fabs(v.y - e.y) > slack || !visibleRight) && ++wrong <= kReported)
                ADD_FAILURE() << "(" << place.latitude << ", " << place.longitude << ") at centre longitude " << c
                              << ": (" << v.x << ", " << v.y << ") " << (v.visible ? "visible" : "hidden")
                              << ", exactly (" << (double)e.x << ", " << (double)e.y << ") Z " << (double)e.Z;
            if (!v.visible) continue;
            const int x = (int)std::floor(v.x);
            const int y = (int)std::floor(v.y);
            if (x < 0 || x >= geometry.width || y < 0 || y >= geometry.height) continue;
            const ViewRow& row = built.view.Row(y);
            if (x < row.first || x >= row.first + row.count) continue;
            const reference::GlobePoint pixel = reference::PixelPoint(geometry, c, x, y);
            const Real smallestZ = std::min(e.Z, pixel.Z);
            // On the limb itself there is no bound.
            if (smallestZ <= 0) continue;
            onTables++;
            const ViewPixel& p = built.view.Pixels()[row.start + (size_t)(x - row.first)];
            const Real reach = (0.7072L / R) / smallestZ + 1e-8L + reference::PointTolerance(pixel);
            const Real angle = AngleBetween(PointOfEntry(p, c), reference::EarthPoint(place.latitude, place.longitude));
            if (!(angle <= reach) && ++wrong <= kReported)
                ADD_FAILURE() << "(" << place.latitude << ", " << place.longitude << ") at centre longitude " << c
                              << " projects into pixel (" << x << ", " << y << "), whose entry is " << (double)angle
                              << " radians away, more than " << (double)reach;
        }
    }
    EXPECT_EQ(wrong, 0) << "places off";
    EXPECT_TRUE(onTables > 0 || built.view.PixelCount() == 0) << "no place fell on a pixel of the globe";
}

INSTANTIATE_TEST_SUITE_P(Views, ProjectPointOnView, testing::ValuesIn(kViews), kit::CaseName());

// The offset is the centre longitude as a fraction of a turn, wrapped, in
// 2^-32 of a turn, rounded down.
TEST(LongitudeOffset, IsTheWrappedCentreLongitudeInUnitsOfATurn) {
    struct Offset {
        double centerLongitude;
        uint32_t offset;
    };
    const Offset offsets[] = {{0, 0},
                              {180, 0x80000000u},
                              {-180, 0x80000000u},
                              {90, 0x40000000u},
                              {-90, 0xC0000000u},
                              {360, 0},
                              {-360, 0},
                              {540, 0x80000000u},
                              {-630, 0x40000000u},
                              {45, 0x20000000u},
                              {1e-6, 11},                    // 1e-6 / 360 * 2^32 = 11.93
                              {-1e-6, 0xFFFFFFF4u},          // 2^32 - 11.93, rounded down
                              {1, 11930464},                 // 2^32 / 360 = 11930464.71
                              {-1e-9, 0xFFFFFFFFu},          // 0.0119 below a whole turn
                              {0x1p60 + 512, 3435973836u}};  // 288 degrees past whole turns: 0.8 of 2^32
    for (const Offset& o : offsets) EXPECT_EQ(LongitudeOffset(o.centerLongitude), o.offset) << o.centerLongitude;
}

}  // namespace
