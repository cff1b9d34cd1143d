// earth-live's renderer against the floor of its bytes, and the cost of a
// new view against a frame's:
//   Live/<size>_R<radius>_M<map width>/frame  a frame whose view is unchanged but
//       for the time and the spin (both maps, shading on)
//   .../floor  the bytes such a frame cannot do without, streamed with no
//       work: for each globe pixel its view entry and one texel of each map
//       read, every output pixel written once
//   .../view   a new view of the same size, radius and centre latitude built
// The maps are the bench picture at the map width, twice as wide as tall.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchPicture.h"
#include "globe/GlobeView.h"
#include "globe/LitGlobe.h"
#include "globe/MapLevels.h"

using namespace earth;

namespace {

struct Scene {
    Picture day;
    Picture night;
    earth::MapLevels dayLevels;
    earth::MapLevels nightLevels;
    earth::GlobeView view;
    earth::ViewGeometry geometry;
};

Scene& SceneFor(int width, int height, double radius, int mapWidth) {
    static std::vector<std::pair<std::vector<int>, Scene*>> scenes;
    std::vector<int> key{width, height, (int)radius, mapWidth};
    for (auto& entry : scenes)
        if (entry.first == key) return *entry.second;
    Scene* scene = new Scene;
    scene->day = MakePicture(mapWidth, mapWidth / 2);
    scene->night = MakePicture(mapWidth, mapWidth / 2);
    for (CColor& texel : scene->night.pixels) texel = CColor(texel.b, texel.r, texel.g, 255);
    scene->dayLevels = std::move(earth::BuildMapLevels(scene->day.pixels.data(), mapWidth, mapWidth / 2).levels);
    scene->nightLevels = std::move(earth::BuildMapLevels(scene->night.pixels.data(), mapWidth, mapWidth / 2).levels);
    scene->geometry.width = width;
    scene->geometry.height = height;
    scene->geometry.radius = radius;
    scene->geometry.centerLatitude = 15;
    scene->view = std::move(earth::BuildGlobeView(scene->geometry).view);
    scenes.push_back({key, scene});
    return *scene;
}

void Frame(benchmark::State& state, int width, int height, double radius, int mapWidth) {
    Scene& scene = SceneFor(width, height, radius, mapWidth);
    std::vector<CColor> output((size_t)width * (size_t)height);
    earth::LitFrame frame;
    frame.night = &scene.nightLevels;
    double turn = 0;
    for (auto _ : state) {
        // The sun and the centre move a little each frame, as a turning globe's do.
        turn += 0.25;
        frame.centerLongitude = -40 + turn;
        frame.sun = earth::Vector3{0.6, 0.8 * 0.99, 0.8 * 0.141};
        earth::RenderLitGlobe(scene.view, scene.dayLevels, frame, output.data());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.counters["globe_pixels"] = (double)scene.view.PixelCount();
}

void Floor(benchmark::State& state, int width, int height, double radius, int mapWidth) {
    Scene& scene = SceneFor(width, height, radius, mapWidth);
    std::vector<CColor> output((size_t)width * (size_t)height);
    const size_t count = scene.view.PixelCount();
    const uint32_t* day = reinterpret_cast<const uint32_t*>(scene.day.pixels.data());
    const uint32_t* night = reinterpret_cast<const uint32_t*>(scene.night.pixels.data());
    // One texel of each map a pixel, in the maps' own order (a map smaller
    // than the globe is read again from its start).
    const size_t texels = scene.day.pixels.size();
    for (auto _ : state) {
        size_t t = 0;
        const earth::ViewPixel* entries = scene.view.Pixels();
        uint32_t* out = reinterpret_cast<uint32_t*>(output.data());
        size_t k = 0;
        for (int y = 0; y < height; y++) {
            const earth::ViewRow& row = scene.view.Row(y);
            uint32_t* line = out + (size_t)y * (size_t)width;
            for (int x = 0; x < row.first; x++) line[x] = 0xFF000000u;
            for (int x = 0; x < row.count; x++, k++) {
                uint32_t word;
                std::memcpy(&word, &entries[k], sizeof word);
                line[row.first + x] = word ^ day[t] ^ night[t] ^ entries[k].colatitude ^ entries[k].z;
                if (++t == texels) t = 0;
            }
            for (int x = row.first + row.count; x < width; x++) line[x] = 0xFF000000u;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.counters["globe_pixels"] = (double)count;
}

void View(benchmark::State& state, int width, int height, double radius, int mapWidth) {
    Scene& scene = SceneFor(width, height, radius, mapWidth);
    for (auto _ : state) {
        earth::GlobeViewBuild build = earth::BuildGlobeView(scene.geometry);
        benchmark::DoNotOptimize(build.view.Pixels());
    }
}

struct Size {
    int width, height;
    double radius;
    int mapWidth;
};

const Size kSizes[] = {{1920, 1080, 500, 2048}, {1920, 1080, 500, 8192}, {1280, 720, 250, 2048},
                       {3840, 2160, 1000, 2048}};

void Register() {
    for (const Size& size : kSizes) {
        std::string name = "Live/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "_R" +
                           std::to_string((int)size.radius) + "_M" + std::to_string(size.mapWidth);
        benchmark::RegisterBenchmark((name + "/frame").c_str(), Frame, size.width, size.height, size.radius,
                                     size.mapWidth)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/floor").c_str(), Floor, size.width, size.height, size.radius,
                                     size.mapWidth)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/view").c_str(), View, size.width, size.height, size.radius,
                                     size.mapWidth)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
