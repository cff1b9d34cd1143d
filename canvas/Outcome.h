#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace earth {

// What a library operation that can fail gives back: nothing on success, or
// the failure as the line (or lines) that the operation's exiting form
// prints, without the last newline. The value forms never print or exit; the
// exiting forms are a value form and ExitOnFailure.
struct Outcome {
    std::string error;  // empty on success
    // True on success.
    explicit operator bool() const { return error.empty(); }
};

// The exiting forms' one report: on failure prints the line on standard
// output and ends the process with status 1; returns on success.
inline void ExitOnFailure(const Outcome& outcome) {
    if (outcome) return;
    std::printf("%s\n", outcome.error.c_str());
    std::exit(1);
}

}  // namespace earth
