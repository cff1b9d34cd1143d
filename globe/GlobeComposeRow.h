#pragma once

// Inside the globe library: what the composition paths share. GlobeCompose.cpp
// holds the formula, the darkening factors, the portable path and the choice
// of path; each vector path has a file of its own and composes one row at a
// time from a Frame.

#include <cstdint>

#include "globe/Globe.h"

namespace earth {

#if defined(__x86_64__) || defined(__i386__)
#define EARTH_X86_COMPOSE_PATHS 1
#endif

namespace compose {

// Blue, green and red, X, of a darkened texel are (X * m) >> kFactorShift,
// m the column's darkening factor (alpha stays); the product fits 32 bits.
const int kFactorShift = 24;

// The most texels, and factors, that a vector path loads at once.
const int kWidestWindow = 64;

// The entry as the word row << 16 | column: its four bytes read as a
// little-endian word, as the vector paths load them.
inline uint32_t EntryWord(GlobeMapEntry e) { return (uint32_t)e.row << 16 | e.column; }

// What every row of one frame shares.
struct Frame {
    // darkeningTable: room for the widest texture's factors; this texture's
    // are filled here.
    Frame(const CColor* texels, int W, int N, int rotationOffset, uint32_t* darkeningTable);

    // Any entry, by the formula as it stands.
    uint32_t Pixel(GlobeMapEntry e) const;

    const CColor* const texture;
    const CColor* const textureEnd;
    const unsigned width;
    const unsigned offset;
    const unsigned lastPlainColumn;  // W/3: the last column shown undarkened
    // The darkening factor of every column: entry kWidestWindow + k belongs
    // to column W/3 + k, for k from -kWidestWindow to W/2 - W/3 +
    // kWidestWindow. Columns up to W/3, and those past the band that no
    // entry has, get the factor that leaves a component as it is.
    const uint32_t* const darkening;
    const uint32_t* const darkeningEnd;  // past the last factor this texture has
    const uint32_t outsideTexel;         // what an entry {0, 0} shows: row 0, column offset
    unsigned stretchEnd[3];              // stretch s holds the columns stretchEnd[s - 1] ... stretchEnd[s] - 1
};

// Composes row i of the frame: the N entries of the row into out.
using RowComposer = void (*)(const Frame& frame, int i, const GlobeMapEntry* entries, int N, CColor* out);

#ifdef EARTH_X86_COMPOSE_PATHS
// What a vector path reads of the frame for one row, copied: the stores of
// its pixels could otherwise alias the frame's fields. Each path adds its
// vectors of the same values.
struct RowScalars {
    RowScalars(const Frame& frame, int i)
        : textureRow((const uint32_t*)(frame.texture + (size_t)i * frame.width)),
          textureEnd((const uint32_t*)frame.textureEnd),
          darkening(frame.darkening),
          darkeningEnd(frame.darkeningEnd),
          width(frame.width),
          textureOffset(frame.offset),
          lastPlainColumn(frame.lastPlainColumn),
          rowWord((uint32_t)i << 16) {}

    // The texel of column c in this row: offset + c, less W once past the
    // texture's end.
    uint32_t TexelIndex(uint32_t c) const {
        return c + textureOffset >= width ? c + textureOffset - width : c + textureOffset;
    }

    const uint32_t* const textureRow;
    const uint32_t* const textureEnd;
    const uint32_t* const darkening;
    const uint32_t* const darkeningEnd;
    const uint32_t width;
    const uint32_t textureOffset;
    const uint32_t lastPlainColumn;
    const uint32_t rowWord;  // the entry word of column 0 in this row
};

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
//
// Each vector function carries its instruction set as a target attribute,
// declarations included, so that the rest of the library, and any inline
// code the vector files share with it, is built for every x86 processor.
[[gnu::target("avx2")]] void Avx2Row(const Frame& frame, int i, const GlobeMapEntry* entries, int N, CColor* out);
[[gnu::target("avx512f")]] void Avx512Row(const Frame& frame, int i, const GlobeMapEntry* entries, int N, CColor* out);
#endif

}  // namespace compose

}  // namespace earth
