#pragma once

#include "canvas/CColor.h"
#include "canvas/Outcome.h"

namespace earth {

// Writes width x height pixels (row 0 at the top) to path as a PNG of 8 bits
// a channel: RGB when every alpha is 255, else RGBA with each pixel's alpha
// as it is. The same pixels give the same bytes on every machine. Never
// prints or exits; a failure comes back as one line (two when closing the
// file failed too): "PNG <path> : Image has no pixels" for a side below 1,
// "PNG <path> : Image too large" for a side over 65535 or more than 2^28
// pixels, "PNG <path> : Out of memory", or the file service's lines
// ("<path> : Error while opening file", writing, closing). The pixels stay
// the caller's.
Outcome WritePng(const char* path, int width, int height, const CColor* pixels);

}  // namespace earth
