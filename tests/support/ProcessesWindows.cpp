// The process helpers on Windows: a program starts with CreateProcess, in a
// job that ends with this process; the open files are the C runtime's
// descriptors, a status is the exit code itself, and a death test's child is
// a new process that GoogleTest starts. There is no fork: RunInChild and
// ReadToEnd are POSIX's alone, and the tests that use them are not built here.
#include "tests/support/Processes.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tests/support/Files.h"
#include "tests/support/Spawn.h"

using namespace earth;

namespace earth::kit {

namespace {

// One argument as the C runtime's command-line parser reads it back: quoted
// when it holds a blank or a quote, its quotes and the backslashes before
// them escaped.
std::string Quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// This process's environment with the changes, as CreateProcess takes it:
// NAME=VALUE strings sorted by name without regard to case, each ended by a
// zero, and one more zero at the end.
std::string EnvironmentBlock(const EnvChanges& env) {
    auto lessIgnoringCase = [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; };
    std::map<std::string, std::string, decltype(lessIgnoringCase)> variables(lessIgnoringCase);
    char* strings = GetEnvironmentStringsA();
    for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
        const char* equals = std::strchr(entry + 1, '=');  // names of drives' folders start with '='
        if (equals) variables[std::string(entry, equals)] = equals + 1;
    }
    FreeEnvironmentStringsA(strings);
    for (const auto& [variable, value] : env) {
        if (value) variables[variable] = *value;
        else variables.erase(variable);
    }
    std::string block;
    for (const auto& [variable, value] : variables) block += variable + "=" + value + '\0';
    return block + '\0';
}

HANDLE Created(const std::string& path) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    return file;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& dir, const EnvChanges& env)
    : output(dir + "/" + std::filesystem::path(argv.at(0)).filename().string()) {
    std::string commandLine;
    for (const std::string& arg : argv) commandLine += (commandLine.empty() ? "" : " ") + Quoted(arg);
    std::string environment = EnvironmentBlock(env);
    HANDLE out = Created(output + ".stdout");
    HANDLE err = Created(output + ".stderr");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION started{};
    BOOL ok = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, environment.data(),
                             dir.c_str(), &startup, &started);
    CloseHandle(out);
    CloseHandle(err);
    if (!ok) throw std::runtime_error("cannot start " + argv.at(0) + ": error " + std::to_string(GetLastError()));
    // The child dies with this process: the job's last handle goes with it.
    job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job) {
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        AssignProcessToJobObject(job, started.hProcess);
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    handle = started.hProcess;
    pid = pid_t(started.dwProcessId);
}

Process::~Process() {
    if (Running()) {
        TerminateProcess(handle, 1);
        WaitForSingleObject(handle, INFINITE);
    }
    CloseHandle(handle);
    if (job) CloseHandle(job);
}

bool Process::Running() {
    if (status) return false;
    if (WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) return true;
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    status = int(code);
    return false;
}

// Windows has no signals to send: the process ends, with status 128 plus
// the signal's number, as a shell reports a killed program.
void Process::Signal(int signal) {
    if (Running()) TerminateProcess(handle, UINT(128 + signal));
}

std::string Process::Stdout() const { return TextLines(ReadFile(output + ".stdout")); }

std::string Process::Stderr() const { return TextLines(ReadFile(output + ".stderr")); }

int ExitCodeOf(int status) { return status; }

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

std::string WhyNoAddressSpaceLimit() { return "Windows has no limit on one process's address space"; }

void SetVariable(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

// An empty value removes the variable.
void UnsetVariable(const std::string& name) { _putenv_s(name.c_str(), ""); }

int OpenPipe(int ends[2]) { return _pipe(ends, 65536, _O_BINARY); }

std::string WhyNoDeviceFiles() { return "Windows has no /dev/full and no /proc/self/fd"; }

}  // namespace earth::kit
