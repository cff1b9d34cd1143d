#pragma once

// What the process helpers share between their own files.
#include <chrono>
#include <string>
#include <vector>

namespace earth::kit {

// How often a waiting helper looks again.
constexpr std::chrono::milliseconds kPollInterval{20};

// The exit status in a wait status, or -1 when a signal ended the process.
int ExitCodeOf(int status);

// Runs in a child between fork and exec: the child gets signal when this
// process dies, so no program or server outlives a crashed caller.
void DieWithParent(int signal);

// argv as execvp takes it, pointing into the strings given.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv);

}  // namespace earth::kit
