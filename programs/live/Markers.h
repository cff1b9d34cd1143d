#pragma once

#include <string>
#include <vector>

#include "canvas/Canvas.h"
#include "globe/GlobeView.h"

namespace earth::live {

// A place to mark: degrees, north and east positive, and its label (maybe empty).
struct Marker {
    double latitude;
    double longitude;
    std::string label;
};

struct MarkersRead {
    std::vector<Marker> markers;
    std::string error;  // "FILE:LINE: reason", or the file's own failure; empty on success
};

// The markers of text: one "LAT LON [LABEL]" a line; blank lines and lines
// whose first character other than a space is '#' are skipped. name stands
// for the text in the failure line.
MarkersRead ParseMarkers(const std::string& text, const std::string& name);
// The same from the file at path.
MarkersRead ReadMarkers(const std::string& path);

// Draws each marker on the visible half of the view turned to
// centerLongitude: a dot centred on the pixel its point falls in, its label
// to the right in the built-in font.
void DrawMarkers(const Canvas& canvas, const earth::ViewGeometry& geometry, double centerLongitude,
                 const std::vector<Marker>& markers);

}  // namespace earth::live
