// The AVX-512 path: a row sixteen pixels at a time (see GlobeComposeRow.h).
#include <cstdint>

#include "globe/GlobeComposeRow.h"

#ifdef EARTH_X86_COMPOSE_PATHS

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

namespace earth::compose {

namespace {

// Darkens blue, green and red of each lane by the factor in the same lane of
// m; alpha stays.
[[gnu::target("avx512f")]] inline __m512i Darken16(__m512i texels, __m512i m) {
    const __m512i low = _mm512_set1_epi32(0xFF);
    __m512i b = _mm512_and_si512(texels, low);
    __m512i g = _mm512_and_si512(_mm512_srli_epi32(texels, 8), low);
    __m512i r = _mm512_and_si512(_mm512_srli_epi32(texels, 16), low);
    b = _mm512_srli_epi32(_mm512_mullo_epi32(b, m), kFactorShift);
    g = _mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(g, m), kFactorShift), 8);
    r = _mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(r, m), kFactorShift), 16);
    __m512i alpha = _mm512_and_si512(texels, _mm512_set1_epi32((int)0xFF000000u));
    return _mm512_or_si512(_mm512_or_si512(alpha, r), _mm512_or_si512(g, b));
}

// The values at the indices of the lanes in use: from a window of 32
// starting at index `first` when every index in use lies in it; where the
// columns spread further, as near the limbs, from a window of 64 in two
// halves; gathered otherwise.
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
struct Avx512RowSteps : RowScalars {
    [[gnu::target("avx512f")]] Avx512RowSteps(const Frame& frame, int i)
        : RowScalars(frame, i),
          offset(_mm512_set1_epi32((int)frame.offset)),
          widthVector(_mm512_set1_epi32((int)frame.width)),
          lastPlain(_mm512_set1_epi32((int)frame.lastPlainColumn)),
          bandStart(_mm512_set1_epi32(kWidestWindow - (int)frame.lastPlainColumn)),
          rowWords(_mm512_set1_epi32((int)rowWord)),
          lastColumn(_mm512_set1_epi32((int)frame.width / 2)),
          outsideTexel(_mm512_set1_epi32((int)frame.outsideTexel)) {}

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
                firstColumn + kWidestWindow > lastPlainColumn ? firstColumn + kWidestWindow - lastPlainColumn : 0;
            texel = Darken16(texel, Fetch16(darkening, darkeningEnd, factorIndex, own, firstFactor));
        }
        return texel;
    }

    const __m512i offset;
    const __m512i widthVector;
    const __m512i lastPlain;
    const __m512i bandStart;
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
                const uint32_t* factors = row.darkening + (kWidestWindow + firstColumn - row.lastPlainColumn);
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

}  // namespace

[[gnu::target("avx512f")]] void Avx512Row(const Frame& frame, int i, const GlobeMapEntry* entries, int N, CColor* out) {
    const Avx512RowSteps row(frame, i);
    int j = 0;
    for (; j + 16 <= N; j += 16) Avx512Group(frame, row, entries, j, N, 0xFFFF, out);
    if (j < N) Avx512Group(frame, row, entries, j, N, (__mmask16)((1u << (N - j)) - 1), out);
}

}  // namespace earth::compose

#endif  // EARTH_X86_COMPOSE_PATHS
