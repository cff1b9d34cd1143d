/*
 * Runs the body and turns only std::bad_alloc into an exit; other exceptions pass through
 * uncaught.
 */
#include "programs/support/Program.h"

#include <cstdio>
#include <cstdlib>
#include <new>

int RunProgram(const char* name, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::bad_alloc&) {
        std::printf("Error in %s : Out of memory\n", name);
        std::exit(1);
    }
    return 0;
}
