#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/CColor.h"
#include "canvas/Outcome.h"

namespace earth {

// One level of a map: width x height pixels, row 0 at the top.
struct MapLevel {
    const CColor* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct MapLevelsBuild;

// An equirectangular map and its prefiltered levels, for sampling it on a
// globe much smaller than the map without aliasing. Level 0 is the map
// itself, borrowed: the caller keeps its pixels alive and unchanged while the
// levels are used. Level k + 1 halves level k's sides (rounding down, never
// below 1), each pixel the rounded mean of the 2 x 2 block it covers; an odd
// last column or row is left out of the next level. The levels after the
// first take a third of the map's size and belong to the object.
class MapLevels {
public:
    // No levels: Count() is 0.
    MapLevels() = default;
    // The number of levels: 0 for an empty object, else 1 or more.
    int Count() const { return (int)levels.size(); }
    // Level k, for k from 0 to Count() - 1.
    const MapLevel& Level(int k) const { return levels[(size_t)k]; }

private:
    friend MapLevelsBuild BuildMapLevels(const CColor* pixels, int width, int height);
    std::vector<MapLevel> levels;
    std::unique_ptr<CColor[]> storage;
};

// What BuildMapLevels gives: the levels, or on failure none and the line
// "Error in BuildMapLevels : Out of memory".
struct MapLevelsBuild : Outcome {
    MapLevels levels;
};

// The levels of the width x height map at pixels (both sides at least 1).
// Never prints or exits.
MapLevelsBuild BuildMapLevels(const CColor* pixels, int width, int height);

}  // namespace earth
