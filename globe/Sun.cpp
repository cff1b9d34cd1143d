#include "globe/Sun.h"

#include <cmath>
#include <cstddef>

#include "globe/ExactMath.h"

// The sun's apparent place as the Astronomical Almanac defines it: the
// Earth's heliocentric longitude, latitude and distance from VSOP87 (the
// abridged series of Meeus's Astronomical Algorithms, appendix III), turned
// into the sun's geocentric ecliptic place, with the nutation in longitude
// (IAU 1980, its largest terms) and the annual aberration; then to
// equatorial coordinates with the true obliquity, and to the Earth's frame
// with the Greenwich apparent sidereal time (IAU 1982).
//
// Time scales: the series (VSOP87, nutation) are functions of Terrestrial
// Time and the sidereal time of UT1; both are given the UTC instant. UT1
// stays within 0.9 s of UTC (0.004 degrees of the Earth's turn). TT runs
// about 64 s ahead of UT in 2000 and perhaps 100 to 260 s by 2100; the sun
// moves 0.0007 degrees along the ecliptic in 64 s (0.003 in 260 s), and the
// nutation nothing that counts. libnova gives its VSOP87 series UT in the
// same way, so the comparison with it (tests/globe/SunReferenceTest.cpp) does
// not see that difference.
//
// Only IEEE basic operations in the order written (the target is compiled
// without contraction), std::floor, std::fabs and std::sqrt (exact), and the
// correctly rounded ExactCos and ExactAsin: the same bits on every platform.

namespace earth {
namespace {

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kRadiansPerDegree = 0.017453292519943295;
const double kDegreesPerRadian = 57.29577951308232;
const double kRadiansPerArcsecond = 4.84813681109536e-06;

// 2000-01-01T12:00:00Z, the epoch J2000.0, in seconds since 1970.
const double kJ2000 = 946728000;

// ---- Sine and cosine for the series' terms. A hundred terms make up one
// place of the sun; at some 140 ns a call, ExactCos would take 14 us for
// them. Their sum needs 1e-12 of a radian, which a reduction by pi/2 in two
// parts and Taylor polynomials to degree 16 give in a few ns (a few units in
// the last place). The geometry that follows uses ExactCos and ExactAsin.

struct SineCosine {
    double sine;
    double cosine;
};

// 2/pi, and pi/2 split into a head of 33 bits (k times it is exact for
// k < 2^20, and so is x minus that product) and the double nearest the rest.
const double kTwoOverPi = 0x1.45f306dc9c883p-1;
const double kHalfPiHead = 0x1.921fb544p0;
const double kHalfPiTail = 0x1.0b4611a626331p-34;
// Beyond this, k would pass 2^20 (times more than 6000 years from 2000).
const double kReductionLimit = 0x1p20;

// sin r and cos r for |r| <= pi/4 (a little beyond after the reduction):
// Taylor polynomials whose first left-out terms stay below 5e-17.
double SineKernel(double r) {
    double r2 = r * r;
    double p = -1.0 / 1307674368000;
    p = 1.0 / 6227020800 + r2 * p;
    p = -1.0 / 39916800 + r2 * p;
    p = 1.0 / 362880 + r2 * p;
    p = -1.0 / 5040 + r2 * p;
    p = 1.0 / 120 + r2 * p;
    p = -1.0 / 6 + r2 * p;
    return r + r * r2 * p;
}

double CosineKernel(double r) {
    double r2 = r * r;
    double p = 1.0 / 20922789888000;
    p = -1.0 / 87178291200 + r2 * p;
    p = 1.0 / 479001600 + r2 * p;
    p = -1.0 / 3628800 + r2 * p;
    p = 1.0 / 40320 + r2 * p;
    p = -1.0 / 720 + r2 * p;
    p = 1.0 / 24 + r2 * p;
    return 1 - r2 * 0.5 + r2 * r2 * p;
}

SineCosine SeriesSineCosine(double x) {
    if (!(std::fabs(x) < kReductionLimit)) return {ExactCos(x - kHalfPi), ExactCos(x)};  // and NaN, infinities
    double k = std::floor(x * kTwoOverPi + 0.5);
    double r = (x - k * kHalfPiHead) - k * kHalfPiTail;
    double s = SineKernel(r);
    double c = CosineKernel(r);
    switch ((int)(k - 4 * std::floor(k * 0.25))) {
    case 0:
        return {s, c};
    case 1:
        return {c, -s};
    case 2:
        return {-s, -c};
    default:
        return {-c, s};
    }
}

// ---- Correctly rounded pieces for the geometry.

double Sine(double x) { return ExactCos(x - kHalfPi); }

// The angle of (x, y), not both 0, in [-pi, pi], from ExactAsin of the
// smaller coordinate's share of the length (at most 1/sqrt 2, where asin is
// well conditioned).
double Atan2(double y, double x) {
    double ax = std::fabs(x), ay = std::fabs(y);
    double length = std::sqrt(x * x + y * y);
    double angle = ay <= ax ? ExactAsin(ay / length) : kHalfPi - ExactAsin(ax / length);
    if (x < 0) angle = kPi - angle;
    return y < 0 ? -angle : angle;
}

// x degrees brought into [0, 360].
double ReduceDegrees(double x) { return x - 360 * std::floor(x / 360); }

// ---- VSOP87 for the Earth: each term is A cos(B + C tau), A in 1e-8
// radian (or astronomical unit), tau in Julian millennia from J2000.0. A
// series multiplied by tau^n keeps the terms whose size reaches 5e-8 (0.01
// arcsecond, or 5e-8 au) somewhere in 1900-2100, where |tau| <= 0.1.

struct Term {
    double amplitude;
    double phase;
    double frequency;
};

const Term kLongitude0[] = {{175347046, 0, 0},           {3341656, 4.6692568, 6283.07585},
                            {34894, 4.6261, 12566.1517}, {3497, 2.7441, 5753.3849},
                            {3418, 2.8289, 3.5231},      {3136, 3.6277, 77713.7715},
                            {2676, 4.4181, 7860.4194},   {2343, 6.1352, 3930.2097},
                            {1324, 0.7425, 11506.7698},  {1273, 2.0371, 529.691},
                            {1199, 1.1096, 1577.3435},   {990, 5.233, 5884.927},
                            {902, 2.045, 26.298},        {857, 3.508, 398.149},
                            {780, 1.179, 5223.694},      {753, 2.533, 5507.553},
                            {505, 4.583, 18849.228},     {492, 4.205, 775.523},
                            {357, 2.92, 0.067},          {317, 5.849, 11790.629},
                            {284, 1.899, 796.298},       {271, 0.315, 10977.079},
                            {243, 0.345, 5486.778},      {206, 4.806, 2544.314},
                            {205, 1.869, 5573.143},      {202, 2.458, 6069.777},
                            {156, 0.833, 213.299},       {132, 3.411, 2942.463},
                            {126, 1.083, 20.775},        {115, 0.645, 0.98},
                            {103, 0.636, 4694.003},      {102, 0.976, 15720.839},
                            {102, 4.267, 7.114},         {99, 6.21, 2146.17},
                            {98, 0.68, 155.42},          {86, 5.98, 161000.69},
                            {85, 1.3, 6275.96},          {85, 3.67, 71430.7},
                            {80, 1.81, 17260.15},        {79, 3.04, 12036.46},
                            {75, 1.76, 5088.63},         {74, 3.5, 3154.69},
                            {74, 4.68, 801.82},          {70, 0.83, 9437.76},
                            {62, 3.98, 8827.39},         {61, 1.82, 7084.9},
                            {57, 2.78, 6286.6},          {56, 4.39, 14143.5},
                            {56, 3.47, 6279.55},         {52, 0.19, 12139.55},
                            {52, 1.33, 1748.02},         {51, 0.28, 5856.48},
                            {49, 0.49, 1194.45},         {41, 5.37, 8429.24},
                            {41, 2.4, 19651.05},         {39, 6.17, 10447.39},
                            {37, 6.04, 10213.29},        {37, 2.57, 1059.38},
                            {36, 1.71, 2352.87},         {36, 1.78, 6812.77},
                            {33, 0.59, 17789.85},        {30, 0.44, 83996.85},
                            {30, 2.74, 1349.87},         {25, 3.16, 4690.48}};
const Term kLongitude1[] = {{628331966747, 0, 0},       {206059, 2.678235, 6283.07585},
                            {4303, 2.6351, 12566.1517}, {425, 1.59, 3.523},
                            {119, 5.796, 26.298},       {109, 2.966, 1577.344},
                            {93, 2.59, 18849.23},       {72, 1.14, 529.69},
                            {68, 1.87, 398.15},         {67, 4.41, 5507.55},
                            {59, 2.89, 5223.69},        {56, 2.17, 155.42}};
const Term kLongitude2[] = {{52919, 0, 0}, {8720, 1.0721, 6283.0758}};
const Term kLatitude0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69}, {44, 3.7, 2352.87}, {32, 4, 1577.34}};
// The distance only scales the aberration (20.5 arcseconds): 1e-4 au is
// plenty.
const Term kDistance0[] = {{100013989, 0, 0}, {1670700, 3.0984635, 6283.07585}, {13956, 3.05525, 12566.1517}};
const Term kDistance1[] = {{103019, 1.10749, 6283.07585}};

template <size_t count>
double Series(const Term (&terms)[count], double tau) {
    double sum = 0;
    for (const Term& term : terms)
        sum = sum + term.amplitude * SeriesSineCosine(term.phase + term.frequency * tau).cosine;
    return sum;
}

// ---- Nutation (IAU 1980), the terms of at least 0.01 arcsecond: multiples
// of the Moon's elongation D, the Sun's and Moon's anomalies M and M', the
// Moon's argument of latitude F and its node's longitude Omega; in longitude
// (a + b T) sin, in obliquity (c + d T) cos, in 1e-4 arcsecond, T in Julian
// centuries. The terms left out add up to less than 0.1 arcsecond.

struct NutationTerm {
    int d, m, mPrime, f, omega;
    double longitude, longitudeRate, obliquity, obliquityRate;
};

const NutationTerm kNutation[] = {{0, 0, 0, 0, 1, -171996, -174.2, 92025, 8.9},
                                  {-2, 0, 0, 2, 2, -13187, -1.6, 5736, -3.1},
                                  {0, 0, 0, 2, 2, -2274, -0.2, 977, -0.5},
                                  {0, 0, 0, 0, 2, 2062, 0.2, -895, 0.5},
                                  {0, 1, 0, 0, 0, 1426, -3.4, 54, -0.1},
                                  {0, 0, 1, 0, 0, 712, 0.1, -7, 0},
                                  {-2, 1, 0, 2, 2, -517, 1.2, 224, -0.6},
                                  {0, 0, 0, 2, 1, -386, -0.4, 200, 0},
                                  {0, 0, 1, 2, 2, -301, 0, 129, -0.1},
                                  {-2, -1, 0, 2, 2, 217, -0.5, -95, 0.3},
                                  {-2, 0, 1, 0, 0, -158, 0, 0, 0},
                                  {-2, 0, 0, 2, 1, 129, 0.1, -70, 0},
                                  {0, 0, -1, 2, 2, 123, 0, -53, 0}};

struct Nutation {
    double longitude;  // radians
    double obliquity;  // radians
};

// A fundamental argument, in radians in [0, 2 pi], from its polynomial in
// T with degree coefficients.
double FundamentalArgument(double c0, double c1, double c2, double c3, double T) {
    return ReduceDegrees(c0 + T * (c1 + T * (c2 + T * c3))) * kRadiansPerDegree;
}

Nutation NutationAt(double T) {
    double D = FundamentalArgument(297.85036, 445267.111480, -0.0019142, 1.0 / 189474, T);
    double M = FundamentalArgument(357.52772, 35999.050340, -0.0001603, -1.0 / 300000, T);
    double MPrime = FundamentalArgument(134.96298, 477198.867398, 0.0086972, 1.0 / 56250, T);
    double F = FundamentalArgument(93.27191, 483202.017538, -0.0036825, 1.0 / 327270, T);
    double Omega = FundamentalArgument(125.04452, -1934.136261, 0.0020708, 1.0 / 450000, T);
    double longitude = 0, obliquity = 0;
    for (const NutationTerm& term : kNutation) {
        double argument = term.d * D + term.m * M + term.mPrime * MPrime + term.f * F + term.omega * Omega;
        SineCosine sc = SeriesSineCosine(argument);
        longitude = longitude + (term.longitude + term.longitudeRate * T) * sc.sine;
        obliquity = obliquity + (term.obliquity + term.obliquityRate * T) * sc.cosine;
    }
    return {longitude * (1e-4 * kRadiansPerArcsecond), obliquity * (1e-4 * kRadiansPerArcsecond)};
}

// The mean obliquity of the ecliptic (IAU 1980), radians.
double MeanObliquity(double T) {
    double arcseconds = 84381.448 + T * (-46.8150 + T * (-0.00059 + T * 0.001813));
    return arcseconds * kRadiansPerArcsecond;
}

// Greenwich mean sidereal time (IAU 1982) in degrees, from the days since
// J2000.0 (UT). 360.98564736629 d is taken as 360 times d's fraction (whole
// turns dropped exactly) plus 0.98564736629 d.
double MeanSiderealDegrees(double days, double T) {
    double fraction = days - std::floor(days);
    return 280.46061837 + 360 * fraction + 0.98564736629 * days + T * T * (0.000387933 - T / 38710000);
}

}  // namespace

SubsolarPoint SunAt(double unixSeconds) {
    double days = (unixSeconds - kJ2000) / 86400;
    double T = days / 36525;
    double tau = days / 365250;

    // The Earth's heliocentric place, reversed: the sun's geometric place.
    double earthLongitude =
        (Series(kLongitude0, tau) + tau * (Series(kLongitude1, tau) + tau * Series(kLongitude2, tau))) * 1e-8;
    double latitude = -Series(kLatitude0, tau) * 1e-8;
    double distance = (Series(kDistance0, tau) + tau * Series(kDistance1, tau)) * 1e-8;

    // Apparent: VSOP87's frame to FK5 (-0.09033"), nutation, aberration.
    Nutation nutation = NutationAt(T);
    double longitude =
        earthLongitude + kPi + nutation.longitude + (-0.09033 - 20.4898 / distance) * kRadiansPerArcsecond;
    double obliquity = MeanObliquity(T) + nutation.obliquity;

    // The latitude stays below 1.2" (6e-6): its cos and sin are 1 - b^2/2
    // and b to within 4e-17.
    double cosLatitude = 1 - latitude * latitude * 0.5;
    double cosLongitude = ExactCos(longitude), sinLongitude = Sine(longitude);
    double cosObliquity = ExactCos(obliquity), sinObliquity = Sine(obliquity);
    double x = cosLatitude * cosLongitude;
    double y = cosLatitude * sinLongitude * cosObliquity - latitude * sinObliquity;
    double z = cosLatitude * sinLongitude * sinObliquity + latitude * cosObliquity;

    // Into the Earth's frame: turned back by the apparent sidereal time
    // (the mean one plus the equation of the equinoxes).
    double sidereal =
        ReduceDegrees(MeanSiderealDegrees(days, T) + nutation.longitude * cosObliquity * kDegreesPerRadian) *
        kRadiansPerDegree;
    double cosSidereal = ExactCos(sidereal), sinSidereal = Sine(sidereal);
    double east = x * cosSidereal + y * sinSidereal;
    double north = y * cosSidereal - x * sinSidereal;

    double pointLongitude = Atan2(north, east) * kDegreesPerRadian;
    if (pointLongitude >= 180) pointLongitude -= 360;
    return {ExactAsin(z) * kDegreesPerRadian, pointLongitude};
}

int64_t UnixSeconds(int year, int month, int day, int hour, int minute, int second) {
    // The month carried into the year, then the days before the first of
    // that month counted from 0000-03-01 in whole 400-year eras (146097
    // days), with the year starting in March so that the leap day comes
    // last. 1970-01-01 is day 719468 of that count.
    int64_t months = (int64_t)year * 12 + ((int64_t)month - 1);
    int64_t y = months >= 0 ? months / 12 : -((11 - months) / 12);
    int64_t m = months - y * 12 + 1;  // 1 ... 12
    if (m <= 2) y -= 1;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yearOfEra = y - era * 400;
    int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    int64_t days = era * 146097 + dayOfEra - 719468 + ((int64_t)day - 1);
    return days * 86400 + (int64_t)hour * 3600 + (int64_t)minute * 60 + second;
}

Vector3 SunDirection(SubsolarPoint point) {
    double latitude = point.latitude * kRadiansPerDegree;
    double longitude = point.longitude * kRadiansPerDegree;
    double cosLatitude = ExactCos(latitude);
    return {cosLatitude * ExactCos(longitude), cosLatitude * Sine(longitude), Sine(latitude)};
}

}  // namespace earth
