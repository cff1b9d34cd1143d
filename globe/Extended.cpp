/*
 * Computes 80-bit extended arithmetic with 64-bit integers. A finite value stands for significand
 * * 2^(exponent - 63), its top significand bit set. The constructors bring ints and doubles into
 * that form exactly. Each of +, * and / settles NaNs, infinities and zeros first, then forms a
 * normalized 64-bit result with a half bit and a sticky bit, which Rounded turns into the nearest
 * value. Conversions back to double and float round from the full significand in RoundedTo.
 */
#include "globe/Extended.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "canvas/WideMultiply.h"

namespace earth {

namespace {

// The extended format's exponent range for normal numbers.
const int kMinExponent = -16382;
// Serves as the exponent bias too, in SignAndExponent.
const int kMaxExponent = 16383;

// Number of leading zero bits of a nonzero value.
int LeadingZeros(uint64_t value) {
    int count = 0;
    // Zero would never end this loop, so callers rule it out first.
    while (!(value >> 63)) {
        value <<= 1;
        count++;
    }
    return count;
}

// value >> shift on a 128-bit (high, low) pair, for shift in 0 ... 127,
// with the bits shifted out reported through sticky.
void ShiftRightWide(uint64_t& high, uint64_t& low, int shift, bool& sticky) {
    if (shift == 0) return;
    if (shift >= 64) {
        // At shift 64 no bit of high is lost, and high << 64 would be undefined, hence the test
        // for shift > 64.
        sticky = sticky || low != 0 || (shift > 64 && (high << (128 - shift)) != 0);
        low = high >> (shift - 64);
        high = 0;
        return;
    }
    sticky = sticky || (low << (64 - shift)) != 0;
    low = (low >> shift) | (high << (64 - shift));
    high >>= shift;
}

}  // namespace

SoftExtended::SoftExtended(int value) : SoftExtended() {
    if (value == 0) return;
    kind = Kind::Finite;
    negative = value < 0;
    // Widened before negating, so INT_MIN gives 2^31 without overflow.
    uint64_t magnitude = negative ? (uint64_t)0 - (uint64_t)(int64_t)value : (uint64_t)value;
    int zeros = LeadingZeros(magnitude);
    // For 5 (binary 101) there are 61 leading zeros: exponent 2, significand 5 << 61.
    exponent = 63 - zeros;
    significand = magnitude << zeros;
}

SoftExtended::SoftExtended(double value) : SoftExtended() {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    negative = (bits >> 63) != 0;
    int biased = (int)((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) {
        kind = fraction ? Kind::NaN : Kind::Infinite;
        return;
    }
    // The sign is already stored, so -0.0 stays negative.
    if (biased == 0 && fraction == 0) return;
    kind = Kind::Finite;
    if (biased == 0) {
        // A subnormal is fraction * 2^-1074 with no implicit bit. Fraction 1 has 63 leading zeros,
        // giving exponent -1074.
        int zeros = LeadingZeros(fraction);
        exponent = -1074 + 63 - zeros;
        significand = fraction << zeros;
        return;
    }
    exponent = biased - 1023;
    significand = ((uint64_t(1) << 52) | fraction) << 11;
}

SoftExtended SoftExtended::Special(Kind kind, bool negative) {
    SoftExtended value;
    value.kind = kind;
    value.negative = negative;
    return value;
}

SoftExtended SoftExtended::Rounded(bool negative, int exp, uint64_t significand, bool half, bool sticky) {
    // Half without sticky is an exact tie, which goes up only from an odd significand.
    if (half && (sticky || (significand & 1))) {
        significand++;
        // All ones plus one wraps to 0, meaning 2^64: the same value is 2^63 with the exponent one
        // higher. This precedes the range checks because the carry can push a value past the top
        // exponent or lift it back to the smallest normal one.
        if (significand == 0) {
            significand = uint64_t(1) << 63;
            exp++;
        }
    }
    if (exp > kMaxExponent) return Special(Kind::Infinite, negative);
    if (exp < kMinExponent) return Special(Kind::Zero, negative);
    SoftExtended value;
    value.kind = Kind::Finite;
    value.negative = negative;
    value.exponent = exp;
    value.significand = significand;
    return value;
}

int SoftExtended::CompareMagnitudes(SoftExtended a, SoftExtended b) {
    // Relies on the order of the enumerators: Zero, Finite, Infinite.
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    if (a.kind != Kind::Finite) return 0;
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
    return 0;
}

SoftExtended SoftExtended::operator-() const {
    SoftExtended value = *this;
    value.negative = !negative;
    return value;
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
    using Kind = SoftExtended::Kind;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return SoftExtended::Special(Kind::NaN, false);
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite) {
        if (a.kind == Kind::Infinite && b.kind == Kind::Infinite && a.negative != b.negative)
            return SoftExtended::Special(Kind::NaN, true);
        return a.kind == Kind::Infinite ? a : b;
    }
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return SoftExtended::Special(Kind::Zero, a.negative && b.negative);
    if (a.kind == Kind::Zero) return b;
    if (b.kind == Kind::Zero) return a;
    int order = SoftExtended::CompareMagnitudes(a, b);
    // Exact cancellation gives +0. Returning here also guarantees a nonzero difference for
    // LeadingZeros below.
    if (order == 0 && a.negative != b.negative) return SoftExtended();
    if (order < 0) std::swap(a, b);
    // |a| > |b| (or equal with the same sign): b's significand is aligned
    // under a's, 64 further bits kept and the rest reported as sticky.
    uint64_t high = b.significand, low = 0;
    bool sticky = false;
    int shift = a.exponent - b.exponent;
    // ShiftRightWide takes shifts only up to 127. Beyond that b lies wholly below the kept bits
    // and survives only as sticky.
    if (shift >= 128) {
        high = 0;
        sticky = true;
    } else {
        ShiftRightWide(high, low, shift, sticky);
    }
    int exp = a.exponent;
    if (a.negative == b.negative) {
        uint64_t sumHigh = a.significand + high;
        if (sumHigh < high) {
            // Carry out of the top: the sum is 2^64 + sumHigh.
            sticky = sticky || (low & 1);
            low = (low >> 1) | (sumHigh << 63);
            sumHigh = (sumHigh >> 1) | (uint64_t(1) << 63);
            exp++;
        }
        return SoftExtended::Rounded(a.negative, exp, sumHigh, (low >> 63) != 0, sticky || (low << 1) != 0);
    }
    // A difference: the sticky bits stand below everything kept, so they are
    // folded into the last kept bit, which lies at least 62 places below
    // the rounding point whenever they are set (shift >= 65).
    low |= sticky ? 1 : 0;
    // A 128-bit subtraction from (a.significand, 0): any nonzero low word borrows one from the
    // high word.
    uint64_t diffLow = 0 - low;
    uint64_t diffHigh = a.significand - high - (low != 0 ? 1 : 0);
    if (diffHigh == 0) {
        // Only when the exponents differ by at most one: the low word is exact.
        int zeros = LeadingZeros(diffLow);
        // The leading bit sits 64 + zeros places below a's. For 1 - (1 - 2^-64), diffLow is 2^63
        // and zeros is 0, so the result is 2^-64.
        return SoftExtended::Rounded(a.negative, exp - 64 - zeros, diffLow << zeros, false, false);
    }
    int zeros = LeadingZeros(diffHigh);
    // Without this test, zeros == 0 would shift diffLow by 64, which is undefined.
    if (zeros > 0) {
        diffHigh = (diffHigh << zeros) | (diffLow >> (64 - zeros));
        diffLow <<= zeros;
    }
    return SoftExtended::Rounded(a.negative, exp - zeros, diffHigh, (diffLow >> 63) != 0, (diffLow << 1) != 0);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) { return a + (-b); }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
    using Kind = SoftExtended::Kind;
    bool negative = a.negative != b.negative;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return SoftExtended::Special(Kind::NaN, false);
    if (a.kind == Kind::Infinite || b.kind == Kind::Infinite) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero) return SoftExtended::Special(Kind::NaN, true);
        return SoftExtended::Special(Kind::Infinite, negative);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero) return SoftExtended::Special(Kind::Zero, negative);
    uint64_t high, low;
    MultiplyWide(a.significand, b.significand, high, low);
    int exp = a.exponent + b.exponent;
    // The product of two significands lies in [2^126, 2^128), so at most one shift normalizes it.
    // 1.5 * 1.5 sets the top bit and takes exponent 1; 1 * 1 does not, and is shifted left with
    // exponent 0.
    if (high >> 63) {
        exp++;
    } else {
        high = (high << 1) | (low >> 63);
        low <<= 1;
    }
    return SoftExtended::Rounded(negative, exp, high, (low >> 63) != 0, (low << 1) != 0);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
    using Kind = SoftExtended::Kind;
    bool negative = a.negative != b.negative;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return SoftExtended::Special(Kind::NaN, false);
    if (a.kind == Kind::Infinite)
        return SoftExtended::Special(b.kind == Kind::Infinite ? Kind::NaN : Kind::Infinite,
                                     b.kind == Kind::Infinite || negative);
    if (b.kind == Kind::Infinite) return SoftExtended::Special(Kind::Zero, negative);
    if (b.kind == Kind::Zero)
        return a.kind == Kind::Zero ? SoftExtended::Special(Kind::NaN, true)
                                    : SoftExtended::Special(Kind::Infinite, negative);
    if (a.kind == Kind::Zero) return SoftExtended::Special(Kind::Zero, negative);
    // Long division, one quotient bit at a time: the quotient of the
    // significands (the dividend doubled when it is the smaller) lies in
    // [1, 2), so its leading bit is 1 and the remainder stays below the
    // divisor.
    int exp = a.exponent - b.exponent;
    uint64_t divisor = b.significand;
    uint64_t remainder;
    if (a.significand >= divisor) {
        remainder = a.significand - divisor;
    } else {
        // Doubling may lose the top bit, but the true difference is below the divisor, so wrapping
        // subtraction still gives it.
        remainder = (a.significand << 1) - divisor;
        exp--;
    }
    uint64_t quotient = 1;
    bool half = false;
    // The first 63 turns complete the quotient, the 64th gives the half bit, and any remainder
    // left is sticky. For 1 / 3 the bits alternate to 0xAAAAAAAAAAAAAAAA with half and sticky set,
    // which rounds up to end in AB.
    for (int bit = 0; bit < 64; bit++) {
        // Keeps the bit the doubling pushes out; when it is set, the doubled remainder certainly
        // exceeds the divisor.
        bool carry = (remainder >> 63) != 0;
        remainder <<= 1;
        bool one = carry || remainder >= divisor;
        if (one) remainder -= divisor;
        if (bit < 63) quotient = (quotient << 1) | (one ? 1 : 0);
        else half = one;
    }
    return SoftExtended::Rounded(negative, exp, quotient, half, remainder != 0);
}

bool operator==(SoftExtended a, SoftExtended b) {
    using Kind = SoftExtended::Kind;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN) return false;
    if (a.kind == Kind::Zero && b.kind == Kind::Zero) return true;
    return a.negative == b.negative && SoftExtended::CompareMagnitudes(a, b) == 0;
}

bool operator<(SoftExtended a, SoftExtended b) {
    using Kind = SoftExtended::Kind;
    // Testing equality first keeps -0 from counting as less than +0 in the sign test below.
    if (a.kind == Kind::NaN || b.kind == Kind::NaN || a == b) return false;
    if (a.negative != b.negative) return a.negative;
    int order = SoftExtended::CompareMagnitudes(a, b);
    return a.negative ? order > 0 : order < 0;
}

// Not written as !(b < a), which would be true for NaNs.
bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }

double SoftExtended::RoundedTo(int digits, int minExponent) const {
    double sign = negative ? -1.0 : 1.0;
    if (kind == Kind::NaN) return NAN;
    if (kind == Kind::Infinite) return sign * HUGE_VAL;
    if (kind == Kind::Zero) return sign * 0.0;
    // Below the smallest normal exponent fewer digits remain.
    int kept = exponent >= minExponent ? digits : digits - (minExponent - exponent);
    // With kept == 0 the value is at least half the smallest subnormal and may still round up to
    // it; below that it is zero.
    if (kept < 0) return sign * 0.0;
    uint64_t high = significand, low = 0;
    bool sticky = false;
    ShiftRightWide(high, low, 64 - kept, sticky);
    bool half = (low >> 63) != 0;
    sticky = sticky || (low << 1) != 0;
    // A carry to 2^digits needs no renormalizing, since that power of two converts to double
    // exactly.
    if (half && (sticky || (high & 1))) high++;
    return sign * std::ldexp((double)high, exponent - kept + 1);
}

SoftExtended::operator double() const { return RoundedTo(53, -1022); }

SoftExtended::operator float() const {
    // Rounds straight to 24 bits, because going through the 53-bit conversion would round twice.
    double rounded = RoundedTo(24, -126);
    // Past the largest float the x87 unit gives an infinity; below it the
    // rounded value converts exactly.
    if (std::fabs(rounded) > 3.4028234663852886e38) return negative ? -HUGE_VALF : HUGE_VALF;
    return (float)rounded;
}

SoftExtended::operator int() const {
    if (kind == Kind::Zero || (kind == Kind::Finite && exponent < 0)) return 0;
    // Also keeps the shift below from going negative for large exponents.
    if (kind != Kind::Finite || exponent > 31) return INT_MIN;
    uint64_t magnitude = significand >> (63 - exponent);
    // The negative side reaches one further, to 2^31. For -2.75 the shift leaves 2, giving -2.
    if (negative) return magnitude <= uint64_t(1) << 31 ? (int)(0 - (int64_t)magnitude) : INT_MIN;
    return magnitude < uint64_t(1) << 31 ? (int)magnitude : INT_MIN;
}

uint16_t SoftExtended::SignAndExponent() const {
    uint16_t sign = negative ? 0x8000 : 0;
    if (kind == Kind::Zero) return sign;
    if (kind != Kind::Finite) return sign | 0x7FFF;
    // 1.0 gives 0x3FFF and -2.0 gives 0xC000.
    return (uint16_t)(sign | (exponent + kMaxExponent));
}

uint64_t SoftExtended::Significand() const {
    if (kind == Kind::Finite) return significand;
    if (kind == Kind::Infinite) return uint64_t(1) << 63;
    // Infinities and NaNs share the exponent field 0x7FFF; the second-highest significand bit
    // tells them apart.
    if (kind == Kind::NaN) return uint64_t(3) << 62;
    return 0;
}

}  // namespace earth
