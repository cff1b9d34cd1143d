#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "globe/Sun.h"
#include "tests/support/SunSeasons.h"
#include "tests/support/TestKit.h"

using namespace earth;

// What the sub-solar point must show on any platform, from facts that need no
// ephemeris library (its comparison with libnova: SunReferenceTest.cpp).
namespace {

const double kPi = 3.141592653589793;

struct CivilTime {
    const char* name;
    int year, month, day, hour, minute, second;
    int64_t expected;
};

void PrintTo(const CivilTime& c, std::ostream* os) { *os << c.name; }

class UnixSecondsOf : public ::testing::TestWithParam<CivilTime> {};

// Expected values: the epoch and J2000.0 by definition, the rest from
// Python's calendar.timegm.
TEST_P(UnixSecondsOf, CountsProlepticGregorianSeconds) {
    const CivilTime& c = GetParam();
    EXPECT_EQ(earth::UnixSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Dates, UnixSecondsOf,
                         ::testing::Values(CivilTime{"Epoch", 1970, 1, 1, 0, 0, 0, 0},
                                           CivilTime{"SecondBeforeTheEpoch", 1969, 12, 31, 23, 59, 59, -1},
                                           CivilTime{"J2000", 2000, 1, 1, 12, 0, 0, 946728000},
                                           CivilTime{"LeapDayOf2000", 2000, 2, 29, 0, 0, 0, 951782400},
                                           CivilTime{"AfterTheLeapDayOf2000", 2000, 3, 1, 0, 0, 0, 951868800},
                                           CivilTime{"LeapDayOf2024", 2024, 2, 29, 12, 34, 56, 1709210096},
                                           CivilTime{"NoLeapDayIn1900", 1900, 3, 1, 0, 0, 0, -2203891200},
                                           CivilTime{"LeapDayOf1600", 1600, 2, 29, 0, 0, 0, -11670998400},
                                           CivilTime{"FirstDayOfTheEra", 1, 1, 1, 0, 0, 0, -62135596800},
                                           CivilTime{"LastSecondOf2100", 2100, 12, 31, 23, 59, 59, 4133980799},
                                           CivilTime{"MonthThirteen", 2024, 13, 1, 0, 0, 0, 1735689600},
                                           CivilTime{"MonthZero", 2024, 0, 31, 0, 0, 0, 1703980800},
                                           CivilTime{"DayZero", 2024, 1, 0, 0, 0, 0, 1703980800},
                                           CivilTime{"February29Of1900", 1900, 2, 29, 0, 0, 0, -2203891200},
                                           CivilTime{"SecondSixty", 2024, 2, 29, 23, 59, 60, 1709251200}),
                         kit::CaseName());

double SecondsOf(const kit::SeasonStart& s) {
    return (double)earth::UnixSeconds(s.year, s.month, s.day, s.hour, s.minute, s.second);
}

class SunAtSeasonStart : public ::testing::TestWithParam<kit::SeasonStart> {};

// At an equinox the sun crosses the equator, moving 0.4 degrees a day: the
// second of the instant and the minutes between UT and TT allow 0.002. At a
// solstice it stands over a tropic, at the obliquity of the ecliptic: the
// mean one (IAU 1980, 23.4392911 - 0.0130042 T degrees, T in centuries from
// J2000.0) within its nutation (under 0.0026 degrees).
TEST_P(SunAtSeasonStart, StandsOverTheEquatorOrATropic) {
    const kit::SeasonStart& start = GetParam();
    double seconds = SecondsOf(start);
    earth::SubsolarPoint point = earth::SunAt(seconds);
    double T = (seconds - 946728000) / 86400 / 36525;
    double obliquity = 23.4392911 - 0.0130042 * T;
    switch (start.season) {
    case kit::Season::MarchEquinox:
    case kit::Season::SeptemberEquinox:
        EXPECT_NEAR(point.latitude, 0, 0.002);
        break;
    case kit::Season::JuneSolstice:
        EXPECT_NEAR(point.latitude, obliquity, 0.003);
        break;
    case kit::Season::DecemberSolstice:
        EXPECT_NEAR(point.latitude, -obliquity, 0.003);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Seasons, SunAtSeasonStart, ::testing::ValuesIn(kit::kSeasonStarts),
                         [](const ::testing::TestParamInfo<kit::SeasonStart>& param) {
                             return kit::SeasonName(param.param);
                         });

// The sun crosses the Greenwich meridian at 12:00 UT less the equation of
// time, which stays between -14.6 and +16.6 minutes (-14 m 15 s in
// February, +16 m 25 s in November): the point lies 15 degrees an hour west
// of Greenwich from noon, give or take that. And never beyond the tropics.
TEST(SunAt, FollowsTheClockWithinTheEquationOfTime) {
    const int64_t first = earth::UnixSeconds(1900, 1, 1, 0, 0, 0);
    const int64_t last = earth::UnixSeconds(2101, 1, 1, 0, 0, 0);
    const int64_t step = 4 * 86400 + 7 * 3600 + 17;  // through every hour of the day over the years
    for (int64_t seconds = first; seconds < last; seconds += step) {
        earth::SubsolarPoint point = earth::SunAt((double)seconds);
        double hours = (double)(seconds - first) / 3600;
        double fromNoon = kit::LongitudeDifference(point.longitude, -15 * (hours - 12));
        ASSERT_TRUE(fromNoon >= -16.6 * 0.25 && fromNoon <= 14.6 * 0.25)
            << "at " << seconds << " s: " << point.longitude << " degrees east, " << fromNoon << " from noon's";
        ASSERT_LE(std::fabs(point.latitude), 23.46) << "at " << seconds << " s";
        ASSERT_TRUE(point.longitude >= -180 && point.longitude < 180) << point.longitude;
    }
}

TEST(SunAt, TimesThatAreNotFiniteGiveNaN) {
    for (double seconds : {NAN, INFINITY, -INFINITY}) {
        earth::SubsolarPoint point = earth::SunAt(seconds);
        EXPECT_TRUE(std::isnan(point.latitude)) << seconds;
        EXPECT_TRUE(std::isnan(point.longitude)) << seconds;
    }
}

struct Direction {
    const char* name;
    earth::SubsolarPoint point;
    earth::Vector3 expected;
};

void PrintTo(const Direction& d, std::ostream* os) { *os << d.name; }

class SunDirectionOf : public ::testing::TestWithParam<Direction> {};

TEST_P(SunDirectionOf, PointsAtTheSubsolarPoint) {
    const Direction& d = GetParam();
    earth::Vector3 v = earth::SunDirection(d.point);
    EXPECT_NEAR(v.x, d.expected.x, 1e-15);
    EXPECT_NEAR(v.y, d.expected.y, 1e-15);
    EXPECT_NEAR(v.z, d.expected.z, 1e-15);
}

// The last: cos and sin of 23.44 and 45 degrees from the maths library.
INSTANTIATE_TEST_SUITE_P(
    Points, SunDirectionOf,
    ::testing::Values(Direction{"GulfOfGuinea", {0, 0}, {1, 0, 0}}, Direction{"IndianOcean", {0, 90}, {0, 1, 0}},
                      Direction{"Galapagos", {0, -90}, {0, -1, 0}}, Direction{"DateLine", {0, -180}, {-1, 0, 0}},
                      Direction{"NorthPole", {90, 0}, {0, 0, 1}}, Direction{"SouthPole", {-90, 123}, {0, 0, -1}},
                      Direction{"TropicOfCancer",
                                {23.44, 45},
                                {std::cos(23.44 * kPi / 180) * std::cos(kPi / 4),
                                 std::cos(23.44 * kPi / 180) * std::sin(kPi / 4), std::sin(23.44 * kPi / 180)}}),
    kit::CaseName());

}  // namespace
