#pragma once

namespace earth {

// A direction or point in three dimensions. In Earth-fixed axes: x toward
// (0 N, 0 E), y toward (0 N, 90 E), z toward the north pole; in a view's
// axes (GlobeView.h): x east, y north, z toward the viewer.
struct Vector3 {
    double x;
    double y;
    double z;
};

}  // namespace earth
