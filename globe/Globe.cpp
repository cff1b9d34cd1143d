#include "globe/Globe.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// The map's boundary pixels and columns depend on exactly where each value is
// rounded, so every step below names its precision with a cast. long double is
// the x87 80-bit format with a 64-bit significand; float and double arithmetic
// is IEEE single and double. The two pi constants are the double constants,
// widened, not long double literals.
namespace {

const double kHalfPi = 1.5707963267948966;
const double kPi = 3.141592653589793;

// Prints "<prefix><subject> : <message>" on standard output and exits with
// status 1.
[[noreturn]] void Fail(const char* prefix, const char* subject, const char* message) {
    printf("%s%s : %s\n", prefix, subject, message);
    exit(1);
}

// Half-width of the disc's chord in row i of a disc of radius r centred on
// (r, r). At the top row the rounded latitude lies just beyond -pi/2, so the
// result there is a tiny negative number.
float ChordHalfWidth(int i, float r) {
    double y = (double)(((long double)i - r) / r);
    float phi = (float)asin(y);
    return (float)((long double)cos((double)phi) * (long double)(double)r);
}

// The entry of the pixel at column j of a row whose chord has half-width h.
GlobeMapEntry MapPixel(int i, int j, float r, float h, int W) {
    long double x = ((long double)j - r) / h;
    // Written so that an unordered comparison also lands outside the disc.
    if (!(x >= -1 && x <= 1)) return GlobeMapEntry{0, 0};
    float lambda = (float)((long double)asin((double)x) + (long double)kHalfPi);
    int c = (int)((long double)W * lambda * 0.5L / (long double)kPi);
    return GlobeMapEntry{(uint16_t)c, (uint16_t)i};
}

// X / (1 + k/8) truncated, for each of the three colour components, as the
// integer quotient 8X / (8 + k). One division makes m = ceil(2^32 / d); then
// floor(n * m / 2^32) == floor(n / d) for every n with n * d < 2^32, which
// holds here since n = 8X <= 2040 and d <= 8 + 65535.
CColor Darken(CColor t, unsigned k) {
    uint32_t d = 8 + k;
    uint64_t m = (uint64_t)(UINT32_MAX / d) + 1;
    t.b = (uint8_t)(((uint64_t)(8u * t.b) * m) >> 32);
    t.g = (uint8_t)(((uint64_t)(8u * t.g) * m) >> 32);
    t.r = (uint8_t)(((uint64_t)(8u * t.r) * m) >> 32);
    return t;
}

}  // namespace

GlobeMap BuildGlobeMap(int N, int W) {
    size_t side = (size_t)N;
    size_t bytes = side * side * sizeof(GlobeMapEntry);
    GlobeMap map = (GlobeMap)malloc(bytes);
    if (!map && bytes != 0) Fail("Error in ", "BuildGlobeMap", "Out of memory");

    float r = (float)(N * 0.5);
    for (int i = 0; i < N; i++) {
        float h = ChordHalfWidth(i, r);
        GlobeMapEntry* row = map + (size_t)i * side;
        for (int j = 0; j < N; j++) row[j] = MapPixel(i, j, r, h, W);
    }
    return map;
}

void ComposeGlobeFrame(const CColor* texture, int W, const GlobeMapEntry* map, int N, int rotationOffset,
                       CColor* destination, int destinationRowLength) {
    unsigned width = (unsigned)W;
    unsigned T = width / 3;
    for (int i = 0; i < N; i++) {
        const GlobeMapEntry* entries = map + (size_t)i * (size_t)N;
        CColor* out = destination + (size_t)i * (size_t)destinationRowLength;
        for (int j = 0; j < N; j++) {
            GlobeMapEntry e = entries[j];
            // offset < W and column <= W/2, so one subtraction is the remainder.
            unsigned column = (unsigned)rotationOffset + e.column;
            if (column >= width) column -= width;
            CColor t = texture[(size_t)e.row * width + column];
            if (e.column > T) t = Darken(t, e.column - T);
            out[j] = t;
        }
    }
}

int AdvanceGlobeRotation(int rotationOffset, int W) {
    int next = rotationOffset - 1;
    if (next < 0) next += W;
    return next;
}

void CheckGlobeTexture(const char* path, int W, int N) {
    if (W == 0 && N != 0) Fail("TGA ", path, "Empty image");
}
