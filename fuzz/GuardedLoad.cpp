#include "fuzz/GuardedLoad.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "files/CTGA.h"

extern "C" {
[[noreturn]] void __real_exit(int status);
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
void* __real__ZnamRKSt9nothrow_t(size_t size, const std::nothrow_t& tag);  // operator new[] (nothrow)
void __real__ZdaPv(void* block);                                           // operator delete[]
}

namespace {

// Set on the fuzzing thread only while CTGA::Load runs.
thread_local bool loading = false;
jmp_buf refused;

// What the loader holds: C-allocator blocks and CColor arrays. A load keeps
// at most a handful at a time (path copy, colour map, buffers, pixels).
enum class Allocator { c, colorArray };
struct Block {
    void* address;
    Allocator allocator;
};
const int kMaxBlocks = 16;
Block blocks[kMaxBlocks];
int blockCount = 0;

void Remember(void* address, Allocator allocator) {
    if (blockCount == kMaxBlocks) __builtin_trap();  // the loader holds more than it ever should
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
        if (blocks[k].allocator == Allocator::colorArray) __real__ZdaPv(blocks[k].address);
        else __real_free(blocks[k].address);
    }
    blockCount = 0;
}

std::vector<std::string> inputPaths;

void RemoveInputs() {
    for (const std::string& path : inputPaths) unlink(path.c_str());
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

std::string PrepareFuzzing(const std::string& suffix) {
    if (inputPaths.empty()) {
        std::atexit(RemoveInputs);
        if (!std::freopen("/dev/null", "w", stdout)) __builtin_trap();
    }
    inputPaths.push_back("/dev/shm/tga-fuzzer-" + std::to_string(getpid()) + suffix);
    return inputPaths.back();
}

void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != ssize_t(size) || close(fd) != 0) __builtin_trap();
}

// A refused load jumps back into the second branch; a successful one leaves
// nothing behind but the pixel array, and any other block it held would be
// reported as a leak.
bool GuardedLoad(const std::string& path, CColor*& pixels, int& width, int& height) {
    loading = true;
    if (setjmp(refused) == 0) {
        pixels = TGA.Load(path.c_str(), width, height);
        loading = false;
        blockCount = 0;
        return true;
    }
    loading = false;
    ReleaseBlocks();
    return false;
}
