#include "globe/Globe.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "globe/ExactMath.h"
#include "globe/Extended.h"

namespace earth {

// The map's boundary pixels and columns depend on exactly where each value is
// rounded, so every step below names its precision: Extended is the 80-bit
// extended format with a 64-bit significand (the x87 unit's long double, or
// its exact form in integers); float and double arithmetic is IEEE single and
// double. The two pi constants are the double constants, widened.

namespace {

const double kHalfPi = 1.5707963267948966;
const double kPi = 3.141592653589793;

// The one failure of the map's build: its storage, or its builder's tables.
const char* const kOutOfMemory = "Error in BuildGlobeMap : Out of memory";

// Half-width of the disc's chord in row i of a disc of radius r centred on
// (r, r). At the top row the rounded latitude lies just beyond -pi/2, so the
// result there is a tiny negative number.
float ChordHalfWidth(int i, float r) {
    double y = (double)((Extended(i) - Extended(r)) / Extended(r));
    float phi = (float)ExactAsin(y);
    return (float)(Extended(ExactCos((double)phi)) * Extended((double)r));
}

// x of the pixel at column j in a row whose chord has half-width h.
Extended DiscX(int j, float r, float h) { return (Extended(j) - Extended(r)) / Extended(h); }

// Written so that an unordered comparison also lands outside the disc.
bool InDisc(Extended x) { return x >= Extended(-1) && x <= Extended(1); }

// The column of a longitude lambda, or of a disc pixel whose x, rounded to
// double, is x.
int ColumnOfLongitude(float lambda, int W) {
    return (int)(Extended(W) * Extended(lambda) * Extended(0.5) / Extended(kPi));
}

int ColumnOf(double x, int W) { return ColumnOfLongitude((float)(Extended(ExactAsin(x)) + Extended(kHalfPi)), W); }

// The entry of the pixel at column j of row i, computed on its own.
GlobeMapEntry MapPixel(int i, int j, float r, float h, int W) {
    Extended x = DiscX(j, r, h);
    if (!InDisc(x)) return GlobeMapEntry{0, 0};
    return GlobeMapEntry{(uint16_t)ColumnOf((double)x, W), (uint16_t)i};
}

// Doubles as integers in the same order, so that a search can step through
// neighbouring doubles. -0 and +0 share the key 0.
int64_t OrderKey(double x) {
    int64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return bits < 0 ? -(bits & std::numeric_limits<int64_t>::max()) : bits;
}

double FromOrderKey(int64_t key) {
    uint64_t bits = key < 0 ? (uint64_t)(-key) | (1ull << 63) : (uint64_t)key;
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

// The smallest single-precision longitude whose column is at least c.
float FirstLongitudeOfColumn(int c, int W) {
    float lambda = (float)(2 * kPi * c / W);
    while (lambda > 0 && ColumnOfLongitude(std::nextafter(lambda, 0.0f), W) >= c) lambda = std::nextafter(lambda, 0.0f);
    while (ColumnOfLongitude(lambda, W) < c) lambda = std::nextafter(lambda, 4.0f);
    return lambda;
}

// The smallest double x in [-1, 1] whose column is at least c, for
// 1 <= c <= ColumnOf(1). The estimate, the x whose asin rounds half-way
// between that column's first longitude and the float below it, is within a
// few doubles of the answer; a search that doubles its step brackets it, and
// bisection settles it with the exact formula.
double FirstXOfColumn(int c, int W) {
    float lambda = FirstLongitudeOfColumn(c, W);
    double halfway = ((double)lambda + (double)std::nextafter(lambda, 0.0f)) / 2;
    const int64_t lowest = OrderKey(-1.0);  // column 0
    const int64_t highest = OrderKey(1.0);  // column ColumnOf(1) >= c
    int64_t guess = std::clamp(OrderKey(-ExactCos(halfway)), lowest, highest);
    int64_t below = guess;  // column below c
    int64_t above = guess;  // column at least c
    bool guessIsAbove = ColumnOf(FromOrderKey(guess), W) >= c;
    for (int64_t step = 1; guessIsAbove; step *= 2) {
        below = guess - lowest > step ? guess - step : lowest;
        if (below == lowest || ColumnOf(FromOrderKey(below), W) < c) break;
        above = below;
    }
    for (int64_t step = 1; !guessIsAbove; step *= 2) {
        above = highest - guess > step ? guess + step : highest;
        if (above == highest || ColumnOf(FromOrderKey(above), W) >= c) break;
        below = above;
    }
    while (above - below > 1) {
        int64_t middle = below + (above - below) / 2;
        if (ColumnOf(FromOrderKey(middle), W) >= c) above = middle;
        else below = middle;
    }
    return FromOrderKey(above);
}

// Where each column starts along x, for one texture width: element c - 1
// is the smallest double x in [-1, 1] whose column is at least c, for
// c = 1 ... ColumnOf(1). ColumnOf never decreases as x grows (asin does not,
// and neither do the roundings and the truncation), so the column of any x is
// the number of starts at or below it.
std::vector<double> ColumnStarts(int W) {
    std::vector<double> starts;
    int last = ColumnOf(1.0, W);
    for (int c = 1; c <= last; c++) starts.push_back(FirstXOfColumn(c, W));
    return starts;
}

// The first and last disc pixel of a row whose x grows with j (h > 0): the
// circle gives the estimate, the exact test settles it. last < first when
// the row holds no disc pixel.
void DiscSpan(float r, float h, int N, int& first, int& last) {
    first = std::clamp((int)std::ceil(r - h), 0, N);
    while (first > 0 && DiscX(first - 1, r, h) >= Extended(-1)) first--;
    while (first < N && !(DiscX(first, r, h) >= Extended(-1))) first++;
    last = std::clamp((int)std::floor(r + h), -1, N - 1);
    while (last < N - 1 && DiscX(last + 1, r, h) <= Extended(1)) last++;
    while (last >= 0 && !(DiscX(last, r, h) <= Extended(1))) last--;
}

// Within this distance of a whole pixel, the estimate of where a column
// starts along a row cannot tell the pixel from its neighbour. The estimate
// errs by less than 10^-10 pixel.
const double kUndecided = 1e-6;

// The first pixel of the disc span [first, last] whose x, rounded to double,
// reaches start; last + 1 when none does. Along the row x = (j - r) / h, so
// the estimate is j = r + start * h, which lies in [0, N] up to rounding
// (start is in (-1, 1], h at most r); when it lands on a whole pixel the
// exact x of that pixel decides.
int FirstPixelFrom(double start, float r, float h, int first, int last) {
    double j = start * h + r;
    int nearest = (int)(j + 0.5);
    int pixel = nearest + (j > nearest);
    if (std::fabs(j - nearest) < kUndecided && nearest >= first && nearest <= last)
        pixel = (double)DiscX(nearest, r, h) >= start ? nearest : nearest + 1;
    return std::clamp(pixel, first, last + 1);
}

// Writes the map row by row. Rows i and N - i lie at opposite y of the same
// size, so their chords normally come out equal; such a pair shares its
// columns and is computed once.
class MapBuilder {
public:
    MapBuilder(GlobeMapEntry* table, int side, int width) : map(table), N(side), W(width), radius((float)(side * 0.5)) {}

    void Build() {
        Rows(0, -1, ChordHalfWidth(0, radius));
        for (int i = 1; 2 * i <= N; i++) {
            int twin = N - i;
            float h = ChordHalfWidth(i, radius);
            float twinHalfChord = ChordHalfWidth(twin, radius);
            if (twin != i && memcmp(&h, &twinHalfChord, sizeof h) == 0) {
                Rows(i, twin, h);
                continue;
            }
            Rows(i, -1, h);
            if (twin != i) Rows(twin, -1, twinHalfChord);
        }
    }

private:
    GlobeMapEntry* Row(int i) const { return map + (size_t)i * (size_t)N; }

    // Row i, whose chord has half-width h, and row twin (-1 for none) whose
    // chord is the same. Walking
    // through every column start costs about as much as an asin for every
    // eighth pixel, so rows much shorter than half the texture width are
    // computed pixel by pixel; so is the top row, whose chord is negative.
    void Rows(int i, int twin, float h) {
        if (h > 0 && 16 * (double)h >= (double)(W / 2)) {
            RowsAlongTheChord(i, twin, h);
            return;
        }
        PixelByPixel(i, h);
        if (twin >= 0) PixelByPixel(twin, h);
    }

    void PixelByPixel(int i, float h) {
        GlobeMapEntry* row = Row(i);
        for (int j = 0; j < N; j++) row[j] = MapPixel(i, j, radius, h, W);
    }

    // Column c covers the pixels from the first one whose x reaches
    // columnStarts[c - 1]; each pixel's column is the largest c that has
    // begun at or before it. lastColumnStartingAt holds, per pixel of the
    // span and one past it, the last column found to begin there.
    void RowsAlongTheChord(int i, int twin, float h) {
        int first = 0;
        int last = -1;
        DiscSpan(radius, h, N, first, last);
        ClearOutside(i, first, last);
        if (twin >= 0) ClearOutside(twin, first, last);
        if (last < first) return;
        if (columnStarts.empty()) columnStarts = ColumnStarts(W);
        lastColumnStartingAt.resize((size_t)N + 1);
        std::fill(lastColumnStartingAt.begin(), lastColumnStartingAt.begin() + (last - first + 2), 0);
        for (size_t c = 1; c <= columnStarts.size(); c++)
            lastColumnStartingAt[(size_t)(FirstPixelFrom(columnStarts[c - 1], radius, h, first, last) - first)] =
                (int)c;
        GlobeMapEntry* row = Row(i);
        GlobeMapEntry* twinRow = Row(twin >= 0 ? twin : i);
        uint16_t twinNumber = (uint16_t)(twin >= 0 ? twin : i);
        int column = 0;
        for (int j = first; j <= last; j++) {
            column = std::max(column, lastColumnStartingAt[(size_t)(j - first)]);
            row[j] = GlobeMapEntry{(uint16_t)column, (uint16_t)i};
            twinRow[j] = GlobeMapEntry{(uint16_t)column, twinNumber};
        }
    }

    // Pixels of row i outside the disc span [first, last] get {0, 0}.
    void ClearOutside(int i, int first, int last) {
        GlobeMapEntry* row = Row(i);
        std::fill(row, row + std::min(first, N), GlobeMapEntry{0, 0});
        std::fill(row + std::max(first, last + 1), row + N, GlobeMapEntry{0, 0});
    }

    GlobeMapEntry* map;
    const int N;
    const int W;
    const float radius;                // N/2, in single precision, as the disc's centre and radius
    std::vector<double> columnStarts;  // made on first use
    std::vector<int> lastColumnStartingAt;
};

}  // namespace

// A large table is written once, all of it, right after it is allocated:
// asking for the system's large pages where it offers them on request saves
// thousands of page faults. Only a hint; the table is the same either way.
// Systems without that request (Windows) go without the hint.
static void PreferLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t large = uintptr_t(2) << 20;
    uintptr_t first = ((uintptr_t)block + large - 1) & ~(large - 1);
    uintptr_t end = ((uintptr_t)block + bytes) & ~(large - 1);
    if (end > first) madvise((void*)first, end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void GlobeMap::Release::operator()(GlobeMapEntry* storage) const { free(storage); }

GlobeMapBuild TryBuildGlobeMap(int N, int W) {
    GlobeMapBuild built;
    uint64_t side = N > 0 ? (uint64_t)N : 0;
    uint64_t bytes = side * side * sizeof(GlobeMapEntry);
    // A table larger than the address space (where size_t has 32 bits) fails
    // as an allocation does.
    built.map.entries.reset(bytes < SIZE_MAX ? (GlobeMapEntry*)malloc((size_t)bytes) : nullptr);
    if (!built.map.entries && bytes != 0) return GlobeMapBuild{{kOutOfMemory}, {}};
    if (N <= 0) return built;
    PreferLargePages(built.map.entries.get(), (size_t)bytes);

    // The builder's own tables fail as the map's storage does.
    try {
        MapBuilder(built.map.entries.get(), N, W).Build();
    } catch (const std::bad_alloc&) {
        return GlobeMapBuild{{kOutOfMemory}, {}};
    }
    return built;
}

GlobeMap BuildGlobeMap(int N, int W) {
    GlobeMapBuild built = TryBuildGlobeMap(N, W);
    ExitOnFailure(built);
    return std::move(built.map);
}

int AdvanceGlobeRotation(int rotationOffset, int W) {
    int next = rotationOffset - 1;
    if (next < 0) next += W;
    return next;
}

}  // namespace earth
