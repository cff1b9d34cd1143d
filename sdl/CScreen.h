#pragma once

#include <SDL.h>

#include "canvas/CColor.h"
#include "canvas/Canvas.h"
#include "canvas/Outcome.h"

namespace earth {

// How a window opens, for Init with a mode. The default is Init's window of
// a fixed size, its frame as many pixels as the window is in the system's
// units.
struct WindowMode {
    // The user may change the window's size; FitToWindow follows it.
    bool resizable = false;
    // The window opens over the whole screen, at the desktop's mode.
    bool fullscreen = false;
    // The window is drawn at the display's density: on a display of two
    // pixels a unit, a window of w x h units has a frame of 2w x 2h pixels.
    bool highDensity = false;
    // The frame is shown by its colours alone, its alpha ignored: Present
    // copies it onto the window rather than laying it over what the
    // renderer holds, the one pass a software renderer can make fast.
    // Pixels of any alpha show their colour as it is.
    bool opaqueFrame = false;
};

// The one window, its renderer, a frame texture and a software pixel buffer of
// the same size. Users draw straight into pixels; Present shows it.
//
// Every operation that can fail has two forms: the exiting one prints the
// failing SDL call's line ("Error in CSDL::<name> : <SDL's error>") and exits
// with status 1, releasing nothing; the Try form never prints or exits and
// gives that line back, leaving what it made so far to Close or the
// destructor.
//
// The screen owns what it opens. Close releases the buffer, the texture, the
// renderer and the window and quits SDL; a screen that goes without a Close
// does the same in its destructor, and one closed already releases nothing
// more. The process's one screen (Screen) is the exception: its destructor
// releases nothing, since exit(), with which a failure ends the process, runs
// it too.
class CScreen {
public:
    int width = 0;
    int height = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    CColor* pixels = nullptr;  // width x height, row-major; null until CreateFrameBuffer

    // A screen not yet opened: no window and no buffer. The destructor releases
    // what is still open, as Close does; a screen is not copied.
    CScreen() = default;
    ~CScreen();
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    // Starts SDL and opens a shown, fixed-size window with an accelerated renderer.
    void Init(const char* title, int w, int h);
    // The same with a window of w x h units in the mode given; width and
    // height are the renderer's output size in pixels, the frame's size.
    void Init(const char* title, int w, int h, const WindowMode& mode);
    // Follows the window's size: when the renderer's output is no longer
    // width x height pixels, takes its size and, if the screen has a frame
    // buffer, makes the texture and the zeroed buffer again at that size.
    // True when the size changed. Either way the renderer's viewport is set
    // to its whole output again, for the driver to take the window's size:
    // call it after each resize or exposure the system reports.
    bool FitToWindow();
    // Puts the window over the whole screen at the desktop's mode, or back
    // into its own size; FitToWindow then takes the new size.
    void SetFullscreen(bool on);
    // Whether the window is full screen, as opened or last set.
    bool Fullscreen() const { return fullscreen; }
    // Creates the ARGB8888 frame texture and the zeroed pixel buffer.
    void CreateFrameBuffer();
    // Fills the pixel buffer with color or, without one, clears the renderer's target.
    void Clear(CColor color);
    // Uploads the pixel buffer (if any), copies it to the window and presents.
    void Present();
    // Releases the buffer, texture, renderer and window, then quits SDL.
    void Close();

    // The value forms of Init, FitToWindow, SetFullscreen, CreateFrameBuffer,
    // Clear and Present. A pixel buffer that cannot be allocated throws
    // std::bad_alloc, in both forms of CreateFrameBuffer.
    Outcome TryInit(const char* title, int w, int h);
    Outcome TryInit(const char* title, int w, int h, const WindowMode& mode);
    Outcome TryFitToWindow(bool& resized);
    Outcome TrySetFullscreen(bool on);
    Outcome TryCreateFrameBuffer();
    Outcome TryClear(CColor color);
    Outcome TryPresent();

    // The pixel buffer as a canvas: null pixels until CreateFrameBuffer.
    Canvas AsCanvas() const;

    // The canvas's drawing operations (canvas/Canvas.h) on the pixel buffer;
    // without a buffer they draw nothing.
    void DrawRect(int x1, int y1, int x2, int y2, CColor color);
    void FillRect(int x1, int y1, int x2, int y2, CColor color);
    void DrawLine(int x1, int y1, int x2, int y2, CColor color);
    void DrawCircle(int cx, int cy, int radius, CColor color);
    void FillCircle(int cx, int cy, int radius, CColor color);
    void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color);
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, CColor color);
    void DrawImage(int x, int y, const CColor* image, int imageWidth, int imageHeight);
    void DrawText(int x, int y, const char* text, CColor color);

private:
    bool open = false;  // from Init, which starts SDL, until Close
    bool fullscreen = false;
    bool opaqueFrame = false;
};

// The program's one screen.
extern CScreen Screen;

}  // namespace earth
