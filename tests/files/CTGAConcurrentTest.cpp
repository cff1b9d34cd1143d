// Loads on several threads at once, each of its own file and kind, every
// load checked pixel for pixel. Run in the tsan configuration too, where any
// state that two loads share is reported as a data race.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"

using namespace earth;

using namespace kit;

namespace {

// Whether loading path gives exactly the image's width, height and pixels.
bool LoadsAsMade(const std::string& path, const TgaImage& image) {
    int width = 0, height = 0;
    std::unique_ptr<CColor[]> pixels(TGA.Load(path.c_str(), width, height));
    return width == image.width && height == image.height &&
           std::equal(image.pixels.begin(), image.pixels.end(), pixels.get());
}

TEST(TgaConcurrentLoads, EveryLoadGivesItsOwnPixels) {
    const std::vector<TgaKind>& kinds = EveryTgaKind();
    const int loadsPerThread = 30;
    std::vector<TgaImage> images;
    std::vector<std::unique_ptr<TempFile>> files;
    for (size_t k = 0; k < kinds.size(); ++k) {
        // Short runs and stretches: many packets, each run value read and used apart.
        images.push_back(MakeTgaImage(kinds[k], 640, 320, uint32_t(k) * 7919 + 1, 3));
        files.push_back(std::make_unique<TempFile>(std::string(kinds[k].name) + ".tga"));
        files.back()->Write(images.back().bytes);
    }
    std::vector<std::atomic<int>> wrong(kinds.size());
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (size_t k = 0; k < kinds.size(); ++k) {
        threads.emplace_back([&, k] {
            while (!go) std::this_thread::yield();
            for (int load = 0; load < loadsPerThread; ++load)
                if (!LoadsAsMade(files[k]->Path(), images[k])) ++wrong[k];
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    for (size_t k = 0; k < kinds.size(); ++k)
        EXPECT_EQ(wrong[k], 0) << kinds[k].name << ": loads with wrong pixels out of " << loadsPerThread;
}

}  // namespace
