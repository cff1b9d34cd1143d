/*
 * Turns the command line, or one name and value at a time, into checked settings. ParseLiveOptions
 * splits each argument into a name and a value, asks KindOf whether that name takes a value, and
 * passes the pair to SetLiveOption, which checks the text and stores it. The first refusal ends
 * the parse. Rules that involve two options wait until the arguments are all read, so their order
 * is free, and a direct call of SetLiveOption doesn't apply them.
 */
#include "programs/live/LiveOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

using namespace earth;

namespace earth::live {

const char kLiveUsage[] =
    "usage: earth-live [--output FILE] [OPTION]...\n"
    "Shows the Earth as the sun lights it at a moment, seen from above a point,\n"
    "in a window (drag to turn it, wheel or +/- to zoom, space, [ ], Home, f, Escape)\n"
    "or in a file.\n"
    "  --output FILE          write the frame to FILE (.tga or .png) and exit\n"
    "  --every DURATION       write it again every DURATION (30s, 10m, 1h) until stopped\n"
    "  --fullscreen           start the window full screen\n"
    "  --map FILE             the day map: TGA, PNG or JPEG (default: the bundled map)\n"
    "  --night FILE|none      the night map (default: the bundled city lights);\n"
    "                         none: the day map dimmed\n"
    "  --time TIME            UTC, 2024-06-20T20:51Z or 2024-06-20T20:51:30Z (default: now)\n"
    "  --center LAT,LON       the point the globe is seen from above (default: 0,0)\n"
    "  --radius PX            the globe's radius in pixels (default: 90% of the smaller side across)\n"
    "  --size WxH             the frame's size (default: 1024x768)\n"
    "  --markers FILE         places to mark: lines of LAT LON [LABEL]\n"
    "  --no-shading           the day map everywhere, without day and night\n"
    "  --background black|transparent   off the globe (default: black)\n"
    "  --speed X              the clock runs X times as fast (default: 1; 0 stops it)\n"
    "  --spin DEG             degrees per second the globe turns east (default: 0)\n"
    "  --help                 this text\n"
    "  --version              the program's version\n";

namespace {

// A square of this side has 268,435,456 pixels, a count that still fits a 32-bit int.
const int kLargestSide = 16384;
const double kLargestRadius = 1e6;
const double kLargestEvery = 7 * 24 * 3600;
// The dates the sun's position is known for.
const int64_t kFirstTime = -2208988800;  // 1900-01-01T00:00Z
const int64_t kLastTime = 4133980799;    // 2100-12-31T23:59:59Z

// A finite decimal number, the whole text.
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty() || text.size() > 64) return false;
    // The filter keeps out what strtod would otherwise accept: leading spaces, hexadecimal, "inf"
    // and "nan".
    for (char c : text) {
        bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) return false;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it, so an old error would refuse a good
    // number. The end pointer catches text that only starts as a number: "1e" stops after the 1.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

// Decimal digits only, within [low, high].
bool ParseCount(const std::string& text, int low, int high, int& value) {
    // Nine digits make at most 999,999,999, so the sum below can't overflow an int. Leading zeros
    // count toward the nine.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

// A whole count and one unit letter: "10m" is 10 * 60 = 600 seconds, while "1.5h" is refused. The
// count starts at 1, which leaves 0 seconds free to mean a single frame. The week's limit applies
// to the product, so "168h" passes and "169h" doesn't.
bool ParseDuration(const std::string& text, double& seconds) {
    if (text.size() < 2) return false;
    const char unit = text.back();
    const double scale = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : 0;
    int count = 0;
    if (scale == 0 || !ParseCount(text.substr(0, text.size() - 1), 1, 1000000, count)) return false;
    seconds = count * scale;
    return seconds <= kLargestEvery;
}

// Days from 1970-01-01 to the proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    year -= month <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down: year -1
    // falls in era -1, as its year 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // March counts as month 0 and February as 11, and (153 * m + 2) / 5 is the number of days
    // before month m. For 1970-01-01, m is 10: 1532 / 5 = 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. That date
    // gives 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 isn't.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

enum class OptionKind { unknown, flag, valued };

// These names must match the branches of SetLiveOption: ParseLiveOptions refuses a name that is
// missing here before SetLiveOption sees it.
OptionKind KindOf(const std::string& name) {
    static const char* const flags[] = {"no-shading", "fullscreen", "help", "version"};
    static const char* const valued[] = {"output", "every",  "map",        "night", "time", "center",
                                         "radius", "size",   "markers",    "background", "speed", "spin"};
    for (const char* flag : flags)
        if (name == flag) return OptionKind::flag;
    for (const char* option : valued)
        if (name == option) return OptionKind::valued;
    return OptionKind::unknown;
}

OptionResult Usage(const std::string& reason) { return OptionResult{reason, ""}; }

OptionResult Bad(const std::string& name, const std::string& value) {
    return Usage("bad value for --" + name + ": \"" + value + "\"");
}

}  // namespace

bool ParseUtcTime(const std::string& text, int64_t& seconds) {
    // YYYY-MM-DDTHH:MM[:SS]Z
    const size_t n = text.size();
    // The length is tested first, so the fixed positions that follow are within the text.
    if ((n != 17 && n != 20) || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[n - 1] != 'Z' || (n == 20 && text[16] != ':'))
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ParseCount(text.substr(0, 4), 0, 9999, year) || !ParseCount(text.substr(5, 2), 1, 12, month) ||
        !ParseCount(text.substr(8, 2), 1, 31, day) || !ParseCount(text.substr(11, 2), 0, 23, hour) ||
        !ParseCount(text.substr(14, 2), 0, 59, minute) ||
        (n == 20 && !ParseCount(text.substr(17, 2), 0, 59, second)))
        return false;
    // This needs the month already checked above. It refuses days such as 2023-02-29, which pass
    // the plain 1 to 31 test.
    if (day > DaysInMonth(year, month)) return false;
    // The day count is 64-bit, so the whole sum is too. 2024-06-20T20:51Z is day 19894, plus 75060
    // seconds: 1718916660.
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// Two empty strings in the result mean success. Several branches parse straight into the field, so
// after a refusal it may hold the refused value; check the result before using the options. When
// an option is repeated, the last one wins.
OptionResult SetLiveOption(LiveOptions& o, const std::string& name, const std::string& value) {
    double number = 0;
    if (name == "output") {
        if (value.empty()) return Bad(name, value);
        o.output = value;
    } else if (name == "every") {
        if (!ParseDuration(value, o.everySeconds)) return Bad(name, value);
    } else if (name == "map") {
        if (value.empty()) return Bad(name, value);
        o.map = value;
    } else if (name == "night") {
        if (value.empty()) return Bad(name, value);
        // Both fields are set each time, so a later --night FILE undoes an earlier "none".
        o.nightNone = value == "none";
        o.night = o.nightNone ? "" : value;
    } else if (name == "time") {
        if (!ParseUtcTime(value, o.time)) return Bad(name, value);
        // A well-formed time outside the range is reported as a failure, not as a usage error.
        if (o.time < kFirstTime || o.time > kLastTime)
            return OptionResult{"", "time out of range (1900 to 2100): " + value};
        o.hasTime = true;
    } else if (name == "center") {
        // The split is at the first comma; a second one would land in the longitude and fail there
        // as a number. Longitudes may be written either way round, 270 or -90.
        size_t comma = value.find(',');
        if (comma == std::string::npos || !ParseNumber(value.substr(0, comma), o.centerLatitude) ||
            !ParseNumber(value.substr(comma + 1), o.centerLongitude) || std::fabs(o.centerLatitude) > 90 ||
            std::fabs(o.centerLongitude) > 360)
            return Bad(name, value);
    } else if (name == "radius") {
        // Zero is refused because a stored radius of 0 stands for the default size.
        if (!ParseNumber(value, number) || !(number > 0) || number > kLargestRadius) return Bad(name, value);
        o.radius = number;
    } else if (name == "size") {
        size_t x = value.find('x');
        if (x == std::string::npos || !ParseCount(value.substr(0, x), 1, kLargestSide, o.width) ||
            !ParseCount(value.substr(x + 1), 1, kLargestSide, o.height))
            return Bad(name, value);
    } else if (name == "markers") {
        if (value.empty()) return Bad(name, value);
        o.markers = value;
    } else if (name == "background") {
        if (value != "black" && value != "transparent") return Bad(name, value);
        o.transparent = value == "transparent";
    } else if (name == "speed") {
        if (!ParseNumber(value, o.speed) || std::fabs(o.speed) > 1e9) return Bad(name, value);
    } else if (name == "spin") {
        if (!ParseNumber(value, o.spin) || std::fabs(o.spin) > 1e6) return Bad(name, value);
    } else if (name == "no-shading") {
        o.shading = false;
    } else if (name == "fullscreen") {
        o.fullscreen = true;
    } else if (name == "help") {
        o.help = true;
    } else if (name == "version") {
        o.version = true;
    } else {
        return Usage("unknown option --" + name);
    }
    return OptionResult{};
}

ParsedOptions ParseLiveOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    for (size_t k = 0; k < arguments.size(); k++) {
        const std::string& argument = arguments[k];
        if (argument.size() < 3 || argument.compare(0, 2, "--") != 0) {
            parsed.usageError = "unexpected argument \"" + argument + "\"";
            return parsed;
        }
        std::string name = argument.substr(2);
        std::string value;
        // Only the first equals sign splits, so "--output=a=b.png" names the file "a=b.png".
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const OptionKind kind = KindOf(name);
        if (kind == OptionKind::unknown) {
            parsed.usageError = "unknown option --" + name;
            return parsed;
        }
        if (kind == OptionKind::flag && equals != std::string::npos) {
            parsed.usageError = "--" + name + " takes no value";
            return parsed;
        }
        if (kind == OptionKind::valued && equals == std::string::npos) {
            if (k + 1 == arguments.size()) {
                parsed.usageError = "--" + name + " needs a value";
                return parsed;
            }
            // The next argument is taken whatever it starts with, which lets "--center -10,20"
            // work. The increment keeps the loop from reading it again as an option.
            value = arguments[++k];
        }
        OptionResult result = SetLiveOption(parsed.options, name, value);
        if (!result.usageError.empty() || !result.failure.empty()) {
            parsed.usageError = result.usageError;
            parsed.failure = result.failure;
            return parsed;
        }
    }
    const LiveOptions& o = parsed.options;
    // Help and version skip the checks on combinations, but a bad argument anywhere has already
    // returned its error.
    if (o.help || o.version) return parsed;
    if (o.output.empty()) {
        if (o.everySeconds > 0) parsed.usageError = "--every needs --output FILE";
    } else if (o.fullscreen) {
        parsed.usageError = "--fullscreen is for the window, not --output";
    } else if (PictureKindOf(o.output) == PictureKind::none) {
        parsed.usageError = "--output must name a .tga or .png file";
    }
    return parsed;
}

PictureKind PictureKindOf(const std::string& path) {
    // Five characters leave at least one before the ending, so a bare ".png" is no picture name.
    if (path.size() < 5) return PictureKind::none;
    std::string suffix = path.substr(path.size() - 4);
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    for (char& c : suffix) c = (char)std::tolower((unsigned char)c);
    return suffix == ".tga" ? PictureKind::tga : suffix == ".png" ? PictureKind::png : PictureKind::none;
}

double RadiusOf(const LiveOptions& options) {
    if (options.radius > 0) return options.radius;
    const int side = options.width < options.height ? options.width : options.height;
    // 0.45 of the side as radius is 90% of it across: 1024x768 gives 345.6 pixels.
    return side * 0.45;
}

}  // namespace earth::live
