#pragma once

#include <functional>
#include <string>

namespace earth {

// Where a program reports its failures. The framework's programs (earth and
// the tools) print "Error in <name> : <reason>" on standard output, as the
// libraries' exiting forms do; earth-live, a command-line program of its own
// kind, prints "<name>: <reason>" on standard error. Either way the status is 1.
enum class FailureForm { StandardOutput, StandardError };

// Prints reason as the program's failure line in that form and ends the
// process with status 1, nothing being closed or released first.
[[noreturn]] void FailProgram(const char* name, FailureForm form, const std::string& reason);

// Runs a program's body and returns 0 once it returns. The failures that the
// libraries report themselves end the process inside the body, with their own
// line; a failing allocation that throws (std::bad_alloc) ends it here with
// the reason "Out of memory" in the program's form (FailProgram).
int RunProgram(const char* name, const std::function<void()>& body,
               FailureForm form = FailureForm::StandardOutput);

}  // namespace earth
