// libFuzzer target for CTGA::Load. Each input is written to a file of this
// process's own and loaded from there, as the program loads its texture.

#include <cstddef>
#include <cstdint>

#include "fuzz/GuardedLoad.h"

namespace {

// Where the current input lies while it is loaded.
std::string inputPath;

// Reads every pixel, so a pixel array smaller than width x height shows.
void TouchPixels(const CColor* pixels, int width, int height) {
    volatile uint32_t sum = 0;
    for (size_t k = 0; k < size_t(width) * size_t(height); ++k) sum = sum + pixels[k].Word();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath = PrepareFuzzing(".tga");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(inputPath, data, size);
    CColor* pixels = nullptr;
    int width = 0;
    int height = 0;
    if (!GuardedLoad(inputPath, pixels, width, height)) return 0;
    TouchPixels(pixels, width, height);
    delete[] pixels;
    return 0;
}
