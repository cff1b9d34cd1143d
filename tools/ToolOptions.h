#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace earth {

// The options every tool answers the same way: a single argument "--help"
// prints the usage on standard output and "--version" the tool's name and the
// project's version, each ending the process with status 0. Any other
// argument list is left to the tool.
inline void HandleToolOptions(int argc, char** argv, const char* name, const char* usage) {
    if (argc != 2) return;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        std::exit(0);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", name, EARTH_VERSION);
        std::exit(0);
    }
}

}  // namespace earth
