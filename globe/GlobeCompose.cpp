// ComposeGlobeFrame: one table read, one texel read and one pixel write per
// pixel, with the darkened band's division done as a multiplication. On x86
// processors with AVX2 or AVX-512 a row goes eight or sixteen pixels at a
// time; the path is chosen once, at the first frame: the widest that runs,
// or the one that EARTH_COMPOSE_PATH names.
#include "globe/GlobeCompose.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define EARTH_X86_COMPOSE_PATHS 1
// GCC 12's AVX-512 header starts some vectors from a self-initialised
// placeholder, which -Wmaybe-uninitialized reports inside the header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#endif

namespace {

// The darkening of band column k = u - W/3 (u the entry's column) divides each
// of blue, green and red, X, by f = 1 + k/8 and truncates toward zero. Here it
// is the multiplication (X * m) >> 22 with m = 2^25 / (8 + k) rounded up. Why
// the two agree, for every X in 0 ... 255 and every band column of a texture
// at most 65535 wide (1 <= k <= kLargestBand, so 8 + k <= 10930):
//
// 1. f = (8 + k) / 8 is exact in extended precision (k needs 14 bits), and so
//    X / f truncated is the integer quotient 8X / (8 + k): when 8X / (8 + k)
//    is not a whole number it lies at least 1 / (8 + k) > 2^-14 below the
//    next one, while rounding X / f to a 64-bit significand moves it by at
//    most 2^-56, so truncation lands on the same integer.
// 2. m = 2^25 / (8 + k) + e with 0 <= e < 1, so
//    X * m / 2^22 = 8X / (8 + k) + X * e / 2^22, and X * e / 2^22 < 255 / 2^22
//    < 1 / 10930 <= 1 / (8 + k): too little to reach the next integer, so
//    (X * m) >> 22 is the same integer quotient.
// 3. X * m < 255 * (2^25 / 9 + 1) < 2^30: the product fits 32 bits.
// 4. Columns that keep their colour may go through the same multiplication
//    with m = 2^22: (X * 2^22) >> 22 is X, and X * 2^22 < 2^30.
//
// ComposeGlobeFrameTest checks every component value at every band column of
// the widest texture against the division in extended precision.
const unsigned kLargestBand = 65535 / 2 - 65535 / 3;

// The most texels, and factors, that a vector path loads at once.
const int kWidestWindow = 64;

// The darkening factor of every column, as the table that Frame fills
// holds it: entry kWidestWindow + k belongs to column W/3 + k, for k from
// -kWidestWindow to W/2 - W/3 + kWidestWindow. Columns up to W/3, and those
// past the band that no entry has, get 1 << 22, which leaves a component as
// it is. kDarkeningEntries is room for the widest texture's table.
const size_t kDarkeningEntries = kLargestBand + 1 + 2 * kWidestWindow;
const uint32_t kUnchanged = 1u << 22;

// Darkens blue, green and red of the word 0xAARRGGBB by the factor m; alpha
// stays.
uint32_t Darken(uint32_t word, uint32_t m) {
    uint32_t b = ((word & 0xFF) * m) >> 22;
    uint32_t g = (((word >> 8) & 0xFF) * m) >> 22;
    uint32_t r = (((word >> 16) & 0xFF) * m) >> 22;
    return (word & 0xFF000000u) | r << 16 | g << 8 | b;
}

// The entry as the word row << 16 | column: its four bytes read as a
// little-endian word, as the vector paths load them.
uint32_t EntryWord(GlobeMapEntry e) { return (uint32_t)e.row << 16 | e.column; }

// What every row of one frame shares.
struct Frame {
    // darkeningTable: room for kDarkeningEntries values; this texture's are
    // filled here.
    Frame(const CColor* texels, int W, int N, int rotationOffset, uint32_t* darkeningTable)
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
        for (unsigned k = 1; k <= largestBand; k++) darkeningTable[kWidestWindow + k] = ((1u << 25) + 7 + k) / (8 + k);
        // Columns 0 ... W/2 fall into three stretches, divided where the
        // offset column wraps past the texture's end and where the band
        // begins; a stretch may be empty.
        const unsigned wrap = width - offset;
        const unsigned end = width / 2 + 1;
        stretchEnd[0] = std::min({wrap, lastPlainColumn + 1, end});
        stretchEnd[1] = std::min(std::max(wrap, lastPlainColumn + 1), end);
        stretchEnd[2] = end;
    }

    // Any entry, by the formula as it stands.
    uint32_t Pixel(GlobeMapEntry e) const {
        CColor t = texture[(size_t)e.row * width + (offset + e.column) % width];
        if (e.column <= lastPlainColumn) return t.Word();
        unsigned divisor = 8 + (e.column - lastPlainColumn);
        t.b = (uint8_t)(8 * t.b / divisor);
        t.g = (uint8_t)(8 * t.g / divisor);
        t.r = (uint8_t)(8 * t.r / divisor);
        return t.Word();
    }

    const CColor* const texture;
    const CColor* const textureEnd;
    const unsigned width;
    const unsigned offset;
    const unsigned lastPlainColumn;  // W/3: the last column shown undarkened
    const uint32_t* const darkening;
    const uint32_t* const darkeningEnd;  // past the last factor this texture has
    const uint32_t outsideTexel;         // what an entry {0, 0} shows: row 0, column offset
    unsigned stretchEnd[3];              // stretch s holds the columns stretchEnd[s - 1] ... stretchEnd[s] - 1
};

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

#ifdef EARTH_X86_COMPOSE_PATHS

// The vector paths take a row eight or sixteen pixels at a time. Along a
// row the columns rise by about one per pixel or less over most of the disc,
// so the texels of a group usually lie in a short window of the texture row:
// one load of the window and one permutation fetch them, and the darkening
// factors likewise (every column has one; up to W/3 it changes nothing).
// The common group is told apart with few steps: every entry belongs to the
// row (its word less the row's word is a column up to W/2), the columns lie
// within the window's width of the first lane's, and the window does not run
// past the end of the texture row; the same offsets from the first column
// then index the texture window and the factor window. Any other group takes
// the general steps: pixels outside the disc take the one outside texel; the
// window starts at a column in use; where the columns spread further
// (near the limbs, near the poles, where the texture's end wraps) the group
// gathers. A window is only loaded where it lies within the texture or the
// table; lanes that do not use it ignore what it holds. A group holding an
// entry of another row or a column past W/2 (no map that BuildGlobeMap
// builds has one) is composed pixel by pixel, by the formula.

[[gnu::target("avx2")]] inline __m256i Darken8(__m256i texels, __m256i m) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    __m256i b = _mm256_and_si256(texels, low);
    __m256i g = _mm256_and_si256(_mm256_srli_epi32(texels, 8), low);
    __m256i r = _mm256_and_si256(_mm256_srli_epi32(texels, 16), low);
    b = _mm256_srli_epi32(_mm256_mullo_epi32(b, m), 22);
    g = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(g, m), 22), 8);
    r = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(r, m), 22), 16);
    __m256i alpha = _mm256_and_si256(texels, _mm256_set1_epi32((int)0xFF000000u));
    return _mm256_or_si256(_mm256_or_si256(alpha, r), _mm256_or_si256(g, b));
}

// The lanes of a mask of whole 32-bit lanes, as eight bits.
[[gnu::target("avx2")]] inline unsigned LaneBits8(__m256i mask) {
    return (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(mask));
}

// The value in lane `lane`.
[[gnu::target("avx2")]] inline uint32_t Lane8(__m256i values, unsigned lane) {
    return (uint32_t)_mm_cvtsi128_si32(
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(values, _mm256_set1_epi32((int)lane))));
}

// The values at the indices of the lanes in use, from a window of sixteen
// starting at the smallest index of the first lane in use when all of them
// fit and the window lies before end; gathered otherwise.
[[gnu::target("avx2")]] inline __m256i Fetch8(const uint32_t* values, const uint32_t* end, __m256i index, __m256i inUse,
                                              unsigned inUseBits, unsigned firstLane) {
    const __m256i fifteen = _mm256_set1_epi32(15);
    uint32_t first = Lane8(index, firstLane);
    __m256i fromFirst = _mm256_sub_epi32(index, _mm256_set1_epi32((int)first));
    unsigned fits = LaneBits8(_mm256_cmpeq_epi32(_mm256_min_epu32(fromFirst, fifteen), fromFirst));
    if ((fits & inUseBits) == inUseBits && end - (values + first) >= 16) {
        __m256i second = _mm256_cmpgt_epi32(fromFirst, _mm256_set1_epi32(7));
        return _mm256_blendv_epi8(
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(values + first)), fromFirst),
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(values + first + 8)), fromFirst), second);
    }
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), (const int*)values, index, inUse, 4);
}

[[gnu::target("avx2"), gnu::noinline]] void Avx2Row(const Frame& frame, int i, const GlobeMapEntry* entries, int N,
                                                    CColor* out) {
    // The frame's fields as the loop reads them, copied: the pixel stores
    // could otherwise alias them.
    const uint32_t* textureRow = (const uint32_t*)(frame.texture + (size_t)i * frame.width);
    const uint32_t* textureEnd = (const uint32_t*)frame.textureEnd;
    const uint32_t* darkening = frame.darkening;
    const uint32_t* darkeningEnd = frame.darkeningEnd;
    const uint32_t textureWidth = frame.width;
    const uint32_t textureOffset = frame.offset;
    const uint32_t lastPlainColumn = frame.lastPlainColumn;
    const uint32_t rowWord = (uint32_t)i << 16;  // the entry word of column 0 in this row
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rowWords = _mm256_set1_epi32((int)rowWord);
    const __m256i offset = _mm256_set1_epi32((int)frame.offset);
    const __m256i lastTexel = _mm256_set1_epi32((int)frame.width - 1);
    const __m256i width = _mm256_set1_epi32((int)frame.width);
    const __m256i lastPlain = _mm256_set1_epi32((int)frame.lastPlainColumn);
    const __m256i lastColumn = _mm256_set1_epi32((int)frame.width / 2);
    const __m256i bandStart = _mm256_set1_epi32(kWidestWindow - (int)frame.lastPlainColumn);
    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i fifteen = _mm256_set1_epi32(15);
    const __m256i outsideTexel = _mm256_set1_epi32((int)frame.outsideTexel);
    int j = 0;
    for (; j + 8 <= N; j += 8) {
        __m256i words = _mm256_loadu_si256((const __m256i*)(entries + j));
        // An entry of this row with a column up to W/2, less the row's word,
        // is its column; any other entry gives more than W/2.
        __m256i column = _mm256_sub_epi32(words, rowWords);
        __m256i own = _mm256_cmpeq_epi32(_mm256_min_epu32(column, lastColumn), column);
        unsigned ownBits = LaneBits8(own);
        if (ownBits == 0xFF) {
            // Most groups: the columns lie within 16 of the first lane's and
            // their texels within the texture row without wrapping, so one
            // window of the row holds them all, and the same window of the
            // factor table their factors.
            const uint32_t firstColumn = EntryWord(entries[j]) - rowWord;
            uint32_t first = firstColumn + textureOffset;
            if (first >= textureWidth) first -= textureWidth;
            __m256i fromFirst = _mm256_sub_epi32(column, _mm256_set1_epi32((int)firstColumn));
            if (first + 16 <= textureWidth &&
                LaneBits8(_mm256_cmpeq_epi32(_mm256_min_epu32(fromFirst, fifteen), fromFirst)) == 0xFF) {
                __m256i second = _mm256_cmpgt_epi32(fromFirst, seven);
                const uint32_t* window = textureRow + first;
                __m256i texel = _mm256_blendv_epi8(
                    _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)window), fromFirst),
                    _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(window + 8)), fromFirst), second);
                __m256i dark = _mm256_cmpgt_epi32(column, lastPlain);
                if (!_mm256_testz_si256(dark, dark)) {
                    // A dark lane puts the first column at most 15 left of
                    // the band: the window starts inside the table.
                    const uint32_t* factors = darkening + (kWidestWindow + firstColumn - lastPlainColumn);
                    texel = Darken8(
                        texel,
                        _mm256_blendv_epi8(
                            _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)factors), fromFirst),
                            _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(factors + 8)), fromFirst),
                            second));
                }
                _mm256_storeu_si256((__m256i*)(out + j), texel);
                continue;
            }
        }
        __m256i outside = _mm256_andnot_si256(own, _mm256_cmpeq_epi32(words, zero));
        unsigned outsideBits = LaneBits8(outside);
        if (outsideBits == 0xFF) {
            _mm256_storeu_si256((__m256i*)(out + j), outsideTexel);
            continue;
        }
        if ((ownBits | outsideBits) != 0xFF) {
            for (int lane = 0; lane < 8; lane++) out[j + lane].SetWord(frame.Pixel(entries[j + lane]));
            continue;
        }
        unsigned firstLane = (unsigned)__builtin_ctz(ownBits);
        // offset + column, less W once past the texture's end.
        __m256i index = _mm256_add_epi32(column, offset);
        index = _mm256_sub_epi32(index, _mm256_and_si256(_mm256_cmpgt_epi32(index, lastTexel), width));
        __m256i texel = Fetch8(textureRow, textureEnd, index, own, ownBits, firstLane);
        __m256i dark = _mm256_and_si256(own, _mm256_cmpgt_epi32(column, lastPlain));
        if (!_mm256_testz_si256(dark, dark)) {
            // Column c's factor is entry c - W/3 + kWidestWindow of the table,
            // or entry 0 (also "unchanged") for columns further left.
            __m256i factorIndex = _mm256_max_epi32(_mm256_add_epi32(column, bandStart), zero);
            texel = Darken8(texel, Fetch8(darkening, darkeningEnd, factorIndex, own, ownBits, firstLane));
        }
        _mm256_storeu_si256((__m256i*)(out + j), _mm256_blendv_epi8(texel, outsideTexel, outside));
    }
    for (; j < N; j++) out[j].SetWord(frame.Pixel(entries[j]));
}

[[gnu::target("avx512f")]] inline __m512i Darken16(__m512i texels, __m512i m) {
    const __m512i low = _mm512_set1_epi32(0xFF);
    __m512i b = _mm512_and_si512(texels, low);
    __m512i g = _mm512_and_si512(_mm512_srli_epi32(texels, 8), low);
    __m512i r = _mm512_and_si512(_mm512_srli_epi32(texels, 16), low);
    b = _mm512_srli_epi32(_mm512_mullo_epi32(b, m), 22);
    g = _mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(g, m), 22), 8);
    r = _mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(r, m), 22), 16);
    __m512i alpha = _mm512_and_si512(texels, _mm512_set1_epi32((int)0xFF000000u));
    return _mm512_or_si512(_mm512_or_si512(alpha, r), _mm512_or_si512(g, b));
}

// As Fetch8, sixteen lanes: from a window of 32 starting at index `first`
// when every index in use lies in it; where the columns spread further, as
// near the limbs, from a window of 64 in two halves; gathered otherwise.
[[gnu::target("avx512f")]] inline __m512i Fetch16(const uint32_t* values, const uint32_t* end, __m512i index,
                                                  __mmask16 inUse, uint32_t first) {
    const uint32_t* window = values + first;
    __m512i fromFirst = _mm512_sub_epi32(index, _mm512_set1_epi32((int)first));
    if (_mm512_mask_cmple_epu32_mask(inUse, fromFirst, _mm512_set1_epi32(31)) == inUse && end - window >= 32)
        return _mm512_permutex2var_epi32(_mm512_loadu_si512(window), fromFirst, _mm512_loadu_si512(window + 16));
    if (_mm512_mask_cmple_epu32_mask(inUse, fromFirst, _mm512_set1_epi32(63)) == inUse && end - window >= 64) {
        // The permutation looks at the index's low five bits; bit 5 picks
        // the half.
        __mmask16 secondHalf = _mm512_test_epi32_mask(fromFirst, _mm512_set1_epi32(32));
        return _mm512_mask_blend_epi32(
            secondHalf,
            _mm512_permutex2var_epi32(_mm512_loadu_si512(window), fromFirst, _mm512_loadu_si512(window + 16)),
            _mm512_permutex2var_epi32(_mm512_loadu_si512(window + 32), fromFirst, _mm512_loadu_si512(window + 48)));
    }
    // Unoptimised, GCC's header spells the gather as a macro that hands the
    // unsigned mask to a builtin taking a short: the same 16 bits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inUse, index, values, 4);
#pragma GCC diagnostic pop
}

// The smallest of the values in the lanes in use.
[[gnu::target("avx512f")]] inline uint32_t SmallestInUse(__m512i values, __mmask16 inUse) {
    return (uint32_t)_mm512_reduce_min_epu32(_mm512_mask_mov_epi32(_mm512_set1_epi32(-1), inUse, values));
}

// What the groups of one row share, and the general steps for a group.
struct Avx512RowSteps {
    [[gnu::target("avx512f")]] Avx512RowSteps(const Frame& frame, int i)
        : textureRow((const uint32_t*)(frame.texture + (size_t)i * frame.width)),
          textureEnd((const uint32_t*)frame.textureEnd),
          darkening(frame.darkening),
          darkeningEnd(frame.darkeningEnd),
          width(frame.width),
          offsetScalar(frame.offset),
          lastPlainScalar(frame.lastPlainColumn),
          offset(_mm512_set1_epi32((int)frame.offset)),
          widthVector(_mm512_set1_epi32((int)frame.width)),
          lastPlain(_mm512_set1_epi32((int)frame.lastPlainColumn)),
          bandStart(_mm512_set1_epi32(kWidestWindow - (int)frame.lastPlainColumn)),
          rowWord((uint32_t)i << 16),
          rowWords(_mm512_set1_epi32((int)rowWord)),
          lastColumn(_mm512_set1_epi32((int)frame.width / 2)),
          outsideTexel(_mm512_set1_epi32((int)frame.outsideTexel)) {}

    // The texel of column c in this row: offset + c, less W once past the
    // texture's end.
    uint32_t TexelIndex(uint32_t c) const {
        return c + offsetScalar >= width ? c + offsetScalar - width : c + offsetScalar;
    }

    // The texels of the lanes in `own`, whose columns are `column`, darkened
    // where the column lies in the band; firstColumn is the smallest of their
    // columns, where the windows start.
    [[gnu::target("avx512f")]] __m512i Texels(__m512i column, __mmask16 own, uint32_t firstColumn) const {
        // offset + column, less W once past the texture's end.
        __m512i index = _mm512_add_epi32(column, offset);
        index = _mm512_mask_sub_epi32(index, _mm512_cmpge_epu32_mask(index, widthVector), index, widthVector);
        __m512i texel = Fetch16(textureRow, textureEnd, index, own, TexelIndex(firstColumn));
        if (_mm512_mask_cmpgt_epu32_mask(own, column, lastPlain)) {
            // Column c's factor is entry c - W/3 + kWidestWindow of the
            // table, or entry 0 (also "unchanged") for columns further left.
            __m512i factorIndex = _mm512_max_epi32(_mm512_add_epi32(column, bandStart), _mm512_setzero_si512());
            uint32_t firstFactor =
                firstColumn + kWidestWindow > lastPlainScalar ? firstColumn + kWidestWindow - lastPlainScalar : 0;
            texel = Darken16(texel, Fetch16(darkening, darkeningEnd, factorIndex, own, firstFactor));
        }
        return texel;
    }

    const uint32_t* const textureRow;
    const uint32_t* const textureEnd;
    const uint32_t* const darkening;
    const uint32_t* const darkeningEnd;
    const uint32_t width;
    const uint32_t offsetScalar;
    const uint32_t lastPlainScalar;
    const __m512i offset;
    const __m512i widthVector;
    const __m512i lastPlain;
    const __m512i bandStart;
    const uint32_t rowWord;  // the entry word of column 0 in this row
    const __m512i rowWords;
    const __m512i lastColumn;
    const __m512i outsideTexel;
};

// One group of sixteen pixels (fewer at the row's end: the lanes in `lanes`)
// starting at pixel j. Reads the frame only for pixels composed by the
// formula: the pixel stores could alias its fields, which `row` holds copied.
[[gnu::target("avx512f"), gnu::always_inline]] inline void Avx512Group(const Frame& frame, const Avx512RowSteps& row,
                                                                       const GlobeMapEntry* entries, int j, int N,
                                                                       __mmask16 lanes, CColor* out) {
    __m512i words = lanes == 0xFFFF ? _mm512_loadu_si512(entries + j) : _mm512_maskz_loadu_epi32(lanes, entries + j);
    // An entry of this row with a column up to W/2, less the row's word, is
    // its column; any other entry gives more than W/2.
    __m512i column = _mm512_sub_epi32(words, row.rowWords);
    __mmask16 own = _mm512_mask_cmple_epu32_mask(lanes, column, row.lastColumn);
    __m512i texel;
    if (own == lanes) {
        // Most groups: the columns lie within 32 of the first lane's and
        // their texels within the texture row without wrapping, so one
        // window of the row holds them all, and the same window of the
        // factor table their factors.
        const uint32_t firstColumn = EntryWord(entries[j]) - row.rowWord;
        const uint32_t first = row.TexelIndex(firstColumn);
        __m512i fromFirst = _mm512_sub_epi32(column, _mm512_set1_epi32((int)firstColumn));
        if (first + 32 <= row.width && _mm512_mask_cmple_epu32_mask(lanes, fromFirst, _mm512_set1_epi32(31)) == lanes) {
            const uint32_t* window = row.textureRow + first;
            texel = _mm512_permutex2var_epi32(_mm512_loadu_si512(window), fromFirst, _mm512_loadu_si512(window + 16));
            if (_mm512_mask_cmpgt_epu32_mask(lanes, column, row.lastPlain)) {
                // A dark lane puts the first column at most 31 left of the
                // band: the window starts inside the table.
                const uint32_t* factors = row.darkening + (kWidestWindow + firstColumn - row.lastPlainScalar);
                texel = Darken16(texel, _mm512_permutex2var_epi32(_mm512_loadu_si512(factors), fromFirst,
                                                                  _mm512_loadu_si512(factors + 16)));
            }
        } else {
            texel = row.Texels(column, own, SmallestInUse(column, own));
        }
    } else {
        __mmask16 outside = _mm512_mask_cmpeq_epi32_mask(lanes & ~own, words, _mm512_setzero_si512());
        if ((own | outside) != lanes) {
            for (int lane = 0; lane < 16 && j + lane < N; lane++) out[j + lane].SetWord(frame.Pixel(entries[j + lane]));
            return;
        }
        texel = row.outsideTexel;
        if (own)
            texel =
                _mm512_mask_blend_epi32(outside, row.Texels(column, own, SmallestInUse(column, own)), row.outsideTexel);
    }
    if (lanes == 0xFFFF) _mm512_storeu_si512(out + j, texel);
    else _mm512_mask_storeu_epi32(out + j, lanes, texel);
}

[[gnu::target("avx512f"), gnu::noinline]] void Avx512Row(const Frame& frame, int i, const GlobeMapEntry* entries, int N,
                                                         CColor* out) {
    const Avx512RowSteps row(frame, i);
    int j = 0;
    for (; j + 16 <= N; j += 16) Avx512Group(frame, row, entries, j, N, 0xFFFF, out);
    if (j < N) Avx512Group(frame, row, entries, j, N, (__mmask16)((1u << (N - j)) - 1), out);
}

#endif  // EARTH_X86_COMPOSE_PATHS

using RowComposer = void (*)(const Frame& frame, int i, const GlobeMapEntry* entries, int N, CColor* out);

RowComposer RowComposerOf(ComposePath path) {
#ifdef EARTH_X86_COMPOSE_PATHS
    if (path == ComposePath::Avx512) return Avx512Row;
    if (path == ComposePath::Avx2) return Avx2Row;
#endif
    (void)path;
    return PortableRow;
}

}  // namespace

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
    uint32_t darkening[kDarkeningEntries];
    const Frame frame(texture, W, N, rotationOffset, darkening);
    const RowComposer row = RowComposerOf(path);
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
