// Reading and writing a 4096 x 2048 photo-like picture: CTGA against
// stb_image, SDL2_image and stb_image_write. Every reader loads the same
// files; every figure comes from the same run.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchPicture.h"
#include "files/CTGA.h"
#include "tests/support/Files.h"

using namespace earth;

namespace {

const int kWidth = 4096;
const int kHeight = 2048;

std::string tempDir;
Picture picture;
std::vector<uint8_t> pictureRGBA;  // the picture as stb_image_write takes it

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "tga_bench: %s\n", what.c_str());
    std::exit(2);
}

// The three readers, each to 32-bit pixels in memory. Each returns the
// pixels as CColor (blue, green, red, alpha) for the correctness check; the
// timed loops use the Load functions alone.
CColor* LoadOurs(const std::string& path, int& w, int& h) { return TGA.Load(path.c_str(), w, h); }

unsigned char* LoadStb(const std::string& path, int& w, int& h) {
    int components = 0;
    unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &components, 4);
    if (!rgba) Die("stb_image cannot read " + path);
    return rgba;
}

// IMG_Load, then a conversion to ARGB8888 when the surface is not already in
// that format: that is what it takes to reach 32-bit pixels.
SDL_Surface* LoadSdlImage(const std::string& path) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) Die("SDL2_image cannot read " + path + ": " + IMG_GetError());
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!converted) Die("SDL cannot convert " + path);
    return converted;
}

// 16-bit colours: readers may widen five bits by shifting or by scaling;
// both keep the top five bits.
bool SameColor(CColor got, CColor want, bool fiveBits) {
    if (!fiveBits) return got == want;
    return (got.r >> 3) == (want.r >> 3) && (got.g >> 3) == (want.g >> 3) && (got.b >> 3) == (want.b >> 3) &&
           got.a == want.a;
}

void CheckPixels(const char* reader, const TgaKindInfo& kind, int w, int h, const std::vector<CColor>& got) {
    if (w != kWidth || h != kHeight) Die(std::string(reader) + " got a wrong size for " + kind.name);
    std::vector<CColor> want = ExpectedPixels(picture, kind.kind);
    for (size_t k = 0; k < want.size(); k++) {
        if (!SameColor(got[k], want[k], kind.kind == TgaKind::Raw16))
            Die(std::string(reader) + " decodes " + kind.name + " wrongly at pixel " + std::to_string(k));
    }
}

uint32_t* ReadRawFloor(const std::string& path, int& w, int& h);

// Before anything is timed: every reader delivers the picture of every file.
void CheckReaders(const TgaKindInfo& kind, const std::string& path) {
    int w = 0, h = 0;
    CColor* ours = LoadOurs(path, w, h);
    CheckPixels("CTGA", kind, w, h, std::vector<CColor>(ours, ours + (size_t)w * (size_t)h));
    delete[] ours;

    unsigned char* rgba = LoadStb(path, w, h);
    std::vector<CColor> stb;
    for (size_t k = 0; k < (size_t)w * (size_t)h; k++)
        stb.push_back(CColor(rgba[4 * k], rgba[4 * k + 1], rgba[4 * k + 2], rgba[4 * k + 3]));
    stbi_image_free(rgba);
    CheckPixels("stb_image", kind, w, h, stb);

    SDL_Surface* surface = LoadSdlImage(path);
    std::vector<CColor> sdl;
    for (int y = 0; y < surface->h; y++) {
        const CColor* row = reinterpret_cast<const CColor*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            (size_t)y * (size_t)surface->pitch);
        sdl.insert(sdl.end(), row, row + surface->w);
    }
    CheckPixels("SDL2_image", kind, surface->w, surface->h, sdl);
    SDL_FreeSurface(surface);
    if (kind.kind != TgaKind::Raw24 && kind.kind != TgaKind::Raw32) return;
    uint32_t* floor = ReadRawFloor(path, w, h);
    std::vector<CColor> floorPixels;
    for (size_t k = 0; k < (size_t)w * (size_t)h; k++) floorPixels.push_back(CColor(floor[k]));
    delete[] floor;
    CheckPixels("the floor", kind, w, h, floorPixels);
}

void ReadOurs(benchmark::State& state, std::string path) {
    for (auto _ : state) {
        int w = 0, h = 0;
        CColor* pixels = LoadOurs(path, w, h);
        benchmark::DoNotOptimize(pixels);
        delete[] pixels;
    }
}

void ReadStb(benchmark::State& state, std::string path) {
    for (auto _ : state) {
        int w = 0, h = 0;
        unsigned char* rgba = LoadStb(path, w, h);
        benchmark::DoNotOptimize(rgba);
        stbi_image_free(rgba);
    }
}

void ReadSdlImage(benchmark::State& state, std::string path) {
    for (auto _ : state) {
        SDL_Surface* surface = LoadSdlImage(path);
        benchmark::DoNotOptimize(surface->pixels);
        SDL_FreeSurface(surface);
    }
}

// The floor of reading a raw file of 24- or 32-bit pixels: its bytes read
// from the file a block of rows at a time into a buffer that stays in cache,
// and each output word written once, rows turned to put row 0 at the top.
// Nothing checked, nothing converted beyond the opaque alpha of 24-bit
// pixels: what any reader of the file must at least do.
uint32_t* ReadRawFloor(const std::string& path, int& w, int& h) {
    FILE* file = std::fopen(path.c_str(), "rb");
    uint8_t header[18];
    if (!file || std::fread(header, 1, sizeof header, file) != sizeof header) Die("the floor cannot read " + path);
    w = header[12] | header[13] << 8;
    h = header[14] | header[15] << 8;
    const int bytesPerPixel = header[16] / 8;
    const size_t rowBytes = (size_t)w * (size_t)bytesPerPixel;
    const int rowsPerBlock = 16;
    static std::vector<uint8_t> block;
    block.resize(rowBytes * rowsPerBlock);
    uint32_t* pixels = new uint32_t[(size_t)w * (size_t)h];  // not initialised: each word is written once
    for (int first = 0; first < h; first += rowsPerBlock) {
        const int rows = std::min(rowsPerBlock, h - first);
        if (std::fread(block.data(), 1, rowBytes * (size_t)rows, file) != rowBytes * (size_t)rows)
            Die("the floor cannot read " + path);
        for (int r = 0; r < rows; r++) {
            const uint8_t* in = block.data() + (size_t)r * rowBytes;
            uint32_t* out = pixels + (size_t)(h - 1 - (first + r)) * (size_t)w;
            if (bytesPerPixel == 4) {
                std::memcpy(out, in, rowBytes);
                continue;
            }
            int x = 0;
            for (; x + 1 < w; x++) {
                uint32_t word;
                std::memcpy(&word, in + 3 * x, sizeof word);
                out[x] = word | 0xFF000000u;
            }
            for (; x < w; x++)
                out[x] =
                    uint32_t(in[3 * x]) | uint32_t(in[3 * x + 1]) << 8 | uint32_t(in[3 * x + 2]) << 16 | 0xFF000000u;
        }
    }
    std::fclose(file);
    return pixels;
}

void ReadFloor(benchmark::State& state, std::string path) {
    for (auto _ : state) {
        int w = 0, h = 0;
        uint32_t* pixels = ReadRawFloor(path, w, h);
        benchmark::DoNotOptimize(pixels);
        delete[] pixels;
    }
}

void WriteOurs(benchmark::State& state, bool rle) {
    std::string path = tempDir + (rle ? "/ours-rle.tga" : "/ours-raw.tga");
    for (auto _ : state) TGA.Save(path.c_str(), kWidth, kHeight, picture.pixels.data(), rle);
}

void WriteStb(benchmark::State& state, bool rle) {
    std::string path = tempDir + (rle ? "/stb-rle.tga" : "/stb-raw.tga");
    stbi_write_tga_with_rle = rle ? 1 : 0;
    for (auto _ : state) {
        if (!stbi_write_tga(path.c_str(), kWidth, kHeight, 4, pictureRGBA.data())) Die("stb_image_write failed");
    }
}

// The memory that making the inputs and checking the readers took goes back
// to the system, so that no reader finds it ready for its own allocations.
void PrepareInputs() {
    tempDir = kit::MakeTempDir("earth-bench");
    picture = MakePicture(kWidth, kHeight);
    for (CColor c : picture.pixels) pictureRGBA.insert(pictureRGBA.end(), {c.r, c.g, c.b, c.a});
    for (const TgaKindInfo& kind : TgaKinds()) {
        std::string path = tempDir + "/" + kind.fileName;
        kit::WriteFile(path, EncodeTga(picture, kind.kind));
        CheckReaders(kind, path);
    }
    malloc_trim(0);
}

void RegisterAll() {
    for (const TgaKindInfo& kind : TgaKinds()) {
        std::string path = tempDir + "/" + kind.fileName;
        std::string name = std::string("Read/") + kind.name;
        benchmark::RegisterBenchmark((name + "/CTGA").c_str(), ReadOurs, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/stb_image").c_str(), ReadStb, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/SDL2_image").c_str(), ReadSdlImage, path)->Unit(benchmark::kMillisecond);
        if (kind.kind == TgaKind::Raw24 || kind.kind == TgaKind::Raw32)
            benchmark::RegisterBenchmark((name + "/floor").c_str(), ReadFloor, path)->Unit(benchmark::kMillisecond);
    }
    for (bool rle : {true, false}) {
        std::string name = std::string("Write/") + (rle ? "RLE" : "raw");
        benchmark::RegisterBenchmark((name + "/CTGA").c_str(), WriteOurs, rle)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/stb_image_write").c_str(), WriteStb, rle)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PrepareInputs();
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(tempDir);
    return 0;
}
