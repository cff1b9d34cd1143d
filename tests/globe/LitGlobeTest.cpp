// The lit frame against the conventions LitGlobe.h and GlobeView.h state,
// each pixel's point computed the direct way (tests/support/ViewReference.h):
// the map sampled bilinearly between texel centres at the level the pixel's
// footprint selects, the sun's light with its twilight, the night side, the
// background, and the choice of level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/CColor.h"
#include "globe/GlobeView.h"
#include "globe/LitGlobe.h"
#include "globe/MapLevels.h"
#include "tests/support/Images.h"
#include "tests/support/TestKit.h"
#include "tests/support/ViewReference.h"

using namespace earth;

namespace {

using earth::BuildGlobeView;
using earth::BuildMapLevels;
using earth::Vector3;
using earth::GlobeView;
using earth::GlobeViewBuild;
using earth::LitFrame;
using earth::MapLevelOf;
using earth::MapLevels;
using earth::MapLevelsBuild;
using earth::RenderLitGlobe;
using earth::ViewGeometry;
using reference::Real;

const int kReported = 8;

// A map, row 0 at the top.
struct Map {
    int width = 0;
    int height = 0;
    std::vector<CColor> pixels;

    Map(int w, int h) : width(w), height(h), pixels((size_t)w * (size_t)h) {}
    CColor& At(int x, int y) { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
    CColor At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

// Texel (i, j) holds its own column and row: red i % 256, green i / 256,
// blue j % 256.
Map CoordinateMap(int w, int h) {
    Map map(w, h);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            map.At(i, j) = CColor((uint8_t)(i % 256), (uint8_t)(i / 256), (uint8_t)(j % 256), 255);
    return map;
}

// Every channel, alpha too, from a hash of the texel's position: neighbours
// differ by anything, so a sample taken a fraction of a texel off shows.
Map HashMap(int w, int h) {
    Map map(w, h);
    for (int j = 0; j < h; j++) {
        for (int i = 0; i < w; i++) {
            uint32_t v = (uint32_t)i * 0x9E3779B1u ^ (uint32_t)j * 0x85EBCA77u;
            v ^= v >> 15;
            v *= 0x2C1B3C6Du;
            v ^= v >> 12;
            map.At(i, j).SetWord(v);
        }
    }
    return map;
}

Map UniformMap(int w, int h, CColor color) {
    Map map(w, h);
    for (CColor& pixel : map.pixels) pixel = color;
    return map;
}

MapLevels LevelsOf(const Map& map) {
    MapLevelsBuild built = BuildMapLevels(map.pixels.data(), map.width, map.height);
    EXPECT_TRUE(built) << built.error;
    return std::move(built.levels);
}

// A copy of each level's pixels (their values are MapLevelsTest's concern).
std::vector<Map> CopiesOf(const MapLevels& levels) {
    std::vector<Map> copies;
    for (int k = 0; k < levels.Count(); k++) {
        const earth::MapLevel& level = levels.Level(k);
        Map copy(level.width, level.height);
        copy.pixels.assign(level.pixels, level.pixels + (size_t)level.width * (size_t)level.height);
        copies.push_back(std::move(copy));
    }
    return copies;
}

struct Rgb {
    Real c[3];
};

Real Channel(CColor color, int k) { return k == 0 ? color.r : k == 1 ? color.g : color.b; }

// The map's colour at (longitude degrees, colatitude radians), bilinear
// between the four nearest texel centres: column 0 begins at 180 W and row 0
// at the north pole, texel centres in the middle of their cells; longitude
// wraps, latitude clamps to the first and last rows' centres. spread gets,
// per channel, the largest step between neighbouring texels around the point,
// which bounds how much the colour moves with the point.
Rgb Bilinear(const Map& map, Real longitude, Real colatitude, Rgb* spread) {
    Real u = (longitude + 180) / 360 * map.width - 0.5L;
    u = std::fmod(u, (Real)map.width);
    if (u < 0) u += map.width;
    Real v = colatitude / reference::kPi * map.height - 0.5L;
    v = std::min(std::max(v, (Real)0), (Real)(map.height - 1));
    const int x0 = std::min((int)std::floor(u), map.width - 1);
    const int y0 = std::min((int)std::floor(v), map.height - 1);
    const Real fx = u - x0;
    const Real fy = v - y0;
    auto column = [&](int i) { return ((i % map.width) + map.width) % map.width; };
    auto row = [&](int j) { return std::min(std::max(j, 0), map.height - 1); };
    Rgb result;
    for (int k = 0; k < 3; k++) {
        const Real top = (1 - fx) * Channel(map.At(x0, y0), k) + fx * Channel(map.At(column(x0 + 1), y0), k);
        const int y1 = row(y0 + 1);
        const Real bottom = (1 - fx) * Channel(map.At(x0, y1), k) + fx * Channel(map.At(column(x0 + 1), y1), k);
        result.c[k] = (1 - fy) * top + fy * bottom;
        Real largest = 0;
        for (int j = y0 - 1; j <= y0 + 2; j++) {
            for (int i = x0 - 1; i <= x0 + 2; i++) {
                const Real here = Channel(map.At(column(i), row(j)), k);
                largest = std::max(largest, std::fabs(here - Channel(map.At(column(i + 1), row(j)), k)));
                largest = std::max(largest, std::fabs(here - Channel(map.At(column(i), row(j + 1)), k)));
            }
        }
        spread->c[k] = largest;
    }
    return result;
}

// Texels per radian of a level, the finer of its two directions.
Real TexelsPerRadian(int width, int height) { return std::max(width / (2 * reference::kPi), height / reference::kPi); }

// The level a footprint of f radians selects, or -1 where that is too close
// to call: f coded in quarter octaves, rounded up (GlobeView.h), then the
// level whose texels are nearest f in size on a log scale, the last where
// every level's are finer (LitGlobe.h). A level's texel size is taken both as
// level 0's doubled per level and from the level's own sides (which differ
// for odd sides); where the two choose differently, -1 too.
int LevelForFootprint(Real f, const std::vector<Map>& levels) {
    const Real quarters = 4 * std::log2(f);
    if (std::fabs(quarters - std::round(quarters)) < 1e-4L) return -1;
    const Real coded = std::exp2(std::ceil(quarters) / 4);
    int choice[2] = {0, 0};
    for (int way = 0; way < 2; way++) {
        Real best = std::numeric_limits<Real>::infinity();
        for (int k = 0; k < (int)levels.size(); k++) {
            const Real texel = way == 0 ? std::exp2((Real)k) / TexelsPerRadian(levels[0].width, levels[0].height)
                                        : 1 / TexelsPerRadian(levels[(size_t)k].width, levels[(size_t)k].height);
            const Real distance = std::fabs(std::log2(coded / texel));
            if (std::fabs(distance - best) < 1e-6L) return -1;
            if (distance < best) {
                best = distance;
                choice[way] = k;
            }
        }
    }
    return choice[0] == choice[1] ? choice[0] : -1;
}

// The frame, in a buffer that starts with every pixel 0xDEADBEEF.
std::vector<CColor> Render(const GlobeView& view, const MapLevels& day, const LitFrame& frame) {
    std::vector<CColor> out((size_t)view.Geometry().width * (size_t)view.Geometry().height, CColor(0xDEADBEEFu));
    RenderLitGlobe(view, day, frame, out.data());
    return out;
}


GlobeView ViewOf(const ViewGeometry& geometry) {
    GlobeViewBuild built = BuildGlobeView(geometry);
    EXPECT_TRUE(built) << built.error;
    return std::move(built.view);
}

LitFrame Unshaded(double centerLongitude) {
    LitFrame frame;
    frame.centerLongitude = centerLongitude;
    frame.shading = false;
    return frame;
}

// --- Sampling ---

// A view's centre pixel (5 x 5 output, radius 1000: level 0 away from the
// poles, where a pixel's step sweeps through longitude) turned to show the
// point at map position (u, v), texel units from the first texel's centre: a
// texel centre, halfway between two, a fraction past the date line, past the
// first or last row's centre up to next to a pole. The map holds its
// coordinates (CoordinateMap), so the expected colour is written from the
// position alone.
struct CentreSample {
    const char* name;
    int mapWidth;
    int mapHeight;
    double u;
    double v;
    double r;
    double g;
    double b;
};

void PrintTo(const CentreSample& c, std::ostream* os) { *os << c.name; }

// clang-format off
const CentreSample kCentreSamples[] = {
    {"first_texel_even_map", 8, 4, 0, 0, 0, 0, 0},
    {"last_texel_odd_map", 37, 19, 36, 18, 36, 0, 18},
    {"inner_texel_wide_map", 1001, 500, 700, 250, 188, 2, 250},
    {"past_256_columns_and_rows", 513, 300, 300, 270, 44, 1, 14},
    {"between_columns", 10, 6, 4.5, 1, 4.5, 0, 1},
    {"between_rows", 10, 6, 4, 2.5, 4, 0, 2.5},
    {"date_line_even_map", 64, 32, 63.5, 10, 31.5, 0, 10},
    {"date_line_odd_map", 37, 19, 36.5, 7, 18, 0, 7},
    {"date_line_wide_map", 1001, 500, 1000.5, 250, 116, 1.5, 250},
    {"quarter_past_the_date_line", 64, 32, 63.75, 5, 15.75, 0, 5},
    {"above_the_first_rows_centre", 8, 6, 3, -0.25, 3, 0, 0},
    {"next_to_the_north_pole", 8, 6, 5, -0.45, 5, 0, 0},
    {"below_the_last_rows_centre", 9, 5, 4, 4.25, 4, 0, 4},
    {"next_to_the_south_pole", 9, 5, 2, 4.45, 2, 0, 4},
};
// clang-format on

class CentrePixel : public testing::TestWithParam<CentreSample> {};

// Within a unit: the sample may fall a 256th of a texel short of the point.
TEST_P(CentrePixel, ShowsTheTexelsAtItsPoint) {
    const CentreSample& c = GetParam();
    const Map map = CoordinateMap(c.mapWidth, c.mapHeight);
    const MapLevels levels = LevelsOf(map);
    const double latitude = 90 - (c.v + 0.5) * 180 / c.mapHeight;
    const double longitude = -180 + (c.u + 0.5) * 360 / c.mapWidth;
    const GlobeView view = ViewOf(ViewGeometry{5, 5, 1000, latitude});
    const earth::ViewRow& row = view.Row(2);
    ASSERT_EQ(row.first, 0);
    ASSERT_EQ(MapLevelOf(levels, view.Pixels()[row.start + 2].footprint), 0) << "the centre samples the map itself";
    const std::vector<CColor> frame = Render(view, levels, Unshaded(longitude));
    const CColor centre = frame[2 * 5 + 2];
    EXPECT_NEAR(centre.r, c.r, 1.0) << "red: column % 256";
    EXPECT_NEAR(centre.g, c.g, 1.0) << "green: column / 256";
    EXPECT_NEAR(centre.b, c.b, 1.0) << "blue: row";
    EXPECT_EQ(centre.a, 255);
}

INSTANTIATE_TEST_SUITE_P(Positions, CentrePixel, testing::ValuesIn(kCentreSamples),
                         kit::CaseName());

struct SamplingCase {
    const char* name;
    int width;
    int height;
    double radius;
    double centerLatitude;
    double centerLongitude;
    int mapWidth;
    int mapHeight;
};

void PrintTo(const SamplingCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const SamplingCase kSamplingCases[] = {
    {"small_odd_map_equator", 61, 61, 30, 0, 0, 37, 19},
    {"date_line_even_map", 80, 60, 28, -20, 180, 64, 32},
    {"date_line_odd_map", 71, 71, 35, 15, -180, 45, 23},
    {"north_pole", 64, 64, 31, 90, 30, 128, 64},
    {"south_pole", 51, 40, 24.5, -90, -75, 90, 45},
    {"large_map_small_globe", 50, 50, 24, 40, 100, 1024, 512},
    {"large_odd_map", 45, 37, 18.25, -35, -10, 1001, 500},
    {"radius_beyond_the_output", 40, 30, 60, 10, 170, 256, 128},
};
// clang-format on

class SampledGlobe : public testing::TestWithParam<SamplingCase> {};

// Shading off, every globe pixel against the bilinear sample, at its point,
// of the level its footprint selects: within a unit for the two roundings of
// the mixing and the colour's motion over the 256th of a texel by which a
// sample may fall short. Pixels near the limb or a pole, and those whose
// level is too close to call, are left out; they may not be most of the
// globe.
TEST_P(SampledGlobe, ShowsTheMapAtEachPixelsPoint) {
    const SamplingCase& c = GetParam();
    const ViewGeometry geometry = ViewGeometry{c.width, c.height, c.radius, c.centerLatitude};
    const GlobeView view = ViewOf(geometry);
    const Map map = HashMap(c.mapWidth, c.mapHeight);
    const MapLevels levels = LevelsOf(map);
    const std::vector<Map> expectedLevels = CopiesOf(levels);
    const std::vector<CColor> frame = Render(view, levels, Unshaded(c.centerLongitude));
    int wrong = 0;
    int checked = 0;
    std::vector<int> perLevel(expectedLevels.size(), 0);
    for (int y = 0; y < c.height; y++) {
        for (int x = 0; x < c.width; x++) {
            if (!reference::OnGlobe(geometry, x, y)) continue;
            const CColor actual = frame[(size_t)y * (size_t)c.width + (size_t)x];
            if (actual.a != 255 && ++wrong <= kReported) ADD_FAILURE() << "pixel (" << x << ", " << y << ") not opaque";
            const reference::GlobePoint at = reference::PixelPoint(geometry, c.centerLongitude, x, y);
            if (at.Z < 0.01L || at.rho < 1e-3L) continue;
            const int level = LevelForFootprint(reference::Footprint(geometry, x, y), expectedLevels);
            if (level < 0) continue;
            checked++;
            perLevel[(size_t)level]++;
            Rgb spread;
            const Rgb expected = Bilinear(expectedLevels[(size_t)level], at.longitude, at.colatitude, &spread);
            for (int k = 0; k < 3; k++) {
                const Real tolerance = 1.01L + 2 * spread.c[k] * 1.05L / 256;
                if (std::fabs(Channel(actual, k) - expected.c[k]) > tolerance && ++wrong <= kReported)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "), level " << level << ", channel "
                                  << "rgb"[k] << ": " << Channel(actual, k) << ", the sample " << (double)expected.c[k]
                                  << " within " << (double)tolerance;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels off";
    EXPECT_GT(2 * checked, (int)view.PixelCount()) << "too few pixels checked";
    std::string counts;
    for (size_t k = 0; k < perLevel.size(); k++)
        if (perLevel[k] > 0) counts += " " + std::to_string(k) + ":" + std::to_string(perLevel[k]);
    RecordProperty("pixels_per_level", counts);
}

INSTANTIATE_TEST_SUITE_P(Views, SampledGlobe, testing::ValuesIn(kSamplingCases),
                         kit::CaseName());

// --- Light ---

struct LightCase {
    const char* name;
    int width;
    int height;
    double radius;
    double centerLatitude;
    double centerLongitude;
    double sunLatitude;  // the subsolar point
    double sunLongitude;
    bool nightMap;
    // Which parts of the light the view shows: full day, night, the
    // twilight's middle (the sun between 0 and 14 degrees up).
    bool day;
    bool night;
    bool twilight;
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const LightCase kLightCases[] = {
    {"terminator_down_the_middle", 81, 81, 40, 0, 0, 0, 90, true, true, true, true},
    {"terminator_down_the_middle_no_night_map", 81, 81, 40, 0, 0, 0, 90, false, true, true, true},
    {"solstice_over_the_north_pole", 70, 70, 34, 90, 0, 23.44, 120, true, true, true, true},
    {"oblique_sun_no_night_map", 90, 64, 30, -41, -150, -10, 115, false, true, true, true},
    {"sun_behind_the_globe", 60, 60, 29.5, 30, 60, -30, -120, true, false, true, false},
    {"sun_over_the_centre", 61, 61, 30, -15, 170, -15, 170, false, true, false, true},
    {"across_the_date_line", 75, 50, 24, 52, -179, 5, 95, true, true, true, true},
};
// clang-format on

const CColor kDayColor(200, 150, 60, 77);
const CColor kNightColor(10, 40, 230, 0);
const Real kSinFullLight = std::sin(reference::Radians(20));
const Real kSinNight = std::sin(reference::Radians(-6));
// The Z stored in 2^-16 moves a pixel's sun altitude's sine by up to that much.
const Real kSineMargin = 1e-4L;

class LitGlobe : public testing::TestWithParam<LightCase> {};

// Each channel as the light has it fully on or off: the day map's, and the
// night map's or the day map's dimmed to kNightDimming / 256 (at most 15%).
Real FullLight(int k) { return Channel(kDayColor, k); }
Real NoLight(int k, bool nightMap) {
    return nightMap ? Channel(kNightColor, k) : Channel(kDayColor, k) * earth::kNightDimming / 256;
}

// Uniform day and night maps: where the sun stands 20 degrees up or more
// (its altitude from the pixel's point and the sun's direction) the day
// colour, 6 degrees down or more the night colour; in between each channel
// moves monotonically with the sun's altitude, without jumps, strictly
// between the two in the twilight's middle. Every globe pixel opaque.
TEST_P(LitGlobe, LightsEachPixelByTheSunsAltitudeThere) {
    const LightCase& c = GetParam();
    const ViewGeometry geometry = ViewGeometry{c.width, c.height, c.radius, c.centerLatitude};
    const GlobeView view = ViewOf(geometry);
    const Map day = UniformMap(64, 32, kDayColor);
    const Map night = UniformMap(48, 24, kNightColor);
    const MapLevels dayLevels = LevelsOf(day);
    const MapLevels nightLevels = LevelsOf(night);
    const reference::Vector sun = reference::EarthPoint(c.sunLatitude, c.sunLongitude);
    LitFrame frame;
    frame.centerLongitude = c.centerLongitude;
    frame.sun = Vector3{(double)sun.x, (double)sun.y, (double)sun.z};
    frame.night = c.nightMap ? &nightLevels : nullptr;
    const std::vector<CColor> out = Render(view, dayLevels, frame);

    struct Lit {
        Real sine;
        CColor color;
        int x;
        int y;
    };
    std::vector<Lit> pixels;
    int wrong = 0;
    bool seen[3] = {false, false, false};
    for (int y = 0; y < c.height; y++) {
        for (int x = 0; x < c.width; x++) {
            if (!reference::OnGlobe(geometry, x, y)) continue;
            const CColor color = out[(size_t)y * (size_t)c.width + (size_t)x];
            const Real sine = reference::Dot(reference::PixelPoint(geometry, c.centerLongitude, x, y).earth, sun);
            pixels.push_back({sine, color, x, y});
            if (color.a != 255 && ++wrong <= kReported) ADD_FAILURE() << "pixel (" << x << ", " << y << ") not opaque";
            const bool full = sine >= kSinFullLight + kSineMargin;
            const bool none = sine <= kSinNight - kSineMargin;
            const bool middle = sine >= 0 && sine <= std::sin(reference::Radians(14));
            seen[0] = seen[0] || full;
            seen[1] = seen[1] || none;
            seen[2] = seen[2] || middle;
            for (int k = 0; k < 3; k++) {
                const Real value = Channel(color, k);
                const Real on = FullLight(k);
                const Real off = NoLight(k, c.nightMap);
                bool right = true;
                if (full) right = value == on;
                if (none) right = std::fabs(value - off) <= 0.5L && (c.nightMap || value <= 0.15L * on + 0.5L);
                if (middle && std::fabs(on - off) >= 40) right = value > std::min(on, off) && value < std::max(on, off);
                if (!right && ++wrong <= kReported)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "), sun at "
                                  << (double)reference::Degrees(std::asin(sine)) << " degrees: channel "
                                  << "rgb"[k] << " is " << value << " (day " << on << ", night " << off << ")";
            }
        }
    }
    EXPECT_EQ(seen[0], c.day) << "full daylight in view";
    EXPECT_EQ(seen[1], c.night) << "night in view";
    EXPECT_EQ(seen[2], c.twilight) << "the twilight's middle in view";

    // Along the sun's altitude: no channel turns back toward night by more
    // than the altitude's own uncertainty, and none moves faster than a step
    // of 2 times the day-night difference over the twilight's span.
    std::sort(pixels.begin(), pixels.end(), [](const Lit& a, const Lit& b) { return a.sine < b.sine; });
    for (int k = 0; k < 3; k++) {
        const Real toward = FullLight(k) >= NoLight(k, c.nightMap) ? 1 : -1;
        const Real slope = 2 * std::fabs(FullLight(k) - NoLight(k, c.nightMap)) / (kSinFullLight - kSinNight);
        Real furthest = -std::numeric_limits<Real>::infinity();
        size_t behind = 0;
        for (size_t n = 0; n < pixels.size(); n++) {
            while (behind < n && pixels[behind].sine < pixels[n].sine - kSineMargin) {
                furthest = std::max(furthest, toward * Channel(pixels[behind].color, k));
                behind++;
            }
            const Real progress = toward * Channel(pixels[n].color, k);
            if (progress < furthest && ++wrong <= kReported)
                ADD_FAILURE() << "pixel (" << pixels[n].x << ", " << pixels[n].y << ") channel "
                              << "rgb"[k] << " falls back toward night as the sun rises";
            if (n > 0) {
                const Real rise = pixels[n].sine - pixels[n - 1].sine;
                const Real change = std::fabs(Channel(pixels[n].color, k) - Channel(pixels[n - 1].color, k));
                if (change > slope * (rise + kSineMargin) + 2 && ++wrong <= kReported)
                    ADD_FAILURE() << "pixel (" << pixels[n].x << ", " << pixels[n].y << ") channel "
                                  << "rgb"[k] << " jumps by " << (double)change << " over a sine of " << (double)rise;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels lit wrongly";
}

INSTANTIATE_TEST_SUITE_P(Suns, LitGlobe, testing::ValuesIn(kLightCases),
                         kit::CaseName());

// The night side without a night map is the day map's own colour, dimmed:
// a map of distinct texels, each night pixel within a unit of
// kNightDimming / 256 of its sample (two roundings) and at most 15% of it.
TEST(LitGlobeNightSide, IsTheDayMapDimmedWithoutANightMap) {
    const ViewGeometry geometry = ViewGeometry{61, 61, 30, 10};
    const GlobeView view = ViewOf(geometry);
    const Map day = HashMap(37, 19);
    LitFrame frame;
    frame.centerLongitude = 20;
    frame.sun = Vector3{-1, 0, 0};  // over 0 N 180 E: this side is in the dark
    const std::vector<CColor> dark = Render(view, LevelsOf(day), frame);
    frame.shading = false;
    const std::vector<CColor> lit = Render(view, LevelsOf(day), frame);
    int wrong = 0;
    int night = 0;
    for (int y = 0; y < geometry.height; y++) {
        for (int x = 0; x < geometry.width; x++) {
            if (!reference::OnGlobe(geometry, x, y)) continue;
            const reference::GlobePoint at = reference::PixelPoint(geometry, frame.centerLongitude, x, y);
            if (-at.earth.x > kSinNight - kSineMargin) continue;
            night++;
            const size_t n = (size_t)y * (size_t)geometry.width + (size_t)x;
            for (int k = 0; k < 3; k++) {
                const Real full = Channel(lit[n], k);
                const Real dimmed = Channel(dark[n], k);
                if ((std::fabs(dimmed - full * earth::kNightDimming / 256) > 0.5L || dimmed > 0.15L * full + 0.5L) &&
                    ++wrong <= kReported)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel "
                                  << "rgb"[k] << ": " << dimmed << " at night, " << full << " by day";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(night, 1000);
}

// --- Background ---

struct BackgroundCase {
    const char* name;
    bool given;  // false: the frame's own, opaque black
    CColor background;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

const BackgroundCase kBackgrounds[] = {{"default_opaque_black", false, CColor(0, 0, 0, 255)},
                                       {"transparent", true, CColor(0, 0, 0, 0)},
                                       {"coloured", true, CColor(1, 2, 3, 4)}};

class Background : public testing::TestWithParam<BackgroundCase> {};

// Every pixel off the globe is the background, every pixel on it opaque, in
// views whose globe leaves the output on some sides, on none, and on all.
TEST_P(Background, FillsEveryPixelOffTheGlobe) {
    const BackgroundCase& c = GetParam();
    const Map day = HashMap(64, 32);
    const Map night = HashMap(33, 17);
    const MapLevels dayLevels = LevelsOf(day);
    const MapLevels nightLevels = LevelsOf(night);
    for (const ViewGeometry& geometry :
         {ViewGeometry{40, 30, 17, 20}, ViewGeometry{57, 20, 15.5, -60}, ViewGeometry{21, 14, 40, 0}, ViewGeometry{9, 9, 0.7, 0}}) {
        const GlobeView view = ViewOf(geometry);
        LitFrame frame;
        frame.centerLongitude = -100;
        frame.sun = Vector3{0, 0.6, 0.8};
        frame.night = &nightLevels;
        if (c.given) frame.background = c.background;
        const std::vector<CColor> out = Render(view, dayLevels, frame);
        int wrong = 0;
        for (int y = 0; y < geometry.height; y++) {
            for (int x = 0; x < geometry.width; x++) {
                const CColor pixel = out[(size_t)y * (size_t)geometry.width + (size_t)x];
                const bool right = reference::OnGlobe(geometry, x, y) ? pixel.a == 255 : pixel == c.background;
                if (!right && ++wrong <= kReported)
                    ADD_FAILURE() << geometry.width << " x " << geometry.height << " radius " << geometry.radius << ", pixel (" << x
                                  << ", " << y << "): " << testing::PrintToString(pixel);
            }
        }
        EXPECT_EQ(wrong, 0) << geometry.width << " x " << geometry.height << " radius " << geometry.radius;
    }
}

INSTANTIATE_TEST_SUITE_P(Colors, Background, testing::ValuesIn(kBackgrounds),
                         kit::CaseName());

// --- The choice of level ---

// For every footprint code, the level whose texels are nearest the
// footprint (2^((code - kFootprintBias) / 4) radians) on a log scale, level
// k's texels 2^k times level 0's, the finer of its two directions; the last
// where all are finer.
TEST(MapLevelOf, ChoosesTheLevelNearestTheFootprintOnALogScale) {
    for (std::pair<int, int> size : {std::pair<int, int>{4096, 2048}, {1000, 500}, {64, 64}, {7, 1}, {1, 1}}) {
        const Map map = UniformMap(size.first, size.second, CColor(1, 2, 3, 4));
        const MapLevels levels = LevelsOf(map);
        const Real texel = 1 / TexelsPerRadian(size.first, size.second);
        for (int code = 0; code < 256; code++) {
            const Real footprint = std::exp2((Real)(code - earth::kFootprintBias) / 4);
            int nearest = 0;
            Real best = std::numeric_limits<Real>::infinity();
            for (int k = 0; k < levels.Count(); k++) {
                const Real distance = std::fabs(std::log2(footprint / (texel * std::exp2((Real)k))));
                if (distance < best) {
                    best = distance;
                    nearest = k;
                }
            }
            EXPECT_EQ(MapLevelOf(levels, code), nearest) << size.first << " x " << size.second << ", code " << code;
        }
    }
}

// A 4096 x 2048 map of one-texel black and white squares on a globe of
// radius 50: a pixel covers some 13 texels, and every globe pixel shows the
// squares' mean, mid-grey, where sampling the map itself would alias to black
// and white. At radius 1024, a pixel covers less than a texel: the centre
// pixel's footprint selects the map itself, and the squares show.
TEST(MapLevelOf, PrefiltersAFineMapOnASmallGlobeAndNotOnALargeOne) {
    Map squares(4096, 2048);
    for (int j = 0; j < squares.height; j++)
        for (int i = 0; i < squares.width; i++)
            squares.At(i, j) = (i + j) % 2 ? CColor(255, 255, 255, 255) : CColor(0, 0, 0, 255);
    const MapLevels levels = LevelsOf(squares);

    const ViewGeometry small = ViewGeometry{101, 101, 50, 30};
    const GlobeView smallView = ViewOf(small);
    const std::vector<CColor> grey = Render(smallView, levels, Unshaded(10));
    int wrong = 0;
    for (int y = 0; y < small.height; y++) {
        for (int x = 0; x < small.width; x++) {
            if (!reference::OnGlobe(small, x, y)) continue;
            const CColor pixel = grey[(size_t)y * (size_t)small.width + (size_t)x];
            if ((std::abs(2 * pixel.r - 255) > 2 || std::abs(2 * pixel.g - 255) > 2 ||
                 std::abs(2 * pixel.b - 255) > 2) &&
                ++wrong <= kReported)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << testing::PrintToString(pixel)
                              << ", not mid-grey";
        }
    }
    EXPECT_EQ(wrong, 0);

    const ViewGeometry large = ViewGeometry{64, 64, 1024, 30};
    const GlobeView largeView = ViewOf(large);
    const earth::ViewRow& middle = largeView.Row(32);
    ASSERT_EQ(middle.count, 64);
    EXPECT_EQ(MapLevelOf(levels, largeView.Pixels()[middle.start + 32].footprint), 0);
    const std::vector<CColor> sharp = Render(largeView, levels, Unshaded(10));
    int darkest = 255;
    int lightest = 0;
    for (const CColor& pixel : sharp) {
        darkest = std::min(darkest, (int)pixel.r);
        lightest = std::max(lightest, (int)pixel.r);
    }
    EXPECT_LT(darkest, 64);
    EXPECT_GT(lightest, 191);
}

}  // namespace
