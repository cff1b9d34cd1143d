// compose-rate N W FRAMES ROUNDS: the portable composition path alone, timed
// the same way natively and compiled to WebAssembly under node (where Google
// Benchmark is not built): FRAMES frames turning one column each, ROUNDS
// times; prints the milliseconds per frame of the fastest round (on a shared
// machine, the one least disturbed), after checking that the path gives
// ComposeGlobeFrame's frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchPicture.h"
#include "globe/Globe.h"
#include "globe/GlobeCompose.h"

using namespace earth;

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: compose-rate N W FRAMES ROUNDS\n");
        return 2;
    }
    const int N = std::atoi(argv[1]);
    const int W = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    const int rounds = std::atoi(argv[4]);
    Picture texture = MakePicture(W, N);
    GlobeMap map = BuildGlobeMap(N, W);
    std::vector<CColor> frame((size_t)N * (size_t)N);
    std::vector<CColor> chosen(frame.size());

    ComposeGlobeFrameOn(ComposePath::Portable, texture.pixels.data(), W, map, N, W / 3, frame.data(), N);
    ComposeGlobeFrame(texture.pixels.data(), W, map, N, W / 3, chosen.data(), N);
    if (std::memcmp(frame.data(), chosen.data(), frame.size() * sizeof(CColor)) != 0) {
        std::fprintf(stderr, "compose-rate: the portable path differs from ComposeGlobeFrame\n");
        return 1;
    }

    std::vector<double> perFrame;
    int offset = 0;
    for (int round = 0; round < rounds; round++) {
        auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < frames; k++) {
            ComposeGlobeFrameOn(ComposePath::Portable, texture.pixels.data(), W, map, N, offset, frame.data(), N);
            offset = AdvanceGlobeRotation(offset, W);
        }
        std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        perFrame.push_back(spent.count() / frames);
    }

    // The frame's pixels feed the output, so no frame can be left uncomposed.
    unsigned sum = 0;
    for (const CColor& pixel : frame) sum += pixel.Word();
    std::printf("%.4f %u\n", *std::min_element(perFrame.begin(), perFrame.end()), sum);
    return 0;
}
