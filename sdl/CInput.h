#pragma once

#include <SDL.h>

// What the event queue has told the program: a quit request and the last
// mouse position. Poll takes at most one event per call.
class CInput {
public:
    int mouseX;
    int mouseY;
    bool quit;

    CInput() : mouseX(0), mouseY(0), quit(false) {}

    // Takes at most one event from SDL's queue and records it.
    void Poll();
    // True once a quit event has been taken.
    bool QuitRequested() const { return quit; }
    // Pauses the thread for ms milliseconds.
    void Delay(Uint32 ms);
};

// The program's one input state.
extern CInput Input;
