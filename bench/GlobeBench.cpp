// The globe's two hot paths against their floors: composing a frame against
// a memcpy of the same frame, building the map against one asin per disc
// pixel. Both are first checked bit for bit against the straightforward
// per-pixel algorithm.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchPicture.h"
#include "globe/Globe.h"
#include "tests/globe/GlobeReference.h"

namespace {

// Composition: a 1024 x 1024 window on a 2048 x 1024 texture (4 MiB frames).
const int kComposeN = 1024;
const int kComposeW = 2048;
// The map: a 2048 x 2048 window on a 4096 x 2048 texture.
const int kMapN = 2048;
const int kMapW = 4096;

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "globe_bench: %s\n", what);
    std::exit(2);
}

struct ComposeInputs {
    Picture texture = MakePicture(kComposeW, kComposeN);
    GlobeMap map = BuildGlobeMap(kComposeN, kComposeW);
    std::vector<CColor> frame = std::vector<CColor>((size_t)kComposeN * kComposeN);
    std::vector<CColor> copy = std::vector<CColor>((size_t)kComposeN * kComposeN);
};

ComposeInputs& Inputs() {
    static ComposeInputs inputs;
    return inputs;
}

void CheckMap(int N, int W) {
    GlobeMap map = BuildGlobeMap(N, W);
    std::vector<GlobeMapEntry> want = reference::Map(N, W);
    if (std::memcmp(map, want.data(), want.size() * sizeof want[0]) != 0) Die("BuildGlobeMap differs from the per-pixel map");
    std::free(map);
}

void CheckCompose() {
    ComposeInputs& in = Inputs();
    std::vector<CColor> want(in.frame.size());
    for (int offset : {0, 1, kComposeW / 3, kComposeW - 1}) {
        ComposeGlobeFrame(in.texture.pixels.data(), kComposeW, in.map, kComposeN, offset, in.frame.data(), kComposeN);
        reference::Compose(in.texture.pixels.data(), kComposeW, in.map, kComposeN, offset, want.data(), kComposeN);
        if (std::memcmp(in.frame.data(), want.data(), want.size() * sizeof want[0]) != 0)
            Die("ComposeGlobeFrame differs from the per-pixel composition");
    }
}

void ComposeFrame(benchmark::State& state) {
    ComposeInputs& in = Inputs();
    int offset = 0;
    for (auto _ : state) {
        ComposeGlobeFrame(in.texture.pixels.data(), kComposeW, in.map, kComposeN, offset, in.frame.data(), kComposeN);
        benchmark::ClobberMemory();
        offset = AdvanceGlobeRotation(offset, kComposeW);
    }
}

void ComposeFramePerPixel(benchmark::State& state) {
    ComposeInputs& in = Inputs();
    int offset = 0;
    for (auto _ : state) {
        reference::Compose(in.texture.pixels.data(), kComposeW, in.map, kComposeN, offset, in.frame.data(), kComposeN);
        benchmark::ClobberMemory();
        offset = AdvanceGlobeRotation(offset, kComposeW);
    }
}

void MemcpyFrame(benchmark::State& state) {
    ComposeInputs& in = Inputs();
    for (auto _ : state) {
        std::memcpy(in.copy.data(), in.frame.data(), in.frame.size() * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BuildMap(benchmark::State& state) {
    for (auto _ : state) {
        GlobeMap map = BuildGlobeMap(kMapN, kMapW);
        benchmark::DoNotOptimize(map);
        std::free(map);
    }
}

// As the program builds it, once: the table's 16 MiB are pages the process
// has not touched yet, and each first touch costs a page fault.
void BuildMapOnFreshPages(benchmark::State& state) {
    for (auto _ : state) {
        GlobeMap map = BuildGlobeMap(kMapN, kMapW);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        std::free(map);
        malloc_trim(0);
        state.ResumeTiming();
    }
}

void BuildMapPerPixel(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<GlobeMapEntry> map = reference::Map(kMapN, kMapW);
        benchmark::DoNotOptimize(map.data());
    }
}

// The floor: the disc pixels of each row, found beforehand from the map, and
// one asin for each of them, of x = (j - r) / h as the map forms it (here in
// double precision throughout).
struct DiscRow {
    int first;
    int last;  // inclusive; last < first for a row without disc pixels
};

std::vector<DiscRow> DiscRows(int N, int W) {
    std::vector<GlobeMapEntry> map = reference::Map(N, W);
    std::vector<DiscRow> rows;
    for (int i = 0; i < N; i++) {
        DiscRow row{N, -1};
        for (int j = 0; j < N; j++) {
            GlobeMapEntry e = map[(size_t)i * N + j];
            bool inDisc = e.row == i && (i != 0 || j == N / 2);
            if (!inDisc) continue;
            row.first = std::min(row.first, j);
            row.last = j;
        }
        rows.push_back(row);
    }
    return rows;
}

void AsinPerDiscPixel(benchmark::State& state) {
    static const std::vector<DiscRow> rows = DiscRows(kMapN, kMapW);
    float r = (float)(kMapN * 0.5);
    int64_t pixels = 0;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kMapN; i++) {
            float h = (float)(std::cos(std::asin(((double)i - r) / r)) * r);
            for (int j = rows[(size_t)i].first; j <= rows[(size_t)i].last; j++) sum += std::asin(((double)j - r) / h);
        }
        benchmark::DoNotOptimize(sum);
        if (pixels == 0)
            for (const DiscRow& row : rows) pixels += row.last >= row.first ? row.last - row.first + 1 : 0;
    }
    state.counters["disc_pixels"] = (double)pixels;
}

}  // namespace

BENCHMARK(ComposeFrame)->Name("Compose/N1024_W2048/ComposeGlobeFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK(ComposeFramePerPixel)->Name("Compose/N1024_W2048/per-pixel")->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyFrame)->Name("Compose/N1024_W2048/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildMap)->Name("Map/N2048_W4096/BuildGlobeMap")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildMapOnFreshPages)->Name("Map/N2048_W4096/BuildGlobeMap-fresh-pages")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildMapPerPixel)->Name("Map/N2048_W4096/per-pixel")->Unit(benchmark::kMillisecond);
BENCHMARK(AsinPerDiscPixel)->Name("Map/N2048_W4096/asin")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CheckMap(kMapN, kMapW);
    CheckMap(kComposeN, kComposeW);
    CheckCompose();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
