/*
 * Runs programs as child processes on a private Xvfb display, reads back what their windows show
 * and what they print, and compares pictures by colour. A Process puts its command's output into
 * files in the given directory and remembers the wait status once the child has been reaped. An
 * XServer has to start Xvfb and learn its display number before it can connect, and its
 * environment changes point a Process at that display. WaitForPicture joins the two: it polls the
 * windows with a given title and hands each screenshot to a recogniser until one matches, the
 * program ends or the deadline passes.
 */
#include "tests/e2e/Harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "files/CTGA.h"

// After GoogleTest, whose names Xlib's macros would otherwise replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

namespace {

// Also the timeout of each poll on the pipe from Xvfb, so both kinds of waiting look at their
// deadline at this pace.
constexpr std::chrono::milliseconds kPollInterval{20};

void Pause() { std::this_thread::sleep_for(kPollInterval); }

// A window may vanish between the moment it is found and the moment it is
// read; the request then fails with BadWindow or BadMatch, which Xlib would
// otherwise treat as fatal. Callers notice the failure by its result.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Runs in the child between fork and exec: the child dies with the test, so
// no program or server outlives a crashed test binary.
void DieWithParent(int signal) { prctl(PR_SET_PDEATHSIG, signal); }

// Called in the child after fork, so a failure ends it with _exit, which runs none of the exit
// handlers inherited from the test binary.
void RedirectTo(const std::string& path, int fd) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) _exit(126);
    dup2(file, fd);
    close(file);
}

// The result points into the strings of argv, which must stay alive and unchanged until exec. The
// null at the end is how execvp finds the end of the list.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> result;
    for (const std::string& arg : argv) result.push_back(const_cast<char*>(arg.c_str()));
    result.push_back(nullptr);
    return result;
}

// Counts the zero bits below the mask: 0xFF0000 gives 16. The builtin is undefined for 0, hence
// the test.
int ShiftOf(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

}  // namespace

// The array from TGA.Load is copied and then freed here, so the image owns its pixels.
Image LoadTga(const std::string& path) {
    Image image;
    CColor* pixels = TGA.Load(path.c_str(), image.width, image.height);
    image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height);
    delete[] pixels;
    return image;
}

void SaveTga(const std::string& path, const Image& image) {
    TGA.Save(path.c_str(), image.width, image.height, image.pixels.data(), false);
}

// Only the low 24 bits count; colours that differ in the top byte alone are the same.
bool SameRGB(CColor a, CColor b) { return (a.Word() & 0xFFFFFF) == (b.Word() & 0xFFFFFF); }

// The sizes must agree before the loop, which indexes b by the pixel count of a.
bool SameRGB(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (!SameRGB(a.pixels[i], b.pixels[i])) return false;
    }
    return true;
}

// Reports a size mismatch alone, since pixel positions would not correspond. Otherwise it counts
// the differing pixels and turns the index of the first into a position: index 130 in a picture 64
// wide is (2, 2).
std::string DescribeDifference(const Image& actual, const Image& expected) {
    std::ostringstream text;
    if (actual.width != expected.width || actual.height != expected.height) {
        text << "size " << actual.width << " x " << actual.height << ", expected " << expected.width << " x "
             << expected.height;
        return text.str();
    }
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        if (SameRGB(actual.pixels[i], expected.pixels[i])) continue;
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return "same RGB everywhere";
    char line[160];
    std::snprintf(line, sizeof line, "%zu pixels differ; first at (%zu, %zu): actual %06X, expected %06X", differing,
                  first % actual.width, first / actual.width, actual.pixels[first].Word() & 0xFFFFFF,
                  expected.pixels[first].Word() & 0xFFFFFF);
    return line;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/earth-e2e-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path = buffer.data();
}

// After a failed test the directory stays, with the textures and outputs in it. The error code
// overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "kept %s for a look\n", path.c_str());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The output files are named after the program: /bin/earth run in /tmp/a writes
// /tmp/a/earth.stdout and /tmp/a/earth.stderr. A second run of the same program there overwrites
// them.
Process::Process(const std::vector<std::string>& argv, const std::string& dir, const EnvChanges& env)
    : output(dir + "/" + std::filesystem::path(argv.at(0)).filename().string()) {
    std::vector<char*> args = ArgvOf(argv);
    std::fflush(nullptr);
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid > 0) return;

    // From here on only the child runs, and it must leave through execvp or _exit; returning would
    // give a second copy of the test binary.
    DieWithParent(SIGKILL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    RedirectTo(output + ".stdout", 1);
    RedirectTo(output + ".stderr", 2);
    // Applied in order, so a later entry for a variable wins: ProgramEnv unsets SDL_VIDEODRIVER,
    // and a "dummy" appended after it still takes effect. An entry without a value removes the
    // variable.
    for (const auto& [variable, value] : env) {
        if (value) setenv(variable.c_str(), value->c_str(), 1);
        else unsetenv(variable.c_str());
    }
    // Returns only on failure; 127 is also the shell's status for a command not found.
    execvp(args[0], args.data());
    _exit(127);
}

Process::~Process() {
    if (!Running()) return;
    kill(pid, SIGKILL);
    int ignored;
    waitpid(pid, &ignored, 0);
}

// waitpid gives the status of an ended child only once, so it is stored here and later calls
// answer from it.
bool Process::Running() {
    if (status) return false;
    int result;
    if (waitpid(pid, &result, WNOHANG) != pid) return true;
    status = result;
    return false;
}

// Asking Running first keeps the signal from a pid that was already reaped and may belong to
// another process by now.
void Process::Signal(int signal) {
    if (Running()) kill(pid, signal);
}

// Running is asked before the clock, so a program that has ended yields its status even when the
// deadline is already past. Empty means it still runs.
std::optional<int> Process::WaitUntil(Clock::time_point deadline) {
    while (Running() && Clock::now() < deadline) Pause();
    return status;
}

int RunToEnd(const std::vector<std::string>& argv, const std::string& directory, const EnvChanges& env) {
    Process process(argv, directory, env);
    // A command still running at the deadline is killed by the destructor.
    return process.WaitUntil(Clock::now() + kPatience).value_or(kNoStatus);
}

// Takes the raw status from waitpid, not the exit code; a program killed by a signal does not
// match, whatever the code.
bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string DescribeStatus(int status) {
    if (status == kNoStatus) return "did not end in time";
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

XServer::XServer() {
    Start();
    Connect();
}

XServer::~XServer() {
    // The connection closes while the server still runs, because Xlib by default ends the whole
    // process when it loses its server.
    if (display) XCloseDisplay(display);
    kill(pid, SIGTERM);
    int ignored;
    waitpid(pid, &ignored, 0);
}

void XServer::Start() {
    int fds[2];
    // Both ends close on exec, so Xvfb keeps only the duplicate made below.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        DieWithParent(SIGTERM);
        int displayFd = dup(fds[1]);  // the copy stays open across exec
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(displayFd);
        std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> args = ArgvOf(argv);
        execvp(args[0], args.data());
        _exit(127);
    }
    // With the parent's write end closed, read reports end of file as soon as Xvfb dies, instead
    // of the loop waiting out the deadline.
    close(fds[1]);

    // Xvfb writes the display number it took, then a newline, once it is ready.
    std::string number;
    Clock::time_point deadline = Clock::now() + kPatience;
    char c = 0;
    while (c != '\n' && Clock::now() < deadline) {
        pollfd ready = {fds[0], POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(kPollInterval.count())) <= 0) continue;
        if (read(fds[0], &c, 1) != 1) break;
        if (c != '\n') number += c;
    }
    close(fds[0]);
    if (c != '\n' || number.empty()) throw std::runtime_error("Xvfb did not report a display (is it installed?)");
    displayName = ":" + number;
}

void XServer::Connect() {
    XSetErrorHandler(IgnoreXError);
    display = XOpenDisplay(displayName.c_str());
    if (!display) throw std::runtime_error("cannot connect to Xvfb on " + displayName);
    // Asks for an event for each window created directly under the root, which WindowsCreated
    // counts. The sync makes sure the request is in force before a program starts.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
}

EnvChanges XServer::ProgramEnv() const { return {{"DISPLAY", displayName}, {"SDL_VIDEODRIVER", std::nullopt}}; }

// The total grows across calls and still includes windows that have since been destroyed.
int XServer::WindowsCreated() {
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) ++created;
    }
    return created;
}

// The length 1024 is in units of 32 bits, so at most 4096 bytes are read. A missing property, or
// one not made of bytes, gives an empty name.
std::string XServer::NameOf(Window window, Atom property) {
    Atom type;
    int format;
    unsigned long count;
    unsigned long remaining;
    unsigned char* data = nullptr;
    int result = XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                                    &remaining, &data);
    std::string name;
    if (result == Success && data && format == 8) name.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return name;
}

// Descends into every child, matching or not, so nested windows are found too. A window that
// vanished meanwhile makes its query fail and is passed over.
void XServer::CollectWindows(Window parent, const std::string& title, std::vector<Window>& found) {
    Window root;
    Window parentOfParent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return;
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    for (unsigned int i = 0; i < count; ++i) {
        Window child = children[i];
        XWindowAttributes attributes;
        bool viewable = XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable;
        if (viewable && (NameOf(child, XA_WM_NAME) == title || NameOf(child, netWmName) == title)) {
            found.push_back(child);
        }
        CollectWindows(child, title, found);
    }
    if (children) XFree(children);
}

std::vector<Window> XServer::FindWindows(const std::string& title) {
    std::vector<Window> found;
    CollectWindows(DefaultRootWindow(display), title, found);
    return found;
}

std::pair<int, int> XServer::WindowSize(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
}

// Gives an empty image if the window is gone or cannot be read. The masks come from the server's
// picture: with a red mask of 0xFF0000, pixel 0x123456 has red 0x12.
Image XServer::Screenshot(Window window) {
    auto [width, height] = WindowSize(window);
    if (width == 0) return Image();
    XImage* shot = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!shot) return Image();
    Image image(width, height);
    int redShift = ShiftOf(shot->red_mask);
    int greenShift = ShiftOf(shot->green_mask);
    int blueShift = ShiftOf(shot->blue_mask);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(shot, x, y);
            image.At(x, y) = CColor(static_cast<uint8_t>((pixel & shot->red_mask) >> redShift),
                                    static_cast<uint8_t>((pixel & shot->green_mask) >> greenShift),
                                    static_cast<uint8_t>((pixel & shot->blue_mask) >> blueShift), 255);
        }
    }
    XDestroyImage(shot);
    return image;
}

// Sends the message a window manager would send. With an empty event mask it goes to the client
// that created the window, which decides itself whether to close. The flush is needed because Xlib
// buffers requests.
void XServer::RequestClose(Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The recogniser refers to candidates without copying, so the vector must outlive it. Among equal
// candidates the lowest index wins.
Recogniser OneOf(const std::vector<Image>& candidates) {
    return [&candidates](const Image& shot) -> std::optional<size_t> {
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (SameRGB(shot, candidates[i])) return i;
        }
        return std::nullopt;
    };
}

// Without a match the index is empty, while window and shot keep the last window looked at, for
// the failure message. A program that has ended is not looked at again.
Shown WaitForPicture(XServer& x, const std::string& title, Process& program, const Recogniser& recognise,
                     Clock::time_point deadline) {
    Shown shown;
    while (program.Running() && Clock::now() < deadline) {
        for (Window window : x.FindWindows(title)) {
            shown.window = window;
            shown.shot = x.Screenshot(window);
            shown.index = recognise(shown.shot);
            if (shown.index) return shown;
        }
        Pause();
    }
    return shown;
}

}  // namespace e2e
