/*
 * Builds a chain of ever smaller copies of a map, each side halved until both are 1. A first pass
 * over the sizes totals the smaller levels' pixels for a single allocation; a second fills them,
 * each averaged from the one before. Level 0 points at the caller's own array, which must outlive
 * the levels.
 */
#include "globe/MapLevels.h"

#include <new>

namespace earth {
namespace {

// The rounded mean of four pixels, channel by channel: two channels at a
// time, each in a 16-bit lane of the sum.
CColor Mean(CColor a, CColor b, CColor c, CColor d) {
    const uint32_t lanes = 0x00FF00FF;
    // A lane's sum is at most 4 * 255 + 2 = 1022, so it never carries into its neighbour.
    uint32_t low = (a.Word() & lanes) + (b.Word() & lanes) + (c.Word() & lanes) + (d.Word() & lanes) + 0x00020002;
    uint32_t high = ((a.Word() >> 8) & lanes) + ((b.Word() >> 8) & lanes) + ((c.Word() >> 8) & lanes) +
                    ((d.Word() >> 8) & lanes) + 0x00020002;
    return CColor(((low >> 2) & lanes) | (((high >> 2) & lanes) << 8));
}

void Halve(const MapLevel& from, CColor* to, int width, int height) {
    for (int y = 0; y < height; y++) {
        const CColor* top = from.pixels + (size_t)(2 * y) * (size_t)from.width;
        const CColor* bottom = 2 * y + 1 < from.height ? top + from.width : top;
        CColor* out = to + (size_t)y * (size_t)width;
        for (int x = 0; x < width; x++) {
            // Only a width of 1 lacks the right column and counts its one column twice; a width of
            // 5 halves to 2, leaving column 4 unread.
            int right = 2 * x + 1 < from.width ? 2 * x + 1 : 2 * x;
            out[x] = Mean(top[2 * x], top[right], bottom[2 * x], bottom[right]);
        }
    }
}

int Half(int side) { return side > 1 ? side / 2 : 1; }

}  // namespace

MapLevelsBuild BuildMapLevels(const CColor* pixels, int width, int height) {
    MapLevelsBuild build;
    MapLevels& result = build.levels;
    result.levels.push_back({pixels, width, height});
    size_t total = 0;
    // A 5 x 2 map gives 2 x 1 and 1 x 1, so total is 3.
    for (int w = width, h = height; w > 1 || h > 1;) {
        w = Half(w);
        h = Half(h);
        total += (size_t)w * (size_t)h;
    }
    if (total == 0) return build;
    result.storage.reset(new (std::nothrow) CColor[total]);
    if (!result.storage) {
        build.error = "Error in BuildMapLevels : Out of memory";
        // Level 0 goes too, so a failed build holds no levels.
        result.levels.clear();
        return build;
    }
    CColor* next = result.storage.get();
    while (result.levels.back().width > 1 || result.levels.back().height > 1) {
        const MapLevel from = result.levels.back();
        MapLevel level{next, Half(from.width), Half(from.height)};
        Halve(from, next, level.width, level.height);
        result.levels.push_back(level);
        next += (size_t)level.width * (size_t)level.height;
    }
    return build;
}

}  // namespace earth
