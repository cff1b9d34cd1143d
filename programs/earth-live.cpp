#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "programs/live/DataFiles.h"
#include "programs/live/FrameFile.h"
#include "programs/live/LiveOptions.h"
#include "programs/live/LiveScene.h"
#include "programs/live/LiveWindow.h"
#include "loop/FrameClock.h"
#include "loop/FrameLoop.h"
#include "programs/support/Program.h"

using namespace earth;

namespace {

const char kDayMap[] = "earth-day.jpg";
const char kNightMap[] = "earth-night.jpg";

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) { stopRequested = 1; }

[[noreturn]] void Fail(const std::string& line) { FailProgram("earth-live", FailureForm::StandardError, line); }

[[noreturn]] void UsageError(const std::string& reason) {
    std::fprintf(stderr, "earth-live: %s\n%s", reason.c_str(), live::kLiveUsage);
    std::exit(2);
}

double Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string Bundled(const std::vector<std::string>& folders, const char* name, const char* option) {
    std::string path = live::FindDataFile(folders, name);
    if (path.empty()) Fail(std::string("the bundled map ") + name + " is not in " + folders[0] + " or " +
                           folders[1] + "; name one with " + option);
    return path;
}

// Writes the frame at the clock's time after elapsed real seconds.
void WriteFrame(const live::LiveOptions& options, live::LiveScene& scene, double start, double elapsed,
                std::vector<CColor>& picture) {
    const double time = start + elapsed * options.speed;
    scene.Draw(time, live::CenterLongitudeAfter(options, elapsed), picture.data());
    std::string failure = live::WriteFrameFile(options.output, options.width, options.height, picture.data());
    if (!failure.empty()) Fail(failure);
}

// Shows the frames in the window until it is closed or Escape is pressed.
// Natively the window paces itself, so the loop adds no pause of its own. In
// a browser the loop leaves main for good (RunFrames): the window and the
// scene stay on the heap for the page's life.
void ShowWindow(const live::LiveOptions& options, std::unique_ptr<live::LiveScene> scene, double start) {
    static earth::SteadyClock steady;
#ifdef __EMSCRIPTEN__
    live::LiveScene* kept = scene.release();
    earth::RunFrames(*new live::LiveWindow(options, *kept, start, steady, Fail), steady);
#else
    live::LiveWindow window(options, *scene, start, steady, Fail);
    earth::FrameRunner runner(window, steady);
    while (runner.Step()) {
    }
#endif
}

}  // namespace

// earth-live [--output FILE] [OPTION]...: the Earth lit as the sun lights it
// at a moment, in a window, or written to a picture file, once or at every
// period. main keeps the two-argument form that SDL's main wrapper calls
// where the platform has one (see earth.cpp).
int main(int argc, char* argv[]) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    live::ParsedOptions parsed = live::ParseLiveOptions(arguments);
    if (!parsed.failure.empty()) Fail(parsed.failure);
    if (!parsed.usageError.empty()) UsageError(parsed.usageError);
    const live::LiveOptions& options = parsed.options;
    if (options.help) {
        std::fputs(live::kLiveUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("earth-live %s\n", EARTH_VERSION);
        return 0;
    }
    return RunProgram("earth-live", [&] {
        const std::vector<std::string> folders = live::DataFolders(argv[0]);
        const std::string day = options.map.empty() ? Bundled(folders, kDayMap, "--map") : "";
        const std::string night =
            options.night.empty() && !options.nightNone ? Bundled(folders, kNightMap, "--night") : "";
        auto scene = std::make_unique<live::LiveScene>();
        std::string failure = scene->Load(options, day, night);
        if (!failure.empty()) Fail(failure);
        const double realStart = Now();
        const double start = options.hasTime ? (double)options.time : realStart;
        if (options.output.empty()) return ShowWindow(options, std::move(scene), start);

        failure = scene->Fit(options.width, options.height, live::RadiusOf(options), options.centerLatitude);
        if (!failure.empty()) Fail(failure);
        std::vector<CColor> picture((size_t)options.width * (size_t)options.height);
        WriteFrame(options, *scene, start, 0, picture);
        if (options.everySeconds <= 0) return;
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        for (long frame = 1; !stopRequested; frame++) {
            const double due = realStart + (double)frame * options.everySeconds;
            while (!stopRequested && Now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (stopRequested) break;
            WriteFrame(options, *scene, start, Now() - realStart, picture);
        }
    }, FailureForm::StandardError);
}
