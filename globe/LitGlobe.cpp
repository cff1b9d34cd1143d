#include "globe/LitGlobe.h"

#include <cstring>

namespace earth {
namespace {

const double kPi = 3.141592653589793;
// The light's steps between night (0) and full light (kLightSteps).
const int kLightSteps = 1024;
const uint32_t kFullWeight = 256;

// 256ths of light for each step: 256 s^2 (3 - 2 s) for s = step / kLightSteps, rounded.
struct LightTable {
    uint16_t weight[kLightSteps + 1];
};

LightTable MakeLightTable() {
    LightTable table;
    for (int k = 0; k <= kLightSteps; k++) {
        const double s = (double)k / kLightSteps;
        table.weight[k] = (uint16_t)(s * s * (3 - 2 * s) * kFullWeight + 0.5);
    }
    return table;
}

struct LevelTable {
    uint8_t level[256];
};

LevelTable MakeLevelTable(const MapLevels& levels) {
    LevelTable table;
    for (int code = 0; code < 256; code++) table.level[code] = (uint8_t)MapLevelOf(levels, code);
    return table;
}

// a + (b - a) f / 256 for each channel, f from 0 to 256, rounded; two
// channels at a time, each in a 16-bit lane.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t lanes = 0x00FF00FF;
    const uint32_t g = kFullWeight - f;
    uint32_t low = ((a & lanes) * g + (b & lanes) * f + 0x00800080) >> 8;
    uint32_t high = (((a >> 8) & lanes) * g + ((b >> 8) & lanes) * f + 0x00800080) >> 8;
    return (low & lanes) | ((high & lanes) << 8);
}

inline uint32_t WordAt(const CColor* row, int x) {
    uint32_t word;
    std::memcpy(&word, row + x, sizeof word);
    return word;
}

// A pixel's four channels in 16-bit lanes of a 64-bit word: blue, red,
// green, alpha from the lowest lane up.
inline uint64_t Spread(uint32_t word) {
    const uint32_t lanes = 0x00FF00FF;
    return (uint64_t)(word & lanes) | (uint64_t)((word >> 8) & lanes) << 32;
}

inline uint32_t Gather(uint64_t spread) {
    return (uint32_t)(spread & 0x00FF00FF) | (uint32_t)((spread >> 32) & 0x00FF00FF) << 8;
}

// Mix on spread pixels: the same rounding, the four channels at once.
inline uint64_t MixSpread(uint64_t a, uint64_t b, uint32_t f) {
    return ((a * (kFullWeight - f) + b * f + 0x0080008000800080ull) >> 8) & 0x00FF00FF00FF00FFull;
}

// The level's colour at the pixel's point, between the four nearest texel centres.
inline uint32_t Sample(const MapLevel& level, uint32_t longitude, uint32_t colatitude) {
    // Texel coordinates in 256ths, from the first texel's centre.
    const uint32_t width = (uint32_t)level.width;
    uint32_t u = (uint32_t)(((uint64_t)longitude * width) >> 24);
    u = u >= 128 ? u - 128 : u + width * 256 - 128;
    const uint32_t x0 = u >> 8;
    const uint32_t x1 = x0 + 1 == width ? 0 : x0 + 1;
    const uint32_t fx = u & 255;
    int64_t v = (int64_t)(((uint64_t)colatitude * (uint32_t)level.height) >> 24) - 128;
    uint32_t y0 = 0;
    uint32_t y1 = 0;
    uint32_t fy = 0;
    if (v > 0) {
        y0 = (uint32_t)(v >> 8);
        y1 = y0 + 1 < (uint32_t)level.height ? y0 + 1 : y0;
        fy = (uint32_t)(v & 255);
    }
    const CColor* top = level.pixels + (size_t)y0 * width;
    const CColor* bottom = level.pixels + (size_t)y1 * width;
    const uint64_t upper = MixSpread(Spread(WordAt(top, (int)x0)), Spread(WordAt(top, (int)x1)), fx);
    const uint64_t lower = MixSpread(Spread(WordAt(bottom, (int)x0)), Spread(WordAt(bottom, (int)x1)), fx);
    return Gather(MixSpread(upper, lower, fy));
}

void Fill(CColor* out, int count, CColor color) {
    for (int k = 0; k < count; k++) out[k] = color;
}

}  // namespace

int MapLevelOf(const MapLevels& levels, int footprint) {
    if (levels.Count() == 0) return 0;
    const MapLevel& base = levels.Level(0);
    // Texels per radian of the map, the larger of its two directions.
    const double across = base.width / (2 * kPi);
    const double down = base.height / kPi;
    double texels = across > down ? across : down;
    // The footprint is 2^((code - bias) / 4) radians: whole octaves by
    // halving or doubling, which is exact, and the quarters by a factor.
    const double quarters[4] = {1.0, 1.189207115002721, 1.4142135623730951, 1.681792830507429};
    int octaves = footprint - kFootprintBias;
    int quarter = ((octaves % 4) + 4) % 4;
    octaves = (octaves - quarter) / 4;
    texels *= quarters[quarter];
    for (; octaves > 0; octaves--) texels *= 2;
    for (; octaves < 0; octaves++) texels *= 0.5;
    int level = 0;
    while (texels > 1.4142135623730951 && level + 1 < levels.Count()) {
        texels *= 0.5;
        level++;
    }
    return level;
}

void RenderLitGlobe(const GlobeView& view, const MapLevels& day, const LitFrame& frame, CColor* output) {
    const ViewGeometry& geometry = view.Geometry();
    const LightTable light = MakeLightTable();
    const LevelTable dayLevels = MakeLevelTable(day);
    const LevelTable nightLevels = frame.night ? MakeLevelTable(*frame.night) : dayLevels;
    const uint32_t offset = LongitudeOffset(frame.centerLongitude);
    const Vector3 sun = ViewDirection(geometry, frame.centerLongitude, frame.sun);

    // The light step of a pixel is t = (X sx + Y sy + Z sz - sin(-6)) * scale,
    // X and Y linear in the pixel's position and Z in its stored units.
    const double scale = kLightSteps / (kSinFullLight - kSinNight);
    const double perColumn = sun.x / geometry.radius * scale;
    const double perZ = sun.z / 65536 * scale;
    const double half = geometry.width / 2.0;
    const ViewPixel* pixels = view.Pixels();
    for (int y = 0; y < geometry.height; y++) {
        const ViewRow& row = view.Row(y);
        CColor* out = output + (size_t)y * (size_t)geometry.width;
        Fill(out, row.first, frame.background);
        const double Y = -(y + 0.5 - geometry.height / 2.0) / geometry.radius;
        const double rowBase = (Y * sun.y - kSinNight) * scale + (0.5 - half) * perColumn;
        const ViewPixel* in = pixels + row.start;
        for (int k = 0; k < row.count; k++) {
            const ViewPixel& p = in[k];
            const uint32_t longitude = p.longitude + offset;
            uint32_t weight = kFullWeight;
            if (frame.shading) {
                const double t = rowBase + (row.first + k) * perColumn + p.z * perZ;
                weight = t <= 0 ? 0 : t >= kLightSteps ? kFullWeight : light.weight[(int)t];
            }
            uint32_t color;
            if (frame.night) {
                const uint32_t lit =
                    weight > 0 ? Sample(day.Level(dayLevels.level[p.footprint]), longitude, p.colatitude) : 0;
                const uint32_t dark = weight < kFullWeight ? Sample(frame.night->Level(nightLevels.level[p.footprint]),
                                                                    longitude, p.colatitude)
                                                           : 0;
                color = Mix(dark, lit, weight);
            } else {
                const uint32_t lit = Sample(day.Level(dayLevels.level[p.footprint]), longitude, p.colatitude);
                color = weight == kFullWeight ? lit : Mix(Mix(0, lit, kNightDimming), lit, weight);
            }
            out[row.first + k].SetWord(color | 0xFF000000u);
        }
        Fill(out + row.first + row.count, geometry.width - row.first - row.count, frame.background);
    }
}

}  // namespace earth
