/*
 * Works out from the executable's path an ordered list of folders, and finds the first in which a
 * named file opens for reading. Each folder ends in a separator, so the name is simply appended.
 */
#include "programs/live/DataFiles.h"

#include <cstdio>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace earth;

namespace earth::live {
namespace {

// The executable's own path, from the system where it says, else from argv0.
std::string ExecutablePath(const char* argv0) {
#ifdef _WIN32
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length > 0 && length < sizeof path) return std::string(path, length);
#elif defined(__linux__)
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminator and cuts a long path without an error, so a result that fills
    // the buffer counts as cut and argv0 is used.
    if (length > 0 && (size_t)length < sizeof path) return std::string(path, (size_t)length);
#endif
    return argv0 ? argv0 : "";
}

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

bool Exists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

std::vector<std::string> DataFolders(const char* argv0) {
    std::string executable = ExecutablePath(argv0);
    size_t slash = executable.size();
    while (slash > 0 && !IsSeparator(executable[slash - 1])) slash--;
    // /usr/bin/x gives /usr/bin/, hence /usr/bin/../share/earth/ first; a bare name gives ./
    // instead.
    std::string folder = slash > 0 ? executable.substr(0, slash) : "./";
    return {folder + "../share/earth/", folder, "./"};
}

std::string FindDataFile(const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders)
        if (Exists(folder + name)) return folder + name;
    return "";
}

}  // namespace earth::live
