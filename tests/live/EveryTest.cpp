// earth-live --every: the file is rewritten at each period, replaced whole,
// so that a reader looping on it never sees part of a frame; SIGTERM and
// SIGINT end it cleanly, with nothing left beside the file.
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "images/ReadImage.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

const std::string kProgram = EARTH_LIVE;

class EveryPeriod : public ::testing::TestWithParam<int> {};

TEST_P(EveryPeriod, AReaderNeverSeesAPartialFrame) {
    kit::TempDir directory;
    const std::string path = directory.File("wallpaper.tga");
    // An hour of the clock a second, so that each frame differs from the last.
    kit::Process process({kProgram, "--output", path, "--every", "1s", "--speed", "3600", "--size", "640x480",
                          "--time", "2024-06-20T20:51Z"},
                         directory.Path(), {});
    // Read it as fast as possible until three different frames have come
    // (the first and two rewrites), however slow the build.
    std::set<std::string> frames;
    int reads = 0;
    const kit::Clock::time_point end = kit::Clock::now() + kit::kPatience;
    while (frames.size() < 3 && kit::Clock::now() < end) {
        if (!std::filesystem::exists(path)) continue;
        const std::string bytes = kit::ReadFile(path);
        earth::ImageRead read = earth::ReadImageMemory(bytes.data(), bytes.size(), "wallpaper.tga");
        ASSERT_TRUE(read) << "read " << reads << ": " << read.error;
        ASSERT_EQ(read.image.width, 640);
        ASSERT_EQ(read.image.height, 480);
        frames.insert(bytes);
        reads++;
    }
    EXPECT_EQ(frames.size(), 3u) << "frames at 0, 1 and 2 seconds";
    EXPECT_GT(reads, 10) << "the reader looped on the file while it was rewritten";
    process.Signal(GetParam());
    std::optional<int> status = process.WaitUntil(kit::Clock::now() + kit::kPatience);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(kit::ExitedWith(*status, 0)) << kit::DescribeStatus(*status);
    EXPECT_EQ(process.Stderr(), "");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"earth-live.stderr", "earth-live.stdout", "wallpaper.tga"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, EveryPeriod, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             return signal.param == SIGTERM ? std::string("term") : std::string("interrupt");
                         });

}  // namespace
