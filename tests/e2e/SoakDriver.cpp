// earth-soak EARTH TEXTURE SECONDS: runs the `earth` program EARTH, with
// TEXTURE as its earth.tga, in a private Xvfb for SECONDS seconds while
// xdotool moves the pointer over its window and presses keys, one event
// every 50 ms (slower than one frame, as the program takes one event per
// frame). Every ten seconds it samples the program's resident memory. Then it
// closes the window as a window manager does and checks that the program
// ended with status 0 and printed nothing.
//
// Memory must not grow once the program has warmed up: the baseline is the
// sample at one minute (the first sample in runs shorter than two minutes),
// and no later sample may exceed it by more than kToleranceKiB (1 MiB).
//
// Prints each sample and a verdict; exits 0 when the run passed, 1 when it
// failed, 2 on wrong arguments.

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace e2e {

using namespace kit;
namespace {

constexpr int kSampleSeconds = 10;
constexpr int kWarmUpSeconds = 60;
constexpr long kToleranceKiB = 1024;
// Between two events xdotool sleeps this long, and every tenth slot of a
// batch presses a key, the next releases it, the others move the pointer.
constexpr const char* kEventGap = "0.05";
constexpr int kEventsPerSecond = 20;
constexpr int kSlotsPerKey = 10;

struct Sample {
    int second;
    long rssKiB;
};

// VmRSS of the process, in KiB; nullopt when it has gone.
std::optional<long> ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return std::nullopt;
}

// One xdotool command line that sends count events, kEventGap apart, to
// window: pointer moves that sweep the window, and now and then a key.
std::vector<std::string> EventBatch(Window window, int count, int& slot) {
    static const char* const keys[] = {"a", "space", "Left", "Return", "z"};
    std::vector<std::string> argv = {"xdotool"};
    for (int k = 0; k < count; ++k, ++slot) {
        if (k > 0) argv.insert(argv.end(), {"sleep", kEventGap});
        const char* key = keys[static_cast<size_t>(slot / kSlotsPerKey) % std::size(keys)];
        if (slot % kSlotsPerKey == kSlotsPerKey - 2) {
            argv.insert(argv.end(), {"keydown", key});
        } else if (slot % kSlotsPerKey == kSlotsPerKey - 1) {
            argv.insert(argv.end(), {"keyup", key});
        } else {
            int x = 20 + (slot * 37) % 400;
            int y = 20 + (slot * 53) % 400;
            argv.insert(argv.end(),
                        {"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)});
        }
    }
    return argv;
}

// The command line that runs argv with its standard output in the file
// output and its standard error in output.err (the shell execs the command,
// which keeps the shell's process id).
std::vector<std::string> WithOutputIn(const std::string& output, std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$@\" > \"$0\" 2> \"$0.err\"", output});
    return argv;
}

// Puts the texture where the program looks for it; returns the command line.
std::vector<std::string> EarthIn(const TempDir& dir, const std::string& texture, const std::string& earth) {
    std::filesystem::copy_file(texture, dir.File("earth.tga"));
    return WithOutputIn(dir.File("earth.out"), {earth});
}

class Soak {
public:
    Soak(const std::string& earth, const std::string& texture, int seconds);
    bool Run();

private:
    bool FindWindow(Clock::time_point deadline);
    bool SendEventsFor(int seconds);
    bool TakeSample(int second);
    bool MemoryHeld() const;
    bool ClosesCleanly();

    XServer x;
    TempDir dir;
    std::string inputDir;
    int seconds;
    Process earth;
    Window window = 0;
    int slot = 0;
    std::vector<Sample> samples;
};

Soak::Soak(const std::string& earthBinary, const std::string& texture, int duration)
    : inputDir(dir.File("input")),
      seconds(duration),
      earth(EarthIn(dir, texture, earthBinary), dir.Path(), x.ProgramEnv()) {
    std::filesystem::create_directory(inputDir);
}

bool Soak::Run() {
    for (int second = 0; second < seconds;) {
        if (!FindWindow(Clock::now() + kPatience)) return false;
        int batch = std::min(kSampleSeconds, seconds - second);
        if (!SendEventsFor(batch)) return false;
        second += batch;
        if (!TakeSample(second)) return false;
    }
    return MemoryHeld() && ClosesCleanly();
}

// Looked up again before every batch: SDL may replace its first window by
// one with another visual when it creates the renderer.
bool Soak::FindWindow(Clock::time_point deadline) {
    for (;;) {
        std::vector<Window> found = x.FindWindows("Earth");
        if (!found.empty()) {
            window = found.back();
            return true;
        }
        if (!earth.Running() || Clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("no window titled Earth; earth %s\n", earth.Running() ? "is still running" : "has ended");
    return false;
}

// The batch ends by asking where the pointer is, which shows that the
// events went to the program's window.
bool Soak::SendEventsFor(int batchSeconds) {
    std::vector<std::string> argv = EventBatch(window, batchSeconds * kEventsPerSecond, slot);
    argv.push_back("getmouselocation");
    const std::string output = inputDir + "/location.out";
    Process xdotool(WithOutputIn(output, argv), inputDir, x.ProgramEnv());
    std::optional<int> status = xdotool.WaitUntil(Clock::now() + std::chrono::seconds(batchSeconds) + kPatience);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::printf("xdotool %s\n", status ? DescribeStatus(*status).c_str() : "did not finish");
        return false;
    }
    std::string location = ReadFile(output);
    if (location.find(" window:" + std::to_string(window) + "\n") != std::string::npos) return true;
    std::printf("the pointer is not over the window %lu: \"%s\"%s, xdotool said \"%s\"\n", window, location.c_str(),
                std::filesystem::exists(output) ? "" : " (no output file)", ReadFile(output + ".err").c_str());
    return false;
}

bool Soak::TakeSample(int second) {
    std::optional<long> rss = earth.Running() ? ResidentKiB(earth.Pid()) : std::nullopt;
    if (!rss) {
        std::optional<int> status = earth.WaitUntil(Clock::now());
        std::printf("earth ended during the run: %s\n", status ? DescribeStatus(*status).c_str() : "unknown status");
        return false;
    }
    samples.push_back({second, *rss});
    std::printf("%4d s  VmRSS %ld kB\n", second, *rss);
    std::fflush(stdout);
    return true;
}

bool Soak::MemoryHeld() const {
    if (samples.empty()) return true;
    const Sample* baseline = &samples.front();
    for (const Sample& sample : samples)
        if (seconds >= 2 * kWarmUpSeconds && sample.second <= kWarmUpSeconds) baseline = &sample;
    bool held = true;
    for (const Sample& sample : samples) {
        if (sample.second <= baseline->second || sample.rssKiB <= baseline->rssKiB + kToleranceKiB) continue;
        std::printf("memory grew: %ld kB at %d s, %ld kB at %d s (tolerance %ld kB)\n", baseline->rssKiB,
                    baseline->second, sample.rssKiB, sample.second, kToleranceKiB);
        held = false;
    }
    return held;
}

bool Soak::ClosesCleanly() {
    x.RequestClose(window);
    std::optional<int> status = earth.WaitUntil(Clock::now() + kPatience);
    if (!status) {
        std::printf("earth did not end within %lld s of the close request\n",
                    static_cast<long long>(kPatience.count()));
        return false;
    }
    const std::string outputFile = dir.File("earth.out");
    std::string output = std::filesystem::exists(outputFile) ? ReadFile(outputFile) : "(no output file)";
    bool clean = WIFEXITED(*status) && WEXITSTATUS(*status) == 0 && output.empty();
    if (!clean) std::printf("earth %s, standard output \"%s\"\n", DescribeStatus(*status).c_str(), output.c_str());
    return clean;
}

}  // namespace
}  // namespace e2e

int main(int argc, char** argv) {
    int seconds = argc == 4 ? std::atoi(argv[3]) : 0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: earth-soak EARTH TEXTURE SECONDS\n");
        return 2;
    }
    e2e::Soak soak(argv[1], argv[2], seconds);
    bool passed = soak.Run();
    std::printf("soak of %d s %s\n", seconds, passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}
