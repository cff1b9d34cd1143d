/*
 * Moves pictures between TGA files and Image values through the project's TGA object, and compares
 * them for test messages. Both SameRGB and DescribeDifference mask off the top byte of the colour
 * word, so alpha never counts as a difference. Both check sizes before walking the pixels by one
 * shared index.
 */
#include "tests/support/Images.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "files/CTGA.h"

namespace earth {

void PrintTo(const CColor& color, std::ostream* os) {
    *os << "0x" << std::hex << std::setw(8) << std::setfill('0') << color.Word() << std::dec;
}

}  // namespace earth

namespace earth::kit {

Image LoadTga(const std::string& path) {
    Image image;
    CColor* pixels = TGA.Load(path.c_str(), image.width, image.height);
    // The loaded array belongs to this function: its width x height pixels are copied into the
    // vector before the array is freed.
    image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    delete[] pixels;
    return image;
}

void SaveTga(const std::string& path, const Image& image, bool rle) {
    TGA.Save(path.c_str(), image.width, image.height, image.pixels.data(), rle);
}

bool SameRGB(CColor a, CColor b) { return (a.Word() & 0xFFFFFF) == (b.Word() & 0xFFFFFF); }

bool SameRGB(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (!SameRGB(a.pixels[i], b.pixels[i])) return false;
    }
    return true;
}

std::string DescribeDifference(const Image& actual, const Image& expected) {
    std::ostringstream text;
    if (actual.width != expected.width || actual.height != expected.height) {
        text << "size " << actual.width << " x " << actual.height << ", expected " << expected.width << " x "
             << expected.height;
        return text.str();
    }
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        if (SameRGB(actual.pixels[i], expected.pixels[i])) continue;
        // The count is still 0 only at the first mismatch, so first keeps the earliest index in
        // row order.
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return "same RGB everywhere";
    char line[160];
    size_t width = static_cast<size_t>(actual.width);
    std::snprintf(line, sizeof line, "%zu pixels differ; first at (%zu, %zu): actual %06X, expected %06X", differing,
                  first % width, first / width, actual.pixels[first].Word() & 0xFFFFFF,
                  expected.pixels[first].Word() & 0xFFFFFF);
    return line;
}

// The first two arguments are the low and high bytes of k, which alone keep all k below 65536
// apart. For k = 258 the four arguments are 2, 1, 14 and 253, the last two wrapped to a byte.
CColor DistinctColor(int k) { return CColor(uint8_t(k), uint8_t(k >> 8), uint8_t(k * 7), uint8_t(255 - k)); }

std::vector<CColor> DistinctPixels(int count) {
    std::vector<CColor> pixels;
    for (int k = 0; k < count; ++k) pixels.push_back(DistinctColor(k));
    return pixels;
}

}  // namespace earth::kit
