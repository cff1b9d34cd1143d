#include "programs/support/OwnConsole.h"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace earth {
namespace {

const char* boxTitle = nullptr;
// The temporary file that standard output and error go to, as a C runtime
// descriptor; the system deletes the file once the process has closed it.
int captured = -1;

// The most of the captured text a message box shows.
const size_t kMostShown = 65536;

// Shows what the program wrote, if anything, in a message box.
void ShowCapturedText() {
    std::fflush(stdout);
    std::fflush(stderr);
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(captured));
    std::string text;
    char chunk[4096];
    DWORD read = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    while (text.size() < kMostShown && ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        text.append(chunk, read);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) MessageBoxA(nullptr, text.c_str(), boxTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// A temporary file that the system deletes when it is closed, open for
// reading and writing as a C runtime descriptor; -1 when none can be made.
int OpenTemporaryFile() {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameA(folder, "ear", 0, path)) return -1;
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (descriptor < 0) CloseHandle(file);
    return descriptor;
}

}  // namespace

void LeaveOwnConsole(const char* title) {
    DWORD processes[2];
    if (GetConsoleWindow() == nullptr || GetConsoleProcessList(processes, 2) != 1) return;
    const bool writesToConsole = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
    FreeConsole();
    if (!writesToConsole) return;
    captured = OpenTemporaryFile();
    if (captured < 0) return;
    _dup2(captured, _fileno(stdout));
    _dup2(captured, _fileno(stderr));
    boxTitle = title;
    std::atexit(ShowCapturedText);
}

}  // namespace earth

#else

namespace earth {

void LeaveOwnConsole(const char*) {}

}  // namespace earth

#endif
