// tga-convert IN OUT [--rle]: loads any TGA image the reader accepts and writes
// it as a 32-bit true-colour TGA, run-length encoded with --rle.
#include <cstdio>
#include <cstring>

#include "files/CTGA.h"
#include "tools/ToolOptions.h"

namespace {

const char kUsage[] = "usage: tga-convert IN OUT [--rle]\n";

}  // namespace

int main(int argc, char** argv) {
    HandleToolOptions(argc, argv, "tga-convert", kUsage);
    bool rle = argc == 4 && std::strcmp(argv[3], "--rle") == 0;
    if (argc != 3 && !rle) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int width = 0;
    int height = 0;
    CColor* pixels = TGA.Load(argv[1], width, height);
    TGA.Save(argv[2], width, height, pixels, rle);
    delete[] pixels;
    return 0;
}
