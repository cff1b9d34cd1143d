// Images blended over the picture. Only the part of the image that lands in
// the buffer is visited: its rows and columns are found from the offsets in
// 64 bits, so an image placed anywhere costs one blend per pixel stored.
#include <algorithm>
#include <cstdint>

#include "canvas/Canvas.h"

namespace {

// One channel of the source s over the destination d with alpha a, rounded
// to nearest: a = 255 gives s and a = 0 gives d.
uint8_t Blend(unsigned s, unsigned d, unsigned a) { return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255); }

CColor Over(CColor source, CColor destination) {
    unsigned a = source.a;
    CColor out;
    out.r = Blend(source.r, destination.r, a);
    out.g = Blend(source.g, destination.g, a);
    out.b = Blend(source.b, destination.b, a);
    out.a = Blend(255, destination.a, a);
    return out;
}

}  // namespace

void Canvas::DrawImage(int x, int y, const CColor* image, int imageWidth, int imageHeight) const {
    if (!pixels || !image || imageWidth <= 0 || imageHeight <= 0) return;
    // The image's columns i and rows j that land inside: 0 <= x + i < width.
    int64_t firstColumn = std::max<int64_t>(0, -int64_t(x));
    int64_t lastColumn = std::min<int64_t>(imageWidth, int64_t(width) - x) - 1;
    int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    int64_t lastRow = std::min<int64_t>(imageHeight, int64_t(height) - y) - 1;
    for (int64_t j = firstRow; j <= lastRow; ++j) {
        int64_t sourceRow = j * imageWidth;
        int64_t destinationRow = (y + j) * width + x;
        for (int64_t i = firstColumn; i <= lastColumn; ++i) {
            CColor& destination = pixels[destinationRow + i];
            destination = Over(image[sourceRow + i], destination);
        }
    }
}
