/* Preloaded into a program under measurement: counts the frames it presents
 * and stops the process (SIGSTOP) right after the frames numbered
 * FRAME_MARK_FIRST and FRAME_MARK_LAST, so that the driver can read the
 * process's CPU time at exactly those points and let it go on (SIGCONT). The
 * program itself is not changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef void (*PresentFunction)(SDL_Renderer*);

static long MarkFrom(const char* name) {
    const char* value = getenv(name);
    return value ? atol(value) : -1;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static PresentFunction present;
    static long frames, first, last;
    if (!present) {
        void* symbol = dlsym(RTLD_NEXT, "SDL_RenderPresent");
        memcpy(&present, &symbol, sizeof present); /* ISO C has no cast between the two */
        first = MarkFrom("FRAME_MARK_FIRST");
        last = MarkFrom("FRAME_MARK_LAST");
    }
    present(renderer);
    ++frames;
    if (frames == first || frames == last) raise(SIGSTOP);
}
