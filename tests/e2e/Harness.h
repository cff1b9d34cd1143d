#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdl/CColor.h"

// Helpers for running the real programs in real windows: a private X server
// per test, child processes with captured output, screenshots and TGA frames.

// Xlib's own headers define macros (None, Bool, Status) that clash with
// GoogleTest, so only Harness.cpp includes them.
struct _XDisplay;

namespace e2e {

// An X window id (Xlib's Window).
using Window = unsigned long;

using Clock = std::chrono::steady_clock;

// How long a test waits for a window to appear, for its content to become
// the expected frame, or for a closed program to end. Generous: the machine
// is shared and the sanitizer builds are slow.
constexpr std::chrono::seconds kPatience{30};

// A picture: width x height pixels, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<CColor> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    CColor& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    CColor At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a TGA file with the project's reader.
Image LoadTga(const std::string& path);
// Writes a raw 32-bit TGA file with the project's writer.
void SaveTga(const std::string& path, const Image& image);
// True when both colours have the same red, green and blue.
bool SameRGB(CColor a, CColor b);
// True when both pictures have the same size and the same red, green and
// blue in every pixel (a screenshot carries no alpha).
bool SameRGB(const Image& a, const Image& b);
// "N pixels differ; first at (x, y): actual RRGGBB, expected RRGGBB", or the
// two sizes when they differ, for test messages.
std::string DescribeDifference(const Image& actual, const Image& expected);

// A fresh directory under $TMPDIR (or /tmp). Removed when the test passed,
// kept for a look when it failed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
// The whole content of a file ("" when it does not exist).
std::string ReadFile(const std::string& path);

// Environment changes for a child: a value sets the variable, nullopt unsets it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A child process started with fork/exec in a given directory, standard output
// and standard error sent to files NAME.stdout and NAME.stderr there, NAME
// being the file name of argv[0]. The destructor kills a child that is still
// running.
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
    std::string Stdout() const { return ReadFile(output + ".stdout"); }
    std::string Stderr() const { return ReadFile(output + ".stderr"); }

private:
    std::string output;  // DIRECTORY/NAME
    pid_t pid = -1;
    std::optional<int> status;
};

// What RunToEnd returns for a command that did not end within kPatience: no
// wait status looks like it.
constexpr int kNoStatus = -1;

// Runs a command to its end (within kPatience) and returns its wait status.
int RunToEnd(const std::vector<std::string>& argv, const std::string& directory, const EnvChanges& env = {});

// True when the wait status is that of a normal exit with code.
bool ExitedWith(int status, int code);
// "exited with status 3", "killed by signal Killed", for test messages.
std::string DescribeStatus(int status);

// A private X server (Xvfb, 1280 x 1024 x 24, no TCP) on a display number it
// chooses itself, so tests running in parallel never share a screen, and one
// client connection to it. From the start, the connection watches the root
// window for the creation of top-level windows.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The environment of a program under test: this display, and SDL left to
    // pick its video driver.
    EnvChanges ProgramEnv() const;

    // Top-level windows created on this display so far, including any that
    // have since been destroyed.
    int WindowsCreated();
    // Every viewable window whose WM_NAME or _NET_WM_NAME is title.
    std::vector<Window> FindWindows(const std::string& title);
    // The window's size from XGetWindowAttributes.
    std::pair<int, int> WindowSize(Window window);
    // The window's content read with XGetImage, alpha 255; an empty image if
    // the window has gone.
    Image Screenshot(Window window);
    // Asks the window to close as a window manager does: a ClientMessage
    // WM_PROTOCOLS carrying WM_DELETE_WINDOW.
    void RequestClose(Window window);

private:
    void Start();
    void Connect();
    std::string NameOf(Window window, unsigned long property);
    void CollectWindows(Window parent, const std::string& title, std::vector<Window>& found);

    pid_t pid = -1;
    std::string displayName;  // ":N", the value of DISPLAY for the programs
    _XDisplay* display = nullptr;
    int created = 0;
};

// Tells which of the pictures it knows a screenshot is (an index of the
// caller's choosing), or nullopt when it is none of them.
using Recogniser = std::function<std::optional<size_t>(const Image& shot)>;

// Recognises the pictures of candidates (compared by SameRGB) by their index.
// It refers to candidates, which must outlive it.
Recogniser OneOf(const std::vector<Image>& candidates);

// What WaitForPicture saw: the index that the recogniser gave a window's
// screenshot (nullopt if it gave none by the deadline), that window, and its
// screenshot (the last one taken when none was recognised).
struct Shown {
    std::optional<size_t> index;
    Window window = 0;
    Image shot;
};

// Polls screenshots of the windows titled title until the recogniser knows
// one, while program runs and until deadline. Windows are looked up afresh on
// every poll: SDL may replace its first window by one with another visual
// when it creates the renderer.
Shown WaitForPicture(XServer& x, const std::string& title, Process& program, const Recogniser& recognise,
                     Clock::time_point deadline);

}  // namespace e2e
