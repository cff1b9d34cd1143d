// libFuzzer target for the reader and the writer together: any input that
// CTGA::ReadMemory accepts, written back to memory by CTGA::WriteMemory raw
// and run-length encoded, reads again to the same width, height and pixels.
// A refused input is a normal outcome; a refused or different copy is a
// finding (a trap).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/CTGA.h"

using namespace earth;

namespace {

// Writes the image raw or run-length, and traps unless it reads back as it was.
void CheckCopy(const TGARead& image, bool rle) {
    TGAWrite copy = TGA.WriteMemory("copy", image.width, image.height, image.pixels.get(), rle);
    if (!copy) __builtin_trap();
    TGARead back = TGA.ReadMemory(copy.bytes.data(), copy.bytes.size(), "copy");
    if (!back || back.width != image.width || back.height != image.height) __builtin_trap();
    size_t bytes = size_t(image.width) * size_t(image.height) * sizeof(CColor);
    if (std::memcmp(back.pixels.get(), image.pixels.get(), bytes) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TGARead image = TGA.ReadMemory(data, size, "input");
    if (!image) return 0;
    CheckCopy(image, false);
    CheckCopy(image, true);
    return 0;
}
