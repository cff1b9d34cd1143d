#pragma once

#include "files/CTGA.h"

namespace earth {

// The programs that show a texture on the globe (earth, earth-frame) refuse,
// after reading it, a texture W x N with W = 0 and N > 0: it has rows but no
// column to show. Prints "TGA <path> : Empty image" and exits with status 1;
// returns otherwise.
inline void CheckGlobeTexture(const char* path, int W, int N) {
    if (W == 0 && N != 0) TGA.Reject("Empty image", path);
}

}  // namespace earth
