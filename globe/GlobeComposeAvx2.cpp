// The AVX2 path: a row eight pixels at a time (see GlobeComposeRow.h).
#include <cstdint>

#include "globe/GlobeComposeRow.h"

#ifdef EARTH_X86_COMPOSE_PATHS

#include <immintrin.h>

namespace earth::compose {

namespace {

// Darkens blue, green and red of each lane by the factor in the same lane of
// m; alpha stays.
[[gnu::target("avx2")]] inline __m256i Darken8(__m256i texels, __m256i m) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    __m256i b = _mm256_and_si256(texels, low);
    __m256i g = _mm256_and_si256(_mm256_srli_epi32(texels, 8), low);
    __m256i r = _mm256_and_si256(_mm256_srli_epi32(texels, 16), low);
    b = _mm256_srli_epi32(_mm256_mullo_epi32(b, m), kFactorShift);
    g = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(g, m), kFactorShift), 8);
    r = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(r, m), kFactorShift), 16);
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

// What the groups of one row share, and the general steps for a group.
struct Avx2RowSteps : RowScalars {
    [[gnu::target("avx2")]] Avx2RowSteps(const Frame& frame, int i)
        : RowScalars(frame, i),
          offset(_mm256_set1_epi32((int)frame.offset)),
          widthVector(_mm256_set1_epi32((int)frame.width)),
          lastTexel(_mm256_set1_epi32((int)frame.width - 1)),
          lastPlain(_mm256_set1_epi32((int)frame.lastPlainColumn)),
          bandStart(_mm256_set1_epi32(kWidestWindow - (int)frame.lastPlainColumn)),
          rowWords(_mm256_set1_epi32((int)rowWord)),
          lastColumn(_mm256_set1_epi32((int)frame.width / 2)),
          outsideTexel(_mm256_set1_epi32((int)frame.outsideTexel)) {}

    // The texels of the lanes in `own` (ownBits, the first of them
    // firstLane), whose columns are `column`, darkened where the column lies
    // in the band.
    [[gnu::target("avx2")]] __m256i Texels(__m256i column, __m256i own, unsigned ownBits, unsigned firstLane) const {
        // offset + column, less W once past the texture's end.
        __m256i index = _mm256_add_epi32(column, offset);
        index = _mm256_sub_epi32(index, _mm256_and_si256(_mm256_cmpgt_epi32(index, lastTexel), widthVector));
        __m256i texel = Fetch8(textureRow, textureEnd, index, own, ownBits, firstLane);
        __m256i dark = _mm256_and_si256(own, _mm256_cmpgt_epi32(column, lastPlain));
        if (!_mm256_testz_si256(dark, dark)) {
            // Column c's factor is entry c - W/3 + kWidestWindow of the table,
            // or entry 0 (also "unchanged") for columns further left.
            __m256i factorIndex = _mm256_max_epi32(_mm256_add_epi32(column, bandStart), _mm256_setzero_si256());
            texel = Darken8(texel, Fetch8(darkening, darkeningEnd, factorIndex, own, ownBits, firstLane));
        }
        return texel;
    }

    const __m256i offset;
    const __m256i widthVector;
    const __m256i lastTexel;
    const __m256i lastPlain;
    const __m256i bandStart;
    const __m256i rowWords;
    const __m256i lastColumn;
    const __m256i outsideTexel;
};

// One group of eight pixels starting at pixel j. Reads the frame only for
// pixels composed by the formula: the pixel stores could alias its fields,
// which `row` holds copied.
[[gnu::target("avx2"), gnu::always_inline]] inline void Avx2Group(const Frame& frame, const Avx2RowSteps& row,
                                                                   const GlobeMapEntry* entries, int j, CColor* out) {
    const __m256i fifteen = _mm256_set1_epi32(15);
    __m256i words = _mm256_loadu_si256((const __m256i*)(entries + j));
    // An entry of this row with a column up to W/2, less the row's word, is
    // its column; any other entry gives more than W/2.
    __m256i column = _mm256_sub_epi32(words, row.rowWords);
    __m256i own = _mm256_cmpeq_epi32(_mm256_min_epu32(column, row.lastColumn), column);
    unsigned ownBits = LaneBits8(own);
    if (ownBits == 0xFF) {
        // Most groups: the columns lie within 16 of the first lane's and
        // their texels within the texture row without wrapping, so one
        // window of the row holds them all, and the same window of the
        // factor table their factors.
        const uint32_t firstColumn = EntryWord(entries[j]) - row.rowWord;
        const uint32_t first = row.TexelIndex(firstColumn);
        __m256i fromFirst = _mm256_sub_epi32(column, _mm256_set1_epi32((int)firstColumn));
        if (first + 16 <= row.width &&
            LaneBits8(_mm256_cmpeq_epi32(_mm256_min_epu32(fromFirst, fifteen), fromFirst)) == 0xFF) {
            __m256i second = _mm256_cmpgt_epi32(fromFirst, _mm256_set1_epi32(7));
            const uint32_t* window = row.textureRow + first;
            __m256i texel = _mm256_blendv_epi8(
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)window), fromFirst),
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(window + 8)), fromFirst), second);
            __m256i dark = _mm256_cmpgt_epi32(column, row.lastPlain);
            if (!_mm256_testz_si256(dark, dark)) {
                // A dark lane puts the first column at most 15 left of the
                // band: the window starts inside the table.
                const uint32_t* factors = row.darkening + (kWidestWindow + firstColumn - row.lastPlainColumn);
                texel = Darken8(
                    texel, _mm256_blendv_epi8(
                               _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)factors), fromFirst),
                               _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i*)(factors + 8)), fromFirst),
                               second));
            }
            _mm256_storeu_si256((__m256i*)(out + j), texel);
            return;
        }
    }
    __m256i outside = _mm256_andnot_si256(own, _mm256_cmpeq_epi32(words, _mm256_setzero_si256()));
    unsigned outsideBits = LaneBits8(outside);
    if (outsideBits == 0xFF) {
        _mm256_storeu_si256((__m256i*)(out + j), row.outsideTexel);
        return;
    }
    if ((ownBits | outsideBits) != 0xFF) {
        for (int lane = 0; lane < 8; lane++) out[j + lane].SetWord(frame.Pixel(entries[j + lane]));
        return;
    }
    __m256i texel = row.Texels(column, own, ownBits, (unsigned)__builtin_ctz(ownBits));
    _mm256_storeu_si256((__m256i*)(out + j), _mm256_blendv_epi8(texel, row.outsideTexel, outside));
}

}  // namespace

[[gnu::target("avx2")]] void Avx2Row(const Frame& frame, int i, const GlobeMapEntry* entries, int N, CColor* out) {
    const Avx2RowSteps row(frame, i);
    int j = 0;
    for (; j + 8 <= N; j += 8) Avx2Group(frame, row, entries, j, out);
    for (; j < N; j++) out[j].SetWord(frame.Pixel(entries[j]));
}

}  // namespace earth::compose

#endif  // EARTH_X86_COMPOSE_PATHS
