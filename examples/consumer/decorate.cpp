// decorate IN OUT GLOBE: writes the first frame of the globe for the map IN
// as GLOBE, then draws a frame, a box and a diagonal on IN and saves it as OUT.
#include <cstdio>
#include <vector>

#include "canvas/Canvas.h"
#include "files/CTGA.h"
#include "globe/Globe.h"

using namespace earth;

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: decorate IN OUT GLOBE\n", stderr);
        return 2;
    }
    int width = 0;
    int height = 0;
    CColor* picture = TGA.Load(argv[1], width, height);

    // The globe as earth shows it first: a height x height frame. The map
    // releases its storage when it goes.
    GlobeMap map = BuildGlobeMap(height, width);
    std::vector<CColor> frame((size_t)height * (size_t)height);
    ComposeGlobeFrame(picture, width, map, height, 0, frame.data(), height);
    TGA.Save(argv[3], height, height, frame.data(), false);

    // A canvas draws on any pixel array: no window, no SDL.
    Canvas canvas{picture, width, height};
    canvas.DrawRect(0, 0, width - 1, height - 1, CColor(255, 255, 255, 255));
    canvas.FillRect(2, 2, 6, 5, CColor(255, 0, 0, 255));
    canvas.DrawLine(8, 1, 13, 6, CColor(255, 255, 0, 255));
    TGA.Save(argv[2], width, height, picture, false);
    delete[] picture;  // CTGA::Load's array, the one the caller releases
    return 0;
}
