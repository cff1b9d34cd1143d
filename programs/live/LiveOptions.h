#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace earth::live {

// What earth-live is asked to draw, from its command line (or a page's query).
struct LiveOptions {
    std::string output;          // empty: the window
    double everySeconds = 0;     // 0: one frame
    std::string map;             // empty: the bundled day map
    std::string night;           // empty: the bundled night map
    bool nightNone = false;      // --night none: the day map dimmed
    bool hasTime = false;        // false: now
    int64_t time = 0;            // seconds since 1970-01-01T00:00Z
    double centerLatitude = 0;
    double centerLongitude = 0;
    double radius = 0;           // 0: 90% of the smaller side across
    int width = 1024;
    int height = 768;
    std::string markers;         // empty: none
    bool shading = true;
    bool transparent = false;    // the background off the globe
    double speed = 1;            // seconds of the clock per real second
    double spin = 0;             // degrees per second the globe turns east
    bool fullscreen = false;     // the window starts full screen
    bool help = false;
    bool version = false;
};

// What parsing gives: the options, or the reason the arguments are a usage
// error (the program prints it, then the usage, and exits with status 2), or
// a failure that is not a usage error (status 1).
struct ParsedOptions {
    LiveOptions options;
    std::string usageError;
    std::string failure;
};

extern const char kLiveUsage[];

// The options from the arguments after the program's name: "--name VALUE"
// or "--name=VALUE".
ParsedOptions ParseLiveOptions(const std::vector<std::string>& arguments);

// One option by its name without the dashes ("radius") and its value
// (ignored for the flags), into options; the reason when the value is bad.
// Query parameters take this form.
struct OptionResult {
    std::string usageError;
    std::string failure;
};
OptionResult SetLiveOption(LiveOptions& options, const std::string& name, const std::string& value);

// A UTC time "2024-06-20T20:51Z" or "2024-06-20T20:51:30Z" as seconds since
// the epoch. False for any other text or a date that does not exist.
bool ParseUtcTime(const std::string& text, int64_t& seconds);

// The kind of picture a file name asks for, by its ending (any case).
enum class PictureKind { none, tga, png };
PictureKind PictureKindOf(const std::string& path);

// The globe's radius the options give for an output of their size.
double RadiusOf(const LiveOptions& options);

}  // namespace earth::live
