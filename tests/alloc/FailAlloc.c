/* Preloaded into a program (LD_PRELOAD), fails one allocation of its choice.
 *
 * Counts the calls to malloc, calloc, realloc, memalign, posix_memalign and
 * aligned_alloc (C++'s operator new comes through malloc) made from the start
 * of main on, and:
 *   EARTH_FAIL_ALLOCATION=N      makes call N (1 for the first) fail as the
 *                                allocator does when memory runs out: null
 *                                (ENOMEM for posix_memalign), errno ENOMEM;
 *   EARTH_COUNT_ALLOCATIONS=PATH writes the number of calls to PATH when the
 *                                process ends normally.
 * Allocations before main (the loader, the C and C++ runtimes starting up)
 * are neither counted nor failed: the program cannot answer for them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void* (*realMalloc)(size_t);
static void* (*realCalloc)(size_t, size_t);
static void* (*realRealloc)(void*, size_t);
static void (*realFree)(void*);
static void* (*realMemalign)(size_t, size_t);
static int (*realPosixMemalign)(void**, size_t, size_t);
static void* (*realAlignedAlloc)(size_t, size_t);

/* dlsym itself may allocate before the real functions are known: those
 * few blocks come from here and are never released. */
static _Alignas(16) char bootstrap[16384];
static size_t bootstrapUsed;

static int armed;                 /* main has started */
static unsigned long calls;       /* allocation calls since then */
static unsigned long failingCall; /* 0: none fails */

/* Stores the next definition of name into the function pointer at slot
 * (POSIX's way to turn dlsym's answer into a function pointer). */
static void Find(void* slot, const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    memcpy(slot, &found, sizeof found);
}

static void Resolve(void) {
    static int resolving;
    if (realFree || resolving) return;
    resolving = 1;
    Find(&realMalloc, "malloc");
    Find(&realCalloc, "calloc");
    Find(&realRealloc, "realloc");
    Find(&realMemalign, "memalign");
    Find(&realPosixMemalign, "posix_memalign");
    Find(&realAlignedAlloc, "aligned_alloc");
    Find(&realFree, "free");
    resolving = 0;
}

static void* Bootstrap(size_t size) {
    size = (size + 15) & ~(size_t)15;
    if (size > sizeof bootstrap - bootstrapUsed) return NULL;
    void* block = bootstrap + bootstrapUsed;
    bootstrapUsed += size;
    return block;
}

static int InBootstrap(const void* block) {
    return (const char*)block >= bootstrap && (const char*)block < bootstrap + sizeof bootstrap;
}

/* Counts one call; true when it is the one to fail. */
static int Fails(void) {
    if (!armed) return 0;
    if (++calls != failingCall) return 0;
    errno = ENOMEM;
    return 1;
}

void* malloc(size_t size) {
    Resolve();
    if (!realMalloc) return Bootstrap(size);
    return Fails() ? NULL : realMalloc(size);
}

void* calloc(size_t count, size_t size) {
    Resolve();
    if (!realCalloc) return count && size > sizeof bootstrap / count ? NULL : Bootstrap(count * size);
    return Fails() ? NULL : realCalloc(count, size);
}

void* realloc(void* block, size_t size) {
    Resolve();
    if (InBootstrap(block)) {
        void* moved = malloc(size);
        size_t left = (size_t)(bootstrap + sizeof bootstrap - (char*)block);
        if (moved) memcpy(moved, block, size < left ? size : left);
        return moved;
    }
    return Fails() ? NULL : realRealloc(block, size);
}

void free(void* block) {
    Resolve();
    if (!block || InBootstrap(block)) return;
    realFree(block);
}

void* memalign(size_t alignment, size_t size) {
    Resolve();
    return Fails() ? NULL : realMemalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    Resolve();
    return Fails() ? ENOMEM : realPosixMemalign(block, alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Resolve();
    return Fails() ? NULL : realAlignedAlloc(alignment, size);
}

static void WriteCount(void) {
    const char* path = getenv("EARTH_COUNT_ALLOCATIONS");
    if (!path) return;
    armed = 0;
    char text[32];
    int length = snprintf(text, sizeof text, "%lu\n", calls);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text, (size_t)length) != length) _exit(125);
    close(fd);
}

static int (*programMain)(int, char**, char**);

static int ArmedMain(int argc, char** argv, char** envp) {
    const char* failing = getenv("EARTH_FAIL_ALLOCATION");
    failingCall = failing ? strtoul(failing, NULL, 10) : 0;
    atexit(WriteCount); /* before arming: registering may allocate */
    armed = 1;
    return programMain(argc, argv, envp);
}

/* The C runtime's entry calls main through here, which arms the counting. */
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtldFini)(void), void* stackEnd) {
    int (*real)(int (*)(int, char**, char**), int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
    Find(&real, "__libc_start_main");
    programMain = main;
    return real(ArmedMain, argc, argv, init, fini, rtldFini, stackEnd);
}
