#include "programs/live/FrameFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/CTGA.h"
#include "images/WritePng.h"
#include "programs/live/LiveOptions.h"

// After the framework's headers: windows.h declares names (byte) that their
// locals would shadow.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

using namespace earth;

namespace earth::live {
namespace {

// Renames from over to, which may exist; the failure's words when it cannot.
std::string Replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return "";
    return "the system refused";
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return "";
    return std::strerror(errno);
#endif
}

}  // namespace

std::string WriteFrameFile(const std::string& path, int width, int height, const CColor* pixels) {
    const std::string part = path + ".part";
    const earth::Outcome written = PictureKindOf(path) == PictureKind::png
                                  ? earth::WritePng(part.c_str(), width, height, pixels)
                                  : earth::Outcome(TGA.Write(part.c_str(), width, height, pixels, false));
    if (!written) {
        std::remove(part.c_str());
        return written.error;
    }
    const std::string refused = Replace(part, path);
    if (refused.empty()) return "";
    std::remove(part.c_str());
    return path + " : cannot be replaced (" + refused + ")";
}

}  // namespace earth::live
