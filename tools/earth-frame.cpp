#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/CTGA.h"
#include "globe/Globe.h"
#include "programs/support/GlobeTexture.h"
#include "programs/support/Program.h"
#include "tools/ToolOptions.h"

using namespace earth;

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

// What to write: frame number frame of the globe for the texture at texture,
// to the TGA file at out, run-length encoded when rle.
struct FrameJob {
    const char* texture;
    uint64_t frame;
    const char* out;
    bool rle;
};

// Writes the job's frame. A failure prints its line and ends the process with
// status 1; a frame buffer that cannot be allocated throws std::bad_alloc.
void WriteFrame(const FrameJob& job) {
    int W = 0;
    int N = 0;
    std::unique_ptr<CColor[]> texture(TGA.Load(job.texture, W, N));
    CheckGlobeTexture(job.texture, W, N);
    GlobeMap map = BuildGlobeMap(N, W);
    std::unique_ptr<CColor[]> picture(new CColor[(size_t)N * (size_t)N]);
    ComposeGlobeFrame(texture.get(), W, map, N, RotationOffsetOf(job.frame, W), picture.get(), N);
    TGA.Save(job.out, N, N, picture.get(), job.rle);
}

}  // namespace

// earth-frame TEXTURE FRAME OUT [--rle]: writes frame number FRAME (0 is the
// first) of the globe that the viewer shows for TEXTURE, as a TGA file. A
// frame that cannot be allocated ends the run as in the programs: "Error in
// earth-frame : Out of memory", status 1.
int main(int argc, char* argv[]) {
    HandleToolOptions(argc, argv, "earth-frame", kUsage);
    uint64_t frame = 0;
    bool rle = argc == 5 && strcmp(argv[4], "--rle") == 0;
    if ((argc != 4 && !rle) || !ParseFrame(argv[2], frame)) Usage();

    FrameJob job{argv[1], frame, argv[3], rle};
    return RunProgram("earth-frame", [&job] { WriteFrame(job); });
}
