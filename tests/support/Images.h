#pragma once

// Pictures read and written with the project's TGA reader and writer, and
// compared pixel by pixel.
#include <ostream>
#include <string>
#include <vector>

#include "canvas/CColor.h"

namespace earth {

// Shows a colour as its word 0xAARRGGBB in failure messages.
void PrintTo(const CColor& color, std::ostream* os);

}  // namespace earth

namespace earth::kit {

// A picture: width x height pixels, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<CColor> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
    CColor& At(int x, int y) { return pixels[Index(x, y)]; }
    CColor At(int x, int y) const { return pixels[Index(x, y)]; }

private:
    // The index of (x, y), which lies inside the picture.
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
};

// Reads a TGA file with the project's reader.
Image LoadTga(const std::string& path);
// Writes a TGA file with the project's writer: raw 32-bit, or run-length encoded.
void SaveTga(const std::string& path, const Image& image, bool rle = false);
// True when both colours have the same red, green and blue.
bool SameRGB(CColor a, CColor b);
// True when both pictures have the same size and the same red, green and
// blue in every pixel (a screenshot carries no alpha).
bool SameRGB(const Image& a, const Image& b);
// "N pixels differ; first at (x, y): actual RRGGBB, expected RRGGBB", or the
// two sizes when they differ, for test messages.
std::string DescribeDifference(const Image& actual, const Image& expected);
// Colour k of a row in which no two of the first 65536 are equal, alpha included.
CColor DistinctColor(int k);
// The colours DistinctColor(0) ... DistinctColor(count - 1).
std::vector<CColor> DistinctPixels(int count);

}  // namespace earth::kit
