/*
 * Runs a program's body and turns an allocation failure in it into one printed line and exit
 * status 1.
 */
#include "programs/support/Program.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace earth {

void FailProgram(const char* name, FailureForm form, const std::string& reason) {
    if (form == FailureForm::StandardOutput) {
        std::printf("Error in %s : %s\n", name, reason.c_str());
    } else {
        // Flushed first so that earlier output precedes the failure line where both streams share
        // a destination.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", name, reason.c_str());
    }
    std::exit(1);
}

int RunProgram(const char* name, const std::function<void()>& body, FailureForm form) {
    try {
        body();
    } catch (const std::bad_alloc&) {
        FailProgram(name, form, "Out of memory");
    }
    return 0;
}

}  // namespace earth
