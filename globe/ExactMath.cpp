#include "globe/ExactMath.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace earth {

// Double operations must round once, to double: the x87 unit keeping doubles
// in its own registers (i386 without SSE2) would break the error bounds below.
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "asin and cos are computed with double arithmetic that rounds every operation to double (use SSE2 on i386)"
#endif

// Both functions first evaluate the result as a sum of two doubles, to
// about 72 bits, with a bound on its error; when the interval that the bound
// leaves rounds to one double, that double is the answer. Otherwise (rare:
// the bound is some 2^15 times finer than the rounding; always for cos
// beyond 2^20, and for the trivial arguments) the result is computed again in 288-bit fixed point,
// far beyond the precision that any double argument needs to decide its
// rounding.

namespace {

// ---- The slow path: unsigned fixed point, 32 integer and 288 fraction bits,
// in 32-bit limbs, least significant first. Every operation truncates.

const int kLimbs = 10;
const int kFractionBits = 288;
typedef std::array<uint32_t, kLimbs> Fixed;

// pi/2, and the bits of 2/pi from the first after the point on, 32 a word.
const Fixed kFixedHalfPi = {0xa29410f3, 0x76273644, 0x04177d4c, 0x14cf98e8, 0x52049c11,
                            0x01b839a2, 0x898cc517, 0x42d18469, 0x921fb544, 0x00000001};
const uint32_t kTwoOverPi[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a,
    0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41,
    0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f, 0xef2f118b, 0x5a0a6d1f, 0x6d367ecf,
    0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
    0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d, 0xa9e39161, 0x5ee61b08, 0x6599855f};

// The significand m (below 2^53) and exponent e of a finite positive double:
// x = m * 2^e.
void Decompose(double x, uint64_t& m, int& e) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int biased = (int)((bits >> 52) & 0x7FF);
    m = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0) {
        e = -1074;
        return;
    }
    m |= uint64_t(1) << 52;
    e = biased - 1075;
}

// x >= 0, below 2^32; bits below 2^-288 are dropped.
Fixed FixedOf(double x) {
    Fixed a{};
    if (x == 0) return a;
    uint64_t m;
    int e;
    Decompose(x, m, e);
    int shift = e + kFractionBits;  // m * 2^shift as an integer
    for (int bit = 0; bit < 53; bit++) {
        int position = shift + bit;
        if (((m >> bit) & 1) && position >= 0) a[(size_t)(position / 32)] |= uint32_t(1) << (position % 32);
    }
    return a;
}

Fixed Add(const Fixed& a, const Fixed& b) {
    Fixed sum;
    uint64_t carry = 0;
    for (int k = 0; k < kLimbs; k++) {
        carry += (uint64_t)a[(size_t)k] + b[(size_t)k];
        sum[(size_t)k] = (uint32_t)carry;
        carry >>= 32;
    }
    return sum;
}

// a - b for a >= b.
Fixed Subtract(const Fixed& a, const Fixed& b) {
    Fixed difference;
    int64_t borrow = 0;
    for (int k = 0; k < kLimbs; k++) {
        int64_t limb = (int64_t)a[(size_t)k] - b[(size_t)k] - borrow;
        borrow = limb < 0;
        difference[(size_t)k] = (uint32_t)(limb + (borrow << 32));
    }
    return difference;
}

bool Less(const Fixed& a, const Fixed& b) {
    for (int k = kLimbs - 1; k >= 0; k--)
        if (a[(size_t)k] != b[(size_t)k]) return a[(size_t)k] < b[(size_t)k];
    return false;
}

bool IsZero(const Fixed& a) {
    for (uint32_t limb : a)
        if (limb) return false;
    return true;
}

// out = a * b, with na, nb and na + nb limbs.
void MultiplyLimbs(const uint32_t* a, int na, const uint32_t* b, int nb, uint32_t* out) {
    for (int k = 0; k < na + nb; k++) out[k] = 0;
    for (int i = 0; i < na; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < nb; j++) {
            carry += (uint64_t)a[i] * b[j] + out[i + j];
            out[i + j] = (uint32_t)carry;
            carry >>= 32;
        }
        out[i + nb] = (uint32_t)carry;
    }
}

// The product of values whose product stays below 2^32.
Fixed Multiply(const Fixed& a, const Fixed& b) {
    uint32_t wide[2 * kLimbs];
    MultiplyLimbs(a.data(), kLimbs, b.data(), kLimbs, wide);
    Fixed product;
    for (int k = 0; k < kLimbs; k++) product[(size_t)k] = wide[k + kFractionBits / 32];
    return product;
}

Fixed MultiplySmall(const Fixed& a, uint32_t factor) {
    Fixed product;
    uint64_t carry = 0;
    for (int k = 0; k < kLimbs; k++) {
        carry += (uint64_t)a[(size_t)k] * factor;
        product[(size_t)k] = (uint32_t)carry;
        carry >>= 32;
    }
    return product;
}

Fixed DivideSmall(const Fixed& a, uint32_t divisor) {
    Fixed quotient;
    uint64_t remainder = 0;
    for (int k = kLimbs - 1; k >= 0; k--) {
        uint64_t part = (remainder << 32) | a[(size_t)k];
        quotient[(size_t)k] = (uint32_t)(part / divisor);
        remainder = part % divisor;
    }
    return quotient;
}

// The nonzero value a, negated when negative, rounded to the nearest double.
double Rounded(const Fixed& a, bool negative) {
    int top = kLimbs * 32 - 1;
    while (!((a[(size_t)(top / 32)] >> (top % 32)) & 1)) top--;
    auto bit = [&](int position) { return position >= 0 && ((a[(size_t)(position / 32)] >> (position % 32)) & 1); };
    uint64_t m = 0;
    for (int position = top; position > top - 53; position--) m = (m << 1) | (bit(position) ? 1 : 0);
    bool half = bit(top - 53);
    bool sticky = false;
    for (int position = top - 54; position >= 0 && !sticky; position--) sticky = bit(position);
    if (half && (sticky || (m & 1))) m++;
    double value = std::ldexp((double)m, top - 52 - kFractionBits);
    return negative ? -value : value;
}

// sin r or cos r for 0 <= r <= pi/4 + 2^-30, by their series.
Fixed SineSeries(const Fixed& r, bool cosine) {
    Fixed square = Multiply(r, r);
    Fixed term = cosine ? FixedOf(1.0) : r;
    Fixed positive = term, negative{};
    for (uint32_t n = cosine ? 1 : 2; !IsZero(term); n += 2) {
        term = DivideSmall(DivideSmall(Multiply(term, square), n), n + 1);
        bool odd = ((n + 1) / 2) % 2 == 1;
        if (odd) negative = Add(negative, term);
        else positive = Add(positive, term);
    }
    return Subtract(positive, negative);
}

// asin s for 0 <= s <= 1/2, by its series: each term is the one before
// times s^2 (2n - 1)^2 / (2n (2n + 1)).
Fixed ArcsineSeries(const Fixed& s) {
    Fixed square = Multiply(s, s);
    Fixed term = s, sum = s;
    for (uint32_t n = 1; !IsZero(term); n++) {
        term = DivideSmall(MultiplySmall(Multiply(term, square), (2 * n - 1) * (2 * n - 1)), 2 * n * (2 * n + 1));
        sum = Add(sum, term);
    }
    return sum;
}

// sqrt z for 2^-60 <= z <= 1/4, through 1/sqrt z refined by Newton's steps
// g <- g (3 - z g^2) / 2 from the double estimate.
Fixed SquareRoot(double z) {
    Fixed fixedZ = FixedOf(z);
    Fixed g = FixedOf(1 / std::sqrt(z));
    Fixed three = FixedOf(3.0);
    for (int step = 0; step < 4; step++)
        g = DivideSmall(Multiply(g, Subtract(three, Multiply(Multiply(fixedZ, g), g))), 2);
    return Multiply(fixedZ, g);
}

// x (finite, >= pi/4) reduced by the multiple of pi/2 nearest to it:
// x = quadrant * pi/2 + r (quadrant taken mod 4), |r| <= pi/4, with the bits
// of 2/pi that matter to x * 2/pi mod 4.
void Reduce(double x, int& quadrant, Fixed& r, bool& negative) {
    uint64_t m;
    int e;
    Decompose(x, m, e);
    // x * 2/pi * 2^288 = m * sum of b_i 2^(e + 288 - i) over the bits b_i of
    // 2/pi; bits before i = e - 1 add multiples of 4 and are left out, bits
    // after last change the sum by less than 2^-32.
    int first = e - 1 > 1 ? e - 1 : 1;
    int last = e + kFractionBits + 53 + 32;
    uint32_t window[14] = {};  // bits first ... last of 2/pi, last the lowest
    for (int i = first; i <= last; i++) {
        if ((kTwoOverPi[(i - 1) / 32] >> (31 - (i - 1) % 32)) & 1) {
            int position = last - i;
            window[position / 32] |= uint32_t(1) << (position % 32);
        }
    }
    uint32_t mLimbs[2] = {(uint32_t)m, (uint32_t)(m >> 32)};
    uint32_t product[16];
    MultiplyLimbs(window, 14, mLimbs, 2, product);
    // product * 2^(e + 288 - last) = product >> 85 is x * 2/pi * 2^288.
    const int shift = last - e - kFractionBits;
    Fixed y{};
    for (int k = 0; k < kLimbs; k++) {
        int bit = shift + 32 * k;
        uint64_t pair = (uint64_t)product[bit / 32] | ((uint64_t)(bit / 32 + 1 < 16 ? product[bit / 32 + 1] : 0) << 32);
        y[(size_t)k] = (uint32_t)(pair >> (bit % 32));
    }
    quadrant = (int)(y[kLimbs - 1] & 3);
    y[kLimbs - 1] = 0;
    Fixed half = FixedOf(0.5);
    negative = !Less(y, half);
    if (negative) {
        y = Subtract(FixedOf(1.0), y);
        quadrant = (quadrant + 1) & 3;
    }
    r = Multiply(y, kFixedHalfPi);
}

// ---- The fast path: values as unevaluated sums hi + lo of two doubles.

struct Pair {
    double hi, lo;
};

// a + b exactly.
Pair TwoSum(double a, double b) {
    double sum = a + b;
    double bPart = sum - a;
    return Pair{sum, (a - (sum - bPart)) + (b - bPart)};
}

// a + b exactly, for |a| >= |b| or a = 0.
Pair QuickTwoSum(double a, double b) {
    double sum = a + b;
    return Pair{sum, b - (sum - a)};
}

// a * b exactly (Dekker's product; no operand here comes near overflow).
Pair TwoProduct(double a, double b) {
    const double kSplitter = 134217729.0;  // 2^27 + 1
    double product = a * b;
    double aScaled = kSplitter * a, bScaled = kSplitter * b;
    double aHigh = aScaled - (aScaled - a), bHigh = bScaled - (bScaled - b);
    double aLow = a - aHigh, bLow = b - bHigh;
    return Pair{product, ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow};
}

// Within a few units of 2^-106 of the exact sum, relative to it.
Pair Sum(Pair a, Pair b) {
    Pair high = TwoSum(a.hi, b.hi);
    Pair low = TwoSum(a.lo, b.lo);
    high = QuickTwoSum(high.hi, high.lo + low.hi);
    return QuickTwoSum(high.hi, high.lo + low.lo);
}

Pair Product(Pair a, Pair b) {
    Pair product = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}

Pair Negated(Pair a) { return Pair{-a.hi, -a.lo}; }

// 1/k! for k = 0 ... 25, each as a pair.
const Pair kInverseFactorial[26] = {
    {0x1.0000000000000p+0, 0.0},
    {0x1.0000000000000p+0, 0.0},
    {0x1.0000000000000p-1, 0.0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
};

// cos r, or sin r, for |r| <= 0.8 by their series, within 2^-72 relative:
// the terms from 1/10! on (below 2^-25 of the first) are summed in doubles,
// the others in pairs.
Pair SineSeries(Pair r, bool cosine) {
    Pair square = Product(r, r);
    int offset = cosine ? 0 : 1;  // the term of r^(2n) divides by (2n + offset)!
    auto coefficient = [&](int n) {
        Pair c = kInverseFactorial[2 * n + offset];
        return n % 2 ? Negated(c) : c;
    };
    const int lastTerm = 12, lastPairTerm = 4;
    double tail = coefficient(lastTerm).hi;
    for (int n = lastTerm - 1; n > lastPairTerm; n--) tail = tail * square.hi + coefficient(n).hi;
    Pair sum{tail, 0};
    for (int n = lastPairTerm; n >= 0; n--) sum = Sum(Product(sum, square), coefficient(n));
    return cosine ? sum : Product(sum, r);
}

// The double that every value within error of value rounds to, or NaN when
// they do not all round to the same one.
double RoundedWithin(Pair value, double error) {
    double up = value.hi + (value.lo + error);
    double down = value.hi + (value.lo - error);
    return up == down ? up : NAN;
}

// pi/2 as three doubles; the first two hold 107 bits, the third the next 53.
const double kHalfPi1 = 0x1.921fb54442d18p+0;
const double kHalfPi2 = 0x1.1a62633145c07p-54;
const double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
const double kTwoOverPiDouble = 0x1.45f306dc9c883p-1;

// cos a for 2^-27 <= a <= 2^20, or NaN when the fast path cannot tell.
double FastCos(double a) {
    Pair r{a, 0};
    int quadrant = 0;
    if (a > 0.78) {
        // a - k pi/2 with k below 2^20: each k * piece is exact as a pair,
        // and the last piece's product errs by less than 2^-140.
        double k = std::floor(a * kTwoOverPiDouble + 0.5);
        r = Sum(r, Negated(TwoProduct(k, kHalfPi1)));
        r = Sum(r, Negated(TwoProduct(k, kHalfPi2)));
        r = Sum(r, Pair{-k * kHalfPi3, 0});
        quadrant = (int)(std::fmod(k, 4.0));
    }
    bool negative = r.hi < 0;
    if (negative) r = Negated(r);
    bool cosine = quadrant % 2 == 0;
    bool minus = quadrant == 1 || quadrant == 2;
    if (!cosine && negative) minus = !minus;
    Pair value = SineSeries(r, cosine);
    // The series errs by 2^-72 of the value; r by 2^-104 of itself plus
    // 2^-135, which the result takes on at most once.
    double error = std::fabs(value.hi) * 0x1p-68 + r.hi * 0x1p-100 + 0x1p-128;
    double rounded = RoundedWithin(value, error);
    return minus ? -rounded : rounded;
}

// asin s for 2^-27 <= s <= 1/2 given as a pair within 2^-104 of itself, as
// a pair, with a bound on its error; false when the fast path cannot tell.
// One step of Newton's method on sin y = s, carried to second order, from
// the maths library's asin: with d = (s - sin y0) / cos y0, the root is
// y0 + d + d^2 tan(y0) / 2 within |d|^3.
bool ArcsineNear(Pair s, Pair& y, double& error) {
    double y0 = std::asin(s.hi);
    if (!(std::fabs(y0) <= 0.53)) return false;
    Pair sine = SineSeries(Pair{y0, 0}, false);
    double cosine = std::sqrt((1 - sine.hi) * (1 + sine.hi));
    Pair residual = Sum(s, Negated(sine));
    double d = residual.hi / cosine;
    if (!(std::fabs(d) <= 0x1p-40 * y0)) return false;
    double tangent = sine.hi / cosine;
    y = QuickTwoSum(y0, d + d * d * tangent * 0.5);
    error = std::fabs(y0) * 0x1p-68 + std::fabs(d) * 0x1p-48 + 2 * std::fabs(d) * d * d;
    return true;
}

// asin a for 2^-26 <= a < 1, or NaN when the fast path cannot tell.
double FastAsin(double a) {
    Pair y;
    double error;
    if (a <= 0.5) {
        if (!ArcsineNear(Pair{a, 0}, y, error)) return NAN;
        return RoundedWithin(y, error);
    }
    // asin a = pi/2 - 2 asin sqrt(z) with z = (1 - a) / 2 exact; the root
    // as a pair from the correctly rounded square root.
    double z = (1 - a) * 0.5;
    double root = std::sqrt(z);
    Pair square = TwoProduct(root, root);
    Pair s = QuickTwoSum(root, ((z - square.hi) - square.lo) / (2 * root));
    if (!ArcsineNear(s, y, error)) return NAN;
    Pair twice{2 * y.hi, 2 * y.lo};
    Pair value = Sum(Pair{kHalfPi1, kHalfPi2}, Negated(twice));
    return RoundedWithin(value, 2 * error + 0x1p-100);
}

}  // namespace

double SlowAsin(double x) {
    if (std::isnan(x) || std::fabs(x) > 1) return NAN;
    double a = std::fabs(x);
    if (a < 0x1p-26) return x;
    Fixed result;
    if (a <= 0.5) {
        result = ArcsineSeries(FixedOf(a));
    } else if (a == 1) {
        result = kFixedHalfPi;
    } else {
        // asin a = pi/2 - 2 asin sqrt((1 - a) / 2), where (1 - a) / 2 is exact.
        Fixed twice = ArcsineSeries(SquareRoot((1 - a) * 0.5));
        result = Subtract(kFixedHalfPi, Add(twice, twice));
    }
    return Rounded(result, x < 0);
}

double SlowCos(double x) {
    if (!std::isfinite(x)) return NAN;
    double a = std::fabs(x);
    if (a < 0x1p-27) return 1;
    if (a <= 0.78) return Rounded(SineSeries(FixedOf(a), true), false);
    int quadrant;
    Fixed r;
    bool negative;
    Reduce(a, quadrant, r, negative);
    // cos(q pi/2 + r) is cos r, -sin r, -cos r, sin r for q = 0 ... 3;
    // sin is odd.
    bool cosine = quadrant % 2 == 0;
    bool minus = quadrant == 1 || quadrant == 2;
    if (!cosine && negative) minus = !minus;
    return Rounded(SineSeries(r, cosine), minus);
}

double ExactAsin(double x) {
    double a = std::fabs(x);
    if (!(a >= 0x1p-26 && a < 1)) return SlowAsin(x);
    double fast = FastAsin(a);
    if (std::isnan(fast)) return SlowAsin(x);
    return x < 0 ? -fast : fast;
}

double ExactCos(double x) {
    double a = std::fabs(x);
    if (!(a >= 0x1p-27 && a <= 0x1p20)) return SlowCos(x);
    double fast = FastCos(a);
    return std::isnan(fast) ? SlowCos(x) : fast;
}

}  // namespace earth
