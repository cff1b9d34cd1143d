#pragma once

// What the canvas's drawing primitives share (CanvasDraw.cpp and the files
// beside it): exact wide arithmetic, integer ranges, and the pixels as one
// call sees them. Internal to the canvas library.
#include <algorithm>
#include <cstdint>

#include "canvas/CColor.h"
#include "canvas/WideMultiply.h"

namespace earth {

namespace draw {

// A signed 128-bit integer as two 64-bit words in two's complement, with
// exactly the operations the drawing uses and the results of a native
// 128-bit type: sums and products wrap modulo 2^128 (no value here comes
// near), division truncates toward zero and the remainder takes the
// dividend's sign. For compilers without one (32-bit targets).
class PortableInt128 {
public:
    PortableInt128(int64_t value = 0) : high(value < 0 ? ~uint64_t(0) : 0), low(static_cast<uint64_t>(value)) {}

    explicit operator int64_t() const { return static_cast<int64_t>(low); }

    friend PortableInt128 operator+(PortableInt128 a, PortableInt128 b) {
        uint64_t sumLow = a.low + b.low;
        return Words(a.high + b.high + (sumLow < a.low ? 1 : 0), sumLow);
    }
    friend PortableInt128 operator-(PortableInt128 a) { return Words(~a.high + (a.low == 0 ? 1 : 0), ~a.low + 1); }
    friend PortableInt128 operator-(PortableInt128 a, PortableInt128 b) { return a + -b; }
    friend PortableInt128 operator*(PortableInt128 a, PortableInt128 b) {
        // The low words' full product, and the cross terms that reach the high word.
        uint64_t productHigh, productLow;
        MultiplyWide(a.low, b.low, productHigh, productLow);
        return Words(productHigh + a.high * b.low + a.low * b.high, productLow);
    }
    friend PortableInt128 operator/(PortableInt128 a, PortableInt128 b) {
        PortableInt128 quotient, remainder;
        Divide(a, b, quotient, remainder);
        return quotient;
    }
    friend PortableInt128 operator%(PortableInt128 a, PortableInt128 b) {
        PortableInt128 quotient, remainder;
        Divide(a, b, quotient, remainder);
        return remainder;
    }
    // Shifts by 0 ... 127 places; >> keeps the sign.
    friend PortableInt128 operator<<(PortableInt128 a, int n) {
        if (n == 0) return a;
        if (n >= 64) return Words(a.low << (n - 64), 0);
        return Words((a.high << n) | (a.low >> (64 - n)), a.low << n);
    }
    friend PortableInt128 operator>>(PortableInt128 a, int n) {
        uint64_t fill = a.Negative() ? ~uint64_t(0) : 0;
        if (n == 0) return a;
        if (n >= 64) return Words(fill, n == 64 ? a.high : (a.high >> (n - 64)) | (fill << (128 - n)));
        return Words((a.high >> n) | (fill << (64 - n)), (a.low >> n) | (a.high << (64 - n)));
    }

    friend bool operator==(PortableInt128 a, PortableInt128 b) { return a.high == b.high && a.low == b.low; }
    friend bool operator!=(PortableInt128 a, PortableInt128 b) { return !(a == b); }
    friend bool operator<(PortableInt128 a, PortableInt128 b) {
        if (a.high != b.high) return static_cast<int64_t>(a.high) < static_cast<int64_t>(b.high);
        return a.low < b.low;
    }
    friend bool operator>(PortableInt128 a, PortableInt128 b) { return b < a; }
    friend bool operator<=(PortableInt128 a, PortableInt128 b) { return !(b < a); }
    friend bool operator>=(PortableInt128 a, PortableInt128 b) { return !(a < b); }

    PortableInt128& operator+=(PortableInt128 b) { return *this = *this + b; }
    PortableInt128& operator-=(PortableInt128 b) { return *this = *this - b; }
    PortableInt128& operator>>=(int n) { return *this = *this >> n; }
    PortableInt128& operator++() { return *this += 1; }
    PortableInt128& operator--() { return *this -= 1; }

private:
    static PortableInt128 Words(uint64_t high, uint64_t low) {
        PortableInt128 value;
        value.high = high;
        value.low = low;
        return value;
    }

    bool Negative() const { return static_cast<int64_t>(high) < 0; }

    // Long division of the magnitudes, one bit at a time, then the signs.
    static void Divide(PortableInt128 a, PortableInt128 b, PortableInt128& quotient, PortableInt128& remainder) {
        PortableInt128 n = a.Negative() ? -a : a, d = b.Negative() ? -b : b;
        PortableInt128 q, r;
        for (int bit = 127; bit >= 0; --bit) {
            uint64_t next = bit >= 64 ? n.high >> (bit - 64) : n.low >> bit;
            r = Words((r.high << 1) | (r.low >> 63), (r.low << 1) | (next & 1));
            if (r.high > d.high || (r.high == d.high && r.low >= d.low)) {
                r = r - d;
                if (bit >= 64) q.high |= uint64_t(1) << (bit - 64);
                else q.low |= uint64_t(1) << bit;
            }
        }
        quotient = a.Negative() != b.Negative() ? -q : q;
        remainder = a.Negative() ? -r : r;
    }

    uint64_t high;
    uint64_t low;
};

// The compiler's own 128-bit integer where it has one, unless
// EARTH_PORTABLE_INT128 asks for the portable form.
#if defined(__SIZEOF_INT128__) && !defined(EARTH_PORTABLE_INT128)
__extension__ typedef __int128 Int128;
#else
typedef PortableInt128 Int128;
#endif

// An inclusive range of integers, empty when lo > hi.
struct Range {
    int64_t lo;
    int64_t hi;

    bool Empty() const { return lo > hi; }
};

inline Range Intersect(Range a, Range b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

inline int64_t Clamp(Int128 value, int64_t lo, int64_t hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return static_cast<int64_t>(value);
}

// Rounds a / b up, for b > 0.
inline Int128 CeilDiv(Int128 a, Int128 b) {
    Int128 quotient = a / b;
    if (a % b != 0 && a > 0) ++quotient;
    return quotient;
}

// Rounds a / b down, for b > 0.
inline Int128 FloorDiv(Int128 a, Int128 b) {
    Int128 quotient = a / b;
    if (a % b != 0 && a < 0) --quotient;
    return quotient;
}

// The pixels seen by one call: stores the call's colour, and knows the
// picture's bounds so that pixels outside can be skipped.
struct Pen {
    CColor* pixels;
    int64_t width;
    int64_t height;
    CColor color;

    // (x, y) must lie inside.
    void Set(int64_t x, int64_t y) const { pixels[y * width + x] = color; }

    // Row y from column x1 to x2, both included, left to right; clipped.
    void Row(int64_t y, int64_t x1, int64_t x2) const {
        if (y < 0 || y >= height) return;
        int64_t last = std::min(x2, width - 1);
        for (int64_t x = std::max<int64_t>(x1, 0); x <= last; ++x) Set(x, y);
    }

    // Column x from row y1 to y2, both included; clipped.
    void Column(int64_t x, int64_t y1, int64_t y2) const {
        if (x < 0 || x >= width) return;
        int64_t last = std::min(y2, height - 1);
        for (int64_t y = std::max<int64_t>(y1, 0); y <= last; ++y) Set(x, y);
    }
};

}  // namespace draw

}  // namespace earth
