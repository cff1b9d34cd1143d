#pragma once

// Angle functions whose results depend on nothing the machine chooses: IEEE
// double operations in a fixed order (of the maths library only fmod, which
// is exact; no fused multiply-add) and the correctly rounded cos of
// ExactMath.h, so the globe's views and light come out the same on every
// platform. They need double arithmetic without extra precision (see
// ExactMath.h).
namespace earth {

// The cosine and sine of an angle in degrees (any finite value).
double CosDegrees(double degrees);
double SinDegrees(double degrees);

// The angle of the point (x, y) from the positive x axis, in radians, in
// [-pi, pi]; 0 for the origin. Within 1e-13 radians of the exact value.
double Atan2(double y, double x);

// degrees wrapped into [0, 360).
double WrapDegrees(double degrees);

}  // namespace earth
