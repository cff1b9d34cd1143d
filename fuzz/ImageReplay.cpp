// image-replay [--read] PATH...: reads every file named, or found in a
// folder named, with earth::ReadImage in a child process of its own, and
// checks how each read ended. The child must exit with status 0 after one
// line: "read W x H", or the failure line, which names the file in a
// format's words ("PNG <file> : ...", "JPEG", "TGA") or the file service's
// ("<file> : ..."); and the same bytes read from memory by
// earth::ReadImageMemory under the file's name must give the same line and
// the same pixels. A signal, another status or other output (standard error
// included) is a failure. With --read every file must read. Prints one line
// per file; the status is 0 when every file passed.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "images/ReadImage.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

using namespace earth;

namespace {

// "read W x H", or the failure line.
std::string Summary(const earth::ImageRead& read) {
    if (!read) return read.error;
    return "read " + std::to_string(read.image.width) + " x " + std::to_string(read.image.height);
}

bool SamePixels(const earth::Image& a, const earth::Image& b) {
    if (a.PixelCount() != b.PixelCount()) return false;
    return a.PixelCount() == 0 || std::memcmp(a.pixels.get(), b.pixels.get(), a.PixelCount() * sizeof(CColor)) == 0;
}

// In the child: both reads, and the path's summary when they agree.
kit::ChildOutcome Replay(const std::string& file) {
    return kit::RunInChild([&] {
        earth::ImageRead fromPath = earth::ReadImage(file.c_str());
        kit::Bytes bytes = kit::ReadBytes(file);
        earth::ImageRead fromMemory = earth::ReadImageMemory(bytes.data(), bytes.size(), file.c_str());
        if (Summary(fromPath) != Summary(fromMemory) || !SamePixels(fromPath.image, fromMemory.image)) {
            std::printf("from memory: %s\n", Summary(fromMemory).c_str());
            std::exit(3);
        }
        std::printf("%s\n", Summary(fromPath).c_str());
    });
}

bool IsOneLineAbout(const std::string& line, const std::string& file) {
    for (const char* format : {"", "PNG ", "JPEG ", "TGA "})
        if (line.rfind(format + file + " : ", 0) == 0) return line.find('\n') == std::string::npos;
    return false;
}

// Empty when the outcome is acceptable, otherwise what is wrong with it.
std::string Problem(const kit::ChildOutcome& outcome, const std::string& file, bool mustRead) {
    if (outcome.waitStatus == -1) return "could not run the read";
    if (WIFSIGNALED(outcome.waitStatus))
        return std::string("killed by signal ") + strsignal(WTERMSIG(outcome.waitStatus));
    const int status = WEXITSTATUS(outcome.waitStatus);
    const std::string& output = outcome.output;
    const bool oneLine = !output.empty() && output.find('\n') == output.size() - 1;
    const std::string line = oneLine ? output.substr(0, output.size() - 1) : "";
    const bool read = line.rfind("read ", 0) == 0;
    if (status == 0 && oneLine && (read || (!mustRead && IsOneLineAbout(line, file)))) return "";
    return "status " + std::to_string(status) + " with output \"" + output + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    const bool mustRead = argc > 1 && std::strcmp(argv[1], "--read") == 0;
    std::vector<std::string> files;
    for (int k = mustRead ? 2 : 1; k < argc; ++k) {
        std::vector<std::string> found = kit::FilesAt(argv[k]);
        if (found.empty()) {
            std::printf("image-replay: nothing to replay at %s\n", argv[k]);
            return 2;
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    if (files.empty()) {
        std::printf("usage: image-replay [--read] FILE|DIR...\n");
        return 2;
    }
    int failed = 0;
    for (const std::string& file : files) {
        kit::ChildOutcome outcome = Replay(file);
        std::string problem = Problem(outcome, file, mustRead);
        if (!problem.empty()) ++failed;
        std::string summary = outcome.output.empty() ? "" : outcome.output.substr(0, outcome.output.size() - 1);
        std::printf("%s %s: %s\n", problem.empty() ? "ok  " : "FAIL", file.c_str(),
                    problem.empty() ? summary.c_str() : problem.c_str());
    }
    std::printf("%zu files, %d failed\n", files.size(), failed);
    return failed == 0 ? 0 : 1;
}
