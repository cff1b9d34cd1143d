/*
 * Loads the maps and markers, keeps a view of the globe for the current geometry, and renders
 * frames from them. Load comes first, then a successful Fit, then Draw as often as needed; a new
 * size, radius or latitude needs Fit again, while time and longitude are given to each Draw.
 */
#include "programs/live/LiveScene.h"

#include "globe/Angles.h"
#include "globe/LitGlobe.h"
#include "globe/Sun.h"
#include "images/ReadImage.h"

using namespace earth;

namespace earth::live {
namespace {

std::string ReadMap(const std::string& path, earth::Image& image, earth::MapLevels& levels) {
    earth::ImageRead read = earth::ReadImage(path.c_str());
    if (!read) return read.error;
    image = std::move(read.image);
    earth::MapLevelsBuild build = earth::BuildMapLevels(image.pixels.get(), image.width, image.height);
    if (!build) return build.error;
    levels = std::move(build.levels);
    return "";
}

}  // namespace

std::string LiveScene::Load(const LiveOptions& given, const std::string& bundledDay,
                            const std::string& bundledNight) {
    options = given;
    std::string failure = ReadMap(options.map.empty() ? bundledDay : options.map, day, dayLevels);
    // The first failure skips the remaining reads. With nightNone the night levels stay unfilled,
    // and Draw passes null in their place.
    if (failure.empty() && !options.nightNone)
        failure = ReadMap(options.night.empty() ? bundledNight : options.night, night, nightLevels);
    if (failure.empty() && !options.markers.empty()) {
        MarkersRead read = ReadMarkers(options.markers);
        failure = read.error;
        markers = std::move(read.markers);
    }
    return failure;
}

std::string LiveScene::Fit(int width, int height, double radius, double centerLatitude) {
    const earth::ViewGeometry& now = view.Geometry();
    // Exact comparison suits values passed again unchanged; any difference rebuilds the view.
    if (view.Pixels() && now.width == width && now.height == height && now.radius == radius &&
        now.centerLatitude == centerLatitude)
        return "";
    const earth::ViewGeometry geometry{width, height, radius, centerLatitude};
    // The old view is dropped before the new one is built, so a failed build doesn't leave the
    // former geometry in use.
    view = earth::GlobeView();
    earth::GlobeViewBuild build = earth::BuildGlobeView(geometry);
    if (!build) return build.error;
    view = std::move(build.view);
    return "";
}

void LiveScene::Draw(double unixSeconds, double centerLongitude, CColor* picture) const {
    earth::LitFrame frame;
    frame.centerLongitude = centerLongitude;
    frame.sun = earth::SunDirection(earth::SunAt(unixSeconds));
    frame.shading = options.shading;
    frame.night = options.nightNone ? nullptr : &nightLevels;
    frame.background = options.transparent ? CColor(0, 0, 0, 0) : CColor(0, 0, 0, 255);
    earth::RenderLitGlobe(view, dayLevels, frame, picture);
    const earth::ViewGeometry& geometry = view.Geometry();
    // Markers come after the globe, which would otherwise paint over them.
    DrawMarkers(Canvas{picture, geometry.width, geometry.height}, geometry, centerLongitude, markers);
}

double CenterLongitudeAfter(const LiveOptions& options, double elapsed) {
    // From longitude 10 with a spin of 20, two seconds give 10 - 40 = -30.
    return earth::WrapDegrees(options.centerLongitude - options.spin * elapsed);
}

}  // namespace earth::live
