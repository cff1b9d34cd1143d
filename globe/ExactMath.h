#pragma once

namespace earth {

// asin and cos rounded correctly (to nearest, ties to even) on doubles: each
// result is the double nearest the exact value, so it is the same whatever
// the processor, the maths library or the compiler. They need IEEE double
// arithmetic without extra precision (any target but the x87 unit used for
// doubles) and no fused multiply-add contraction (-ffp-contract=off).
double ExactAsin(double x);
double ExactCos(double x);

// The same results by the slow path alone, which the fast one falls back to
// when it cannot tell the rounding: for the tests.
double SlowAsin(double x);
double SlowCos(double x);

}  // namespace earth
