// The process helpers on Windows: the open files are the C runtime's
// descriptors, a status is the exit code itself, and a death test's child is
// a new process that GoogleTest starts. There is no fork, so RunInChild and
// Process are POSIX's alone, and the tests that use them are not built here.
#include "tests/support/Processes.h"

#include <io.h>

#include <cstdint>

namespace kit {

int CountOpenFiles() {
    // The runtime's descriptors are numbered from 0 and reused lowest first;
    // none is open past the highest the runtime allows.
    int count = 0;
    for (int fd = 0; fd < 8192; ++fd)
        if (_get_osfhandle(fd) != -1) ++count;
    return count;
}

void LimitAddressSpace(uint64_t) {}

ChildOutcome RunWithinAddressSpace(uint64_t, const std::function<void()>&) { return {-1, WhyNoAddressSpaceLimit()}; }

bool ExitedWith(int status, int code) { return status == code; }

std::string DescribeStatus(int status) {
    if (status == kNoStatus) return "did not end in time";
    return "exited with status " + std::to_string(status);
}

}  // namespace kit
