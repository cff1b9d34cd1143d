// Images laid over the picture with straight (not premultiplied) alpha. Only
// the part of the image that lands in the buffer is visited: its rows and
// columns are found from the offsets in 64 bits, so an image placed anywhere
// costs one blend per pixel stored. Pixels are handled as words 0xAARRGGBB,
// so that a copy is one load and one store.
#include <algorithm>
#include <cstdint>

#include "canvas/Canvas.h"

namespace earth {

namespace {

// The source word s with alpha a, 0 < a < 255, over the opaque word d: each
// colour channel (s a + d (255 - a) + 127) / 255, the alpha 255. Red and blue
// are blended together in the two halves of one word, using that x / 255 is
// (x + 1 + (x >> 8)) >> 8 for every x below 65535: each sum is at most
// 255 * 255 + 127 = 65152, so neither half ever carries into the other.
uint32_t OverOpaque(uint32_t s, uint32_t d, uint32_t a) {
    uint32_t redBlue = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * (255 - a) + 0x7F007Fu;
    uint32_t green = (s >> 8 & 0xFFu) * a + (d >> 8 & 0xFFu) * (255 - a) + 0x7Fu;
    redBlue = (redBlue + (redBlue >> 8 & 0xFF00FFu) + 0x10001u) >> 8 & 0xFF00FFu;
    green = (green + (green >> 8) + 1) >> 8;
    return 0xFF000000u | green << 8 | redBlue;
}

// One colour channel of the source s over the destination d: the mean of the
// two weighted by ws and wd, rounded to nearest, halves up; w = ws + wd > 0.
uint32_t WeightedMean(uint32_t s, uint32_t d, uint32_t ws, uint32_t wd, uint32_t w) {
    return (2 * (ws * s + wd * d) + w) / (2 * w);
}

// The source word s with alpha a, 0 < a < 255, over the word d of any alpha
// dA: alpha (255 a + dA (255 - a) + 127) / 255 and each colour channel the
// mean of s and d weighted ws = 255 a and wd = dA (255 - a). w = ws + wd is
// 255 times the exact alpha of the result, and ws s + wd d at most 255^3, so
// nothing overflows. With dA = 255 the mean is
// (s a + d (255 - a) + 127.5) / 255, which no integer separates from
// OverOpaque's + 127 form: the two agree there.
uint32_t OverTranslucent(uint32_t s, uint32_t d, uint32_t a) {
    uint32_t dA = d >> 24;
    uint32_t ws = 255 * a, wd = dA * (255 - a), w = ws + wd;
    uint32_t alpha = (w + 127) / 255;
    uint32_t red = WeightedMean(s >> 16 & 0xFFu, d >> 16 & 0xFFu, ws, wd, w);
    uint32_t green = WeightedMean(s >> 8 & 0xFFu, d >> 8 & 0xFFu, ws, wd, w);
    uint32_t blue = WeightedMean(s & 0xFFu, d & 0xFFu, ws, wd, w);
    return alpha << 24 | red << 16 | green << 8 | blue;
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
            // A transparent source pixel leaves the destination as it is (over
            // a transparent one the colour is free, and it keeps its own); an
            // opaque one replaces it.
            uint32_t source = image[sourceRow + i].Word();
            uint32_t a = source >> 24;
            if (a == 0) continue;
            CColor& destination = pixels[destinationRow + i];
            uint32_t under = destination.Word();
            if (a == 255) destination.SetWord(source);
            else if (under >> 24 == 255) destination.SetWord(OverOpaque(source, under, a));
            else destination.SetWord(OverTranslucent(source, under, a));
        }
    }
}

}  // namespace earth
