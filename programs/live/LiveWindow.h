#pragma once

#include <string>

#include "loop/FrameClock.h"
#include "loop/FrameLoop.h"
#include "programs/live/LiveControl.h"
#include "programs/live/LiveOptions.h"
#include "programs/live/LiveScene.h"

namespace earth::live {

// earth-live's window: the scene on the process's screen, a resizable window
// titled "Earth Live" at the display's density, its frame the drawable's
// size, driven by the input through a LiveControl. It draws a frame only
// when the picture has changed and the window can be seen; between frames
// the native host sleeps to the frame's pace (kFrameSeconds) while the
// picture moves, and otherwise waits for an event or the moment the light
// has moved a pixel. In a browser the browser paces the frames instead.
class LiveWindow : public earth::FrameProgram {
public:
    // A line that ends the program: fail prints it and exits, never returning.
    using FailFunction = void (*)(const std::string& line);

    // Opens the screen with its frame buffer: options.width x height units,
    // full screen with --fullscreen. The scene, the clock and fail stay the
    // caller's and must outlive the window. A failure of the screen prints
    // its line and exits with status 1, as CScreen's exiting forms do; a
    // failure of the scene goes to fail.
    LiveWindow(const LiveOptions& options, LiveScene& scene, double startUnixSeconds, earth::FrameClock& clock,
               FailFunction fail);

    // Takes the input, draws the frame if the picture changed, then (native
    // host) waits for the next. False once Escape is pressed or the window
    // is closed.
    bool Frame(double elapsedSeconds) override;
    // Closes the screen.
    void Finish() override;

    // The frame's pace while the picture moves: 60 frames a second.
    static constexpr double kFrameSeconds = 1.0 / 60;
    // The longest wait for an event when nothing is due.
    static constexpr double kLongestWaitSeconds = 1.0;
    // How often a wait looks for an event.
    static constexpr double kLookSeconds = 0.01;

private:
    // False when the user asked to quit.
    bool TakeInput();
    void TakePointer();
    void TakeFingers();
    void Draw();
    void Announce(const LiveView& view);
    void Pause(double frameStart, bool drew);
    void WaitForEvent(double seconds);

    LiveScene& scene;
    earth::FrameClock& clock;
    FailFunction fail;
    LiveControl control;
    double lastNow;
    bool mouseDown = false;
    bool fingerDown = false;
    long long fingerId = 0;
    bool pinching = false;
    long long framesDrawn = 0;
};

}  // namespace earth::live
