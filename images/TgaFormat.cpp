// TGA pictures through the framework's own reader (files/CTGA.h), whose
// failure lines come back unchanged and whose new[] array the picture
// adopts.

#include <utility>

#include "files/CTGA.h"
#include "images/ImageFormat.h"

namespace earth::detail {

namespace {

ImageRead Adopt(TGARead read) {
    if (!read) return Failed(std::move(read.error));
    ImageRead image;
    image.image.width = read.width;
    image.image.height = read.height;
    image.image.pixels = std::unique_ptr<CColor[], Image::Deleter>(read.pixels.release(), Image::DeleteArray);
    return image;
}

class Tga final : public ImageFormat {
public:
    // A TGA file has no signature.
    bool Claims(const uint8_t*, size_t) const override { return true; }
    ImageRead Read(const char* path) const override { return Adopt(TGA.Read(path)); }
    ImageRead ReadMemory(const uint8_t* data, size_t size, const char* name) const override {
        return Adopt(TGA.ReadMemory(data, size, name));
    }
};

}  // namespace

const ImageFormat& TgaFormat() {
    static const Tga format;
    return format;
}

}  // namespace earth::detail
