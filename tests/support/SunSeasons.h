#pragma once

// Instants whose sun is known apart from the code under test, for the
// sub-solar point's tests.
#include <cmath>
#include <ostream>
#include <string>

namespace earth::kit {

enum class Season { MarchEquinox, JuneSolstice, SeptemberEquinox, DecemberSolstice };

// When a season starts: the sun's apparent ecliptic longitude reaches 0, 90,
// 180 or 270 degrees. UTC, to the second.
struct SeasonStart {
    Season season;
    int year, month, day, hour, minute, second;
};

// "March1900" and the like, for the names of parameterised tests.
inline std::string SeasonName(const SeasonStart& start) {
    const char* names[] = {"March", "June", "September", "December"};
    return names[(int)start.season] + std::to_string(start.year);
}

// The equinoxes and solstices of fourteen years from 1900 to 2100 as
// python3-ephem 4.1.4 finds them (ephem.next_vernal_equinox and the like,
// rounded to the second).
inline const SeasonStart kSeasonStarts[] = {
    {Season::MarchEquinox, 1900, 3, 21, 1, 39, 8},       {Season::JuneSolstice, 1900, 6, 21, 21, 40, 2},
    {Season::SeptemberEquinox, 1900, 9, 23, 12, 20, 24}, {Season::DecemberSolstice, 1900, 12, 22, 6, 41, 32},
    {Season::MarchEquinox, 1913, 3, 21, 5, 18, 2},       {Season::JuneSolstice, 1913, 6, 22, 1, 9, 42},
    {Season::SeptemberEquinox, 1913, 9, 23, 15, 52, 47}, {Season::DecemberSolstice, 1913, 12, 22, 10, 34, 48},
    {Season::MarchEquinox, 1929, 3, 21, 2, 34, 54},      {Season::JuneSolstice, 1929, 6, 21, 22, 0, 49},
    {Season::SeptemberEquinox, 1929, 9, 23, 12, 52, 20}, {Season::DecemberSolstice, 1929, 12, 22, 7, 52, 37},
    {Season::MarchEquinox, 1944, 3, 20, 17, 48, 32},     {Season::JuneSolstice, 1944, 6, 21, 13, 2, 29},
    {Season::SeptemberEquinox, 1944, 9, 23, 4, 1, 34},   {Season::DecemberSolstice, 1944, 12, 21, 23, 14, 42},
    {Season::MarchEquinox, 1958, 3, 21, 3, 5, 48},       {Season::JuneSolstice, 1958, 6, 21, 21, 57, 4},
    {Season::SeptemberEquinox, 1958, 9, 23, 13, 8, 46},  {Season::DecemberSolstice, 1958, 12, 22, 8, 39, 36},
    {Season::MarchEquinox, 1969, 3, 20, 19, 8, 5},       {Season::JuneSolstice, 1969, 6, 21, 13, 55, 12},
    {Season::SeptemberEquinox, 1969, 9, 23, 5, 6, 57},   {Season::DecemberSolstice, 1969, 12, 22, 0, 43, 36},
    {Season::MarchEquinox, 1987, 3, 21, 3, 51, 55},      {Season::JuneSolstice, 1987, 6, 21, 22, 10, 55},
    {Season::SeptemberEquinox, 1987, 9, 23, 13, 45, 18}, {Season::DecemberSolstice, 1987, 12, 22, 9, 45, 47},
    {Season::MarchEquinox, 2000, 3, 20, 7, 35, 17},      {Season::JuneSolstice, 2000, 6, 21, 1, 47, 51},
    {Season::SeptemberEquinox, 2000, 9, 22, 17, 27, 35}, {Season::DecemberSolstice, 2000, 12, 21, 13, 37, 18},
    {Season::MarchEquinox, 2012, 3, 20, 5, 14, 30},      {Season::JuneSolstice, 2012, 6, 20, 23, 8, 57},
    {Season::SeptemberEquinox, 2012, 9, 22, 14, 49, 0},  {Season::DecemberSolstice, 2012, 12, 21, 11, 11, 29},
    {Season::MarchEquinox, 2024, 3, 20, 3, 6, 22},       {Season::JuneSolstice, 2024, 6, 20, 20, 51, 3},
    {Season::SeptemberEquinox, 2024, 9, 22, 12, 43, 32}, {Season::DecemberSolstice, 2024, 12, 21, 9, 20, 21},
    {Season::MarchEquinox, 2038, 3, 20, 12, 40, 22},     {Season::JuneSolstice, 2038, 6, 21, 6, 9, 13},
    {Season::SeptemberEquinox, 2038, 9, 22, 22, 1, 59},  {Season::DecemberSolstice, 2038, 12, 21, 19, 1, 51},
    {Season::MarchEquinox, 2056, 3, 19, 21, 10, 21},     {Season::JuneSolstice, 2056, 6, 20, 14, 27, 47},
    {Season::SeptemberEquinox, 2056, 9, 22, 6, 39, 3},   {Season::DecemberSolstice, 2056, 12, 21, 3, 50, 56},
    {Season::MarchEquinox, 2077, 3, 19, 23, 30, 20},     {Season::JuneSolstice, 2077, 6, 20, 16, 22, 53},
    {Season::SeptemberEquinox, 2077, 9, 22, 8, 35, 12},  {Season::DecemberSolstice, 2077, 12, 21, 5, 59, 58},
    {Season::MarchEquinox, 2100, 3, 20, 13, 2, 55},      {Season::JuneSolstice, 2100, 6, 21, 5, 31, 35},
    {Season::SeptemberEquinox, 2100, 9, 22, 21, 59, 37}, {Season::DecemberSolstice, 2100, 12, 21, 19, 49, 58},
};

// GoogleTest prints a parameter by its name.
inline void PrintTo(const SeasonStart& start, std::ostream* os) { *os << SeasonName(start); }

// a - b in degrees of longitude, brought into [-180, 180).
inline double LongitudeDifference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d >= 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

}  // namespace earth::kit
