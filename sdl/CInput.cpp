#include "sdl/CInput.h"

#include "sdl/CSDL.h"

namespace earth {

CInput Input;

namespace {

// For a KeyState or a MouseButtonState.
template <typename State>
void Press(State& state) {
    state.held = true;
    state.pressed = true;
}

// Only a held key or button can be released: an up with no down before it
// (the key was down before the program started, or the focus loss has
// released it already) changes nothing.
template <typename State>
void Release(State& state) {
    if (state.held) state.released = true;
    state.held = false;
}

}  // namespace

void CInput::Poll() {
    SDL_Event event;
    if (SDL.PollEvent(&event) == 0) return;
    Record(event);
}

void CInput::PollEvents() {
    SDL_Event event;
    while (SDL.PollEvent(&event) != 0) Record(event);
}

void CInput::NewFrame() {
    for (KeyState& key : keys) key.pressed = key.released = false;
    for (MouseButtonState& button : mouseButtons) {
        button.pressed = button.released = false;
        button.dragX = button.dragY = 0;
    }
    wheelX = wheelY = 0;
    for (FingerState& finger : fingers) finger.pressed = finger.released = false;
    windowState.resized = windowState.exposed = false;
}

void CInput::Delay(Uint32 ms) { SDL.Delay(ms); }

void CInput::Record(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_MOUSEMOTION:
        RecordMotion(event.motion);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        RecordKey(event.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        RecordButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        RecordWheel(event.wheel);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        RecordFinger(event.tfinger);
        break;
    case SDL_WINDOWEVENT:
        RecordWindow(event.window);
        break;
    default:
        break;
    }
}

void CInput::RecordKey(const SDL_KeyboardEvent& key) {
    if (key.repeat) return;
    // An event pushed by another part of the program may carry any number.
    if (static_cast<unsigned>(key.keysym.scancode) >= SDL_NUM_SCANCODES) return;
    KeyState& state = keys[key.keysym.scancode];
    if (key.type == SDL_KEYDOWN) Press(state);
    else Release(state);
}

void CInput::RecordButton(const SDL_MouseButtonEvent& button) {
    if (button.button == 0 || button.button >= kMouseButtonCount) return;
    MouseButtonState& state = mouseButtons[button.button];
    if (button.type == SDL_MOUSEBUTTONDOWN) {
        Press(state);
        state.pressX = button.x;
        state.pressY = button.y;
    } else {
        Release(state);
        state.releaseX = button.x;
        state.releaseY = button.y;
    }
}

void CInput::RecordMotion(const SDL_MouseMotionEvent& motion) {
    mouseX = motion.x;
    mouseY = motion.y;
    for (MouseButtonState& button : mouseButtons) {
        if (!button.held) continue;
        button.dragX += motion.xrel;
        button.dragY += motion.yrel;
    }
}

void CInput::RecordWheel(const SDL_MouseWheelEvent& wheel) {
    int sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    wheelX += sign * wheel.x;
    wheelY += sign * wheel.y;
}

// A finger is found by its id among those held or lifted in this frame. A
// landing one takes the first element untouched in this frame, or else the
// first lifted in it, whose release it then replaces.
void CInput::RecordFinger(const SDL_TouchFingerEvent& finger) {
    FingerState* state = nullptr;
    if (finger.type == SDL_FINGERDOWN) {
        for (FingerState& free : fingers) {
            if (!state && !free.held && !free.pressed && !free.released) state = &free;
        }
        for (FingerState& lifted : fingers) {
            if (!state && !lifted.held && !lifted.pressed) state = &lifted;
        }
        if (!state) return;
        *state = FingerState{finger.fingerId, false, false, false, finger.x, finger.y};
        Press(*state);
        return;
    }
    for (FingerState& known : fingers) {
        if (known.held && known.id == finger.fingerId) state = &known;
    }
    if (!state) return;
    state->x = finger.x;
    state->y = finger.y;
    if (finger.type == SDL_FINGERUP) Release(*state);
}

void CInput::RecordWindow(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        ReleaseEverything();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        windowState.resized = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        windowState.exposed = true;
        windowState.hidden = false;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        windowState.hidden = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        windowState.hidden = false;
        break;
    default:
        break;
    }
}

void CInput::ReleaseEverything() {
    for (KeyState& key : keys) Release(key);
    for (MouseButtonState& button : mouseButtons) Release(button);
    for (FingerState& finger : fingers) Release(finger);
}

}  // namespace earth
