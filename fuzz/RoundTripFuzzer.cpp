// libFuzzer target for the reader and the writer together: any file that
// CTGA::Load accepts, written back by CTGA::Save raw and run-length encoded,
// loads again to the same width, height and pixels. A refused input is a
// normal outcome; a refused or different copy is a finding (a trap).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/CTGA.h"
#include "fuzz/GuardedLoad.h"

namespace {

std::string inputPath;
std::string copyPath;

// Saves the pixels to copyPath, raw or run-length, and traps unless they load back as they were.
void CheckCopy(const CColor* pixels, int width, int height, bool rle) {
    TGA.Save(copyPath.c_str(), width, height, pixels, rle);
    CColor* copy = nullptr;
    int copyWidth = 0;
    int copyHeight = 0;
    if (!GuardedLoad(copyPath, copy, copyWidth, copyHeight)) __builtin_trap();
    if (copyWidth != width || copyHeight != height) __builtin_trap();
    if (std::memcmp(copy, pixels, size_t(width) * size_t(height) * sizeof(CColor)) != 0) __builtin_trap();
    delete[] copy;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath = PrepareFuzzing(".tga");
    copyPath = PrepareFuzzing("-copy.tga");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(inputPath, data, size);
    CColor* pixels = nullptr;
    int width = 0;
    int height = 0;
    if (!GuardedLoad(inputPath, pixels, width, height)) return 0;
    CheckCopy(pixels, width, height, false);
    CheckCopy(pixels, width, height, true);
    delete[] pixels;
    return 0;
}
