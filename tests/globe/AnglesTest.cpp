// The angle functions against the maths library (atan2 and cos in long
// double) and against angles wrapped by whole-number arithmetic on the
// argument's significand and exponent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "globe/Angles.h"

using namespace earth;

namespace {

using earth::Atan2;
using earth::CosDegrees;
using earth::SinDegrees;
using earth::WrapDegrees;

const long double kPi = 3.141592653589793238462643383279502884L;

// A double from the engine's bits: uniform in [0, 1).
double Unit(std::mt19937_64& engine) { return (double)(engine() >> 11) * 0x1p-53; }

// A finite double from 64 random bits: every exponent equally likely.
double AnyFinite(std::mt19937_64& engine) {
    for (;;) {
        uint64_t bits = engine();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) return d;
    }
}

// --- Atan2 ---

struct Point {
    double y;
    double x;
};

// Points on the axes, in each quadrant, on the octants' edges and around
// tan(pi/8), with tiny and huge ratios, subnormal and near-overflow parts,
// and a seeded sweep of magnitudes from 2^-1000 to 2^1000 and of directions.
std::vector<Point> AtanPoints() {
    std::vector<Point> points = {{0, 1},      {1, 0},        {0, -1},         {-1, 0},         {0, 1e-300},
                                 {1e-300, 0}, {-1e-300, 0},  {0, -5e-324},    {5e-324, 0},     {1, 1},
                                 {-1, 1},     {1, -1},       {-1, -1},        {1e308, 1e308},  {5e-324, 1},
                                 {1, 5e-324}, {-5e-324, -1}, {1e308, 1e-308}, {1e-308, 1e308}, {-1e308, -1e-308},
                                 {3, 4},      {-4, 3},       {4, -3}};
    const double tanEighth = 0.41421356237309503;
    for (double t :
         {tanEighth, std::nextafter(tanEighth, 0.0), std::nextafter(tanEighth, 1.0), 0.5, 1 - 1e-16, 1 + 2e-16}) {
        points.push_back({t, 1});
        points.push_back({1, -t});
        points.push_back({-t * 3e100, -3e100});
    }
    for (int k = -300; k <= 300; k += 7) {
        const double ratio = std::pow(10.0, k);
        points.push_back({ratio, 1});
        points.push_back({-1, -ratio});
        points.push_back({2.5, -2.5 * ratio});
    }
    std::mt19937_64 engine(20270101);
    for (int n = 0; n < 200000; n++) {
        const double angle = (2 * Unit(engine) - 1) * 3.141592653589793;
        const double r = std::ldexp(1.0 + Unit(engine), (int)(engine() % 2001) - 1000);
        const double x = r * std::cos(angle);
        const double y = r * std::sin(angle);
        // atan2 tells -0 from +0; the point (x, -0) is the point (x, 0).
        if (y != 0) points.push_back({y, x});
    }
    for (int n = 0; n < 20000; n++) {
        const double x = std::ldexp(2 * Unit(engine) - 1, (int)(engine() % 2001) - 1000);
        const double y = std::ldexp(2 * Unit(engine) - 1, (int)(engine() % 2001) - 1000);
        if (y != 0) points.push_back({y, x});
    }
    return points;
}

TEST(Atan2, IsWithin1e13OfTheExactAngleEverywhere) {
    int wrong = 0;
    long double worst = 0;
    for (const Point& p : AtanPoints()) {
        const double angle = Atan2(p.y, p.x);
        const long double exact = std::atan2((long double)p.y, (long double)p.x);
        const long double error = std::fabs((long double)angle - exact);
        if (error > worst) worst = error;
        if (!(error <= 1e-13L) || std::fabs(angle) > 3.141592653589793) {
            if (++wrong <= 10)
                ADD_FAILURE() << "Atan2(" << p.y << ", " << p.x << ") = " << angle << ", exactly " << (double)exact;
        }
    }
    EXPECT_EQ(wrong, 0) << "points off by more than 1e-13; worst error " << (double)worst;
}

TEST(Atan2, GivesZeroForTheOrigin) {
    EXPECT_EQ(Atan2(0.0, 0.0), 0.0);
    EXPECT_EQ(Atan2(-0.0, 0.0), 0.0);
    EXPECT_EQ(Atan2(0.0, -0.0), 0.0);
    EXPECT_EQ(Atan2(-0.0, -0.0), 0.0);
}

// --- WrapDegrees ---

// 2^e mod 360, e >= 0.
uint64_t PowerOfTwoMod360(int e) {
    uint64_t p = 1;
    for (int k = 0; k < e; k++) p = p * 2 % 360;
    return p;
}

// degrees mod 360 into [0, 360), from |degrees| = m 2^e with m a whole
// number below 2^53: for e >= 0 the remainder of m times that of 2^e; for
// e < 0 that of m by 360 2^-e, scaled back. A negative argument's 360 - r
// is rounded to the nearest double, and 360 itself is 0.
double ExactWrap(double degrees) {
    if (degrees == 0) return 0;
    int e;
    const double f = std::frexp(std::fabs(degrees), &e);
    const uint64_t m = (uint64_t)std::ldexp(f, 53);
    e -= 53;
    double r;
    if (e >= 0) {
        r = (double)(m % 360 * PowerOfTwoMod360(e) % 360);
    } else if (-e <= 55) {
        r = std::ldexp((double)(m % (uint64_t(360) << -e)), e);
    } else {
        r = std::fabs(degrees);  // below 2^-3
    }
    if (degrees > 0 || r == 0) return r;
    const double w = 360 - r;
    return w == 360 ? 0 : w;
}

// A wrapped angle in radians, taken into (-pi, pi] first (exactly: w - 360
// for w above 180), so that the conversion's rounding stays within that of
// pi even where long double is double.
long double RadiansOfWrapped(double wrapped) {
    return (long double)(wrapped > 180 ? wrapped - 360 : wrapped) * kPi / 180;
}

TEST(WrapDegrees, IsTheExactRemainderFromTinyToHugeArguments) {
    std::vector<double> arguments = {0,
                                     360,
                                     -360,
                                     720,
                                     180,
                                     -180,
                                     359.99999999999994,
                                     -1e-300,
                                     1e-300,
                                     -5e-324,
                                     5e-324,
                                     -1e-20,
                                     1e-20,
                                     370.25,
                                     -370.25,
                                     1e15,
                                     6.3e15,
                                     1e16,
                                     2e16,
                                     1e17,
                                     123456789012345678.0,
                                     1e20,
                                     -1e20,
                                     3.6e18,
                                     0x1p60,
                                     -0x1p60,
                                     1e300,
                                     -1e300,
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::max()};
    std::mt19937_64 engine(360);
    for (int n = 0; n < 100000; n++) arguments.push_back(AnyFinite(engine));
    for (int n = 0; n < 100000; n++) arguments.push_back(std::ldexp(2 * Unit(engine) - 1, (int)(engine() % 80)));
    int wrong = 0;
    for (double d : arguments) {
        const double wrapped = WrapDegrees(d);
        const double exact = ExactWrap(d);
        if (!(wrapped == exact) && ++wrong <= 10)
            ADD_FAILURE() << "WrapDegrees(" << d << ") = " << wrapped << ", exactly " << exact;
    }
    EXPECT_EQ(wrong, 0) << "arguments wrapped wrongly";
}

// --- CosDegrees and SinDegrees ---

struct ExactAngle {
    double degrees;
    long double cos;
    long double sin;
};

const long double kHalfRoot3 = 0.866025403784438646763723170752936183L;
const long double kHalfRoot2 = 0.707106781186547524400844362104849039L;

// clang-format off
const ExactAngle kExactAngles[] = {
    {0, 1, 0},                  {30, kHalfRoot3, 0.5},       {45, kHalfRoot2, kHalfRoot2},
    {60, 0.5, kHalfRoot3},      {90, 0, 1},                  {120, -0.5, kHalfRoot3},
    {135, -kHalfRoot2, kHalfRoot2}, {150, -kHalfRoot3, 0.5}, {180, -1, 0},
    {210, -kHalfRoot3, -0.5},   {240, -0.5, -kHalfRoot3},    {270, 0, -1},
    {300, 0.5, -kHalfRoot3},    {330, kHalfRoot3, -0.5},     {360, 1, 0},
    {-30, kHalfRoot3, -0.5},    {-90, 0, -1},                {-180, -1, 0},
    {-270, 0, 1},               {450, 0, 1},                 {-720, 1, 0},
    {-3600, 1, 0},              {3630, kHalfRoot3, 0.5},     {999780, 0.5, kHalfRoot3},
    {36000000030, kHalfRoot3, 0.5},
};
// clang-format on

// The cosine and sine of whole-degree angles whose values are known exactly:
// within the rounding of the angle to radians (an ulp of pi, times the
// derivative), exactly 1 or -1 where the value is.
TEST(CosSinDegrees, HitTheExactValuesOfExactAngles) {
    for (const ExactAngle& a : kExactAngles) {
        const double c = CosDegrees(a.degrees);
        const double s = SinDegrees(a.degrees);
        if (std::fabs(a.cos) == 1) {
            EXPECT_EQ(c, (double)a.cos) << "cos " << a.degrees;
        }
        if (std::fabs(a.sin) == 1) {
            EXPECT_EQ(s, (double)a.sin) << "sin " << a.degrees;
        }
        EXPECT_LE(std::fabs((long double)c - a.cos), 3e-16L) << "cos " << a.degrees << " = " << c;
        EXPECT_LE(std::fabs((long double)s - a.sin), 3e-16L) << "sin " << a.degrees << " = " << s;
    }
}

// An angle and the same angle whole turns away (both exact doubles of few
// bits, the turns reaching past 2^53 degrees) have the same cosine and sine,
// bit for bit, and both match the maths library's at the wrapped angle.
TEST(CosSinDegrees, AreExactlyPeriodicUpToHugeArguments) {
    struct Shift {
        double degrees;
        double turns;
    };
    const Shift shifts[] = {{37, 1},
                            {37, -1},
                            {0.125, 1000},
                            {-0.375, 1000},
                            {64, 0x1p50},
                            {-64, 0x1p50},
                            {256, -0x1p52},
                            {327680, 0x1p60},
                            {201326592, -0x1p70},
                            {17.75, 12345678},
                            {-100.125, -98765432},
                            {300, 0x1p40 + 3}};
    for (const Shift& s : shifts) {
        const double shifted = s.degrees + 360 * s.turns;
        ASSERT_EQ((long double)shifted, (long double)s.degrees + 360.0L * (long double)s.turns)
            << "the case's shifted angle must be an exact double";
        EXPECT_EQ(CosDegrees(shifted), CosDegrees(s.degrees)) << s.degrees << " + 360 * " << s.turns;
        EXPECT_EQ(SinDegrees(shifted), SinDegrees(s.degrees)) << s.degrees << " + 360 * " << s.turns;
        const long double radians = RadiansOfWrapped(ExactWrap(s.degrees));
        EXPECT_NEAR(CosDegrees(shifted), (double)std::cos(radians), 1e-15) << shifted;
        EXPECT_NEAR(SinDegrees(shifted), (double)std::sin(radians), 1e-15) << shifted;
    }
}

// Across a sweep of every magnitude, against the maths library at the
// exactly wrapped angle.
TEST(CosSinDegrees, MatchTheLibraryAtTheExactlyWrappedAngle) {
    std::mt19937_64 engine(7);
    // Negative arguments just below a power of two in size, where 90 - degrees
    // would step up a binade and round.
    std::vector<double> arguments = {-4095.3, -1048575.9999, -(0x1p50 - 0.125), -(0x1p40 - 0.25)};
    for (int n = 0; n < 50000; n++) arguments.push_back(std::ldexp(2 * Unit(engine) - 1, (int)(engine() % 64)));
    for (int n = 0; n < 50000; n++) arguments.push_back(AnyFinite(engine));
    int wrong = 0;
    for (double d : arguments) {
        const long double radians = RadiansOfWrapped(ExactWrap(d));
        const double c = CosDegrees(d);
        const double s = SinDegrees(d);
        if ((std::fabs(c - std::cos(radians)) > 1e-15L || std::fabs(s - std::sin(radians)) > 1e-15L) && ++wrong <= 10)
            ADD_FAILURE() << "degrees " << d << ": cos " << c << ", sin " << s << "; exactly "
                          << (double)std::cos(radians) << ", " << (double)std::sin(radians);
    }
    EXPECT_EQ(wrong, 0) << "arguments off by more than 1e-15";
}

}  // namespace
