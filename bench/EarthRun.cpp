// earth-run: the running program against its floor. Starts a private X
// server (Xvfb), then runs, side by side and in turn, the viewer `earth` and
// `present-loop` (which only uploads and presents an unchanged buffer of the
// same size through the same calls) at each window side. A preloaded library
// stops each process right after two chosen frames; the CPU time between the
// stops, read from /proc/<pid>/stat, divided by the frames between them, is
// the CPU time per frame. The peak resident memory (VmHWM) is read at the
// second stop. Prints one JSON object on standard output.
//
// earth-run EARTH PRESENT_LOOP FRAME_MARK_LIB MAP_TGA [REPETITIONS [FRAMES]]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/CTGA.h"
#include "tests/support/Files.h"
#include "tests/support/XServer.h"

using namespace earth;

namespace {

// Frames before the first mark: start-up, the first uploads and the
// renderer's own warm-up are left out.
const long kWarmupFrames = 30;

struct Programs {
    std::string earth;
    std::string presentLoop;
    std::string frameMark;
};

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "earth-run: %s\n", what.c_str());
    std::exit(2);
}

// utime + stime of the whole process (every thread), in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int number = 3; fields >> field; number++) {
        if (number == 14) utime = std::stol(field);
        if (number == 15) stime = std::stol(field);
    }
    return utime + stime;
}

long PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Waits until the child stops or ends; true when it stopped.
bool WaitForStop(pid_t pid, const std::string& what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WUNTRACED | WNOHANG);
        if (done == pid) {
            if (WIFSTOPPED(status)) return true;
            Die(what + " ended before its frames were counted");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    Die(what + " did not reach its frame marks in time");
}

struct Run {
    double cpuMsPerFrame;
    long peakKiB;
};

// Runs argv in dir until frame kWarmupFrames + frames, then ends it as the
// window system would (SIGTERM becomes SDL's quit event).
Run Measure(const std::vector<std::string>& argv, const std::string& dir, const std::string& display,
            const Programs& programs, long frames) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("LD_PRELOAD", programs.frameMark.c_str(), 1);
        setenv("FRAME_MARK_FIRST", std::to_string(kWarmupFrames).c_str(), 1);
        setenv("FRAME_MARK_LAST", std::to_string(kWarmupFrames + frames).c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    WaitForStop(pid, argv[0]);
    long first = CpuTicks(pid);
    kill(pid, SIGCONT);
    WaitForStop(pid, argv[0]);
    long last = CpuTicks(pid);
    long peak = PeakResidentKiB(pid);
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die(argv[0] + " did not end with status 0");
    double ms = 1000.0 * double(last - first) / double(sysconf(_SC_CLK_TCK));
    return {ms / double(frames), peak};
}

// A texture twice the bundled map's size, each texel doubled both ways, so
// that the window is twice as large with the same picture.
void WriteDoubledMap(const std::string& from, const std::string& to) {
    int W = 0, N = 0;
    CColor* map = TGA.Load(from.c_str(), W, N);
    size_t w = size_t(W), n = size_t(N);  // a loaded image's sides are never negative
    std::vector<CColor> doubled(4 * w * n);
    for (size_t y = 0; y < 2 * n; y++)
        for (size_t x = 0; x < 2 * w; x++) doubled[y * 2 * w + x] = map[y / 2 * w + x / 2];
    delete[] map;
    TGA.Save(to.c_str(), 2 * W, 2 * N, doubled.data(), true);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5 || argc > 7) {
        std::fputs("usage: earth-run EARTH PRESENT_LOOP FRAME_MARK_LIB MAP_TGA [REPETITIONS [FRAMES]]\n", stderr);
        return 2;
    }
    // The programs run in directories of their own.
    auto absolute = [](const char* path) { return std::filesystem::absolute(path).string(); };
    Programs programs{absolute(argv[1]), absolute(argv[2]), absolute(argv[3])};
    const std::string map = argv[4];
    const int repetitions = argc > 5 ? std::atoi(argv[5]) : 3;
    const long frames = argc > 6 ? std::atol(argv[6]) : 300;

    std::string dir = kit::MakeTempDir("earth-bench");
    std::filesystem::create_directory(dir + "/512");
    std::filesystem::create_directory(dir + "/1024");
    std::filesystem::copy_file(map, dir + "/512/earth.tga");
    WriteDoubledMap(map, dir + "/1024/earth.tga");

    // The server dies with this process, whatever the way out.
    kit::XServer server("1280x1280x24");
    std::printf("{\n  \"frames\": %ld,\n  \"warmup_frames\": %ld,\n  \"runs\": [\n", frames, kWarmupFrames);
    bool firstLine = true;
    for (int side : {512, 1024}) {
        std::string sideDir = dir + "/" + std::to_string(side);
        for (int r = 0; r < repetitions; r++) {
            // In turn, so that both see the same moments of a shared machine.
            Run earth = Measure({programs.earth}, sideDir, server.DisplayName(), programs, frames);
            Run floor =
                Measure({programs.presentLoop, std::to_string(side)}, sideDir, server.DisplayName(), programs, frames);
            for (auto [name, run] : {std::pair{"earth", earth}, std::pair{"present-loop", floor}}) {
                std::printf("%s    {\"program\": \"%s\", \"side\": %d, \"cpu_ms_per_frame\": %.4f, \"vmhwm_kib\": %ld}",
                            firstLine ? "" : ",\n", name, side, run.cpuMsPerFrame, run.peakKiB);
                firstLine = false;
            }
        }
    }
    std::printf("\n  ]\n}\n");
    std::filesystem::remove_all(dir);
    return 0;
}
