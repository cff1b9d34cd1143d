#pragma once

#include <string>

#include "canvas/CColor.h"

namespace earth::live {

// Writes the width x height picture to path, a .tga file (32-bit, raw) or a
// .png file by its ending, so that no reader ever sees part of it: into
// path + ".part" beside it, then renamed over it. Returns the failure line,
// empty on success; on failure path is as it was and no part file is left.
std::string WriteFrameFile(const std::string& path, int width, int height, const CColor* pixels);

}  // namespace earth::live
