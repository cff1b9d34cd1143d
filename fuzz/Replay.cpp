// tga-replay [--load | --round-trip] PATH...: loads every file named, or
// found in a directory named, with CTGA::Load in a child process of its own,
// and checks how each child ended. A load either succeeds (status 0, nothing
// printed) or refuses the file with one line and status 1; a signal, another
// status or other output (standard error included) is a failure, and so is
// an outcome other than that of the file's bytes read from memory by
// CTGA::ReadMemory under the file's name (the same line). With --load
// every file must load. With --round-trip a file that loads is also saved
// raw and run-length encoded and each copy must load back to the same
// pixels. Prints one line per file; the status is 0 when every file passed.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/CTGA.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

using namespace earth;

using kit::ChildOutcome;
using kit::RunInChild;

namespace {

// Saves the pixels raw or run-length encoded and loads them back: whether
// the copy has the same size and pixels.
bool CopyLoadsTheSame(const CColor* pixels, int width, int height, bool rle) {
    kit::TempDir dir;
    std::string copy = dir.File("copy.tga");
    TGA.Save(copy.c_str(), width, height, pixels, rle);
    int copyWidth = 0;
    int copyHeight = 0;
    CColor* loaded = TGA.Load(copy.c_str(), copyWidth, copyHeight);
    bool same = copyWidth == width && copyHeight == height &&
                std::equal(pixels, pixels + size_t(width) * size_t(height), loaded);
    delete[] loaded;
    return same;
}

// Loads the file in a child of its own and, for a round trip, saves and
// reloads it there too.
ChildOutcome Replay(const std::string& file, bool roundTrip) {
    return RunInChild([&] {
        int width = 0;
        int height = 0;
        CColor* pixels = TGA.Load(file.c_str(), width, height);
        for (bool rle : {false, true}) {
            if (roundTrip && !CopyLoadsTheSame(pixels, width, height, rle)) {
                std::printf("the %s copy loads with other pixels\n", rle ? "run-length" : "raw");
                std::exit(3);
            }
        }
        delete[] pixels;
    });
}

// One line that names the file: the reader's "TGA <file> : ..." or the file
// service's "<file> : ...".
bool IsOneLineAbout(const std::string& output, const std::string& file) {
    bool oneLine = !output.empty() && output.find('\n') == output.size() - 1;
    return oneLine && (output.rfind(file + " : ", 0) == 0 || output.rfind("TGA " + file + " : ", 0) == 0);
}

// Empty when the outcome is acceptable, otherwise what is wrong with it.
// expected is the failure line of the value form, empty when it read the file.
std::string Problem(const ChildOutcome& outcome, const std::string& file, bool mustLoad, const std::string& expected) {
    if (outcome.waitStatus == -1) return "could not run the load";
    if (WIFSIGNALED(outcome.waitStatus))
        return std::string("killed by signal ") + strsignal(WTERMSIG(outcome.waitStatus));
    int status = WEXITSTATUS(outcome.waitStatus);
    if (status == 0 && outcome.output.empty() && expected.empty()) return "";
    if (status == 1 && !mustLoad && IsOneLineAbout(outcome.output, file) && outcome.output == expected + "\n")
        return "";
    return "status " + std::to_string(status) + " with output \"" + outcome.output + "\", from memory \"" + expected +
           "\"";
}

// "loaded", or the line the load ended with.
std::string Summary(const ChildOutcome& outcome) {
    return outcome.output.empty() ? "loaded" : outcome.output.substr(0, outcome.output.size() - 1);
}

}  // namespace

int main(int argc, char** argv) {
    bool mustLoad = argc > 1 && std::strcmp(argv[1], "--load") == 0;
    bool roundTrip = argc > 1 && std::strcmp(argv[1], "--round-trip") == 0;
    std::vector<std::string> files;
    for (int k = mustLoad || roundTrip ? 2 : 1; k < argc; ++k) {
        std::vector<std::string> found = kit::FilesAt(argv[k]);
        if (found.empty()) {
            std::printf("tga-replay: nothing to replay at %s\n", argv[k]);
            return 2;
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    if (files.empty()) {
        std::printf("usage: tga-replay [--load | --round-trip] FILE|DIR...\n");
        return 2;
    }
    int failed = 0;
    for (const std::string& file : files) {
        ChildOutcome outcome = Replay(file, roundTrip);
        kit::Bytes bytes = kit::ReadBytes(file);
        std::string expected = TGA.ReadMemory(bytes.data(), bytes.size(), file.c_str()).error;
        std::string problem = Problem(outcome, file, mustLoad, expected);
        if (!problem.empty()) ++failed;
        std::printf("%s %s: %s\n", problem.empty() ? "ok  " : "FAIL", file.c_str(),
                    problem.empty() ? Summary(outcome).c_str() : problem.c_str());
    }
    std::printf("%zu files, %d failed\n", files.size(), failed);
    return failed == 0 ? 0 : 1;
}
