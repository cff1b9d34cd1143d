// A link-time seam for the program's frame loop: linked into a copy of
// `earth` with -Wl,--wrap for the SDL calls below, it logs the calls that
// show the loop's course (one line each, in the file named by
// EARTH_CALL_LOG) and, just before the upload of frame EARTH_PUSH_AT_FRAME,
// empties SDL's event queue and pushes EARTH_MOTIONS real mouse-motion
// events followed by a quit event into it. The log starts with that frame.
// Every wrapped call then goes on to the real SDL.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

#ifdef _WIN32
constexpr int kBinary = O_BINARY;  // the log's lines end in LF alone
#else
constexpr int kBinary = 0;
#endif

int logFile = -1;
int frames = 0;

int Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

void Log(const std::string& line) {
    if (logFile < 0) return;
    std::string entry = line + "\n";
    if (write(logFile, entry.data(), unsigned(entry.size())) != int(entry.size())) std::abort();
}

std::string Taken(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return "quit";
    case SDL_MOUSEMOTION:
        return "motion to " + std::to_string(event.motion.x) + ", " + std::to_string(event.motion.y);
    default:
        return "event " + std::to_string(event.type);
    }
}

void PushMotionsAndQuit(int motions) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int k = 0; k < motions; ++k) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 10 + k;
        motion.motion.y = 20 + k;
        if (SDL_PushEvent(&motion) != 1) std::abort();
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (SDL_PushEvent(&quit) != 1) std::abort();
}

}  // namespace

extern "C" {
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
void __real_SDL_RenderPresent(SDL_Renderer*);
int __real_SDL_PollEvent(SDL_Event*);
void __real_SDL_DestroyTexture(SDL_Texture*);
void __real_SDL_DestroyRenderer(SDL_Renderer*);
void __real_SDL_DestroyWindow(SDL_Window*);
void __real_SDL_Quit();

int __wrap_SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    if (++frames == Setting("EARTH_PUSH_AT_FRAME")) {
        PushMotionsAndQuit(Setting("EARTH_MOTIONS"));
        logFile = open(std::getenv("EARTH_CALL_LOG"), O_WRONLY | O_CREAT | O_TRUNC | kBinary, 0644);
        if (logFile < 0) std::abort();
    }
    Log("UpdateTexture");
    return __real_SDL_UpdateTexture(texture, rect, pixels, pitch);
}
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    Log("RenderPresent");
    __real_SDL_RenderPresent(renderer);
}
int __wrap_SDL_PollEvent(SDL_Event* event) {
    int taken = __real_SDL_PollEvent(event);
    Log(taken ? "PollEvent took " + Taken(*event) : std::string("PollEvent took nothing"));
    return taken;
}
void __wrap_SDL_DestroyTexture(SDL_Texture* texture) {
    Log("DestroyTexture");
    __real_SDL_DestroyTexture(texture);
}
void __wrap_SDL_DestroyRenderer(SDL_Renderer* renderer) {
    Log("DestroyRenderer");
    __real_SDL_DestroyRenderer(renderer);
}
void __wrap_SDL_DestroyWindow(SDL_Window* window) {
    Log("DestroyWindow");
    __real_SDL_DestroyWindow(window);
}
void __wrap_SDL_Quit() {
    Log("Quit");
    __real_SDL_Quit();
}
}
