/*
 * Puts the operations of PortableInt128 beside the same ones on the compiler's __int128 and
 * compares the full results. Operands() supplies native values, Portable() rebuilds each as a
 * PortableInt128 and Same() compares the two. These helpers themselves use the portable type's
 * shifts, addition and conversion, so an error there can fail the checks of other operations too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "canvas/DrawSupport.h"

using namespace earth;

// The portable 128-bit integer against the compiler's own, on the values the
// drawing meets (sums and products of coordinates anywhere in the int range,
// squared radii) and on random ones.
#if defined(__SIZEOF_INT128__)

namespace {

using draw::PortableInt128;
__extension__ typedef __int128 Native;
__extension__ typedef unsigned __int128 NativeWords;

// Compares the low and the high 64 bits separately, as a cast to int64_t keeps just the low half.
bool Same(PortableInt128 portable, Native native) {
    return static_cast<int64_t>(portable) == static_cast<int64_t>(native) &&
           static_cast<int64_t>(portable >> 64) == static_cast<int64_t>(native >> 64);
}

// Values from the int range and from its products, both signs.
std::vector<Native> Operands() {
    std::vector<Native> values;
    for (int64_t base : {int64_t(0), int64_t(1), int64_t(2), int64_t(3), int64_t(INT32_MAX), int64_t(INT32_MIN),
                         int64_t(UINT32_MAX), int64_t(1) << 32, (int64_t(1) << 33) + 1, INT64_MAX, INT64_MIN + 1}) {
        values.push_back(base);
        values.push_back(-(Native)base);
        values.push_back((Native)base * base);
        values.push_back((Native)base * 8 - 1);
    }
    std::mt19937_64 random(128);
    for (int n = 0; n < 300; n++) {
        // The random shift, by 0 to 63 bits, gives b magnitudes from a full 64 bits down to 0 or
        // -1.
        int64_t a = (int64_t)random(), b = (int64_t)random() >> (random() % 64);
        values.push_back(a);
        values.push_back(b);
        values.push_back((Native)a * b);
        values.push_back((Native)(a >> 20) * (b >> 10) * 3 - 5);
    }
    return values;
}

// The upper half carries the sign; the two lower 32-bit pieces are masked to be non-negative. For
// -1 they add up as -2^64 + (2^64 - 2^32) + (2^32 - 1).
PortableInt128 Portable(Native value) {
    return (PortableInt128(static_cast<int64_t>(value >> 64)) << 64) +
           (PortableInt128(static_cast<int64_t>(value >> 32) & 0xFFFFFFFF) << 32) +
           PortableInt128(static_cast<int64_t>(value & 0xFFFFFFFF));
}

TEST(PortableInt128, EqualsTheNativeTypeOnEveryOperation) {
    std::vector<Native> values = Operands();
    for (Native a : values) {
        PortableInt128 pa = Portable(a);
        ASSERT_TRUE(Same(pa, a));
        EXPECT_TRUE(Same(-pa, -a));
        for (int n : {0, 1, 2, 31, 63, 64, 65, 100, 126, 127}) {
            // Left shifts are compared for non-negative values whose result stays below 2^127:
            // with n = 126, 1 is shifted and 3 is skipped.
            if (a >= 0 && (n == 0 || (a >> (127 - n)) == 0)) {
                EXPECT_TRUE(Same(pa << n, a << n)) << n;
            }
            EXPECT_TRUE(Same(pa >> n, a >> n)) << n;
        }
        for (Native b : values) {
            PortableInt128 pb = Portable(b);
            // Wrapping as the native type does, on its unsigned form.
            Native sum = (Native)((NativeWords)a + (NativeWords)b);
            Native difference = (Native)((NativeWords)a - (NativeWords)b);
            Native product = (Native)((NativeWords)a * (NativeWords)b);
            ASSERT_TRUE(Same(pa + pb, sum));
            ASSERT_TRUE(Same(pa - pb, difference));
            ASSERT_TRUE(Same(pa * pb, product));
            // Division by zero is undefined. The other undefined case, -2^127 / -1, can't arise,
            // as no operand exceeds 2^126 in magnitude.
            if (b != 0) {
                ASSERT_TRUE(Same(pa / pb, a / b));
                ASSERT_TRUE(Same(pa % pb, a % b));
            }
            ASSERT_EQ(pa < pb, a < b);
            ASSERT_EQ(pa <= pb, a <= b);
            ASSERT_EQ(pa > pb, a > b);
            ASSERT_EQ(pa >= pb, a >= b);
            ASSERT_EQ(pa == pb, a == b);
            ASSERT_EQ(pa != pb, a != b);
        }
    }
}

// Each step works on the previous step's result, so p runs through a + 1, a, a + 7 and a - 2
// before the shift.
TEST(PortableInt128, StepsAndCompoundAssignments) {
    for (Native a : Operands()) {
        PortableInt128 p = Portable(a);
        EXPECT_TRUE(Same(++p, a + 1));
        EXPECT_TRUE(Same(--p, a));
        p += PortableInt128(7);
        EXPECT_TRUE(Same(p, a + 7));
        p -= PortableInt128(9);
        EXPECT_TRUE(Same(p, a - 2));
        p >>= 3;
        EXPECT_TRUE(Same(p, (a - 2) >> 3));
    }
}

}  // namespace

#else

TEST(PortableInt128, EqualsTheNativeType) { GTEST_SKIP() << "the compiler has no 128-bit type to compare with"; }

#endif
