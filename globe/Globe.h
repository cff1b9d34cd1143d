#pragma once

#include <cstdint>

#include "canvas/CColor.h"

// Where one window pixel looks on the texture before rotation.
struct GlobeMapEntry {
    uint16_t column;  // from the left limb, 0 ... W/2; 0 outside the disc
    uint16_t row;     // the pixel's own window row; 0 outside the disc
};

// N x N entries, row-major, from the C allocator; the caller frees it.
typedef GlobeMapEntry* GlobeMap;

// Builds the lookup table for a window of side N and a texture of width W.
GlobeMap BuildGlobeMap(int N, int W);

// Writes the N x N frame for one rotation offset (0 ... W-1) into the top-left
// square of destination, whose rows are destinationRowLength pixels long.
void ComposeGlobeFrame(const CColor* texture, int W, const GlobeMapEntry* map, int N, int rotationOffset,
                       CColor* destination, int destinationRowLength);

// The rotation offset of the next frame: one texture column further.
int AdvanceGlobeRotation(int rotationOffset, int W);
