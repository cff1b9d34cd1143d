#pragma once

#include <SDL.h>

namespace earth {

// One key: whether it is down now, and whether it went down or came up since
// the last frame. A key pressed and released within one frame is pressed and
// released but not held. Repeats that the system sends while a key stays down
// are not presses, and only a held key can be released.
struct KeyState {
    bool held;
    bool pressed;
    bool released;
};

// One mouse button, as a key, and how far the pointer moved while the button
// was held since the last frame (the sum of the motions' xrel and yrel): a
// drag is counted in full however its events fall into frames.
struct MouseButtonState {
    bool held;
    bool pressed;
    bool released;
    int dragX;
    int dragY;
    // Where the pointer was at the last press and the last release (window
    // coordinates), kept until the next ones.
    int pressX;
    int pressY;
    int releaseX;
    int releaseY;
};

// One finger on a touch surface, as a key, and where it is: x and y from 0
// to 1 across the window (SDL's normalised coordinates), its last place
// until it lands again. A finger that lands and lifts within one frame is
// pressed and released but not held.
struct FingerState {
    SDL_FingerID id;
    bool held;
    bool pressed;
    bool released;
    float x;
    float y;
};

// The window as the system has shown it: whether its size changed or its
// content was lost (exposed) since the last frame, and whether it is hidden
// or minimised now, when nothing drawn in it can be seen.
struct WindowState {
    bool resized;
    bool exposed;
    bool hidden;
};

// What the event queue has told the program: a quit request, the last mouse
// position, the keys by SDL scancode, the mouse buttons, the wheel, the
// fingers on a touch surface and the window's state.
//
// A frame of a program that wants every event: NewFrame, which forgets what
// happened since the last frame, then PollEvents, which takes every queued
// event, then read the fields. Poll takes at most one event per call and
// records it in the same way.
//
// When the window loses the keyboard focus, every held key, mouse button and
// finger is released (held false, released true): the key-up or button-up that
// follows while another window has the focus never reaches this program, and
// a key held through the switch would otherwise stay held. A repeat of a key
// released that way is still not a press; the key counts again at its next
// real press.
class CInput {
public:
    // Element count of mouseButtons: indexed by SDL_BUTTON_LEFT, _MIDDLE,
    // _RIGHT, _X1 and _X2 (1 ... 5); element 0 stays unused, and so do
    // buttons beyond X2.
    static const int kMouseButtonCount = SDL_BUTTON_X2 + 1;
    // Element count of fingers: a finger that lands takes an element not
    // held (one untouched in this frame first), and fingers beyond that many
    // at once are not recorded.
    static const int kFingerCount = 5;

    int mouseX;
    int mouseY;
    bool quit;
    KeyState keys[SDL_NUM_SCANCODES];
    MouseButtonState mouseButtons[kMouseButtonCount];
    // Wheel movement since the last frame: x positive to the right, y
    // positive away from the user, whatever way the system flips it.
    int wheelX;
    int wheelY;
    FingerState fingers[kFingerCount];
    WindowState windowState;

    // Nothing held, pressed or moved, the pointer at (0, 0), no quit.
    CInput()
        : mouseX(0), mouseY(0), quit(false), keys(), mouseButtons(), wheelX(0), wheelY(0), fingers(), windowState() {}

    // Takes at most one event from SDL's queue and records it.
    void Poll();
    // Takes every event in SDL's queue and records each, oldest first.
    void PollEvents();
    // Starts a new frame: clears the presses, releases, drags, wheel
    // movement and window changes recorded so far. Held keys, buttons and
    // fingers stay held, and a hidden window hidden.
    void NewFrame();
    // True once a quit event has been taken.
    bool QuitRequested() const { return quit; }
    // Pauses the thread for ms milliseconds.
    void Delay(Uint32 ms);

private:
    void Record(const SDL_Event& event);
    void RecordKey(const SDL_KeyboardEvent& key);
    void RecordButton(const SDL_MouseButtonEvent& button);
    void RecordMotion(const SDL_MouseMotionEvent& motion);
    void RecordWheel(const SDL_MouseWheelEvent& wheel);
    void RecordFinger(const SDL_TouchFingerEvent& finger);
    void RecordWindow(const SDL_WindowEvent& window);
    void ReleaseEverything();
};

// The program's one input state.
extern CInput Input;

}  // namespace earth
