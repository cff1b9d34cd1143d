#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "globe/Extended.h"
#include "tests/support/GlobeTestSupport.h"

using namespace earth;

// The integer form of the extended format against the x87 unit's long
// double, bit for bit, on every operation the globe's map performs with the
// operands it performs it on, and on random and boundary operands.
#if EARTH_X87_LONG_DOUBLE

namespace {

const double kHalfPi = 1.5707963267948966;
const double kPi = 3.141592653589793;

struct Bits {
    uint16_t signAndExponent;
    uint64_t significand;
};

Bits BitsOf(long double value) {
    Bits bits{};
    memcpy(&bits.significand, &value, sizeof bits.significand);
    memcpy(&bits.signAndExponent, (const char*)&value + 8, sizeof bits.signAndExponent);
    return bits;
}

// Whether the two hold the same value: the same bits, or NaNs both.
bool Same(SoftExtended soft, long double x87) {
    if (std::isnan(x87)) return !(soft == soft);
    Bits bits = BitsOf(x87);
    return soft.SignAndExponent() == bits.signAndExponent && soft.Significand() == bits.significand;
}

bool SameDouble(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }
bool SameFloat(float a, float b) { return memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// One result of the two forms and how it compares with every operand, with
// its conversions to double, float and int.
class Agreement {
public:
    void Check(SoftExtended soft, long double x87, const char* what, double a, double b) {
        checks++;
        bool fitsInt = x87 > (long double)INT_MIN - 1 && x87 < (long double)INT_MAX + 1;
        if (Same(soft, x87) && SameDouble((double)soft, (double)x87) && SameFloat((float)soft, (float)x87) &&
            (int)soft == (fitsInt ? (int)x87 : INT_MIN))
            return;
        ADD_FAILURE() << what << " of " << std::hexfloat << a << " and " << b << ": " << (double)soft << " ("
                      << (float)soft << ", " << (int)soft << ") against " << (double)x87 << " (" << (float)x87 << ")";
    }

    // +, -, *, / of a and b, and the comparisons between them.
    void AllOperations(SoftExtended softA, long double a, SoftExtended softB, long double b, double shownA,
                       double shownB) {
        Check(softA + softB, a + b, "sum", shownA, shownB);
        Check(softA - softB, a - b, "difference", shownA, shownB);
        Check(softA * softB, a * b, "product", shownA, shownB);
        Check(softA / softB, a / b, "quotient", shownA, shownB);
        EXPECT_EQ(softA < softB, a < b) << std::hexfloat << shownA << " < " << shownB;
        EXPECT_EQ(softA <= softB, a <= b) << std::hexfloat << shownA << " <= " << shownB;
        EXPECT_EQ(softA > softB, a > b) << std::hexfloat << shownA << " > " << shownB;
        EXPECT_EQ(softA >= softB, a >= b) << std::hexfloat << shownA << " >= " << shownB;
        EXPECT_EQ(softA == softB, a == b) << std::hexfloat << shownA << " == " << shownB;
    }

    long checks = 0;
};

// The extended steps of the rows and pixels of a map of side N, as the map
// takes them; with W > 0 also each disc pixel's column.
void CheckPixelSteps(int N, int W, Agreement& agreement) {
    float r = (float)(N * 0.5);
    for (int i = 0; i < N; i++) {
        SoftExtended softDiff = SoftExtended(i) - SoftExtended(r);
        long double diff = (long double)i - r;
        agreement.Check(softDiff, diff, "row offset", i, r);
        agreement.Check(softDiff / SoftExtended(r), diff / r, "y", i, r);
        double y = (double)(diff / r);
        float phi = (float)std::asin(y);
        double cosine = std::cos((double)phi);
        SoftExtended softProduct = SoftExtended(cosine) * SoftExtended((double)r);
        long double product = (long double)cosine * (long double)(double)r;
        agreement.Check(softProduct, product, "chord", cosine, r);
        float h = (float)product;
        for (int j = 0; j < N; j++) {
            SoftExtended softX = (SoftExtended(j) - SoftExtended(r)) / SoftExtended(h);
            long double x = ((long double)j - r) / h;
            agreement.Check(softX, x, "x", j, h);
            if ((softX >= SoftExtended(-1) && softX <= SoftExtended(1)) != (x >= -1 && x <= 1))
                ADD_FAILURE() << "disc test of x = " << std::hexfloat << (double)x;
            if (!(x >= -1 && x <= 1)) continue;
            double a = std::asin((double)x);
            SoftExtended softLambda = SoftExtended(a) + SoftExtended(kHalfPi);
            long double lambda = (long double)a + (long double)kHalfPi;
            agreement.Check(softLambda, lambda, "longitude", a, kHalfPi);
            if (W == 0) continue;
            float rounded = (float)lambda;
            agreement.Check(SoftExtended(W) * SoftExtended(rounded) * SoftExtended(0.5) / SoftExtended(kPi),
                            (long double)W * rounded * 0.5L / (long double)kPi, "column", W, rounded);
        }
    }
}

// The steps of a column of texture width W, for the single-precision
// longitudes around each column's start, where the map's search looks.
void CheckColumnStarts(int W, Agreement& agreement) {
    for (int c = 1; c <= W / 2; c++) {
        float lambda = (float)(2 * kPi * c / W);
        for (int step = 0; step < 4; step++) lambda = std::nextafter(lambda, 0.0f);
        for (int step = 0; step < 8; step++, lambda = std::nextafter(lambda, 4.0f)) {
            SoftExtended softWide = SoftExtended(W) * SoftExtended(lambda);
            long double wide = (long double)W * lambda;
            agreement.Check(softWide, wide, "width times longitude", W, lambda);
            agreement.Check(softWide * SoftExtended(0.5) / SoftExtended(kPi), wide * 0.5L / (long double)kPi, "column",
                            W, lambda);
        }
    }
}

// Every side of the broad set up to 1100 and every width; every pixel's
// column for the smaller sides.
TEST(SoftExtended, EqualsTheX87UnitOnEveryStepOfTheMaps) {
    Agreement agreement;
    std::set<int> sides, widths;
    for (auto [N, W] : BroadSidesAndWidths()) {
        if (N <= 48) CheckPixelSteps(N, W, agreement);
        else if (N <= 1100) sides.insert(N);
        widths.insert(W);
    }
    for (int N : sides) CheckPixelSteps(N, 0, agreement);
    for (int W : widths) CheckColumnStarts(W, agreement);
    RecordProperty("operations", std::to_string(agreement.checks));
}

// Doubles spread over the whole range, subnormals and both signs included,
// with neighbours of each other to bring out cancellation and ties.
double RandomDouble(std::mt19937_64& random) {
    uint64_t bits = random();
    switch (random() % 4) {
    case 0:
        bits = (bits & 0x800FFFFFFFFFFFFFull) | (uint64_t)(1023 - 40 + random() % 80) << 52;
        break;
    case 1:
        bits &= 0x800FFFFFFFFFFFFFull;
        break;
    default:
        break;
    }
    double value;
    memcpy(&value, &bits, sizeof value);
    return std::isnan(value) ? 1.5 : value;
}

TEST(SoftExtended, EqualsTheX87UnitOnRandomOperands) {
    std::mt19937_64 random(20);
    Agreement agreement;
    for (int n = 0; n < 300000 && !HasFailure(); n++) {
        double a = RandomDouble(random);
        double b = RandomDouble(random);
        switch (n % 4) {
        case 0:
            b = std::nextafter(a, b);
            break;
        case 1:
            b = a * (1 + (double)(random() % 1000) * 0x1p-60);
            break;
        case 2:
            b = (double)(float)b;
            break;
        default:
            break;
        }
        agreement.AllOperations(SoftExtended(a), a, SoftExtended(b), b, a, b);
        // Results of one step as the operands of the next, as in the map's
        // chains of steps.
        SoftExtended softSum = SoftExtended(a) + SoftExtended(b);
        long double sum = (long double)a + b;
        SoftExtended softProduct = SoftExtended(a) * SoftExtended(b);
        long double product = (long double)a * b;
        agreement.AllOperations(softSum, sum, softProduct, product, a, b);
        int k = (int)(random() >> 33) - (1 << 30);
        agreement.AllOperations(SoftExtended(k), k, SoftExtended(b), b, k, b);
    }
    RecordProperty("operations", std::to_string(agreement.checks));
}

TEST(SoftExtended, EqualsTheX87UnitOnBoundaryOperands) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  3.0,
                                  inf,
                                  -inf,
                                  NAN,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  -DBL_MIN,
                                  DBL_TRUE_MIN,
                                  -DBL_TRUE_MIN,
                                  FLT_MAX,
                                  FLT_MIN,
                                  FLT_TRUE_MIN,
                                  0x1p-149 * 1.5,
                                  INT_MAX,
                                  INT_MIN,
                                  2147483647.5,
                                  -2147483648.5,
                                  -2147483649.0,
                                  0.9999999999999999,
                                  1.0000000000000002,
                                  0x1.fffffffffffffp-1023,
                                  0x1.fffffe8p127,
                                  0x1.ffffff0p127,
                                  0x1.ffffffp-127,
                                  1e300,
                                  1e-300,
                                  kPi,
                                  kHalfPi};
    Agreement agreement;
    for (double a : values) {
        for (double b : values) agreement.AllOperations(SoftExtended(a), a, SoftExtended(b), b, a, b);
        agreement.Check(SoftExtended(a), a, "conversion", a, 0);
        agreement.Check(SoftExtended((float)a), (float)a, "conversion of a float", a, 0);
    }
    for (int k : {0, 1, -1, INT_MAX, INT_MIN, INT_MIN + 1, 1 << 30, 65535})
        agreement.Check(SoftExtended(k), k, "conversion of an int", k, 0);
    // Extended values that round half-way to double and to float: ties to
    // even in both directions.
    for (double a : {1.0, 0x1p-1022, 0x1p-1070, 0x1p-126, 0x1p-140, 0x1p100})
        for (double b : {0x1p-53, 0x1p-54, 0x1.8p-53, 0x1p-24, 0x1.8p-24, 0x1p-25})
            agreement.AllOperations(SoftExtended(a), a, SoftExtended(a * b), a * b, a, a * b);
}

}  // namespace

#else

TEST(SoftExtended, EqualsTheX87Unit) { GTEST_SKIP() << "long double is not the x87 format here"; }

#endif
