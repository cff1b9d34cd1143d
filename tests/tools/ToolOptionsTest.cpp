// The command-line conventions, run as a user runs the programs: every tool
// answers --help with its usage on standard output and status 0, --version
// with its name and the project's version and status 0, and a wrong argument
// list with its usage on standard error and status 2. earth takes no options:
// whatever its arguments, it looks for earth.tga in the current directory.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestKit.h"

using namespace earth;

namespace {

struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kConvertUsage = "usage: tga-convert IN OUT [--rle]\n";
const std::string kFrameUsage = "usage: earth-frame TEXTURE FRAME OUT [--rle]\n";
const std::string kViewUsage = "usage: tga-view FILE\n";
const std::string kVersion = EARTH_EXPECTED_VERSION;
const std::string kNoMap = "earth.tga : Error while opening file\n";

class ToolOptions : public ::testing::TestWithParam<Case> {};

TEST_P(ToolOptions, PrintsExactlyThisAndExitsWithThisStatus) {
    const Case& c = GetParam();
    kit::TempDir directory;  // empty: no earth.tga in it
    std::vector<std::string> argv{c.program};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    kit::Process process(argv, directory.Path(), {});
    std::optional<int> status = process.WaitUntil(kit::Clock::now() + kit::kPatience);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(kit::ExitedWith(*status, c.status)) << kit::DescribeStatus(*status);
    EXPECT_EQ(process.Stdout(), c.out);
    EXPECT_EQ(process.Stderr(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolOptions,
    ::testing::Values(Case{"convert_help", TGA_CONVERT, {"--help"}, kConvertUsage, "", 0},
                      Case{"convert_version", TGA_CONVERT, {"--version"}, "tga-convert " + kVersion + "\n", "", 0},
                      Case{"convert_no_arguments", TGA_CONVERT, {}, "", kConvertUsage, 2},
                      Case{"convert_unknown_option", TGA_CONVERT, {"--verbose"}, "", kConvertUsage, 2},
                      Case{"convert_too_many", TGA_CONVERT, {"a", "b", "--rle", "d"}, "", kConvertUsage, 2},
                      Case{"frame_help", EARTH_FRAME, {"--help"}, kFrameUsage, "", 0},
                      Case{"frame_version", EARTH_FRAME, {"--version"}, "earth-frame " + kVersion + "\n", "", 0},
                      Case{"frame_no_arguments", EARTH_FRAME, {}, "", kFrameUsage, 2},
                      Case{"frame_unknown_option", EARTH_FRAME, {"--verbose"}, "", kFrameUsage, 2},
                      Case{"frame_not_a_number", EARTH_FRAME, {"map.tga", "-1", "out.tga"}, "", kFrameUsage, 2},
                      Case{"view_help", TGA_VIEW, {"--help"}, kViewUsage, "", 0},
                      Case{"view_version", TGA_VIEW, {"--version"}, "tga-view " + kVersion + "\n", "", 0},
                      Case{"view_no_arguments", TGA_VIEW, {}, "", kViewUsage, 2},
                      Case{"view_two_files", TGA_VIEW, {"a.tga", "b.tga"}, "", kViewUsage, 2},
                      Case{"earth_no_arguments", EARTH, {}, kNoMap, "", 1},
                      Case{"earth_help", EARTH, {"--help"}, kNoMap, "", 1},
                      Case{"earth_version", EARTH, {"--version"}, kNoMap, "", 1},
                      Case{"earth_unknown_option", EARTH, {"--fullscreen", "map.tga"}, kNoMap, "", 1}),
    kit::CaseName());

}  // namespace
