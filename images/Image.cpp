/*
 * Allocates blank pictures, giving an empty one on failure, and releases pixel storage.
 */
#include "images/Image.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace earth {

Image Image::Blank(int width, int height) {
    Image image;
    if (width < 0 || height < 0) return image;
    const uint64_t count = uint64_t(width) * uint64_t(height);
    // With a 32-bit size_t, 40000 x 40000 pixels of 4 bytes would overflow the array's size.
    if (count > SIZE_MAX / sizeof(CColor)) return image;
    CColor* pixels = new (std::nothrow) CColor[size_t(count)];
    if (!pixels) return image;
    image.width = width;
    image.height = height;
    image.pixels.reset(pixels);
    return image;
}

void Image::DeleteArray(CColor* pixels) { delete[] pixels; }

void Image::Free(CColor* pixels) { std::free(pixels); }

}  // namespace earth
