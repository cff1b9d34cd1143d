// The globe's two hot paths against their floors: composing a frame against
// a memcpy of the same frame and against the same bytes streamed without the
// work, building the map against one asin per disc pixel. Both are first
// checked bit for bit against the straightforward per-pixel algorithm.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchPicture.h"
#include "globe/Globe.h"
#include "globe/GlobeCompose.h"
#include "tests/support/GlobeReference.h"

using namespace earth;

namespace {

// Composition: 1024 x 1024 frames on a 2048 x 1024 texture (4 MiB) and
// 2048 x 2048 frames on a 4096 x 2048 texture (16 MiB).
struct ComposeSize {
    int N;
    int W;
};
const ComposeSize kComposeSizes[] = {{1024, 2048}, {2048, 4096}};
// The map: a 2048 x 2048 window on a 4096 x 2048 texture.
const int kMapN = 2048;
const int kMapW = 4096;

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "globe_bench: %s\n", what);
    std::exit(2);
}

struct ComposeInputs {
    explicit ComposeInputs(ComposeSize size)
        : N(size.N),
          W(size.W),
          texture(MakePicture(W, N)),
          map(BuildGlobeMap(N, W)),
          frame((size_t)N * (size_t)N),
          copy((size_t)N * (size_t)N) {}
    const int N;
    const int W;
    Picture texture;
    GlobeMap map;
    std::vector<CColor> frame;
    std::vector<CColor> copy;
};

ComposeInputs& Inputs(int size) {
    static ComposeInputs small(kComposeSizes[0]);
    static ComposeInputs large(kComposeSizes[1]);
    return size == 0 ? small : large;
}

void CheckMap(int N, int W) {
    GlobeMap map = BuildGlobeMap(N, W);
    std::vector<GlobeMapEntry> want = reference::Map(N, W);
    if (std::memcmp(map, want.data(), want.size() * sizeof want[0]) != 0)
        Die("BuildGlobeMap differs from the per-pixel map");
}

// Every path this processor runs, and the path ComposeGlobeFrame chooses,
// against the per-pixel composition.
void CheckCompose(int size) {
    ComposeInputs& in = Inputs(size);
    std::vector<CColor> want(in.frame.size());
    for (int offset : {0, 1, in.W / 3, in.W / 2, in.W - 1}) {
        reference::Compose(in.texture.pixels.data(), in.W, in.map, in.N, offset, want.data(), in.N);
        ComposeGlobeFrame(in.texture.pixels.data(), in.W, in.map, in.N, offset, in.frame.data(), in.N);
        if (std::memcmp(in.frame.data(), want.data(), want.size() * sizeof want[0]) != 0)
            Die("ComposeGlobeFrame differs from the per-pixel composition");
        for (ComposePath path : kComposePaths) {
            if (!ComposePathRuns(path)) continue;
            ComposeGlobeFrameOn(path, in.texture.pixels.data(), in.W, in.map, in.N, offset, in.frame.data(), in.N);
            if (std::memcmp(in.frame.data(), want.data(), want.size() * sizeof want[0]) != 0)
                Die("a composition path differs from the per-pixel composition");
        }
    }
}

// The frames turn every iteration, as in the program.
void ComposeFrame(benchmark::State& state, int size) {
    ComposeInputs& in = Inputs(size);
    int offset = 0;
    for (auto _ : state) {
        ComposeGlobeFrame(in.texture.pixels.data(), in.W, in.map, in.N, offset, in.frame.data(), in.N);
        benchmark::ClobberMemory();
        offset = AdvanceGlobeRotation(offset, in.W);
    }
}

// One path, forced.
void ComposeFrameOnPath(benchmark::State& state, int size, ComposePath path) {
    ComposeInputs& in = Inputs(size);
    int offset = 0;
    for (auto _ : state) {
        ComposeGlobeFrameOn(path, in.texture.pixels.data(), in.W, in.map, in.N, offset, in.frame.data(), in.N);
        benchmark::ClobberMemory();
        offset = AdvanceGlobeRotation(offset, in.W);
    }
}

void ComposeFramePerPixel(benchmark::State& state, int size) {
    ComposeInputs& in = Inputs(size);
    int offset = 0;
    for (auto _ : state) {
        reference::Compose(in.texture.pixels.data(), in.W, in.map, in.N, offset, in.frame.data(), in.N);
        benchmark::ClobberMemory();
        offset = AdvanceGlobeRotation(offset, in.W);
    }
}

// The bytes a frame moves, without its work: every entry read, one texel per
// pixel read from the texture row starting at the offset (wrapping at the
// row's end; a frame's texels come from the same rows, at most as many), and
// every pixel written once, the entry and the texel combined so that neither
// read can be left out. Compiled for the widest vectors the processor has.
[[gnu::target_clones("avx512f", "avx2", "default")]] void StreamRow(const GlobeMapEntry* entries, const CColor* texels,
                                                                    size_t count, CColor* out) {
    for (size_t j = 0; j < count; j++) {
        uint32_t entry;
        std::memcpy(&entry, &entries[j], sizeof entry);
        out[j].SetWord(entry ^ texels[j].Word());
    }
}

void StreamFrame(benchmark::State& state, int size) {
    ComposeInputs& in = Inputs(size);
    const size_t N = (size_t)in.N, W = (size_t)in.W;
    size_t offset = 0;
    for (auto _ : state) {
        const size_t wrap = std::min(N, W - offset);
        for (size_t i = 0; i < N; i++) {
            const GlobeMapEntry* entries = in.map + i * N;
            const CColor* row = in.texture.pixels.data() + i * W;
            CColor* out = in.frame.data() + i * N;
            StreamRow(entries, row + offset, wrap, out);
            if (wrap < N) StreamRow(entries + wrap, row, N - wrap, out + wrap);
        }
        benchmark::ClobberMemory();
        offset = (size_t)AdvanceGlobeRotation((int)offset, in.W);
    }
}

void MemcpyFrame(benchmark::State& state, int size) {
    ComposeInputs& in = Inputs(size);
    for (auto _ : state) {
        std::memcpy(in.copy.data(), in.frame.data(), in.frame.size() * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BuildMap(benchmark::State& state) {
    for (auto _ : state) {
        GlobeMap map = BuildGlobeMap(kMapN, kMapW);
        benchmark::DoNotOptimize(map);
    }
}

// As the program builds it, once: the table's 16 MiB are pages the process
// has not touched yet, and each first touch costs a page fault.
void BuildMapOnFreshPages(benchmark::State& state) {
    for (auto _ : state) {
        GlobeMap map = BuildGlobeMap(kMapN, kMapW);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        map = GlobeMap();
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
            GlobeMapEntry e = map[(size_t)i * (size_t)N + (size_t)j];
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

static void RegisterComposition() {
    for (int size = 0; size < 2; size++) {
        std::string name =
            "Compose/N" + std::to_string(kComposeSizes[size].N) + "_W" + std::to_string(kComposeSizes[size].W) + "/";
        const benchmark::TimeUnit us = benchmark::kMicrosecond;
        benchmark::RegisterBenchmark((name + "ComposeGlobeFrame").c_str(), ComposeFrame, size)->Unit(us);
        for (ComposePath path : kComposePaths) {
            if (!ComposePathRuns(path)) continue;
            benchmark::RegisterBenchmark((name + "path-" + ComposePathName(path)).c_str(), ComposeFrameOnPath, size,
                                         path)
                ->Unit(us);
        }
        benchmark::RegisterBenchmark((name + "per-pixel").c_str(), ComposeFramePerPixel, size)->Unit(us);
        benchmark::RegisterBenchmark((name + "streams").c_str(), StreamFrame, size)->Unit(us);
        benchmark::RegisterBenchmark((name + "memcpy").c_str(), MemcpyFrame, size)->Unit(us);
    }
}

BENCHMARK(BuildMap)->Name("Map/N2048_W4096/BuildGlobeMap")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildMapOnFreshPages)->Name("Map/N2048_W4096/BuildGlobeMap-fresh-pages")->Unit(benchmark::kMillisecond);
BENCHMARK(BuildMapPerPixel)->Name("Map/N2048_W4096/per-pixel")->Unit(benchmark::kMillisecond);
BENCHMARK(AsinPerDiscPixel)->Name("Map/N2048_W4096/asin")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CheckMap(kMapN, kMapW);
    for (int size = 0; size < 2; size++) {
        CheckMap(kComposeSizes[size].N, kComposeSizes[size].W);
        CheckCompose(size);
    }
    RegisterComposition();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
