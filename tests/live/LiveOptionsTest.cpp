// earth-live's command line: each option's values, good and bad, and what
// a bad one is (a usage error, or a failure of its own).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/live/LiveOptions.h"

using namespace earth;

namespace {

using live::LiveOptions;
using live::ParsedOptions;

// Puts a valid output first, so that a test lists only the options it is about; --every, for one,
// is refused without it. The program's own name is not part of the list.
ParsedOptions Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--output", "out.png"});
    return live::ParseLiveOptions(arguments);
}

TEST(LiveOptions, DefaultsFillNinetyPercentOfTheSmallerSide) {
    ParsedOptions parsed = Parse({});
    ASSERT_EQ(parsed.usageError, "");
    const LiveOptions& o = parsed.options;
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    // 345.6 pixels of radius make a globe 691.2 across, which is 90 percent of 768.
    EXPECT_DOUBLE_EQ(live::RadiusOf(o), 768 * 0.45);
    EXPECT_TRUE(o.shading);
    EXPECT_FALSE(o.hasTime);
    EXPECT_EQ(o.speed, 1);
    EXPECT_EQ(o.spin, 0);
}

// Mixes "--name value" with "--name=value", and includes negative numbers after an equals sign and
// after a comma.
TEST(LiveOptions, TakesEveryOptionInBothForms) {
    ParsedOptions parsed = Parse({"--every", "10m", "--map=day.jpg", "--night", "none", "--time",
                                  "2024-06-20T20:51Z", "--center=10.5,-30", "--radius", "300.25", "--size",
                                  "640x480", "--markers", "places.txt", "--no-shading", "--background",
                                  "transparent", "--speed", "0", "--spin=-15"});
    // A bad command line is reported in one of two fields, so both must be empty before the
    // options mean anything.
    ASSERT_EQ(parsed.usageError, "");
    ASSERT_EQ(parsed.failure, "");
    const LiveOptions& o = parsed.options;
    // Ten minutes, kept in seconds.
    EXPECT_EQ(o.everySeconds, 600);
    EXPECT_EQ(o.map, "day.jpg");
    // The word "none" sets a flag here instead of being taken as the name of a map file.
    EXPECT_TRUE(o.nightNone);
    EXPECT_TRUE(o.hasTime);
    EXPECT_EQ(o.time, 1718916660);  // date -u -d 2024-06-20T20:51Z +%s
    EXPECT_EQ(o.centerLatitude, 10.5);
    EXPECT_EQ(o.centerLongitude, -30);
    // A radius given outright wins over the one drawn from the size, which would be 480 * 0.45 =
    // 216. 300.25 has an exact binary form, so plain equality holds.
    EXPECT_EQ(live::RadiusOf(o), 300.25);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.markers, "places.txt");
    EXPECT_FALSE(o.shading);
    EXPECT_TRUE(o.transparent);
    // Zero is a valid speed, a stopped clock, and must not be confused with a missing value.
    EXPECT_EQ(o.speed, 0);
    EXPECT_EQ(o.spin, -15);
}

// Calls ParseLiveOptions directly, because Parse would add an --output and --fullscreen is refused
// beside one.
TEST(LiveOptions, WithoutAnOutputAskForTheWindow) {
    ParsedOptions parsed = live::ParseLiveOptions({"--fullscreen", "--size", "800x600", "--spin", "5"});
    ASSERT_EQ(parsed.usageError, "");
    ASSERT_EQ(parsed.failure, "");
    // An empty output name is what tells the caller to open the window.
    EXPECT_EQ(parsed.options.output, "");
    EXPECT_TRUE(parsed.options.fullscreen);
    EXPECT_EQ(parsed.options.width, 800);
    // No arguments at all is a valid command line: a window that is not fullscreen.
    EXPECT_FALSE(live::ParseLiveOptions({}).options.fullscreen);
    EXPECT_EQ(live::ParseLiveOptions({}).usageError, "");
}

// Each row fills just one of the two texts: usageError when the command line is malformed, failure
// when it is well formed but asks for something out of range.
struct Bad {
    const char* name;
    std::vector<std::string> arguments;
    std::string usageError;  // empty: a failure instead
    std::string failure;
};
void PrintTo(const Bad& c, std::ostream* os) { *os << c.name; }

class LiveOptionsRefused : public ::testing::TestWithParam<Bad> {};

// Compares both texts, so a right message in the wrong field fails too. The arguments go in as
// they stand, without Parse, since some rows need the output missing or bad.
TEST_P(LiveOptionsRefused, WithThisReason) {
    ParsedOptions parsed = live::ParseLiveOptions(GetParam().arguments);
    EXPECT_EQ(parsed.usageError, GetParam().usageError);
    EXPECT_EQ(parsed.failure, GetParam().failure);
}

const std::string kOut = "--output=out.tga";

// Several rows sit right at a limit: 1899-12-31T23:59Z is the last minute before the range and
// 2101-01-01T00:00Z the first after it, and 2023 has no 29 February. "nan" and "1e400" are forms
// that C's strtod accepts, as not-a-number and as infinity, so their values must be refused and
// not just their spelling. An option with nothing after it "needs a value", while an empty one, as
// in "--map=", is a bad value.
INSTANTIATE_TEST_SUITE_P(
    Table, LiveOptionsRefused,
    ::testing::Values(
        Bad{"every_without_output", {"--every", "10s"}, "--every needs --output FILE", ""},
        Bad{"fullscreen_file", {kOut, "--fullscreen"}, "--fullscreen is for the window, not --output", ""},
        Bad{"output_suffix", {"--output", "frame.jpg"}, "--output must name a .tga or .png file", ""},
        Bad{"unknown", {kOut, "--verbose"}, "unknown option --verbose", ""},
        Bad{"stray", {kOut, "map.tga"}, "unexpected argument \"map.tga\"", ""},
        Bad{"missing_value", {kOut, "--radius"}, "--radius needs a value", ""},
        Bad{"flag_value", {kOut, "--no-shading=yes"}, "--no-shading takes no value", ""},
        Bad{"every_unit", {kOut, "--every", "10"}, "bad value for --every: \"10\"", ""},
        Bad{"every_zero", {kOut, "--every", "0s"}, "bad value for --every: \"0s\"", ""},
        Bad{"every_words", {kOut, "--every", "ten minutes"}, "bad value for --every: \"ten minutes\"", ""},
        Bad{"time_shape", {kOut, "--time", "2024-06-20 20:51"}, "bad value for --time: \"2024-06-20 20:51\"", ""},
        Bad{"time_zone", {kOut, "--time", "2024-06-20T20:51+02"}, "bad value for --time: \"2024-06-20T20:51+02\"",
            ""},
        Bad{"time_no_day", {kOut, "--time", "2023-02-29T00:00Z"}, "bad value for --time: \"2023-02-29T00:00Z\"", ""},
        Bad{"time_hour", {kOut, "--time", "2024-06-20T24:00Z"}, "bad value for --time: \"2024-06-20T24:00Z\"", ""},
        Bad{"time_before", {kOut, "--time", "1899-12-31T23:59Z"}, "",
            "time out of range (1900 to 2100): 1899-12-31T23:59Z"},
        Bad{"time_after", {kOut, "--time", "2101-01-01T00:00Z"}, "",
            "time out of range (1900 to 2100): 2101-01-01T00:00Z"},
        Bad{"center_one", {kOut, "--center", "10"}, "bad value for --center: \"10\"", ""},
        Bad{"center_pole", {kOut, "--center", "90.5,0"}, "bad value for --center: \"90.5,0\"", ""},
        Bad{"center_nan", {kOut, "--center", "nan,0"}, "bad value for --center: \"nan,0\"", ""},
        Bad{"radius_zero", {kOut, "--radius", "0"}, "bad value for --radius: \"0\"", ""},
        Bad{"radius_negative", {kOut, "--radius", "-3"}, "bad value for --radius: \"-3\"", ""},
        Bad{"radius_inf", {kOut, "--radius", "1e400"}, "bad value for --radius: \"1e400\"", ""},
        Bad{"size_shape", {kOut, "--size", "640*480"}, "bad value for --size: \"640*480\"", ""},
        Bad{"size_zero", {kOut, "--size", "0x480"}, "bad value for --size: \"0x480\"", ""},
        Bad{"size_huge", {kOut, "--size", "100000x10"}, "bad value for --size: \"100000x10\"", ""},
        Bad{"background", {kOut, "--background", "white"}, "bad value for --background: \"white\"", ""},
        Bad{"speed", {kOut, "--speed", "fast"}, "bad value for --speed: \"fast\"", ""},
        Bad{"spin", {kOut, "--spin", ""}, "bad value for --spin: \"\"", ""},
        Bad{"map_empty", {kOut, "--map="}, "bad value for --map: \"\"", ""}));

// A UTC time and its seconds, worked out by another program so that the parser is not checked
// against itself. The ends of the range, -2208988800 and 4133980799, do not fit in 32 signed bits,
// hence int64_t.
struct Time {
    const char* text;
    int64_t seconds;  // from date -u -d TEXT +%s
};
void PrintTo(const Time& t, std::ostream* os) { *os << t.text; }

class UtcTimes : public ::testing::TestWithParam<Time> {};

TEST_P(UtcTimes, AreSecondsSinceTheEpoch) {
    // The first row expects 0, the very value set here, so for that row it is the returned true
    // that shows the text was accepted.
    int64_t seconds = 0;
    ASSERT_TRUE(live::ParseUtcTime(GetParam().text, seconds));
    EXPECT_EQ(seconds, GetParam().seconds);
}

// The rows try the leap year rule from both sides: 2000 has a 29 February and 1900 has none. So 1
// March 1900 comes 59 days after 1 January: -2208988800 + 59 * 86400 + 45015 (12:30:15) =
// -2203846185. Times before 1970 are negative, and the seconds may be left out, as in the first
// two rows.
INSTANTIATE_TEST_SUITE_P(Table, UtcTimes,
                         ::testing::Values(Time{"1970-01-01T00:00Z", 0}, Time{"1900-01-01T00:00Z", -2208988800},
                                           Time{"1900-03-01T12:30:15Z", -2203846185},
                                           Time{"2000-02-29T23:59:59Z", 951868799},
                                           Time{"2024-06-20T20:51:30Z", 1718916690},
                                           Time{"2100-12-31T23:59:59Z", 4133980799}));

}  // namespace
