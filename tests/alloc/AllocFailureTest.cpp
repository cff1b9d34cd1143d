// The tools with each of their allocations failed in turn, on raw and
// run-length inputs. A failed allocation is either absorbed, the output file
// then being exactly that of an undisturbed run, or ends the process with one
// of the tool's failure lines and status 1: never an abort, a signal or
// output on standard error.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"

using namespace earth;

using namespace kit;

namespace {

struct Tool {
    const char* name;
    const char* binary;
    TgaKind input;
    bool rle;  // the output run-length encoded
};

void PrintTo(const Tool& t, std::ostream* os) { *os << t.name; }

struct Outcome {
    int status;
    std::string out;
    std::string err;
    std::string file;  // the output file, "" when there is none
};

class AllocationFailure : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override {
        if (AddressSanitizerBuild() || ThreadSanitizerBuild())
            GTEST_SKIP() << "the sanitizer's runtime must be the first library and owns the allocator, so the "
                            "failing allocator cannot be preloaded";
        TgaImage image = MakeTgaImage(GetParam().input, 48, 24, 3);
        kit::WriteFile(dir.File("in.tga"), image.bytes);
    }

    // Runs the tool once with the environment changes given, to its end.
    Outcome Run(const kit::EnvChanges& env) {
        std::remove(dir.File("out.tga").c_str());
        const Tool& tool = GetParam();
        std::vector<std::string> argv = {tool.binary, dir.File("in.tga")};
        if (std::string(tool.name).rfind("earth-frame", 0) == 0) argv.push_back("5");
        argv.push_back(dir.File("out.tga"));
        if (tool.rle) argv.push_back("--rle");
        kit::EnvChanges all = {{"LD_PRELOAD", std::string(FAIL_ALLOC_LIBRARY)}};
        all.insert(all.end(), env.begin(), env.end());
        kit::Process process(argv, dir.Path(), all);
        int status = process.WaitUntil(kit::Clock::now() + kit::kPatience).value_or(kit::kNoStatus);
        return {status, process.Stdout(), process.Stderr(), kit::ReadFile(dir.File("out.tga"))};
    }

    // The lines with which a run may end when memory runs out.
    std::set<std::string> FailureLines() const {
        std::string in = dir.File("in.tga"), out = dir.File("out.tga");
        return {in + " : Error while opening file\n", out + " : Error while opening file\n",
                "TGA " + in + " : Image too large\n", "Error in BuildGlobeMap : Out of memory\n",
                "Error in earth-frame : Out of memory\n"};
    }

    kit::TempDir dir;
};

TEST_P(AllocationFailure, EachEndsWithTheRightFileOrOneLine) {
    Outcome undisturbed = Run({{"EARTH_COUNT_ALLOCATIONS", dir.File("count")}});
    ASSERT_TRUE(kit::ExitedWith(undisturbed.status, 0)) << kit::DescribeStatus(undisturbed.status) << undisturbed.out;
    ASSERT_EQ(undisturbed.out + undisturbed.err, "");
    ASSERT_FALSE(undisturbed.file.empty());
    const int count = std::atoi(kit::ReadFile(dir.File("count")).c_str());
    ASSERT_GT(count, 0);

    const std::set<std::string> lines = FailureLines();
    int absorbed = 0;
    for (int call = 1; call <= count; ++call) {
        SCOPED_TRACE("allocation " + std::to_string(call) + " of " + std::to_string(count) + " failed");
        Outcome run = Run({{"EARTH_FAIL_ALLOCATION", std::to_string(call)}});
        EXPECT_EQ(run.err, "");
        if (kit::ExitedWith(run.status, 0)) {
            ++absorbed;
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(run.file == undisturbed.file) << "the output file differs from the undisturbed run's";
            continue;
        }
        EXPECT_TRUE(kit::ExitedWith(run.status, 1)) << kit::DescribeStatus(run.status);
        EXPECT_EQ(lines.count(run.out), 1u) << "output: " << run.out;
    }
    // Some failures (the streams' buffers) are absorbed, most are not.
    EXPECT_LT(absorbed, count);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, AllocationFailure,
    ::testing::Values(Tool{"earth-frame_raw", EARTH_FRAME, {"rgb24", 2, 24, 0, 0x00}, false},
                      Tool{"earth-frame_rle", EARTH_FRAME, {"rgb24_rle", 10, 24, 0, 0x00}, true},
                      Tool{"tga-convert_raw", TGA_CONVERT, {"rgba32", 2, 32, 0, 0x20}, true},
                      Tool{"tga-convert_rle", TGA_CONVERT, {"mapped8_entry24_rle", 9, 8, 24, 0x00}, false}),
    [](const ::testing::TestParamInfo<Tool>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

}  // namespace
