#pragma once

#include <string>
#include <vector>

namespace earth::live {

// The folders where the program's bundled files may be, first the likeliest:
// share/earth beside the executable's folder (an installed program, and the
// build tree, which copies them there), then the executable's own folder (a
// Windows install), then the current folder.
std::vector<std::string> DataFolders(const char* argv0);

// The first of the folders holding name, or empty when none does.
std::string FindDataFile(const std::vector<std::string>& folders, const std::string& name);

}  // namespace earth::live
