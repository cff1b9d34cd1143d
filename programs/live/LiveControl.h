#pragma once

#include <vector>

#include "programs/live/LiveOptions.h"

namespace earth::live {

// What the window shows: the view's centre and radius at the frame's size,
// and the clock's moment. Until the view is moved it is exactly what
// --output draws with the same options at that size.
struct LiveView {
    int width;
    int height;
    double centerLatitude;
    double centerLongitude;  // wrapped into [0, 360), as the frame files take it
    double radius;
    double unixSeconds;
};

// The keys of the window, by what they do.
enum class LiveKey { pause, slower, faster, home, zoomIn, zoomOut };

// earth-live's window without the window: the view and the clock as the
// user moves them, with no SDL, so that any host (the native window, a page)
// drives the same logic and a test drives it by hand.
//
//   LiveControl control(options, now);
//   control.Resize(1024, 768);
//   control.Press(500, 400);          // a pointer or one finger goes down
//   control.Move(560, 380);           // the point under it follows it
//   control.Release();                // and goes on turning after a flick
//   control.Advance(0.016, 0.016);    // each frame: seconds of motion, of the clock
//   if (control.Changed()) { Draw(control.View()); control.Drawn(); }
//
// Positions are output pixels from the top-left corner (pixel (x, y) has its
// centre at (x + 0.5, y + 0.5)). A drag turns the globe so that the
// geographic point under the press stays under the pointer, the centre's
// latitude held within [-90, 90]; a position off the globe counts as the
// nearest point of its rim. A view that a drag or its inertia sets has its
// centre rounded to millionths of a degree (so that --center can name it
// exactly), its longitude in [-180, 180].
class LiveControl {
public:
    // The view and the clock the options start with; the clock reads
    // startUnixSeconds (the options' --time, or now).
    LiveControl(const LiveOptions& options, double startUnixSeconds);

    // The frame is width x height pixels (both above 0). An unzoomed globe
    // takes the options' radius at that size, as --output does.
    void Resize(int width, int height);

    // A pointer (the mouse's left button, one finger) goes down, moves while
    // down, comes up. Press stops the inertia and the spin while the
    // pointer is down; a release after a quick movement leaves the globe
    // turning on, slowing down to a stop.
    void Press(double x, double y);
    void Move(double x, double y);
    void Release();

    // Zoom by steps about the centre: each step up multiplies the radius by
    // 5/4, each step down by 4/5, rounded to a whole pixel, held within
    // kSmallestRadius and kLargestRadiusPerSide times the larger side.
    void Wheel(int steps);
    // Two fingers distance pixels apart: the radius follows the distance
    // from the one the pinch started at (rounded, held as by Wheel). A
    // pinch stops a drag; EndPinch ends it.
    void Pinch(double distance);
    void EndPinch();

    void Key(LiveKey key);

    // Time passes: motionSeconds for the spin, the inertia and a drag's
    // speed (a frame's, held short after a stall), clockSeconds of real time
    // for the clock, which runs at the speed factor.
    void Advance(double motionSeconds, double clockSeconds);

    LiveView View() const;
    // True when the picture of View() differs from the one last drawn: the
    // size, the centre or the radius changed, or the light has moved a
    // pixel since (LightStepSeconds). True before the first Drawn.
    bool Changed() const;
    // The picture of View() has been shown.
    void Drawn();
    // True while the picture changes with time alone at the frame's pace:
    // the spin, a drag's inertia.
    bool Moving() const;
    // Real seconds until the light has moved a pixel since the last frame
    // drawn (0 when the picture has changed already, or Moving); a huge
    // number when the clock stands still.
    double SecondsUntilChange() const;
    // Seconds of the clock in which the light moves a pixel at the disc's
    // centre, where it moves fastest: the Earth turns under the sun by 360
    // degrees a day, so a radius of r pixels moves 2 pi r pixels a day.
    double LightStepSeconds() const;

    double Speed() const { return speed; }
    bool Paused() const { return paused; }

    static constexpr double kSmallestRadius = 8;
    static constexpr double kLargestRadiusPerSide = 4;
    // A release leaves the globe turning when its rim moved faster than
    // this, in pixels a second, over the last kFlickSeconds of the drag;
    // the turning slows by e each kInertiaSeconds, and stops below it.
    static constexpr double kStopSpeed = 4;
    static constexpr double kFlickSeconds = 0.1;
    static constexpr double kInertiaSeconds = 0.4;

private:
    struct Motion {
        double seconds;
        double latitude;
        double longitude;
    };

    double RadiusNow() const;
    // The output position (x, y) on the unit disc of the globe (X right, Y
    // up, from its centre), a position off the globe taken to its rim.
    void DiscPoint(double x, double y, double& X, double& Y) const;
    void SetRadius(double radius);
    void MoveTo(double x, double y);
    // How fast the centre's rates (degrees a second) move the disc's centre,
    // in pixels a second.
    double ScreenSpeed(double northward, double eastward) const;
    void Coast(double seconds);

    LiveOptions options;
    int width = 1;
    int height = 1;
    double latitude;
    double longitude;
    bool zoomed = false;
    double radius = 0;  // when zoomed
    double clock;
    double speed;
    bool paused = false;

    bool dragging = false;
    double grabLatitude = 0;  // the point under the pointer
    double grabLongitude = 0;
    double lastLatitude = 0;  // the centre at the last Advance of the drag
    double lastLongitude = 0;
    std::vector<Motion> recent;  // the drag's movement in its last frames, newest last
    double latitudeRate = 0;     // the inertia, degrees a second
    double longitudeRate = 0;

    bool pinching = false;
    double pinchDistance = 0;
    double pinchRadius = 0;

    bool drawnOnce = false;
    LiveView drawn{};
};

}  // namespace earth::live
