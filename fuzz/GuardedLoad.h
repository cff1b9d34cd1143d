#pragma once

#include <string>

#include "sdl/CColor.h"

// CTGA::Load inside a fuzz target, which must survive a refused file.
//
// A file the loader refuses ends in exit(1) after its one line: a normal
// outcome, not a finding. The fuzz targets are linked with --wrap for exit,
// so that exit jumps back into GuardedLoad instead of ending the fuzzer, and
// for the allocation calls the loader makes, so that the arrays it held at
// that moment (left to the operating system in the program) are released
// before the next input; leak detection stays on.

// Sends standard output, where the refusal lines go, to /dev/null and returns
// a path in /dev/shm of this process's own, ending in suffix, removed at exit.
std::string PrepareFuzzing(const std::string& suffix);

// Writes size bytes of data to path; traps when it cannot.
void WriteInput(const std::string& path, const uint8_t* data, size_t size);

// Loads path: true with the new[] pixel array, false when the loader refused
// the file (after releasing all it held).
bool GuardedLoad(const std::string& path, CColor*& pixels, int& width, int& height);
