#include "globe/Globe.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "files/CTGA.h"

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

// x of the pixel at column j in a row whose chord has half-width h.
long double DiscX(int j, float r, float h) { return ((long double)j - r) / h; }

// Written so that an unordered comparison also lands outside the disc.
bool InDisc(long double x) { return x >= -1 && x <= 1; }

// The column of a longitude lambda, or of a disc pixel whose x, rounded to
// double, is x.
int ColumnOfLongitude(float lambda, int W) { return (int)((long double)W * lambda * 0.5L / (long double)kPi); }

int ColumnOf(double x, int W) {
    return ColumnOfLongitude((float)((long double)asin(x) + (long double)kHalfPi), W);
}

// The entry of the pixel at column j of row i, computed on its own.
GlobeMapEntry MapPixel(int i, int j, float r, float h, int W) {
    long double x = DiscX(j, r, h);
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
    int64_t guess = std::clamp(OrderKey(-cos(halfway)), lowest, highest);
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
    while (first > 0 && DiscX(first - 1, r, h) >= -1) first--;
    while (first < N && !(DiscX(first, r, h) >= -1)) first++;
    last = std::clamp((int)std::floor(r + h), -1, N - 1);
    while (last < N - 1 && DiscX(last + 1, r, h) <= 1) last++;
    while (last >= 0 && !(DiscX(last, r, h) <= 1)) last--;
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
    MapBuilder(GlobeMap table, int side, int width)
        : map(table), N(side), W(width), r((float)(side * 0.5)) {}

    void Build() {
        Rows(0, -1, ChordHalfWidth(0, r));
        for (int i = 1; 2 * i <= N; i++) {
            int twin = N - i;
            float h = ChordHalfWidth(i, r);
            float twinH = ChordHalfWidth(twin, r);
            if (twin != i && memcmp(&h, &twinH, sizeof h) == 0) {
                Rows(i, twin, h);
                continue;
            }
            Rows(i, -1, h);
            if (twin != i) Rows(twin, -1, twinH);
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
        for (int j = 0; j < N; j++) row[j] = MapPixel(i, j, r, h, W);
    }

    // Column c covers the pixels from the first one whose x reaches
    // starts[c - 1]; each pixel's column is the largest c that has begun at or
    // before it. latest holds, per pixel of the span and one past it, the last
    // column found to begin there.
    void RowsAlongTheChord(int i, int twin, float h) {
        int first = 0;
        int last = -1;
        DiscSpan(r, h, N, first, last);
        ClearOutside(i, first, last);
        if (twin >= 0) ClearOutside(twin, first, last);
        if (last < first) return;
        if (starts.empty()) starts = ColumnStarts(W);
        latest.resize((size_t)N + 1);
        std::fill(latest.begin(), latest.begin() + (last - first + 2), 0);
        for (size_t c = 1; c <= starts.size(); c++)
            latest[(size_t)(FirstPixelFrom(starts[c - 1], r, h, first, last) - first)] = (int)c;
        GlobeMapEntry* row = Row(i);
        GlobeMapEntry* twinRow = Row(twin >= 0 ? twin : i);
        uint16_t twinNumber = (uint16_t)(twin >= 0 ? twin : i);
        int column = 0;
        for (int j = first; j <= last; j++) {
            column = std::max(column, latest[(size_t)(j - first)]);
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

    GlobeMap map;
    const int N;
    const int W;
    const float r;
    std::vector<double> starts;  // made on first use
    std::vector<int> latest;
};

// X / (1 + k/8) truncated toward zero is the integer quotient 8X / (8 + k).
// With m = 2^25 / (8 + k) rounded up it is (X * m) >> 22: m overshoots by
// less than 1, so X * m / 2^22 overshoots 8X / (8 + k) by less than
// 255 / 2^22, which is below 1 / (8 + k) for every band column of a 16-bit
// wide texture (8 + k <= 10930), too little to reach the next integer. X * m
// stays below 2^30.
const unsigned kLargestBand = 65535 / 2 - 65535 / 3;

void DarkeningFactors(uint32_t* factors, unsigned kmax) {
    for (unsigned k = 1; k <= kmax; k++) factors[k] = ((1u << 25) + 7 + k) / (8 + k);
}

// Darkens blue, green and red of the word 0xAARRGGBB; alpha stays.
uint32_t Darken(uint32_t word, uint32_t m) {
    uint32_t b = ((word & 0xFF) * m) >> 22;
    uint32_t g = (((word >> 8) & 0xFF) * m) >> 22;
    uint32_t r = (((word >> 16) & 0xFF) * m) >> 22;
    return (word & 0xFF000000u) | r << 16 | g << 8 | b;
}

// The entry as the word row << 16 | column.
uint32_t EntryWord(GlobeMapEntry e) { return (uint32_t)e.row << 16 | e.column; }

// Composes the pixels j, j + 1, ... whose entry word minus base is below
// count, from texels[word - base], darkened when dark with factors[word -
// base]. Returns the first j past them (the caller knows that pixel j
// qualifies). Kept out of line, where its values fit the registers.
template <bool dark>
[[gnu::noinline]] int ComposeStretch(const GlobeMapEntry* entries, int j, int N, uint32_t base, uint32_t count,
                                     const CColor* texels, const uint32_t* factors, CColor* out) {
    for (; j < N; j++) {
        uint32_t k = EntryWord(entries[j]) - base;
        if (k >= count) break;
        uint32_t t = texels[k].Word();
        if (dark) t = Darken(t, factors[k]);
        out[j].SetWord(t);
    }
    return j;
}

// Composes one frame row by row. Along a row, a map built by BuildGlobeMap
// holds a run of {0, 0} entries, the disc pixels (all with the row's own
// number, their columns rising through the undarkened columns and then the
// darkened band, the texture's end wrapping somewhere in between), and
// {0, 0} again. Each stretch of entries that share the row, the darkening and
// the side of the wrap is composed by one tight loop; any other entry on its
// own, by the formula itself.
class FrameComposer {
public:
    // factors: room for kLargestBand + 1 values, filled here.
    FrameComposer(const CColor* texels, int W, int rotationOffset, uint32_t* factors)
        : texture(texels), width((unsigned)W), offset((unsigned)rotationOffset), T((unsigned)W / 3),
          band(factors) {
        DarkeningFactors(factors, width / 2 - T);
        // Columns 0 ... W/2 fall into three stretches, split where the
        // offset column wraps past the texture's end and where the band
        // begins; a stretch may be empty.
        const unsigned wrap = width - offset;
        const unsigned end = width / 2 + 1;
        split[0] = std::min({wrap, T + 1, end});
        split[1] = std::min(std::max(wrap, T + 1), end);
        split[2] = end;
    }

    void Row(int i, const GlobeMapEntry* entries, int N, CColor* out) const {
        const uint32_t tag = (uint32_t)i << 16;
        const CColor* row = texture + (size_t)i * width;
        for (int j = 0; j < N;) {
            uint32_t word = EntryWord(entries[j]);
            if (word == 0) {
                // {0, 0}, outside the disc: the texel at row 0, column offset.
                j = ComposeStretch<false>(entries, j, N, 0, 1, texture + offset, band, out);
                continue;
            }
            uint32_t column = word - tag;
            if (column >= split[2]) {
                out[j].SetWord(Pixel(entries[j]));
                j++;
                continue;
            }
            int s = column < split[0] ? 0 : column < split[1] ? 1 : 2;
            uint32_t from = s == 0 ? 0 : split[s - 1];
            uint32_t count = split[s] - from;
            // Texel of column c: offset + c, less W once past the wrap.
            const CColor* texels = row + (offset + from - (offset + from >= width ? width : 0));
            if (from > T) j = ComposeStretch<true>(entries, j, N, tag + from, count, texels, band + (from - T), out);
            else j = ComposeStretch<false>(entries, j, N, tag + from, count, texels, band, out);
        }
    }

private:
    // Any other entry: the formula as it stands.
    uint32_t Pixel(GlobeMapEntry e) const {
        CColor t = texture[(size_t)e.row * width + (offset + e.column) % width];
        if (e.column <= T) return t.Word();
        unsigned divisor = 8 + (e.column - T);
        t.b = (uint8_t)(8 * t.b / divisor);
        t.g = (uint8_t)(8 * t.g / divisor);
        t.r = (uint8_t)(8 * t.r / divisor);
        return t.Word();
    }

    const CColor* const texture;
    const unsigned width;
    const unsigned offset;
    const unsigned T;
    const uint32_t* const band;  // band[k]: the factor of column T + k
    unsigned split[3];           // stretch s holds the columns split[s - 1] ... split[s] - 1
};

}  // namespace

// A large table is written once, all of it, right after it is allocated:
// asking for the system's large pages where it offers them on request saves
// thousands of page faults. Only a hint; the table is the same either way.
static void PreferLargePages(void* block, size_t bytes) {
    const uintptr_t large = uintptr_t(2) << 20;
    uintptr_t first = ((uintptr_t)block + large - 1) & ~(large - 1);
    uintptr_t end = ((uintptr_t)block + bytes) & ~(large - 1);
    if (end > first) madvise((void*)first, end - first, MADV_HUGEPAGE);
}

GlobeMap BuildGlobeMap(int N, int W) {
    size_t side = (size_t)N;
    size_t bytes = side * side * sizeof(GlobeMapEntry);
    GlobeMap map = (GlobeMap)malloc(bytes);
    if (!map && bytes != 0) Fail("Error in ", "BuildGlobeMap", "Out of memory");
    if (N <= 0) return map;
    PreferLargePages(map, bytes);

    // The builder's own tables fail as the map's storage does.
    try {
        MapBuilder(map, N, W).Build();
    } catch (const std::bad_alloc&) {
        Fail("Error in ", "BuildGlobeMap", "Out of memory");
    }
    return map;
}

void ComposeGlobeFrame(const CColor* texture, int W, const GlobeMapEntry* map, int N, int rotationOffset,
                       CColor* destination, int destinationRowLength) {
    uint32_t factors[kLargestBand + 1];
    const FrameComposer composer(texture, W, rotationOffset, factors);
    for (int i = 0; i < N; i++)
        composer.Row(i, map + (size_t)i * (size_t)N, N, destination + (size_t)i * (size_t)destinationRowLength);
}

int AdvanceGlobeRotation(int rotationOffset, int W) {
    int next = rotationOffset - 1;
    if (next < 0) next += W;
    return next;
}

void CheckGlobeTexture(const char* path, int W, int N) {
    if (W == 0 && N != 0) TGA.Reject("Empty image", path);
}
