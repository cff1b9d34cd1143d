#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "files/CTGA.h"
#include "globe/Globe.h"
#include "programs/support/GlobeTexture.h"
#include "tools/ToolOptions.h"

namespace {

const char kUsage[] = "usage: earth-frame TEXTURE FRAME OUT [--rle]\n";

[[noreturn]] void Usage() {
    fputs(kUsage, stderr);
    exit(2);
}

// A frame number: decimal digits only, within 64 bits unsigned.
bool ParseFrame(const char* text, uint64_t& frame) {
    if (*text == '\0') return false;
    frame = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        unsigned digit = (unsigned)(*p - '0');
        if (frame > (UINT64_MAX - digit) / 10) return false;
        frame = frame * 10 + digit;
    }
    return true;
}

// The rotation offset of frame number frame: the offset repeats every W frames.
int RotationOffsetOf(uint64_t frame, int W) {
    int rotationOffset = 0;
    if (W == 0) return rotationOffset;
    for (uint64_t step = frame % (uint64_t)W; step > 0; step--) {
        rotationOffset = AdvanceGlobeRotation(rotationOffset, W);
    }
    return rotationOffset;
}

}  // namespace

// earth-frame TEXTURE FRAME OUT [--rle]: writes frame number FRAME (0 is the
// first) of the globe that the viewer shows for TEXTURE, as a TGA file.
int main(int argc, char* argv[]) {
    HandleToolOptions(argc, argv, "earth-frame", kUsage);
    uint64_t frame = 0;
    bool rle = argc == 5 && strcmp(argv[4], "--rle") == 0;
    if ((argc != 4 && !rle) || !ParseFrame(argv[2], frame)) Usage();

    int W = 0;
    int N = 0;
    CColor* texture = TGA.Load(argv[1], W, N);
    CheckGlobeTexture(argv[1], W, N);
    GlobeMap map = BuildGlobeMap(N, W);
    CColor* picture = new (std::nothrow) CColor[(size_t)N * (size_t)N];
    if (!picture) {
        printf("Error in earth-frame : Out of memory\n");
        exit(1);
    }
    ComposeGlobeFrame(texture, W, map, N, RotationOffsetOf(frame, W), picture, N);
    TGA.Save(argv[3], N, N, picture, rle);

    delete[] picture;
    free(map);
    delete[] texture;
    return 0;
}
