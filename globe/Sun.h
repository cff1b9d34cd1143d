#pragma once

#include <cstdint>

#include "globe/Vector3.h"

// Where the sun stands overhead at a moment, for lighting the globe by the
// real sun:
//
//     earth::SubsolarPoint point = earth::SunAt((double)earth::UnixSeconds(2024, 6, 20, 20, 51, 0));
//     earth::Vector3 toSun = earth::SunDirection(point);  // point.latitude is about 23.44
//
// The point is the sun's apparent place (nutation and aberration included)
// seen from the Earth's centre, from abridged series: over 1900-2100 it stays
// within 0.001 degrees of the same place from the full VSOP87 series. The
// UTC instant stands for both UT1, which sets the Earth's turn (they differ
// by under 0.9 s, 0.004 degrees of longitude), and Terrestrial Time, which
// sets the sun's motion (ahead by about a minute today, perhaps four by 2100:
// 0.003 degrees along the sun's path). Every result is computed with IEEE
// basic operations in a fixed order and the correctly rounded ExactCos and
// ExactAsin, so it has the same bits on every platform. No call keeps state;
// all are safe from any thread.
namespace earth {

// Where the sun stands overhead: degrees, north and east positive, longitude
// in [-180, 180).
struct SubsolarPoint {
    double latitude;
    double longitude;
};


// The sub-solar point at a UTC instant given as seconds since
// 1970-01-01T00:00:00Z (fractions allowed, leap seconds not counted). Any
// finite time gives a point; the accuracy above holds for 1900-2100 and
// falls slowly further away. A time that is not finite gives NaN.
SubsolarPoint SunAt(double unixSeconds);

// Seconds since the epoch of a proleptic Gregorian UTC date and time, with no
// leap seconds. Fields outside their usual ranges carry over: month 13 is
// January of the next year, day 0 the last day of the month before, second
// 60 the next minute's first. Never fails for years that fit in an int.
int64_t UnixSeconds(int year, int month, int day, int hour, int minute, int second);

// The unit vector toward the sun from the Earth's centre: toward the point
// itself, (cos lat cos lon, cos lat sin lon, sin lat).
Vector3 SunDirection(SubsolarPoint point);

}  // namespace earth
