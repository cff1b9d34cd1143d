#pragma once

// Child processes: programs run as a user runs them, code run in a forked
// child with its status and output, and the limits and probes that such a
// child needs. ReadToEnd and RunInChild are POSIX's alone (fork, pipes);
// the rest is on Windows too, where a status is the exit code and a
// program's output is read as text (Stdout, Stderr, RunCommand).
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace earth::kit {

using Clock = std::chrono::steady_clock;

// How long a caller waits for a window to appear, for its content to become
// the expected frame, or for a program to end. Generous: the machine is
// shared and the sanitizer builds are slow.
constexpr std::chrono::seconds kPatience{30};

// Environment changes for a child: a value sets the variable, nullopt unsets it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A child process started with fork/exec (CreateProcess on Windows) in a
// given directory, standard output and standard error sent to files
// NAME.stdout and NAME.stderr there, NAME being the file name of argv[0].
// The child dies with this process; the destructor kills a child that is
// still running.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::string& directory, const EnvChanges& env);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid; }
    bool Running();
    void Signal(int signal);
    // The wait status (as waitpid gives it) once the child has ended, or
    // nullopt if it is still running at the deadline.
    std::optional<int> WaitUntil(Clock::time_point deadline);
    std::string Stdout() const;
    std::string Stderr() const;

private:
    std::string output;  // DIRECTORY/NAME
    pid_t pid = -1;
#ifdef _WIN32
    void* handle = nullptr;  // the process's, and the job it dies with
    void* job = nullptr;
#endif
    std::optional<int> status;
};

// What RunToEnd returns for a command that did not end within kPatience: no
// wait status looks like it.
constexpr int kNoStatus = -1;

// Runs a command to its end (within kPatience) and returns its wait status.
int RunToEnd(const std::vector<std::string>& argv, const std::string& directory, const EnvChanges& env = {});

// How a command ended: its exit status (-1 when a signal ended it or it did
// not end in time) and what it wrote.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

// Text as a program wrote it, each line ended by LF alone: on Windows the C
// runtime ends each line written to a text stream with CR LF.
std::string TextLines(std::string text);

// The words of a command written as one string, separated by spaces
// ("qemu-aarch64", "node --no-experimental-fetch").
std::vector<std::string> CommandWords(const std::string& command);

// Runs a command to its end in directory, where its output files stay.
Finished RunCommand(const std::vector<std::string>& argv, const std::string& directory, const EnvChanges& env = {});

// True when this program runs under an emulator (qemu-user), through which
// the commands above start the programs built here.
bool Emulated();

// True when the wait status is that of a normal exit with code.
bool ExitedWith(int status, int code);
// "exited with status 3", "killed by signal Killed", for messages.
std::string DescribeStatus(int status);

// How code run in a child ended: its wait status (-1 when it could not be
// run) and its standard output and standard error, as one stream in order.
struct ChildOutcome {
    int waitStatus = -1;
    std::string output;
};

// Everything a descriptor gives until its end; closes it.
std::string ReadToEnd(int fd);

// Runs body in a forked child whose standard output and standard error go
// to one pipe; the child exits with status 0 if body returns.
ChildOutcome RunInChild(const std::function<void()>& body);

// Runs body as RunInChild does, in a child held to extraBytes more address
// space than this process uses (LimitAddressSpace). Callers skip first where
// no such limit holds (WhyNoAddressSpaceLimit); there it runs nothing and
// returns no status (Windows).
ChildOutcome RunWithinAddressSpace(uint64_t extraBytes, const std::function<void()>& body);

// True in builds with the address sanitizer, whose shadow memory cannot live
// under an address-space limit.
bool AddressSanitizerBuild();
// True in builds with the thread sanitizer, whose runtime owns the allocator
// and cannot live under an address-space limit either.
bool ThreadSanitizerBuild();

// How code run in a child ended, and how far its peak resident memory rose
// above what it held when the code began (KiB; -1 when it could not tell).
struct MeasuredOutcome {
    ChildOutcome child;
    long peakGrowthKiB = -1;
};

// Runs body as RunWithinAddressSpace does, and measures the rise of the
// child's peak resident memory from the start of body to the child's exit,
// whether body returns or exits (Linux's /proc; POSIX's alone).
MeasuredOutcome RunMeasuringPeak(uint64_t extraBytes, const std::function<void()>& body);

// Limits this process's address space to what it uses now plus extraBytes.
void LimitAddressSpace(uint64_t extraBytes);
// Why an address-space limit does not hold in this build ("" where it
// does): the sanitizers' runtimes cannot live under one, and qemu-user keeps
// it from the emulated program (it would hold qemu itself).
std::string WhyNoAddressSpaceLimit();

// Sets or removes a variable of this process's environment, where the
// programs and libraries it starts read it (setenv, or Windows' _putenv_s).
void SetVariable(const std::string& name, const std::string& value);
void UnsetVariable(const std::string& name);

// Opens a pipe, its read end in ends[0] (pipe, or the C runtime's _pipe on
// Windows); 0 when it is open.
int OpenPipe(int ends[2]);
// Why this system lacks the device files that some failure tests use, ""
// where it has them: /dev/full, which refuses every byte written to it, and
// /proc/self/fd/N, the path of a descriptor this process holds open.
std::string WhyNoDeviceFiles();

// The number of descriptors this process has open.
int CountOpenFiles();

// For a child that is to end with a line: sends standard output to standard
// error, where the caller reads it, and at exit adds the line
// "files left open: N", N being the number of files opened since this call
// and still open then.
void CaptureOutputAndOpenFiles();
// The failure lines followed by the line that says every file was closed.
std::string ClosedAfter(const std::string& lines);

}  // namespace earth::kit
