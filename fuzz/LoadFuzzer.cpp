// libFuzzer target for CTGA::Load. Each input is written to a file of this
// process's own and loaded from there, as the program loads its texture.
//
// A file the loader refuses ends in exit(1) after its one line: a normal
// outcome, not a finding. The target is linked with --wrap for exit, so that
// exit jumps back here instead of ending the fuzzer, and for the allocation
// calls the loader makes, so that the arrays it held at that moment (left to
// the operating system in the program) are released before the next input;
// leak detection stays on.
// Standard output, where the line goes, is sent to /dev/null once at start.

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "files/CTGA.h"

extern "C" {
[[noreturn]] void __real_exit(int status);
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
void* __real__ZnamRKSt9nothrow_t(size_t size, const std::nothrow_t& tag);  // operator new[] (nothrow)
void __real__ZdaPv(void* block);                                         // operator delete[]
}

namespace {

// Where the current input lies while it is loaded.
std::string inputPath;

// Set on the fuzzing thread only while CTGA::Load runs.
thread_local bool loading = false;
jmp_buf refused;

// What the loader holds: C-allocator blocks and CColor arrays. A load keeps
// at most a handful at a time (path copy, colour map, raw bytes, pixels).
enum class Allocator { c, colorArray };
struct Block {
    void* address;
    Allocator allocator;
};
const int maxBlocks = 16;
Block blocks[maxBlocks];
int blockCount = 0;

void Remember(void* address, Allocator allocator) {
    if (blockCount == maxBlocks) __builtin_trap();  // the loader holds more than it ever should
    blocks[blockCount++] = Block{address, allocator};
}

void Forget(void* address) {
    for (int k = 0; k < blockCount; ++k) {
        if (blocks[k].address != address) continue;
        blocks[k] = blocks[--blockCount];
        return;
    }
}

// Releases what a refused load left behind, each block as it was allocated.
void ReleaseBlocks() {
    for (int k = 0; k < blockCount; ++k) {
        if (blocks[k].allocator == Allocator::colorArray)
            __real__ZdaPv(blocks[k].address);
        else
            __real_free(blocks[k].address);
    }
    blockCount = 0;
}

void WriteInput(const uint8_t* data, size_t size) {
    int fd = open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != ssize_t(size) || close(fd) != 0) __builtin_trap();
}

void RemoveInput() { unlink(inputPath.c_str()); }

// Reads every pixel, so a pixel array smaller than width x height shows.
void TouchPixels(const CColor* pixels, int width, int height) {
    volatile uint32_t sum = 0;
    for (size_t k = 0; k < size_t(width) * size_t(height); ++k) sum = sum + pixels[k].Word();
}

}  // namespace

extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (loading) longjmp(refused, 1);
    __real_exit(status);
}

extern "C" void* __wrap_malloc(size_t size) {
    void* block = __real_malloc(size);
    if (loading && block) Remember(block, Allocator::c);
    return block;
}

extern "C" void* __wrap_realloc(void* block, size_t size) {
    void* moved = __real_realloc(block, size);
    if (loading && moved) {
        if (block) Forget(block);
        Remember(moved, Allocator::c);
    }
    return moved;
}

extern "C" void __wrap_free(void* block) {
    if (loading) Forget(block);
    __real_free(block);
}

extern "C" void* __wrap__ZnamRKSt9nothrow_t(size_t size, const std::nothrow_t& tag) {
    void* block = __real__ZnamRKSt9nothrow_t(size, tag);
    if (loading && block) Remember(block, Allocator::colorArray);
    return block;
}

extern "C" void __wrap__ZdaPv(void* block) {
    if (loading) Forget(block);
    __real__ZdaPv(block);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath = "/dev/shm/tga-load-fuzzer-" + std::to_string(getpid()) + ".tga";
    std::atexit(RemoveInput);
    if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
    return 0;
}

// A refused load jumps back into the second branch; a successful one leaves
// nothing behind but the pixel array, and any other block it held would be
// reported as a leak.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(data, size);
    loading = true;
    if (setjmp(refused) == 0) {
        int width = 0;
        int height = 0;
        CColor* pixels = TGA.Load(inputPath.c_str(), width, height);
        loading = false;
        blockCount = 0;
        TouchPixels(pixels, width, height);
        delete[] pixels;
    } else {
        loading = false;
        ReleaseBlocks();
    }
    return 0;
}
