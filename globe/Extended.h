#pragma once

#include <cstdint>
#include <type_traits>

namespace earth {

// The 80-bit extended format (64-bit significand with an explicit leading
// bit, 15-bit exponent) computed in integers, with every operation rounded
// to nearest, ties to even, as an x87 unit set to extended precision rounds
// it. It gives the same bits as x87 long double for zeros of either sign,
// normal numbers, infinities and NaNs (any NaN stands for all of them). A
// result whose magnitude falls below the smallest normal extended number,
// where the x87 unit would keep a denormal, is zero here; no operation on
// ints, floats and doubles in the double range comes anywhere near that.
class SoftExtended {
public:
    SoftExtended() : kind(Kind::Zero), negative(false), exponent(0), significand(0) {}
    explicit SoftExtended(int value);
    explicit SoftExtended(float value) : SoftExtended((double)value) {}
    explicit SoftExtended(double value);

    // Rounded to nearest, ties to even, once, from the 64-bit significand
    // (including to a subnormal double or float).
    explicit operator double() const;
    explicit operator float() const;
    // Truncated toward zero; INT_MIN when the result is not an int (NaN,
    // infinity or out of range), as the x87 unit stores it.
    explicit operator int() const;

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    SoftExtended operator-() const;

    // False whenever either side is a NaN; -0 equals +0.
    friend bool operator==(SoftExtended a, SoftExtended b);
    friend bool operator<(SoftExtended a, SoftExtended b);
    friend bool operator<=(SoftExtended a, SoftExtended b);
    friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
    friend bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

    // The value's fields in the 80-bit layout: sign and biased exponent, and
    // the significand with its leading bit.
    uint16_t SignAndExponent() const;
    uint64_t Significand() const;

private:
    enum class Kind : uint8_t { Zero, Finite, Infinite, NaN };

    static SoftExtended Special(Kind kind, bool negative);
    // The value (significand + fraction) * 2^(exp - 63), where fraction is
    // below one unit of the significand's last place and described by its
    // first bit (half) and whether any bit after it is set (sticky), rounded
    // to 64 bits.
    static SoftExtended Rounded(bool negative, int exp, uint64_t significand, bool half, bool sticky);
    // -1, 0 or 1 as |a| is below, equal to or above |b|, for values that are
    // not NaNs.
    static int CompareMagnitudes(SoftExtended a, SoftExtended b);
    // The value rounded to a binary format of `digits` significant bits whose
    // smallest normal exponent is minExponent, as a double (exact).
    double RoundedTo(int digits, int minExponent) const;

    Kind kind;
    bool negative;
    int32_t exponent;      // unbiased: the leading bit stands for 2^exponent
    uint64_t significand;  // leading bit set for finite values
};

// Whether long double is the x87 80-bit format itself.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#define EARTH_X87_LONG_DOUBLE 1
#else
#define EARTH_X87_LONG_DOUBLE 0
#endif

// The type of the globe's extended-precision steps: the x87 unit's own where
// the compiler offers it (it is faster), the integer form elsewhere, or
// everywhere when EARTH_SOFT_EXTENDED is defined to 1.
#if EARTH_X87_LONG_DOUBLE && !(defined(EARTH_SOFT_EXTENDED) && EARTH_SOFT_EXTENDED)
typedef long double Extended;
#else
typedef SoftExtended Extended;
#endif

// WebAssembly has no x87 unit: its long double is IEEE binary128 (a 113-bit
// significand) done in software calls, and the globe takes the integer form.
// A toolchain that changed what long double is there would stop the build
// here, to be looked at before the map's bits are trusted on it.
#if defined(__wasm__)
static_assert(std::is_same<Extended, SoftExtended>::value, "WebAssembly builds take the integer extended form");
static_assert(__LDBL_MANT_DIG__ == 113 && __LDBL_MAX_EXP__ == 16384 && sizeof(long double) == 16,
              "long double on WebAssembly is no longer IEEE binary128");
#endif

}  // namespace earth
