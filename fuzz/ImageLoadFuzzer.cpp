// libFuzzer target for the image reader: each input is read from memory by
// earth::ReadImageMemory, whatever it holds (a PNG, a JPEG, else a TGA). A
// PNG input is read a second time with the CRC of every chunk made right, so
// that the fuzzer's changes reach stb's decoder instead of stopping at the
// checksum. A refused input is a normal outcome, reported as a value.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "images/ReadImage.h"
#include "tests/support/PngFiles.h"

using namespace earth;

namespace {

// Reads every pixel, so a pixel array smaller than width x height shows.
void TouchPixels(const earth::Image& image) {
    volatile uint32_t sum = 0;
    for (size_t k = 0; k < image.PixelCount(); ++k) sum = sum + image.pixels[k].Word();
}

void Read(const uint8_t* data, size_t size) {
    earth::ImageRead read = earth::ReadImageMemory(data, size, "input");
    if (read) TouchPixels(read.image);
    else if (read.image.pixels || read.error.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Read(data, size);
    const kit::Bytes signature = kit::PngSignature();
    if (size < signature.size() || std::memcmp(data, signature.data(), signature.size()) != 0) return 0;
    kit::Bytes fixed(data, data + size);
    kit::FixPngCrcs(fixed);
    Read(fixed.data(), fixed.size());
    return 0;
}
