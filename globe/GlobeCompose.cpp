// ComposeGlobeFrame: one table read, one texel read and one pixel write per
// pixel, with the darkened band's division done as a multiplication. On x86
// processors with AVX2 or AVX-512 a row goes eight or sixteen pixels at a
// time (GlobeComposeAvx2.cpp, GlobeComposeAvx512.cpp); the path is chosen
// once, at the first frame: the widest that runs, or the one that
// EARTH_COMPOSE_PATH names.
#include "globe/GlobeCompose.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "globe/GlobeComposeRow.h"

namespace earth {

namespace compose {

namespace {

// The darkening of band column k = u - W/3 (u the entry's column) divides each
// of blue, green and red, X, by f = 1 + k/8 and truncates toward zero. Here it
// is the multiplication (X * m) >> 24 with m = 2^27 / (8 + k) rounded up. Why
// the two agree, for every X in 0 ... 255 and every k from 0 to 65535 (any
// entry of any texture; k = 0 is a column that keeps its colour):
//
// 1. f = (8 + k) / 8 is exact in extended precision (8 + k needs 17 bits), and so
//    X / f truncated is the integer quotient 8X / (8 + k): when 8X / (8 + k)
//    is not a whole number it lies at least 1 / (8 + k) > 2^-17 below the
//    next one, while rounding X / f to a 64-bit significand moves it by at
//    most 2^-56, so truncation lands on the same integer.
// 2. m = 2^27 / (8 + k) + e with 0 <= e < 1, so
//    X * m / 2^24 = 8X / (8 + k) + X * e / 2^24, and X * e / 2^24 < 255 / 2^24
//    < 1 / 65543 <= 1 / (8 + k): too little to reach the next integer, so
//    (X * m) >> 24 is the same integer quotient.
// 3. X * m <= 255 * 2^24 < 2^32 (m is largest at k = 0, where it is 2^24):
//    the product fits 32 bits.
// 4. At k = 0, (X * 2^24) >> 24 is X: the columns up to W/3 may go through
//    the same multiplication.
//
// ComposeGlobeFrameTest checks every component value at every band column of
// the widest texture against the division in extended precision.
static_assert(kFactorShift == 24, "the darkening factors are derived for a shift of 24");

constexpr uint32_t DarkeningFactor(unsigned k) { return ((1u << 27) + 7 + k) / (8 + k); }

const uint32_t kUnchanged = DarkeningFactor(0);

// The largest band column, that of the widest texture.
const unsigned kLargestBand = 65535 / 2 - 65535 / 3;

// Room for the widest texture's factor table.
const size_t kDarkeningEntries = kLargestBand + 1 + 2 * kWidestWindow;

// Darkens blue, green and red of the word 0xAARRGGBB by the factor m; alpha
// stays.
uint32_t Darken(uint32_t word, uint32_t m) {
    uint32_t b = ((word & 0xFF) * m) >> kFactorShift;
    uint32_t g = (((word >> 8) & 0xFF) * m) >> kFactorShift;
    uint32_t r = (((word >> 16) & 0xFF) * m) >> kFactorShift;
    return (word & 0xFF000000u) | r << 16 | g << 8 | b;
}

}  // namespace

Frame::Frame(const CColor* texels, int W, int N, int rotationOffset, uint32_t* darkeningTable)
    : texture(texels),
      textureEnd(texels + (size_t)W * (size_t)N),
      width((unsigned)W),
      offset((unsigned)rotationOffset),
      lastPlainColumn((unsigned)W / 3),
      darkening(darkeningTable),
      darkeningEnd(darkeningTable + (width / 2 - lastPlainColumn + 1 + 2 * kWidestWindow)),
      outsideTexel(texels[rotationOffset].Word()) {
    const unsigned largestBand = width / 2 - lastPlainColumn;
    std::fill(darkeningTable, darkeningTable + (darkeningEnd - darkening), kUnchanged);
    for (unsigned k = 1; k <= largestBand; k++) darkeningTable[kWidestWindow + k] = DarkeningFactor(k);
    // Columns 0 ... W/2 fall into three stretches, divided where the
    // offset column wraps past the texture's end and where the band
    // begins; a stretch may be empty.
    const unsigned wrap = width - offset;
    const unsigned end = width / 2 + 1;
    stretchEnd[0] = std::min({wrap, lastPlainColumn + 1, end});
    stretchEnd[1] = std::min(std::max(wrap, lastPlainColumn + 1), end);
    stretchEnd[2] = end;
}

// The formula: entry {u, v} shows texel (offset + u) mod W of row v, and
// columns past W/3 are darkened by their band column.
uint32_t Frame::Pixel(GlobeMapEntry e) const {
    uint32_t t = texture[(size_t)e.row * width + (offset + e.column) % width].Word();
    return e.column <= lastPlainColumn ? t : Darken(t, DarkeningFactor(e.column - lastPlainColumn));
}

namespace {

// Composes pixels j, j + 1, ... whose entry word minus base is an index k
// below count, from texels[k], darkened with factors[k] when dark. Returns
// the first j past them (the caller knows that pixel j qualifies).
template <bool dark>
int PortableStretch(const GlobeMapEntry* entries, int j, int N, uint32_t base, uint32_t count, const CColor* texels,
                    const uint32_t* factors, CColor* out) {
    for (; j < N; j++) {
        uint32_t k = EntryWord(entries[j]) - base;
        if (k >= count) break;
        uint32_t texel = texels[k].Word();
        if (dark) texel = Darken(texel, factors[k]);
        out[j].SetWord(texel);
    }
    return j;
}

// Along a row, a map built by BuildGlobeMap holds a run of {0, 0} entries,
// the disc pixels (all with the row's own number, their columns rising
// through the undarkened columns and then the darkened band, the texture's
// end wrapping somewhere in between), and {0, 0} again. Each stretch of
// entries that share the row, the darkening and the side of the wrap is
// composed by one tight loop; any other entry on its own, by the formula.
void PortableRow(const Frame& frame, int i, const GlobeMapEntry* entries, int N, CColor* out) {
    const uint32_t rowWord = (uint32_t)i << 16;  // the entry word of column 0 in this row
    const CColor* textureRow = frame.texture + (size_t)i * frame.width;
    const uint32_t* bandFactors = frame.darkening + kWidestWindow;
    for (int j = 0; j < N;) {
        uint32_t word = EntryWord(entries[j]);
        if (word == 0) {
            for (; j < N && EntryWord(entries[j]) == 0; j++) out[j].SetWord(frame.outsideTexel);
            continue;
        }
        uint32_t column = word - rowWord;
        if (column >= frame.stretchEnd[2]) {
            out[j].SetWord(frame.Pixel(entries[j]));
            j++;
            continue;
        }
        int stretch = column < frame.stretchEnd[0] ? 0 : column < frame.stretchEnd[1] ? 1 : 2;
        uint32_t firstColumn = stretch == 0 ? 0 : frame.stretchEnd[stretch - 1];
        uint32_t columns = frame.stretchEnd[stretch] - firstColumn;
        // Texel of column c: offset + c, less W once past the wrap.
        const CColor* texels =
            textureRow + (frame.offset + firstColumn - (frame.offset + firstColumn >= frame.width ? frame.width : 0));
        if (firstColumn > frame.lastPlainColumn)
            j = PortableStretch<true>(entries, j, N, rowWord + firstColumn, columns, texels,
                                      bandFactors + (firstColumn - frame.lastPlainColumn), out);
        else j = PortableStretch<false>(entries, j, N, rowWord + firstColumn, columns, texels, bandFactors, out);
    }
}

RowComposer RowComposerOf(ComposePath path) {
#ifdef EARTH_X86_COMPOSE_PATHS
    if (path == ComposePath::Avx512) return Avx512Row;
    if (path == ComposePath::Avx2) return Avx2Row;
#endif
    (void)path;
    return PortableRow;
}

}  // namespace

}  // namespace compose

const char* ComposePathName(ComposePath path) {
    switch (path) {
    case ComposePath::Avx2:
        return "avx2";
    case ComposePath::Avx512:
        return "avx512";
    case ComposePath::Portable:
        break;
    }
    return "portable";
}

bool ComposePathRuns(ComposePath path) {
#ifdef EARTH_X86_COMPOSE_PATHS
    __builtin_cpu_init();
    if (path == ComposePath::Avx512) return __builtin_cpu_supports("avx512f");
    if (path == ComposePath::Avx2) return __builtin_cpu_supports("avx2");
#endif
    return path == ComposePath::Portable;
}

ComposePath ComposePathFor(const char* requested) {
    for (ComposePath path : kComposePaths)
        if (requested && std::strcmp(requested, ComposePathName(path)) == 0 && ComposePathRuns(path)) return path;
    if (ComposePathRuns(ComposePath::Avx512)) return ComposePath::Avx512;
    if (ComposePathRuns(ComposePath::Avx2)) return ComposePath::Avx2;
    return ComposePath::Portable;
}

ComposePath ChosenComposePath() {
    static const ComposePath chosen = ComposePathFor(std::getenv(kComposePathVariable));
    return chosen;
}

void ComposeGlobeFrameOn(ComposePath path, const CColor* texture, int W, const GlobeMapEntry* map, int N,
                         int rotationOffset, CColor* destination, int destinationRowLength) {
    if (N <= 0) return;
    uint32_t darkening[compose::kDarkeningEntries];
    const compose::Frame frame(texture, W, N, rotationOffset, darkening);
    const compose::RowComposer row = compose::RowComposerOf(path);
    // Before each row, the texels that the next one shows (columns 0 ... W/2
    // from the offset on, wrapping at the row's end) are asked into the
    // cache. Each row's texels lie apart from the previous row's, where the
    // processor's own prefetching, which follows steady streams, finds them
    // only after the first misses; asked for a row ahead, they arrive while
    // the row before is composed. Between frames the program draws and waits,
    // and little of the texture stays in the cache. (The loops stay here, in
    // a function with effects: GCC drops calls to a function that does
    // nothing but prefetch, as it would a call to a pure function.)
    const size_t kLine = 64;  // bytes in a cache line
    const size_t rowBytes = (size_t)W * sizeof(CColor);
    const size_t shownBytes = ((size_t)W / 2 + 1) * sizeof(CColor);
    const size_t fromOffset = (size_t)rotationOffset * sizeof(CColor);
    const size_t beforeRowEnd = std::min(shownBytes, rowBytes - fromOffset);
    for (int i = 0; i < N; i++) {
        if (i + 1 < N) {
            const char* next = (const char*)(texture + ((size_t)i + 1) * (size_t)W);
            for (size_t b = 0; b < beforeRowEnd; b += kLine) __builtin_prefetch(next + fromOffset + b);
            for (size_t b = 0; b < shownBytes - beforeRowEnd; b += kLine) __builtin_prefetch(next + b);
        }
        row(frame, i, map + (size_t)i * (size_t)N, N, destination + (size_t)i * (size_t)destinationRowLength);
    }
}

void ComposeGlobeFrame(const CColor* texture, int W, const GlobeMapEntry* map, int N, int rotationOffset,
                       CColor* destination, int destinationRowLength) {
    ComposeGlobeFrameOn(ChosenComposePath(), texture, W, map, N, rotationOffset, destination, destinationRowLength);
}

}  // namespace earth
