#include <gtest/gtest.h>

#include <libnova/libnova.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "globe/GlobeView.h"
#include "globe/LitGlobe.h"
#include "globe/MapLevels.h"
#include "globe/Sun.h"
#include "tests/support/SunSeasons.h"

using namespace earth;

// The sub-solar point against one built from libnova (0.16, for this test
// only): its full VSOP87 series for the Earth, its precession, its nutation
// (the 63-term IAU 1980 series) and its mean sidereal time.
//
// libnova's ln_get_solar_equ_coords is not taken as it stands. Its VSOP87
// series are those referred to the equinox of J2000.0, so that its sun lies
// 1.4 degrees of longitude from the equinox of the date in 1900 and in 2100;
// it adds the nutation of the date to that longitude and turns it into right
// ascension and declination with the mean obliquity of the date; and its
// apparent sidereal time adds the nutation in longitude without the factor
// cos(obliquity). Here the geometric sun of J2000.0 is precessed to the date,
// and the rest follows the definitions: nutation in longitude and the
// aberration (20.4898" / R, as libnova takes it) on the ecliptic of the date,
// then the true obliquity, then the apparent sidereal time. Like the code
// under test, it gives the UT instant to libnova's VSOP87 series.
namespace {

// The code under test promises 0.001 degrees of the full series' place
// (globe/Sun.h), per coordinate, the longitude difference wrapped.
const double kTolerance = 0.001;
const double kRadians = 3.141592653589793 / 180;

double JulianDay(double unixSeconds) { return 2440587.5 + unixSeconds / 86400; }

struct Reference {
    earth::SubsolarPoint point;
    double trueObliquity;  // degrees
};

Reference ReferenceAt(double unixSeconds) {
    double JD = JulianDay(unixSeconds);
    ln_helio_posn sun;
    ln_get_solar_geom_coords(JD, &sun);
    ln_lnlat_posn ecliptic2000{sun.L, sun.B};
    ln_equ_posn equatorial2000, equatorialOfDate;
    ln_get_equ_from_ecl(&ecliptic2000, 2451545.0, &equatorial2000);
    ln_get_equ_prec(&equatorial2000, JD, &equatorialOfDate);
    ln_lnlat_posn eclipticOfDate;
    ln_get_ecl_from_equ(&equatorialOfDate, JD, &eclipticOfDate);

    ln_nutation nutation;
    ln_get_nutation(JD, &nutation);
    double longitude = (eclipticOfDate.lng + nutation.longitude - 20.4898 / 3600 / sun.R) * kRadians;
    double latitude = eclipticOfDate.lat * kRadians;
    double obliquity = (nutation.ecliptic + nutation.obliquity) * kRadians;
    double rightAscension =
        std::atan2(std::sin(longitude) * std::cos(obliquity) - std::tan(latitude) * std::sin(obliquity),
                   std::cos(longitude)) /
        kRadians;
    double declination = std::asin(std::sin(latitude) * std::cos(obliquity) +
                                   std::cos(latitude) * std::sin(obliquity) * std::sin(longitude)) /
                         kRadians;
    double sidereal = ln_get_mean_sidereal_time(JD) * 15 + nutation.longitude * std::cos(obliquity);
    return {{declination, kit::LongitudeDifference(rightAscension, sidereal)}, obliquity / kRadians};
}

struct Miss {
    double latitude;
    double longitude;
};

Miss MissAt(double unixSeconds) {
    earth::SubsolarPoint point = earth::SunAt(unixSeconds);
    earth::SubsolarPoint expected = ReferenceAt(unixSeconds).point;
    return {std::fabs(point.latitude - expected.latitude),
            std::fabs(kit::LongitudeDifference(point.longitude, expected.longitude))};
}

double SecondsOf(const kit::SeasonStart& s) {
    return (double)earth::UnixSeconds(s.year, s.month, s.day, s.hour, s.minute, s.second);
}

class SunAgainstLibnova : public ::testing::TestWithParam<kit::SeasonStart> {};

// At each equinox and solstice (the instants from python3-ephem): the point
// itself, and at a solstice a latitude of the true obliquity, which the sun's
// declination reaches there (within its ecliptic latitude, under 0.0003).
TEST_P(SunAgainstLibnova, AtTheStartOfTheSeason) {
    double seconds = SecondsOf(GetParam());
    Miss miss = MissAt(seconds);
    EXPECT_LE(miss.latitude, kTolerance);
    EXPECT_LE(miss.longitude, kTolerance);
    kit::Season season = GetParam().season;
    if (season == kit::Season::JuneSolstice || season == kit::Season::DecemberSolstice) {
        double obliquity = ReferenceAt(seconds).trueObliquity;
        EXPECT_NEAR(std::fabs(earth::SunAt(seconds).latitude), obliquity, 0.0005);
    }
}

INSTANTIATE_TEST_SUITE_P(Seasons, SunAgainstLibnova, ::testing::ValuesIn(kit::kSeasonStarts),
                         [](const ::testing::TestParamInfo<kit::SeasonStart>& param) {
                             return kit::SeasonName(param.param);
                         });

// Random instants over 1900-2100, to the millisecond; the worst misses are
// also recorded in the test's XML output.
TEST(SunAgainstLibnova, RandomInstantsFrom1900To2100) {
    const int64_t first = earth::UnixSeconds(1900, 1, 1, 0, 0, 0);
    const int64_t span = earth::UnixSeconds(2101, 1, 1, 0, 0, 0) - first;
    std::mt19937_64 random(1900);
    Miss worst{0, 0};
    double worstLatitudeAt = 0, worstLongitudeAt = 0;
    for (int n = 0; n < 20000; n++) {
        double seconds = (double)(first + (int64_t)(random() % (uint64_t)span)) + (double)(random() % 1000) / 1000;
        Miss miss = MissAt(seconds);
        if (miss.latitude > worst.latitude) worst.latitude = miss.latitude, worstLatitudeAt = seconds;
        if (miss.longitude > worst.longitude) worst.longitude = miss.longitude, worstLongitudeAt = seconds;
    }
    EXPECT_LE(worst.latitude, kTolerance) << "at " << std::to_string(worstLatitudeAt) << " s";
    EXPECT_LE(worst.longitude, kTolerance) << "at " << std::to_string(worstLongitudeAt) << " s";
    RecordProperty("worst_latitude_miss_degrees", std::to_string(worst.latitude));
    RecordProperty("worst_longitude_miss_degrees", std::to_string(worst.longitude));
}

// The terminator drawn where the reference puts the sun: a globe of a white
// day map and a black night map, seen from above a point of the reference's
// terminator, is white wherever the reference's sun stands 20 degrees or more
// above the horizon and black wherever it is 6 or more below. Each pixel's
// point is found here from the view's conventions (globe/GlobeView.h).
class TerminatorAgainstLibnova : public ::testing::TestWithParam<kit::SeasonStart> {};

TEST_P(TerminatorAgainstLibnova, LiesWhereTheReferenceSunSets) {
    const double seconds = SecondsOf(GetParam());
    const earth::SubsolarPoint sun = ReferenceAt(seconds).point;
    // The centre: on the terminator, 90 degrees west of the sub-solar point
    // along the great circle through it and the pole nearer the sun.
    earth::ViewGeometry geometry;
    geometry.width = 161;
    geometry.height = 121;
    geometry.radius = 58.5;
    geometry.centerLatitude = 90 - std::fabs(sun.latitude);
    if (sun.latitude < 0) geometry.centerLatitude = -geometry.centerLatitude;
    const double centerLongitude = sun.longitude + 180;
    const CColor white(255, 255, 255, 255), black(0, 0, 0, 255);
    std::vector<CColor> day(8, white), night(8, black);
    earth::MapLevels dayLevels = std::move(earth::BuildMapLevels(day.data(), 4, 2).levels);
    earth::MapLevels nightLevels = std::move(earth::BuildMapLevels(night.data(), 4, 2).levels);
    earth::GlobeView view = std::move(earth::BuildGlobeView(geometry).view);
    earth::LitFrame frame;
    frame.centerLongitude = centerLongitude;
    frame.sun = earth::SunDirection(earth::SunAt(seconds));
    frame.night = &nightLevels;
    std::vector<CColor> picture((size_t)geometry.width * (size_t)geometry.height);
    earth::RenderLitGlobe(view, dayLevels, frame, picture.data());

    const double f = geometry.centerLatitude * kRadians, l = centerLongitude * kRadians;
    const double C[3] = {std::cos(f) * std::cos(l), std::cos(f) * std::sin(l), std::sin(f)};
    const double E[3] = {-std::sin(l), std::cos(l), 0};
    const double N[3] = {-std::sin(f) * std::cos(l), -std::sin(f) * std::sin(l), std::cos(f)};
    const double d = sun.latitude * kRadians, s = sun.longitude * kRadians;
    const double S[3] = {std::cos(d) * std::cos(s), std::cos(d) * std::sin(s), std::sin(d)};
    // The reference's own spread and the light's steps, as a sine.
    const double margin = 0.002;
    int lit = 0, dark = 0;
    for (int y = 0; y < geometry.height; y++) {
        for (int x = 0; x < geometry.width; x++) {
            const double X = (x + 0.5 - geometry.width / 2.0) / geometry.radius;
            const double Y = -(y + 0.5 - geometry.height / 2.0) / geometry.radius;
            if (X * X + Y * Y > 1) continue;
            const double Z = std::sqrt(1 - X * X - Y * Y);
            double altitude = 0;
            for (int k = 0; k < 3; k++) altitude += (X * E[k] + Y * N[k] + Z * C[k]) * S[k];
            const CColor shown = picture[(size_t)y * (size_t)geometry.width + (size_t)x];
            if (altitude >= std::sin(20 * kRadians) + margin) {
                EXPECT_EQ(shown, white) << "day at " << x << "," << y;
                lit++;
            } else if (altitude <= std::sin(-6 * kRadians) - margin) {
                EXPECT_EQ(shown, black) << "night at " << x << "," << y;
                dark++;
            } else {
                EXPECT_EQ(shown.r, shown.g) << "twilight is a grey at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit, 2000);
    EXPECT_GT(dark, 2000);
}

INSTANTIATE_TEST_SUITE_P(Seasons, TerminatorAgainstLibnova, ::testing::ValuesIn(kit::kSeasonStarts),
                         [](const ::testing::TestParamInfo<kit::SeasonStart>& param) {
                             return kit::SeasonName(param.param);
                         });

}  // namespace
