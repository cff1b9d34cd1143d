#pragma once

#include <cstddef>
#include <memory>

#include "canvas/CColor.h"

namespace earth {

// A picture that owns its pixels: width x height CColor values (memory
// order blue, green, red, alpha), row 0 at the top, each row right after the
// one above it.
//
//     earth::ImageRead read = earth::ReadImage("earth-day.jpg");
//     if (!read) return ShowError(read.error);
//     CColor* top = read.image.Row(0);
//
// The storage comes with the deleter that fits where it came from: delete[]
// for arrays made with new[] (Blank, the TGA reader's), free() for the PNG
// and JPEG decoder's malloc() block. A reader hands its block over as it is,
// so no pixel is copied on the way in. The picture is moved, never copied.
struct Image {
    // Releases the storage of pixels.
    using Deleter = void (*)(CColor*);

    int width = 0;
    int height = 0;
    std::unique_ptr<CColor[], Deleter> pixels{nullptr, DeleteArray};

    // The first pixel of row y (0 at the top); y lies inside the picture.
    CColor* Row(int y) const { return pixels.get() + size_t(y) * size_t(width); }
    // The pixel at column x of row y, which lie inside the picture.
    CColor& At(int x, int y) const { return Row(y)[x]; }
    // width * height.
    size_t PixelCount() const { return size_t(width) * size_t(height); }

    // A width x height picture of opaque black, in storage made with new[].
    // A negative side, a size that does not fit in memory or a failed
    // allocation gives an empty picture instead (0 x 0, pixels null); never
    // throws.
    static Image Blank(int width, int height);

    // The deleters: delete[] for storage made with new[], free() for storage
    // made with malloc().
    static void DeleteArray(CColor* pixels);
    static void Free(CColor* pixels);
};

}  // namespace earth
