#pragma once

#include <string>
#include <vector>

#include "canvas/CColor.h"
#include "globe/GlobeView.h"
#include "globe/MapLevels.h"
#include "images/Image.h"
#include "programs/live/LiveOptions.h"
#include "programs/live/Markers.h"

namespace earth::live {

// What earth-live draws: the maps, their levels, the view and the markers,
// loaded once; a frame for any moment and turn.
class LiveScene {
public:
    // Reads the maps (the bundled ones where the options name none) and the
    // markers. Returns the failure line, empty on success.
    std::string Load(const LiveOptions& options, const std::string& bundledDay, const std::string& bundledNight);
    // The view for an output of width x height with a globe of radius
    // pixels seen from above centerLatitude, built again only when one of
    // them changed. Returns the failure line, empty on success.
    std::string Fit(int width, int height, double radius, double centerLatitude);
    // Draws the frame at the UTC instant (seconds since the epoch) with the
    // centre at centerLongitude into picture, the fitted size's pixels.
    void Draw(double unixSeconds, double centerLongitude, CColor* picture) const;

    const earth::ViewGeometry& Geometry() const { return view.Geometry(); }

private:
    LiveOptions options;
    earth::Image day;
    earth::Image night;
    earth::MapLevels dayLevels;
    earth::MapLevels nightLevels;
    earth::GlobeView view;
    std::vector<Marker> markers;
};

// The centre longitude of the options' view after elapsed seconds of spin:
// the globe turning east brings the west into view.
double CenterLongitudeAfter(const LiveOptions& options, double elapsed);

}  // namespace earth::live
