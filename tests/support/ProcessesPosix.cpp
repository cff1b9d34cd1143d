// The process helpers on POSIX systems: fork and exec, wait statuses,
// address-space limits and the open descriptors in /proc.
#include "tests/support/Processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/Files.h"
#include "tests/support/Spawn.h"

using namespace earth;

namespace earth::kit {

namespace {

// One field of /proc/self/status, in KiB; -1 when it is not there.
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

// A measured child's report at exit: how far its peak rose above the start.
int peakPipe = -1;
long startKiB = 0;

void ReportPeakGrowth() {
    std::string growth = std::to_string(StatusKiB("VmHWM:") - startKiB);
    if (write(peakPipe, growth.data(), growth.size()) < 0) std::abort();
}

void RedirectTo(const std::string& path, int fd) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) _exit(126);
    dup2(file, fd);
    close(file);
}

}  // namespace

int CountOpenFiles() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (readdir(dir)) ++count;
    closedir(dir);
    return count;
}

std::string ReadToEnd(int fd) {
    std::string all;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, size_t(got));
    close(fd);
    return all;
}

void DieWithParent(int signal) { prctl(PR_SET_PDEATHSIG, signal); }

std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> result;
    for (const std::string& arg : argv) result.push_back(const_cast<char*>(arg.c_str()));
    result.push_back(nullptr);
    return result;
}

namespace {

#ifdef EARTH_TEST_EMULATOR
// The machine a program file is built for (ELF's e_machine), or 0.
int MachineOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[20] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
    if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return 0;
    return header[18] | header[19] << 8;
}
#endif

// A command as it can start from here, and the changes to its environment:
// under emulation, a program built for the emulated machine (as this one is)
// goes through the emulator, since the machine cannot start it alone, and
// the changes go to the program through the emulator's options (-E, -U), so
// that none (LD_PRELOAD) acts on the emulator itself.
std::pair<std::vector<std::string>, EnvChanges> Startable(const std::vector<std::string>& argv, const EnvChanges& env) {
#ifdef EARTH_TEST_EMULATOR
    if (MachineOf(argv.at(0)) == MachineOf("/proc/self/exe")) {
        std::vector<std::string> command = CommandWords(EARTH_TEST_EMULATOR);
        for (const auto& [variable, value] : env) {
            command.push_back(value ? "-E" : "-U");
            command.push_back(value ? variable + "=" + *value : variable);
        }
        command.insert(command.end(), argv.begin(), argv.end());
        return {command, {}};
    }
#endif
    return {argv, env};
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& dir, const EnvChanges& env)
    : output(dir + "/" + std::filesystem::path(argv.at(0)).filename().string()) {
    const auto [command, changes] = Startable(argv, env);
    std::vector<char*> args = ArgvOf(command);
    std::fflush(nullptr);
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid > 0) return;

    DieWithParent(SIGKILL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    RedirectTo(output + ".stdout", 1);
    RedirectTo(output + ".stderr", 2);
    for (const auto& [variable, value] : changes) {
        if (value) setenv(variable.c_str(), value->c_str(), 1);
        else unsetenv(variable.c_str());
    }
    execvp(args[0], args.data());
    _exit(127);
}

Process::~Process() {
    if (!Running()) return;
    kill(pid, SIGKILL);
    int ignored;
    waitpid(pid, &ignored, 0);
}

bool Process::Running() {
    if (status) return false;
    int result;
    if (waitpid(pid, &result, WNOHANG) != pid) return true;
    status = result;
    return false;
}

void Process::Signal(int signal) {
    if (Running()) kill(pid, signal);
}

std::string Process::Stdout() const { return ReadFile(output + ".stdout"); }

std::string Process::Stderr() const { return ReadFile(output + ".stderr"); }

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string DescribeStatus(int status) {
    if (status == kNoStatus) return "did not end in time";
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

ChildOutcome RunInChild(const std::function<void()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);  // a sanitizer's report is output too
        close(fds[1]);
        body();
        std::exit(0);
    }
    close(fds[1]);
    ChildOutcome outcome;
    outcome.output = ReadToEnd(fds[0]);
    if (child < 0 || waitpid(child, &outcome.waitStatus, 0) != child) outcome.waitStatus = -1;
    return outcome;
}

ChildOutcome RunWithinAddressSpace(uint64_t extraBytes, const std::function<void()>& body) {
    return RunInChild([&] {
        LimitAddressSpace(extraBytes);
        body();
    });
}

// The child's peak counts from the start of body, not from the pages it
// shares with this process.
MeasuredOutcome RunMeasuringPeak(uint64_t extraBytes, const std::function<void()>& body) {
    int peak[2];
    if (pipe(peak) != 0) return {};
    MeasuredOutcome measured;
    measured.child = RunWithinAddressSpace(extraBytes, [&] {
        close(peak[0]);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak becomes the current size
        peakPipe = peak[1];
        startKiB = StatusKiB("VmRSS:");
        std::atexit(ReportPeakGrowth);
        body();
    });
    close(peak[1]);
    std::string growth = ReadToEnd(peak[0]);
    if (!growth.empty()) measured.peakGrowthKiB = std::stol(growth);
    return measured;
}

void LimitAddressSpace(uint64_t extraBytes) {
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t usedKiB = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) usedKiB = std::stoull(line.substr(7));
    rlimit limit{};
    // A 32-bit rlim_t cannot name more than the address space: no limit then.
    uint64_t bytes = usedKiB * 1024 + extraBytes;
    limit.rlim_cur = limit.rlim_max = bytes < RLIM_INFINITY ? rlim_t(bytes) : RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &limit);
}

std::string WhyNoAddressSpaceLimit() {
    if (AddressSanitizerBuild() || ThreadSanitizerBuild()) return "an address-space limit starves the sanitizer's runtime";
    if (Emulated()) return "qemu-user keeps an address-space limit from the program";
    return "";
}

void SetVariable(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

void UnsetVariable(const std::string& name) { unsetenv(name.c_str()); }

int OpenPipe(int ends[2]) { return pipe(ends); }

std::string WhyNoDeviceFiles() { return ""; }

}  // namespace earth::kit
