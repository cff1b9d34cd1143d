/*
 * Turns a text list of places into markers and paints them on a canvas over the globe. A file is
 * first read whole, up to a size limit, then parsed line by line as text in memory would be.
 * Parsing stops at the first bad line: error is then set while markers still holds the lines
 * before it, so callers must look at error first.
 */
#include "programs/live/Markers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace earth;

namespace earth::live {
namespace {

const CColor kDot{255, 64, 32, 255};
const CColor kRim{0, 0, 0, 255};
const CColor kLabel{255, 255, 255, 255};
const int kDotRadius = 2;
const size_t kLongestLine = 4096;

// Carriage return counts as space, so lines ending in CR LF parse like those ending in LF.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next word of line from position at on, moving at past it.
std::string Word(const std::string& line, size_t& at) {
    while (at < line.size() && IsSpace(line[at])) at++;
    size_t start = at;
    while (at < line.size() && !IsSpace(line[at])) at++;
    return line.substr(start, at - start);
}

// Admits plain decimals only: the character check keeps out forms strtod would take, such as "1e5"
// or "nan", and the end check refuses leftovers, as in "1.2.3" or "5-".
bool Degrees(const std::string& word, double& value) {
    if (word.empty() || word.size() > 32) return false;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(value);
}

}  // namespace

MarkersRead ParseMarkers(const std::string& text, const std::string& name) {
    MarkersRead read;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Without a final newline end is the text's size, so start passes it and the loop ends.
        start = end + 1;
        lineNumber++;
        const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
        size_t at = 0;
        while (at < line.size() && IsSpace(line[at])) at++;
        // Skipped before the checks below, so a comment may be longer than kLongestLine.
        if (at == line.size() || line[at] == '#') continue;
        if (line.size() > kLongestLine) {
            read.error = where + "line too long";
            return read;
        }
        // A NUL would cut the label short where it is drawn through c_str().
        if (line.find('\0') != std::string::npos) {
            read.error = where + "not text";
            return read;
        }
        Marker marker;
        const std::string latitude = Word(line, at);
        const std::string longitude = Word(line, at);
        if (!Degrees(latitude, marker.latitude)) {
            read.error = where + "expected a latitude in degrees, not \"" + latitude + "\"";
            return read;
        }
        if (longitude.empty() || !Degrees(longitude, marker.longitude)) {
            read.error = where + "expected a longitude in degrees after the latitude";
            return read;
        }
        if (std::fabs(marker.latitude) > 90) {
            read.error = where + "latitude out of range (-90 to 90): " + latitude;
            return read;
        }
        if (std::fabs(marker.longitude) > 180) {
            read.error = where + "longitude out of range (-180 to 180): " + longitude;
            return read;
        }
        while (at < line.size() && IsSpace(line[at])) at++;
        // Trims the end only: "10 20  New York " gives the label "New York", its inner space kept.
        size_t last = line.size();
        while (last > at && IsSpace(line[last - 1])) last--;
        marker.label = line.substr(at, last - at);
        read.markers.push_back(marker);
    }
    return read;
}

MarkersRead ReadMarkers(const std::string& path) {
    MarkersRead read;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        read.error = path + ": " + std::strerror(errno);
        return read;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        // Checked after each chunk, so a huge file is given up early: exactly 16 MiB passes, one
        // byte more fails.
        if (text.size() > (size_t(16) << 20)) {
            std::fclose(file);
            read.error = path + ": larger than 16 MiB";
            return read;
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and needs the file
    // still open.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        read.error = path + ": read error";
        return read;
    }
    return ParseMarkers(text, path);
}

void DrawMarkers(const Canvas& canvas, const earth::ViewGeometry& geometry, double centerLongitude,
                 const std::vector<Marker>& markers) {
    for (const Marker& marker : markers) {
        const earth::ViewPoint point = earth::ProjectPoint(geometry, centerLongitude, marker.latitude, marker.longitude);
        if (!point.visible) continue;
        // The pixel the point falls in; far outside the output nothing is drawn.
        if (!(point.x > -1e6 && point.x < 1e6 && point.y > -1e6 && point.y < 1e6)) continue;
        // floor, not a bare cast, which would put -0.5 in pixel 0 instead of -1.
        const int x = (int)std::floor(point.x);
        const int y = (int)std::floor(point.y);
        // The larger disc goes first, so its outer pixel stays visible as a rim around the dot.
        canvas.FillCircle(x, y, kDotRadius + 1, kRim);
        canvas.FillCircle(x, y, kDotRadius, kDot);
        if (marker.label.empty()) continue;
        // The same text one pixel right and down, drawn first, shades the label.
        canvas.DrawText(x + kDotRadius + 4, y - 3, marker.label.c_str(), kRim);
        canvas.DrawText(x + kDotRadius + 3, y - 4, marker.label.c_str(), kLabel);
    }
}

}  // namespace earth::live
