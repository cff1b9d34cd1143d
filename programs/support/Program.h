#pragma once

#include <functional>

// Runs a program's body and returns 0 once it returns. The failures that the
// libraries report themselves end the process inside the body, with their own
// line; a failing allocation that throws (std::bad_alloc) ends it here with
// "Error in <name> : Out of memory" on standard output and status 1, nothing
// being closed or released first.
int RunProgram(const char* name, const std::function<void()>& body);
