#include "globe/Angles.h"

#include <cmath>

#include "globe/ExactMath.h"

namespace earth {
namespace {

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kQuarterPi = 0.7853981633974483;
const double kRadiansPerDegree = kPi / 180;
// tan(pi/8): arguments above it are taken to pi/4 + atan((t - 1) / (t + 1)).
const double kTanEighthPi = 0.41421356237309503;

// 1/3, 1/5, ... 1/29, each the double nearest, as a division would give it.
const double kOdd[] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13, 1.0 / 15,
                       1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23, 1.0 / 25, 1.0 / 27, 1.0 / 29};

// atan t for |t| <= tan(pi/8), by its series t - t^3/3 + t^5/5 - ... to
// t^29/29; the first term left out is below 5e-14.
double AtanSmall(double t) {
    const double t2 = t * t;
    double sum = kOdd[13];
    for (int k = 12; k >= 0; k--) sum = kOdd[k] - t2 * sum;
    return t - t * t2 * sum;
}

// atan t for 0 <= t <= 1.
double AtanUnit(double t) {
    if (t <= kTanEighthPi) return AtanSmall(t);
    return kQuarterPi + AtanSmall((t - 1) / (t + 1));
}

}  // namespace

double WrapDegrees(double degrees) {
    // fmod is exact for every argument (the remainder is always a double);
    // only a negative remainder's turn added may round, up to 360 itself.
    double wrapped = std::fmod(degrees, 360);
    if (wrapped < 0) wrapped += 360;
    return wrapped >= 360 ? 0 : wrapped;
}

double CosDegrees(double degrees) {
    double wrapped = WrapDegrees(degrees);
    if (wrapped > 180) wrapped = 360 - wrapped;
    return ExactCos(wrapped * kRadiansPerDegree);
}

// sin d = cos(90 - d), from d's remainder by 360 (exact), so that 90 - d
// rounds no more for a large d than for one within a turn.
double SinDegrees(double degrees) { return CosDegrees(90 - std::fmod(degrees, 360)); }

double Atan2(double y, double x) {
    const double ax = x < 0 ? -x : x;
    const double ay = y < 0 ? -y : y;
    if (ax == 0 && ay == 0) return 0;
    // The angle in the first octant, then unfolded to the point's own.
    double angle = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
    if (x < 0) angle = kPi - angle;
    return y < 0 ? -angle : angle;
}

}  // namespace earth
