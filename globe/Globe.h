#pragma once

#include <cstdint>
#include <memory>

#include "canvas/CColor.h"
#include "canvas/Outcome.h"

// The globe that earth shows: the table that tells each pixel of an N x N
// window where it looks on a texture W texels wide, the frames composed
// through it at any rotation, and the step from one frame's rotation to the
// next.
namespace earth {

// Where one window pixel looks on the texture before rotation.
struct GlobeMapEntry {
    uint16_t column;  // from the left limb, 0 ... W/2; 0 outside the disc
    uint16_t row;     // the pixel's own window row; 0 outside the disc
};

struct GlobeMapBuild;

// The N x N entries, row-major, in storage of their own that the map
// releases when it goes (or when another map is moved into it). A map is
// passed to ComposeGlobeFrame as it is: it reads as the address of its first
// entry, null for an empty map (N = 0, or a map moved from).
class GlobeMap {
public:
    // The first entry, as ComposeGlobeFrame takes the map; null for an empty map.
    operator const GlobeMapEntry*() const { return entries.get(); }

private:
    friend GlobeMapBuild TryBuildGlobeMap(int N, int W);
    struct Release {
        void operator()(GlobeMapEntry* storage) const;
    };
    std::unique_ptr<GlobeMapEntry, Release> entries;
};

// What TryBuildGlobeMap gives: the map, or, on failure, no map and the line
// BuildGlobeMap prints ("Error in BuildGlobeMap : Out of memory").
struct GlobeMapBuild : Outcome {
    GlobeMap map;
};

// Builds the lookup table for a window of side N and a texture of width W.
// Storage that cannot be obtained prints "Error in BuildGlobeMap : Out of
// memory" on standard output and exits with status 1.
GlobeMap BuildGlobeMap(int N, int W);
// The same, as a value: never prints or exits.
GlobeMapBuild TryBuildGlobeMap(int N, int W);

// Writes the N x N frame for one rotation offset (0 ... W-1) into the top-left
// square of destination, whose rows are destinationRowLength pixels long.
void ComposeGlobeFrame(const CColor* texture, int W, const GlobeMapEntry* map, int N, int rotationOffset,
                       CColor* destination, int destinationRowLength);

// The rotation offset of the next frame: one texture column further.
int AdvanceGlobeRotation(int rotationOffset, int W);

}  // namespace earth
