// libFuzzer target for the TGA reader: each input is read from memory by
// CTGA::ReadMemory. A refused input is a normal outcome, reported as a value.

#include <cstddef>
#include <cstdint>

#include "files/CTGA.h"

using namespace earth;

namespace {

// Reads every pixel, so a pixel array smaller than width x height shows.
void TouchPixels(const CColor* pixels, int width, int height) {
    volatile uint32_t sum = 0;
    for (size_t k = 0; k < size_t(width) * size_t(height); ++k) sum = sum + pixels[k].Word();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TGARead image = TGA.ReadMemory(data, size, "input");
    if (image) TouchPixels(image.pixels.get(), image.width, image.height);
    else if (image.pixels || image.error.empty()) __builtin_trap();
    return 0;
}
