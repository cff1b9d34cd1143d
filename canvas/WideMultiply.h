#pragma once

// Inside the libraries, not part of what users include: the full 128-bit
// product of two 64-bit values, for the arithmetic that cannot count on a
// 128-bit integer type (the canvas's PortableInt128, the globe's
// SoftExtended). The bottom floor holds it, so that both include it.
#include <cstdint>

namespace earth {

// a * b as two 64-bit words, from 32-bit halves.
inline void MultiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    uint64_t lowLow = aLow * bLow;
    uint64_t lowHigh = aLow * bHigh;
    uint64_t highLow = aHigh * bLow;
    uint64_t highHigh = aHigh * bHigh;
    uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
    low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
    high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
}

}  // namespace earth
