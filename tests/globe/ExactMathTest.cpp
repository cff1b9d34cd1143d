/*
 * Feeds fixed-seed random arguments and hand-picked edge values to ExactAsin and ExactCos, and has
 * RoundsCorrectly compare the results with MPFR's. The two generators cycle through groups of
 * arguments, so ordinary, tiny and hard-to-round values are all well represented. SlowAsin and
 * SlowCos are also called directly, on the start of the same sequences. Arguments without a finite
 * result are checked apart, for NaN.
 */
#include <gtest/gtest.h>

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "globe/ExactMath.h"
#include "tests/support/RoundedReference.h"

using namespace earth;

// asin and cos against MPFR's correctly rounded results at 53 bits, rounded
// to nearest, on millions of arguments (the maps' own: ExactMathMapsTest.cpp).
namespace {

const double kHalfPi = 1.5707963267948966;
const double kPi = 3.141592653589793;

// Copying the bytes is the defined way to reinterpret them; reading through a cast pointer would
// break the aliasing rules.
double FromBits(uint64_t bits) {
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

// A double of either sign whose exponent is drawn evenly from [low, high].
double WithExponent(std::mt19937_64& random, int low, int high) {
    // 1023 is the exponent bias of a double. For [-60, -1] the remainder is 0 to 59 and the stored
    // exponent 963 to 1022. Keep low at -1022 or above and high at 1023 or below, or the result is
    // no longer a normal number.
    uint64_t exponent = (uint64_t)(low + 1023 + (int)(random() % (uint64_t)(high - low + 1)));
    // The mask keeps the random sign and the 52 fraction bits, and clears the exponent field for
    // the drawn one.
    return FromBits((random() & 0x800FFFFFFFFFFFFFull) | exponent << 52);
}

std::vector<double> RandomAsinArguments(int count) {
    // The fixed seed restarts the same sequence on each call, so a failure can be repeated.
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> even(-1.0, 1.0);
    std::vector<double> arguments;
    for (int n = 0; n < count; n++) {
        switch (n % 4) {
        case 0:
            arguments.push_back(even(random));
            break;
        case 1:
            arguments.push_back(WithExponent(random, -60, -1));
            break;  // near 0, and over [-1, 1]
        case 2: {   // near -1 and 1
            // The drawn value has either sign and a magnitude below 0.5, so the argument's
            // magnitude lies between 0.5 and 1.5, on both sides of the domain's edge.
            double below = 1 - WithExponent(random, -53, -2);
            arguments.push_back(std::fabs(below) * (random() & 1 ? 1 : -1));
            break;
        }
        default:
            // Here asin(x) is x plus about x^3/6, less than 2^-52 of x, so rounding decides
            // between x and the next double.
            arguments.push_back(WithExponent(random, -1074 / 2, -26));
            break;
        }
    }
    return arguments;
}

std::vector<double> RandomCosArguments(int count) {
    std::mt19937_64 random(2025);
    std::uniform_real_distribution<double> even(-4.0, 4.0);
    std::vector<double> arguments;
    for (int n = 0; n < count; n++) {
        switch (n % 5) {
        case 0:
            arguments.push_back(even(random));
            break;
        case 1:
            arguments.push_back(WithExponent(random, -30, 20));
            break;
        case 2:
            arguments.push_back(WithExponent(random, 20, 1023));
            break;  // large
        case 3:
            arguments.push_back(WithExponent(random, -1074 / 2, -20));
            break;  // tiny
        default: {  // within a few doubles of a multiple of pi/2
            // Half of the multiples are below 64, the rest below 2^24. Near an odd multiple the
            // cosine is almost 0, so an error in reducing the argument shows up large in the
            // result.
            double k = (double)(random() % 2 ? random() % 64 : random() % (1 << 24));
            double x = k * kHalfPi;
            // Takes 0 to 7 steps to a neighbouring double, each toward or away from zero by its
            // own draw.
            for (uint64_t step = random() % 8; step > 0; step--) x = std::nextafter(x, random() & 1 ? 0.0 : 1e300);
            arguments.push_back(x);
            break;
        }
        }
    }
    return arguments;
}

TEST(ExactMath, AsinRoundsCorrectlyRandomArguments) {
    EXPECT_TRUE(RoundsCorrectly(ExactAsin, mpfr_asin, RandomAsinArguments(1000000)));
}

TEST(ExactMath, CosRoundsCorrectlyRandomArguments) {
    EXPECT_TRUE(RoundsCorrectly(ExactCos, mpfr_cos, RandomCosArguments(1000000)));
}

// The slow path alone, which the fast one rarely takes.
TEST(ExactMath, SlowPathRoundsCorrectly) {
    EXPECT_TRUE(RoundsCorrectly(SlowAsin, mpfr_asin, RandomAsinArguments(20000)));
    EXPECT_TRUE(RoundsCorrectly(SlowCos, mpfr_cos, RandomCosArguments(20000)));
}

TEST(ExactMath, EdgesOfTheDomains) {
    const double inf = HUGE_VAL;
    // Besides the ends of the domain, these include the smallest subnormal and normal doubles, and
    // the doubles next to 2^-26, 0.5 and 1.
    std::vector<double> asinArguments = {0.0,
                                         -0.0,
                                         1.0,
                                         -1.0,
                                         0.5,
                                         -0.5,
                                         0x1p-26,
                                         -0x1p-26,
                                         0x1.fffffffffffffp-27,
                                         0x1p-1074,
                                         0x1p-1022,
                                         0.5000000000000001,
                                         0.49999999999999994,
                                         0.9999999999999999,
                                         -0.9999999999999999};
    // Below 2^-27 the cosine differs from 1 by less than 2^-55 and rounds to 1. At the other end
    // stands the largest finite double, of both signs.
    std::vector<double> cosArguments = {0.0,
                                        -0.0,
                                        0x1p-27,
                                        0x1.fffffffffffffp-28,
                                        0x1p-1074,
                                        0.78,
                                        0.7800000000000001,
                                        0x1p20,
                                        -0x1p20,
                                        1e22,
                                        0x1.fffffffffffffp1023,
                                        -0x1.fffffffffffffp1023,
                                        kPi,
                                        kHalfPi,
                                        -kHalfPi,
                                        2 * kPi};
    EXPECT_TRUE(RoundsCorrectly(ExactAsin, mpfr_asin, asinArguments));
    EXPECT_TRUE(RoundsCorrectly(ExactCos, mpfr_cos, cosArguments));
    // The first two are the doubles just beyond 1 and -1, where asin stops being defined. NaN
    // equals nothing, itself included, hence isnan.
    for (double x : {1.0000000000000002, -1.0000000000000002, 2.0, inf, -inf, (double)NAN})
        EXPECT_TRUE(std::isnan(ExactAsin(x))) << x;
    for (double x : {inf, -inf, (double)NAN}) EXPECT_TRUE(std::isnan(ExactCos(x))) << x;
}

}  // namespace
