#include <gtest/gtest.h>

#include <libnova/libnova.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "globe/Sun.h"
#include "tests/support/SunSeasons.h"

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

}  // namespace
