#include "programs/live/LiveWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sdl/CInput.h"
#include "sdl/CSDL.h"
#include "sdl/CScreen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

EM_JS(void, ShowView,
      (int width, int height, double radius, double centerLatitude, double centerLongitude, double frames), {
          Module['globe'] = {
              width : width,
              height : height,
              radius : radius,
              centerLatitude : centerLatitude,
              centerLongitude : centerLongitude,
              frames : frames
          };
      });
#endif

namespace earth::live {
namespace {

// The control's position for the pixel p of the window's units: its centre,
// p + 0.5 units, is (p + 0.5) * scale output pixels, the centre of the
// output position that less 0.5.
double ToPixels(double units, double scale) { return (units + 0.5) * scale - 0.5; }

}  // namespace

LiveWindow::LiveWindow(const LiveOptions& options, LiveScene& shown, double startUnixSeconds,
                       earth::FrameClock& timing, FailFunction failure)
    : scene(shown), clock(timing), fail(failure), control(options, startUnixSeconds), lastNow(timing.Now()) {
    // Fingers come as fingers alone, never also as a mouse, and a mouse as
    // a mouse alone: the control takes each once.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A globe left open all day lets the screen saver and the compositor be.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifndef __EMSCRIPTEN__
    // The frame is made in software: SDL's software renderer shows it with
    // one copy into the window's own surface, which follows the window's
    // size as SDL knows it, whenever the system applies it. (In a page the
    // canvas's WebGL renderer is the one that draws at devicePixelRatio.)
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // And that surface is the system's own (on X11 an XShm image), not a
    // texture of a GL renderer that SDL would otherwise put behind it: a
    // second upload of every pixel, through a software GL where there is
    // no GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#endif
    // In a page the keys are the globe's only while its canvas has the
    // focus; elsewhere they are the page's (its scrolling, its fields).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    Screen.Init("Earth Live", options.width, options.height, WindowMode{true, options.fullscreen, true, true});
    Screen.CreateFrameBuffer();
    control.Resize(Screen.width, Screen.height);
}

bool LiveWindow::Frame(double elapsedSeconds) {
    const double now = clock.Now();
    control.Advance(elapsedSeconds, std::max(0.0, now - lastNow));
    lastNow = now;
    if (!TakeInput()) return false;
    bool drew = false;
    if (!Input.windowState.hidden) {
        if (control.Changed()) {
            Draw();
            drew = true;
        } else if (Input.windowState.exposed || Input.windowState.resized) {
            // The window's content is lost, or the system has applied a size
            // (perhaps one SDL took already): the frame again.
            Screen.Present();
        }
    }
    Pause(now, drew);
    return true;
}

void LiveWindow::Finish() { Screen.Close(); }

bool LiveWindow::TakeInput() {
    Input.NewFrame();
    Input.PollEvents();
    const KeyState* keys = Input.keys;
    if (Input.QuitRequested() || keys[SDL_SCANCODE_ESCAPE].pressed) return false;
    if (keys[SDL_SCANCODE_F].pressed) Screen.SetFullscreen(!Screen.Fullscreen());
    // Every frame: the system may apply a size that SDL took already, with
    // no event of its own.
    if (Screen.FitToWindow()) control.Resize(Screen.width, Screen.height);
    const struct {
        SDL_Scancode scancode;
        LiveKey key;
    } bindings[] = {{SDL_SCANCODE_SPACE, LiveKey::pause},      {SDL_SCANCODE_LEFTBRACKET, LiveKey::slower},
                    {SDL_SCANCODE_RIGHTBRACKET, LiveKey::faster}, {SDL_SCANCODE_HOME, LiveKey::home},
                    {SDL_SCANCODE_EQUALS, LiveKey::zoomIn},     {SDL_SCANCODE_KP_PLUS, LiveKey::zoomIn},
                    {SDL_SCANCODE_MINUS, LiveKey::zoomOut},     {SDL_SCANCODE_KP_MINUS, LiveKey::zoomOut}};
    for (const auto& binding : bindings)
        if (keys[binding.scancode].pressed) control.Key(binding.key);
    control.Wheel(Input.wheelY);
    TakePointer();
    TakeFingers();
    return true;
}

// The left button as one pointer. Within one frame it may have come up and
// gone down again (the drag before ends where it came up) or gone down and
// come up (a drag from the press to the release).
void LiveWindow::TakePointer() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(Screen.window, &w, &h);
    const double sx = w > 0 ? (double)Screen.width / w : 1;
    const double sy = h > 0 ? (double)Screen.height / h : 1;
    const MouseButtonState& left = Input.mouseButtons[SDL_BUTTON_LEFT];
    if (left.pressed && left.released && mouseDown) {
        control.Move(ToPixels(left.releaseX, sx), ToPixels(left.releaseY, sy));
        control.Release();
        mouseDown = false;
    }
    if (left.pressed) {
        control.Press(ToPixels(left.pressX, sx), ToPixels(left.pressY, sy));
        mouseDown = true;
    }
    if (!mouseDown) return;
    if (left.held) {
        control.Move(ToPixels(Input.mouseX, sx), ToPixels(Input.mouseY, sy));
        return;
    }
    control.Move(ToPixels(left.releaseX, sx), ToPixels(left.releaseY, sy));
    control.Release();
    mouseDown = false;
}

// One finger turns the globe as the pointer does; two pinch it, by their
// distance. A finger that lands and lifts within a frame is a tap, which
// turns nothing.
void LiveWindow::TakeFingers() {
    std::vector<const FingerState*> held;
    const FingerState* lifted = nullptr;
    for (const FingerState& finger : Input.fingers) {
        if (finger.held) held.push_back(&finger);
        if (finger.released && fingerDown && finger.id == fingerId) lifted = &finger;
    }
    const double w = Screen.width;
    const double h = Screen.height;
    if (held.size() >= 2) {
        if (fingerDown) control.Release();
        fingerDown = false;
        pinching = true;
        control.Pinch(std::hypot((held[0]->x - held[1]->x) * w, (held[0]->y - held[1]->y) * h));
        return;
    }
    if (pinching) control.EndPinch();
    pinching = false;
    if (held.size() == 1 && fingerDown && held[0]->id == fingerId) {
        control.Move(held[0]->x * w - 0.5, held[0]->y * h - 0.5);
        return;
    }
    if (fingerDown) {
        if (lifted) control.Move(lifted->x * w - 0.5, lifted->y * h - 0.5);
        control.Release();
        fingerDown = false;
    }
    if (held.size() == 1) {
        control.Press(held[0]->x * w - 0.5, held[0]->y * h - 0.5);
        fingerDown = true;
        fingerId = held[0]->id;
    }
}

void LiveWindow::Draw() {
    const LiveView view = control.View();
    const std::string failure = scene.Fit(view.width, view.height, view.radius, view.centerLatitude);
    if (!failure.empty()) fail(failure);
    scene.Draw(view.unixSeconds, view.centerLongitude, Screen.pixels);
    Screen.Present();
    Announce(view);
    control.Drawn();
}

// In a page, the view just drawn goes to Module.globe (device pixels), where
// the page tells the globe's disc from the rest of its box and a test reads
// what is shown; frames counts the frames drawn.
void LiveWindow::Announce(const LiveView& view) {
    ++framesDrawn;
#ifdef __EMSCRIPTEN__
    ShowView(view.width, view.height, view.radius, view.centerLatitude, view.centerLongitude, (double)framesDrawn);
#else
    (void)view;
#endif
}

// A frame drawn, or a picture that moves, brings the next frame at the
// pace; otherwise the loop sleeps until an event comes or the light has
// moved a pixel (at most kLongestWaitSeconds). A hidden window waits for
// events alone.
void LiveWindow::Pause(double frameStart, bool drew) {
#ifdef __EMSCRIPTEN__
    (void)frameStart;
    (void)drew;
#else
    const bool hidden = Input.windowState.hidden;
    const double paced = frameStart + kFrameSeconds - clock.Now();
    if (!hidden && (drew || control.Moving())) {
        clock.Wait(paced);
        return;
    }
    double wait = hidden ? kLongestWaitSeconds : std::min(control.SecondsUntilChange(), kLongestWaitSeconds);
    wait = std::max(wait, paced);
    if (wait > 0) WaitForEvent(wait);
#endif
}

// SDL's own wait (SDL_WaitEventTimeout) is woken by a message that SDL sends
// to the window over a second X connection; at the program's end that
// message can reach the server after the window is gone, and Xlib then ends
// the program with an X error. So the queue is looked at every
// kLookSeconds instead: a wake-up or two a hundredth of a second, and an
// event waits at most that long.
void LiveWindow::WaitForEvent(double seconds) {
    const double end = clock.Now() + seconds;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        const double left = end - clock.Now();
        if (left <= 0) return;
        clock.Wait(std::min(left, kLookSeconds));
    }
}

}  // namespace earth::live
