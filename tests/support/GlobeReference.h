#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "globe/ExactMath.h"
#include "globe/Extended.h"
#include "globe/Globe.h"

// The map and the frame computed the straightforward way, pixel by pixel, one
// asin per disc pixel and a division in extended precision per darkened
// component, each value rounded exactly where the algorithm rounds it. The
// optimised code must agree with it bit for bit. Compile with
// -ffp-contract=off, as the globe itself is. Its extended steps use the x87
// unit wherever there is one, even where the globe is built on the integer
// form, so that the two are compared there.
namespace earth::reference {

#if EARTH_X87_LONG_DOUBLE
typedef long double Wide;
#else
typedef SoftExtended Wide;
#endif

const double kHalfPi = 1.5707963267948966;
const double kPi = 3.141592653589793;

// The longitude of pixel (i, j) of a map of side N, or -1 outside the disc.
inline float Longitude(int N, int i, int j) {
    float r = (float)(N * 0.5);
    double y = (double)((Wide(i) - Wide(r)) / Wide(r));
    float phi = (float)ExactAsin(y);
    float h = (float)(Wide(ExactCos((double)phi)) * Wide((double)r));
    Wide x = (Wide(j) - Wide(r)) / Wide(h);
    if (!(x >= Wide(-1) && x <= Wide(1))) return -1;
    return (float)(Wide(ExactAsin((double)x)) + Wide(kHalfPi));
}

// Every pixel's longitude, row-major; the columns of every width follow
// from them.
inline std::vector<float> Longitudes(int N) {
    std::vector<float> longitudes((size_t)N * (size_t)N);
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++) longitudes[(size_t)i * (size_t)N + (size_t)j] = Longitude(N, i, j);
    }
    return longitudes;
}

inline std::vector<GlobeMapEntry> Map(int N, int W, const std::vector<float>& longitudes) {
    std::vector<GlobeMapEntry> map((size_t)N * (size_t)N, GlobeMapEntry{0, 0});
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++) {
            float lambda = longitudes[(size_t)i * (size_t)N + (size_t)j];
            if (lambda < 0) continue;
            int c = (int)(Wide(W) * Wide(lambda) * Wide(0.5) / Wide(kPi));
            map[(size_t)i * (size_t)N + (size_t)j] = GlobeMapEntry{(uint16_t)c, (uint16_t)i};
        }
    }
    return map;
}

inline std::vector<GlobeMapEntry> Map(int N, int W) { return Map(N, W, Longitudes(N)); }

inline void Compose(const CColor* texture, int W, const GlobeMapEntry* map, int N, int rotationOffset,
                    CColor* destination, int destinationRowLength) {
    int T = W / 3;
    for (int i = 0; i < N; i++) {
        for (int j = 0; j < N; j++) {
            GlobeMapEntry e = map[(size_t)i * (size_t)N + (size_t)j];
            CColor t = texture[(size_t)e.row * (size_t)W + (size_t)((rotationOffset + e.column) % W)];
            if (e.column > T) {
                long double f = (long double)(e.column - T) * 0.125L + 1;
                t.b = (uint8_t)(t.b / f);
                t.g = (uint8_t)(t.g / f);
                t.r = (uint8_t)(t.r / f);
            }
            destination[(size_t)i * (size_t)destinationRowLength + (size_t)j] = t;
        }
    }
}

}  // namespace earth::reference
