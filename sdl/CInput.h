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
};

// What the event queue has told the program: a quit request, the last mouse
// position, the keys by SDL scancode, the mouse buttons and the wheel.
//
// A frame of a program that wants every event: NewFrame, which forgets what
// happened since the last frame, then PollEvents, which takes every queued
// event, then read the fields. Poll takes at most one event per call and
// records it in the same way.
//
// When the window loses the keyboard focus, every held key and mouse button
// is released (held false, released true): the key-up or button-up that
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

    int mouseX;
    int mouseY;
    bool quit;
    KeyState keys[SDL_NUM_SCANCODES];
    MouseButtonState mouseButtons[kMouseButtonCount];
    // Wheel movement since the last frame: x positive to the right, y
    // positive away from the user, whatever way the system flips it.
    int wheelX;
    int wheelY;

    // Nothing held, pressed or moved, the pointer at (0, 0), no quit.
    CInput() : mouseX(0), mouseY(0), quit(false), keys(), mouseButtons(), wheelX(0), wheelY(0) {}

    // Takes at most one event from SDL's queue and records it.
    void Poll();
    // Takes every event in SDL's queue and records each, oldest first.
    void PollEvents();
    // Starts a new frame: clears the presses, releases, drags and wheel
    // movement recorded so far. Held keys and buttons stay held.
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
    void ReleaseEverything();
};

// The program's one input state.
extern CInput Input;

}  // namespace earth
