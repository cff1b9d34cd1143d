// lit-globe MAP OUT.png UNIX-SECONDS LAT LON: the globe seen from above
// (LAT, LON) on a 320 x 240 picture, lit by the sun at that moment, the night
// side the day map dimmed, written as PNG: the framework's view, map levels,
// sun and pictures, with no window.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "globe/Angles.h"
#include "globe/GlobeView.h"
#include "globe/LitGlobe.h"
#include "globe/MapLevels.h"
#include "globe/Sun.h"
#include "images/ReadImage.h"
#include "images/WritePng.h"

using namespace earth;

int main(int argc, char* argv[]) {
    if (argc != 6) {
        std::fputs("usage: lit-globe MAP OUT.png UNIX-SECONDS LAT LON\n", stderr);
        return 2;
    }
    // Any TGA, PNG or JPEG map, told apart by its contents.
    earth::ImageRead map = earth::ReadImage(argv[1]);
    if (!map) {
        std::fprintf(stderr, "%s\n", map.error.c_str());
        return 1;
    }
    // The map's prefiltered levels borrow its pixels: map stays alive.
    earth::MapLevelsBuild levels = earth::BuildMapLevels(map.image.pixels.get(), map.image.width, map.image.height);

    // A view: the output's size, the globe's radius, the centre's latitude.
    earth::ViewGeometry geometry;
    geometry.width = 320;
    geometry.height = 240;
    geometry.radius = 240 * 0.45;
    geometry.centerLatitude = std::atof(argv[4]);
    earth::GlobeViewBuild view = earth::BuildGlobeView(geometry);
    if (!levels || !view) {
        std::fputs("lit-globe: out of memory\n", stderr);
        return 1;
    }

    // Each frame: the centre's longitude and the sun.
    earth::LitFrame frame;
    frame.centerLongitude = std::atof(argv[5]);
    frame.sun = earth::SunDirection(earth::SunAt(std::atof(argv[3])));
    std::vector<CColor> picture((size_t)geometry.width * (size_t)geometry.height);
    earth::RenderLitGlobe(view.view, levels.levels, frame, picture.data());

    earth::Outcome written = earth::WritePng(argv[2], geometry.width, geometry.height, picture.data());
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error.c_str());
        return 1;
    }
    return 0;
}
