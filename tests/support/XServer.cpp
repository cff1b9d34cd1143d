/*
 * Runs a private Xvfb server, connects to it as an X client, and finds, photographs and operates
 * the windows of a program under test. No window manager runs there, so this code also answers
 * full-screen requests itself. The count of created windows and the set of full-screen ones change
 * as TakeEvents drains the event queue, which happens when windows are counted or searched for.
 * WaitForPicture ties it together by searching, taking screenshots and recognising them until one
 * matches, the program ends or time runs out.
 */
#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/Spawn.h"

// Last: Xlib's macros would replace names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace earth;

namespace earth::kit {

namespace {

// A window may vanish between the moment it is found and the moment it is
// read; the request then fails with BadWindow or BadMatch, which Xlib would
// otherwise treat as fatal. Callers notice the failure by its result.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The number of zero bits below a colour mask: 16 for 0xFF0000. A zero mask is answered separately
// because the builtin is undefined for it.
int ShiftOf(unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; }

}  // namespace

// Start must come first: it learns the display name that Connect opens.
XServer::XServer(const std::string& screen) {
    Start(screen);
    Connect();
}

// The connection closes before the server is stopped, since Xlib ends the whole process when it
// finds its server gone. waitpid then reaps the child so that no zombie stays behind.
XServer::~XServer() {
    if (display) XCloseDisplay(display);
    kill(pid, SIGTERM);
    int ignored;
    waitpid(pid, &ignored, 0);
}

void XServer::Start(const std::string& screen) {
    int fds[2];
    // Both ends close on exec, so the server inherits only the copy made for it below, and other
    // programs started meanwhile do not hold the pipe open.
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
        std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> args = ArgvOf(argv);
        execvp(args[0], args.data());
        // Reached only when exec fails. _exit skips the exit handlers and buffered output
        // inherited from the parent.
        _exit(127);
    }
    // While this process held the write end, a server that failed to start would never show as end
    // of file; with it closed, read returns 0 and the loop below ends at once.
    close(fds[1]);

    // Xvfb writes the display number it took, then a newline, once it is ready.
    std::string number;
    Clock::time_point deadline = Clock::now() + kPatience;
    char c = 0;
    while (c != '\n' && Clock::now() < deadline) {
        pollfd ready = {fds[0], POLLIN, 0};
        // Waits a short interval at a time so that the deadline is checked even if the server
        // stays silent.
        if (poll(&ready, 1, static_cast<int>(kPollInterval.count())) <= 0) continue;
        if (read(fds[0], &c, 1) != 1) break;
        if (c != '\n') number += c;
    }
    close(fds[0]);
    // The newline proves the number is complete: "12" cut off by the deadline could be the start
    // of "123". With it, "12" becomes ":12".
    if (c != '\n' || number.empty()) throw std::runtime_error("Xvfb did not report a display (is it installed?)");
    displayName = ":" + number;
}

// The error handler holds for the whole process, not just this connection. Selecting substructure
// events on the root reports the creation and mapping of its direct children; the sync makes the
// server act on that before a program is started, so no early window is missed.
void XServer::Connect() {
    XSetErrorHandler(IgnoreXError);
    display = XOpenDisplay(displayName.c_str());
    if (!display) throw std::runtime_error("cannot connect to Xvfb on " + displayName);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
}

EnvChanges XServer::ProgramEnv() const { return {{"DISPLAY", displayName}, {"SDL_VIDEODRIVER", std::nullopt}}; }

// Counts direct children of the root window since Connect, whether or not they were ever shown or
// still exist.
int XServer::WindowsCreated() {
    TakeEvents();
    return created;
}

// A _NET_WM_STATE message: data.l[0] removes (0), adds (1) or toggles (2)
// the states l[1] and l[2].
void XServer::TakeEvents() {
    // The round trip brings in the events the server has already produced, so the loop handles
    // everything up to this call without waiting for more.
    XSync(display, False);
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) ++created;
        if (event.type == MapNotify) FullScreenIfAsked(event.xmap.window);
        if (event.type != ClientMessage || event.xclient.message_type != state) continue;
        const long* data = event.xclient.data.l;
        if (static_cast<Atom>(data[1]) != fullScreen && static_cast<Atom>(data[2]) != fullScreen) continue;
        // A toggle turns full screen on only if the window has no saved geometry, which is what
        // marks it as full screen here.
        bool on = data[0] == 1 || (data[0] == 2 && !beforeFullScreen.count(event.xclient.window));
        SetFullScreen(event.xclient.window, on);
    }
}

// Covers a window that listed the full-screen state in its property before it was mapped, and so
// sends no message for it.
void XServer::FullScreenIfAsked(Window window) {
    Atom type;
    int format;
    unsigned long count;
    unsigned long remaining;
    unsigned char* data = nullptr;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    int result = XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                                    &remaining, &data);
    bool asked = false;
    // Xlib hands over 32-bit items as an array of long, whatever the size of long, so the data can
    // be read as Atoms. An absent property comes back with format 0 and is skipped.
    if (result == Success && data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long k = 0; k < count; ++k) asked = asked || atoms[k] == fullScreen;
    }
    if (data) XFree(data);
    if (asked && !beforeFullScreen.count(window)) SetFullScreen(window, true);
}

// Does the window manager's part: resizes the window and writes the state property, by which the
// program can learn the outcome. Asking for the state the window already has changes nothing, so a
// repeated request cannot overwrite the saved geometry with the full-screen one.
void XServer::SetFullScreen(Window window, bool on) {
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (on && !beforeFullScreen.count(window)) {
        XWindowAttributes attributes;
        // The window may already be gone; leaving here keeps it out of the full-screen set.
        if (!XGetWindowAttributes(display, window, &attributes)) return;
        beforeFullScreen[window] = {attributes.x, attributes.y, attributes.width, attributes.height};
        auto [width, height] = ScreenSize();
        XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullScreen), 1);
    } else if (!on && beforeFullScreen.count(window)) {
        const std::vector<int> before = beforeFullScreen[window];
        beforeFullScreen.erase(window);
        XMoveResizeWindow(display, window, before[0], before[1], static_cast<unsigned>(before[2]),
                          static_cast<unsigned>(before[3]));
        // Replacing with zero items empties the property, which reads as no state at all.
        XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
    XSync(display, False);
}

// Returns an empty string when the window is gone or the property is absent or not made of bytes.
// The length is counted in 4-byte units, so up to 4096 bytes are read; any type is accepted
// because titles come as plain or UTF-8 strings.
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

// Walks the whole tree below parent, adding a match before its descendants. A window that vanishes
// during the walk simply contributes nothing.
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
        // Either title property is enough, as a program may set just one of them.
        if (viewable && (NameOf(child, XA_WM_NAME) == title || NameOf(child, netWmName) == title)) {
            found.push_back(child);
        }
        CollectWindows(child, title, found);
    }
    if (children) XFree(children);
}

// Pending full-screen requests are carried out first, so the windows returned already have the
// size they asked for.
std::vector<Window> XServer::FindWindows(const std::string& title) {
    TakeEvents();
    std::vector<Window> found;
    CollectWindows(DefaultRootWindow(display), title, found);
    return found;
}

// A width of 0 means the window is gone, as X windows are at least one pixel wide; Screenshot
// relies on this.
std::pair<int, int> XServer::WindowSize(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
}

std::pair<int, int> XServer::ScreenSize() {
    return {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

void XServer::ResizeWindow(Window window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

// Gives an empty image when the window has vanished or the server refuses the picture, as it does
// for a window not viewable or partly off the screen.
Image XServer::Screenshot(Window window) {
    auto [width, height] = WindowSize(window);
    if (width == 0) return Image();
    // The attributes' sizes are never negative.
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             AllPlanes, ZPixmap);
    if (!shot) return Image();
    Image image(width, height);
    int redShift = ShiftOf(shot->red_mask);
    int greenShift = ShiftOf(shot->green_mask);
    int blueShift = ShiftOf(shot->blue_mask);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each mask isolates a channel and the shift brings it down: 0x123456 with green mask
            // 0xFF00 gives 0x34. Values are not scaled, so the full range 0 to 255 needs a screen
            // with eight bits per channel.
            unsigned long pixel = XGetPixel(shot, x, y);
            image.At(x, y) = CColor(static_cast<uint8_t>((pixel & shot->red_mask) >> redShift),
                                    static_cast<uint8_t>((pixel & shot->green_mask) >> greenShift),
                                    static_cast<uint8_t>((pixel & shot->blue_mask) >> blueShift), 255);
        }
    }
    XDestroyImage(shot);
    return image;
}

// Sends the message a window manager sends when the user clicks the close button. It is only a
// request: the program decides what to do and may still be running on return.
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

// x and y count from the window's top left corner; the fake motion needs root coordinates, hence
// the translation.
void XServer::MovePointer(Window window, int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

// The button stays down until ReleaseButton, so a drag is a press, some pointer moves and a
// release.
void XServer::PressButton(unsigned button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
}

void XServer::ReleaseButton(unsigned button) {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

// X reports the wheel as clicks of button 4 (up) and 5 (down), so -3 gives three clicks of button
// 5 and 0 gives none.
void XServer::TurnWheel(int notches) {
    const unsigned button = notches > 0 ? 4 : 5;
    for (int k = 0; k < (notches > 0 ? notches : -notches); ++k) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XSync(display, False);
}

// Takes a keysym's name, such as "Escape", and throws if the name is unknown or no key carries it.
// The code names a key without its modifiers, so Shift must be pressed separately.
unsigned XServer::KeycodeOf(const std::string& keysym) {
    KeySym sym = XStringToKeysym(keysym.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) throw std::runtime_error("no key for the keysym " + keysym);
    return code;
}

// The key stays down until ReleaseKey, and the server may auto-repeat it meanwhile; TapKey sends
// both halves together.
void XServer::PressKey(const std::string& keysym) {
    XTestFakeKeyEvent(display, KeycodeOf(keysym), True, CurrentTime);
    XSync(display, False);
}

void XServer::ReleaseKey(const std::string& keysym) {
    XTestFakeKeyEvent(display, KeycodeOf(keysym), False, CurrentTime);
    XSync(display, False);
}

void XServer::TapKey(const std::string& keysym) {
    unsigned code = KeycodeOf(keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

// Holds a reference to the candidates, which must outlive the returned function. Among equal
// images the lowest index wins.
Recogniser OneOf(const std::vector<Image>& candidates) {
    return [&candidates](const Image& shot) -> std::optional<size_t> {
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (SameRGB(shot, candidates[i])) return i;
        }
        return std::nullopt;
    };
}

// Success shows as a set index. Otherwise the result keeps the last window and screenshot
// examined, for the caller to report, or stays as constructed if no window with the title
// appeared.
Shown WaitForPicture(XServer& x, const std::string& title, Process& program, const Recogniser& recognise,
                     Clock::time_point deadline) {
    Shown shown;
    while (program.Running() && Clock::now() < deadline) {
        for (Window window : x.FindWindows(title)) {
            shown.window = window;
            shown.shot = x.Screenshot(window);
            shown.index = recognise(shown.shot);
            // Returns at the first recognised window, so further windows with the same title are
            // not looked at.
            if (shown.index) return shown;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return shown;
}

}  // namespace earth::kit
