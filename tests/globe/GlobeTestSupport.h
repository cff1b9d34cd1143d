#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>

#include "globe/Globe.h"

// A built map that frees itself.
class BuiltMap {
public:
    BuiltMap(int side, int W) : N(side), entries(BuildGlobeMap(side, W), &free) {}

    GlobeMapEntry At(int i, int j) const { return entries.get()[(size_t)i * (size_t)N + (size_t)j]; }
    const GlobeMapEntry* Data() const { return entries.get(); }

    // Whether pixel (i, j) lies in the disc. Rows below the top are told by
    // their own row number; the top row's only possible disc pixel has column
    // W/4 rounded down, so this needs W >= 4 there.
    bool InDisc(int i, int j) const {
        GlobeMapEntry e = At(i, j);
        return e.row == i && (i != 0 || e.column != 0);
    }

    const int N;

private:
    std::unique_ptr<GlobeMapEntry, decltype(&free)> entries;
};

inline bool operator==(GlobeMapEntry a, GlobeMapEntry b) { return a.column == b.column && a.row == b.row; }

inline std::ostream& operator<<(std::ostream& out, GlobeMapEntry e) {
    return out << "{" << e.column << ", " << e.row << "}";
}
