// tga-convert IN OUT [--rle]: loads any TGA image the reader accepts and writes
// it as a 32-bit true-colour TGA, run-length encoded with --rle. Memory that
// cannot be had ends the run as in the programs (RunProgram).
#include <cstdio>
#include <cstring>

#include "files/CTGA.h"
#include "programs/support/Program.h"
#include "tools/ToolOptions.h"

using namespace earth;

namespace {

const char kUsage[] = "usage: tga-convert IN OUT [--rle]\n";

// Writes the image at in as a 32-bit true-colour TGA at out. A failure prints
// its line and ends the process with status 1.
void Convert(const char* in, const char* out, bool rle) {
    int width = 0;
    int height = 0;
    CColor* pixels = TGA.Load(in, width, height);
    TGA.Save(out, width, height, pixels, rle);
    delete[] pixels;
}

}  // namespace

int main(int argc, char** argv) {
    HandleToolOptions(argc, argv, "tga-convert", kUsage);
    bool rle = argc == 4 && std::strcmp(argv[3], "--rle") == 0;
    if (argc != 3 && !rle) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return RunProgram("tga-convert", [argv, rle] { Convert(argv[1], argv[2], rle); });
}
