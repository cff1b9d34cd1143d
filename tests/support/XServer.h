#pragma once

// A private X server for programs under test, with the screenshots and the
// window lookups that checking them needs.
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Images.h"
#include "tests/support/Processes.h"

// Xlib's own headers define macros (None, Bool, Status) that clash with
// GoogleTest, so only XServer.cpp includes them.
struct _XDisplay;

namespace earth::kit {

// An X window id (Xlib's Window).
using Window = unsigned long;

// A private X server (Xvfb, no TCP) with one screen of the given geometry,
// on a display number it chooses itself, so servers started in parallel
// never share a screen, and one client connection to it. From the start, the
// connection watches the root window for the creation of top-level windows.
// The server dies with this process.
//
// There is no window manager, but the connection stands in for one in the
// one thing that needs it: full screen. A top-level window mapped with
// _NET_WM_STATE_FULLSCREEN in its _NET_WM_STATE, or asking for it with a
// _NET_WM_STATE message to the root (EWMH), is moved over the whole screen
// and given that state; asked to leave it, it gets its size and place back
// and loses the state. Requests are served whenever the server is asked for
// windows (WindowsCreated, FindWindows, and so WaitForPicture).
class XServer {
public:
    explicit XServer(const std::string& screen = "1280x1024x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", the value of DISPLAY for programs on this server.
    const std::string& DisplayName() const { return displayName; }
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
    // The screen's size in pixels.
    std::pair<int, int> ScreenSize();
    // Resizes the window as a window manager or the user's drag would
    // (XResizeWindow); the request has reached the server when it returns.
    void ResizeWindow(Window window, int width, int height);
    // The window's content read with XGetImage, alpha 255; an empty image if
    // the window has gone.
    Image Screenshot(Window window);
    // Asks the window to close as a window manager does: a ClientMessage
    // WM_PROTOCOLS carrying WM_DELETE_WINDOW.
    void RequestClose(Window window);

    // Real input through the XTest extension, as the devices would send it;
    // each call has reached the server when it returns. Keys go to the window
    // with the keyboard focus: with no window manager, the one under the
    // pointer. Keys are named by their keysym ("space", "Left", "Escape").
    // Moves the pointer to (x, y) in the window's own coordinates.
    void MovePointer(Window window, int x, int y);
    // Presses or releases mouse button 1 (left), 2, 3...
    void PressButton(unsigned button);
    void ReleaseButton(unsigned button);
    // Turns the wheel by notches, away from the user when positive (X's
    // buttons 4 and 5, each notch a press and a release).
    void TurnWheel(int notches);
    void PressKey(const std::string& keysym);
    void ReleaseKey(const std::string& keysym);
    // Presses and releases the key in one request to the server.
    void TapKey(const std::string& keysym);

private:
    void Start(const std::string& screen);
    void Connect();
    std::string NameOf(Window window, unsigned long property);
    void CollectWindows(Window parent, const std::string& title, std::vector<Window>& found);
    unsigned KeycodeOf(const std::string& keysym);
    // Takes the events the connection watches: counts the creations, serves
    // the full-screen requests.
    void TakeEvents();
    void FullScreenIfAsked(Window window);
    void SetFullScreen(Window window, bool on);

    pid_t pid = -1;
    std::string displayName;
    _XDisplay* display = nullptr;
    int created = 0;
    // The place and size each full-screen window had before: x, y, width, height.
    std::map<Window, std::vector<int>> beforeFullScreen;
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

}  // namespace earth::kit
