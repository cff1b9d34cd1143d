// The process helpers that are the same on every system; ProcessesPosix.cpp
// and ProcessesWindows.cpp have the rest.
#include "tests/support/Processes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/Spawn.h"

using namespace earth;

namespace earth::kit {

namespace {

// The count that CaptureOutputAndOpenFiles takes and ReportOpenFiles subtracts at exit.
int openFilesAtStart = 0;

// Runs inside exit(), before the standard streams are flushed, so the line
// lands after whatever the failure printed.
void ReportOpenFiles() { std::printf("files left open: %d\n", CountOpenFiles() - openFilesAtStart); }

}  // namespace

// Polls at least once, even when the deadline has passed. The result is empty if the child still
// runs; it is not killed here.
std::optional<int> Process::WaitUntil(Clock::time_point deadline) {
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
    return status;
}

int RunToEnd(const std::vector<std::string>& argv, const std::string& directory, const EnvChanges& env) {
    Process process(argv, directory, env);
    // A command still running at the deadline is killed by the destructor.
    return process.WaitUntil(Clock::now() + kPatience).value_or(kNoStatus);
}

Finished RunCommand(const std::vector<std::string>& argv, const std::string& directory, const EnvChanges& env) {
    Process process(argv, directory, env);
    std::optional<int> status = process.WaitUntil(Clock::now() + kPatience);
    Finished finished;
    if (status) finished.status = ExitCodeOf(*status);
    finished.out = process.Stdout();
    finished.err = process.Stderr();
    return finished;
}

std::string TextLines(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

// Splits at whitespace and knows no quotes: a "b c" gives three words.
std::vector<std::string> CommandWords(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream stream(command);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

bool Emulated() {
#ifdef EARTH_TEST_EMULATOR
    return true;
#else
    return false;
#endif
}

// GCC names a sanitizer with a macro, clang with a feature.
#ifdef __has_feature
#define EARTH_SANITIZER_FEATURE(name) __has_feature(name)
#else
#define EARTH_SANITIZER_FEATURE(name) 0
#endif

bool AddressSanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || EARTH_SANITIZER_FEATURE(address_sanitizer)
    return true;
#else
    return false;
#endif
}

bool ThreadSanitizerBuild() {
#if defined(__SANITIZE_THREAD__) || EARTH_SANITIZER_FEATURE(thread_sanitizer)
    return true;
#else
    return false;
#endif
}

void CaptureOutputAndOpenFiles() {
    // Standard output joins standard error before the count, so this step cannot show up as a file
    // left open.
    dup2(2, 1);
    openFilesAtStart = CountOpenFiles();
    std::atexit(ReportOpenFiles);
}

// The last line must match the format in ReportOpenFiles to the letter.
std::string ClosedAfter(const std::string& lines) { return lines + "files left open: 0\n"; }

}  // namespace earth::kit
