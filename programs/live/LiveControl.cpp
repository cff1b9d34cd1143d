/*
 * Turns pointer, wheel, pinch and key input into a view centre, a radius and a clock, and tells
 * when the picture needs drawing again. Input changes the state at once, while Advance, once a
 * frame, moves the clock and either samples a drag or applies inertia and spin. Release turns the
 * samples into the rates that Coast wears down. Drawn stores the view that Changed compares with,
 * so it belongs before the next input or Advance.
 */
#include "programs/live/LiveControl.h"

#include <algorithm>
#include <cmath>

#include "globe/Angles.h"

namespace earth::live {
namespace {

const double kDegrees = 180 / 3.14159265358979323846;
// A position off the globe counts as this far out on its radius: on the
// visible half, just inside the rim.
const double kRim = 0.999999;
// The fastest the clock runs, as --speed takes it.
const double kFastestClock = 1e9;
// Seconds in which the Earth turns one radian, about 13751; divided by a radius of 500 pixels,
// that is 27.5 seconds a pixel.
const double kDayRadians = 86400 / (2 * 3.14159265358979323846);

double Snapped(double degrees) { return std::round(degrees * 1e6) / 1e6; }

// degrees wrapped into [-180, 180).
double Centered(double degrees) { return earth::WrapDegrees(degrees + 180) - 180; }

double Clamped(double value, double low, double high) { return std::min(std::max(value, low), high); }

}  // namespace

LiveControl::LiveControl(const LiveOptions& given, double startUnixSeconds)
    : options(given),
      width(given.width),
      height(given.height),
      latitude(given.centerLatitude),
      longitude(given.centerLongitude),
      clock(startUnixSeconds),
      speed(given.speed) {}

void LiveControl::Resize(int w, int h) {
    width = w;
    height = h;
    // The limits depend on the frame's size, so a zoomed radius passes through them again; an
    // unzoomed one is worked out anew by RadiusNow.
    if (zoomed) SetRadius(radius);
}

double LiveControl::RadiusNow() const {
    if (zoomed) return radius;
    LiveOptions sized = options;
    sized.width = width;
    sized.height = height;
    return RadiusOf(sized);
}

void LiveControl::SetRadius(double wanted) {
    const double largest = kLargestRadiusPerSide * std::max(width, height);
    radius = Clamped(std::round(wanted), kSmallestRadius, std::max(largest, kSmallestRadius));
    zoomed = true;
}

void LiveControl::DiscPoint(double x, double y, double& X, double& Y) const {
    const double r = RadiusNow();
    // The half takes the position to the pixel's centre: at width 200 and radius 80, x = 139.5
    // gives (140 - 100) / 80 = 0.5. Y changes sign because rows count downwards.
    X = (x + 0.5 - width / 2.0) / r;
    Y = -(y + 0.5 - height / 2.0) / r;
    const double d = std::sqrt(X * X + Y * Y);
    if (d > kRim) {
        X *= kRim / d;
        Y *= kRim / d;
    }
}

void LiveControl::Press(double x, double y) {
    if (pinching) return;
    double X;
    double Y;
    DiscPoint(x, y, X, Y);
    const double Z = std::sqrt(std::max(0.0, 1 - X * X - Y * Y));
    const double cosC = earth::CosDegrees(latitude);
    const double sinC = earth::SinDegrees(latitude);
    // The inverse orthographic projection: (X, Y, Z) lies on the unit sphere as seen, and is
    // turned by the centre's latitude. Rounding could take the sine just past 1, where asin gives
    // NaN.
    grabLatitude = std::asin(Clamped(Y * cosC + Z * sinC, -1, 1)) * kDegrees;
    grabLongitude = longitude + earth::Atan2(X, Z * cosC - Y * sinC) * kDegrees;
    dragging = true;
    lastLatitude = latitude;
    lastLongitude = longitude;
    recent.clear();
    latitudeRate = longitudeRate = 0;
}

void LiveControl::Move(double x, double y) {
    if (dragging) MoveTo(x, y);
}

// The centre that puts the grabbed point p at (X, Y): with D the longitude
// from the centre to p, X = cos p.lat sin D, so cos p.lat cos D = b below;
// then (Y, Z) is (sin p.lat, b) turned by the centre's latitude.
void LiveControl::MoveTo(double x, double y) {
    double X;
    double Y;
    DiscPoint(x, y, X, Y);
    const double cosP = earth::CosDegrees(grabLatitude);
    const double a = earth::SinDegrees(grabLatitude);
    // A point at latitude 60 circles the axis at cos 60 = 0.5, so no turn brings it further
    // sideways; beyond that it stops following the pointer.
    X = Clamped(X, -cosP, cosP);
    const double b = std::sqrt(std::max(0.0, cosP * cosP - X * X));
    const double rho = std::sqrt(a * a + b * b);
    Y = Clamped(Y, -rho, rho);
    const double Z = std::sqrt(std::max(0.0, rho * rho - Y * Y));
    // With latitude 30 grabbed and dragged to X = 0, Y = 0.5, both angles are 30 degrees and the
    // centre goes to latitude 0.
    const double centerLatitude = (earth::Atan2(a, b) - earth::Atan2(Y, Z)) * kDegrees;
    latitude = Snapped(Clamped(centerLatitude, -90, 90));
    longitude = Snapped(Centered(grabLongitude - earth::Atan2(X, b) * kDegrees));
}

void LiveControl::Release() {
    if (!dragging) return;
    dragging = false;
    double seconds = 0;
    // Starts from the movement since the last Advance, which has no time of its own, then adds
    // whole frames, newest first: at 0.016 seconds each, seven reach 0.112. A pointer held still
    // that long leaves no speed.
    double dLatitude = latitude - lastLatitude;
    double dLongitude = Centered(longitude - lastLongitude);
    for (size_t k = recent.size(); k-- > 0 && seconds < kFlickSeconds;) {
        seconds += recent[k].seconds;
        dLatitude += recent[k].latitude;
        dLongitude += recent[k].longitude;
    }
    recent.clear();
    if (seconds <= 0) return;
    latitudeRate = dLatitude / seconds;
    longitudeRate = dLongitude / seconds;
    if (ScreenSpeed(latitudeRate, longitudeRate) < kStopSpeed) latitudeRate = longitudeRate = 0;
}

void LiveControl::Wheel(int steps) {
    double r = RadiusNow();
    for (int k = 0; k < steps; k++) r = std::round(r * 5 / 4);
    for (int k = 0; k > steps; k--) r = std::round(r * 4 / 5);
    if (steps != 0) SetRadius(r);
}

void LiveControl::Pinch(double distance) {
    if (!(distance > 0)) return;
    // The first call only records the start. Later ones scale from it, not from the last radius,
    // so rounding does not add up: 200 pixels at radius 300, spread to 300 pixels, give 450.
    if (!pinching) {
        pinching = true;
        dragging = false;
        recent.clear();
        latitudeRate = longitudeRate = 0;
        pinchDistance = distance;
        pinchRadius = RadiusNow();
        return;
    }
    SetRadius(pinchRadius * distance / pinchDistance);
}

void LiveControl::EndPinch() { pinching = false; }

void LiveControl::Key(LiveKey key) {
    switch (key) {
    case LiveKey::pause:
        paused = !paused;
        break;
    case LiveKey::slower:
        speed /= 2;
        break;
    case LiveKey::faster:
        // Doubling cannot leave 0, so a stopped clock starts at 1; a negative speed grows
        // backwards.
        speed = speed == 0 ? 1 : Clamped(speed * 2, -kFastestClock, kFastestClock);
        break;
    case LiveKey::home:
        latitude = options.centerLatitude;
        longitude = options.centerLongitude;
        // The radius follows the options again; speed, pause and clock stay as they are.
        zoomed = false;
        dragging = pinching = false;
        recent.clear();
        latitudeRate = longitudeRate = 0;
        break;
    case LiveKey::zoomIn:
        Wheel(1);
        break;
    case LiveKey::zoomOut:
        Wheel(-1);
        break;
    }
}

void LiveControl::Advance(double motionSeconds, double clockSeconds) {
    clock += speed * clockSeconds;
    if (dragging) {
        recent.push_back(Motion{motionSeconds, latitude - lastLatitude, Centered(longitude - lastLongitude)});
        double kept = 0;
        size_t first = recent.size();
        while (first > 0 && kept < kFlickSeconds) kept += recent[--first].seconds;
        recent.erase(recent.begin(), recent.begin() + (long)first);
        lastLatitude = latitude;
        lastLongitude = longitude;
        return;
    }
    if (latitudeRate != 0 || longitudeRate != 0) Coast(motionSeconds);
    // Pausing stops the spin alone, and the clock above runs on. The longitude may leave its range
    // here, as View wraps it.
    if (options.spin != 0 && !paused && !pinching) longitude -= options.spin * motionSeconds;
}

// The inertia's step: the centre moves on at the rates, which fall by e
// every kInertiaSeconds, and stop below kStopSpeed or at a pole.
void LiveControl::Coast(double seconds) {
    const double wanted = latitude + latitudeRate * seconds;
    latitude = Snapped(Clamped(wanted, -90, 90));
    if (std::fabs(wanted) >= 90) latitudeRate = 0;
    longitude = Snapped(Centered(longitude + longitudeRate * seconds));
    // The exponential makes the slowing independent of the frame rate: two steps of 0.2 seconds
    // slow as much as one of 0.4.
    const double decay = std::exp(-seconds / kInertiaSeconds);
    latitudeRate *= decay;
    longitudeRate *= decay;
    if (ScreenSpeed(latitudeRate, longitudeRate) < kStopSpeed) latitudeRate = longitudeRate = 0;
}

double LiveControl::ScreenSpeed(double northward, double eastward) const {
    // Meridians draw together towards the poles: at latitude 60, 10 degrees a second eastward
    // count as 5.
    const double across = eastward * earth::CosDegrees(latitude);
    return RadiusNow() * std::sqrt(northward * northward + across * across) / kDegrees;
}

LiveView LiveControl::View() const {
    return LiveView{width, height, latitude, earth::WrapDegrees(longitude), RadiusNow(), clock};
}

double LiveControl::LightStepSeconds() const { return kDayRadians / RadiusNow(); }

bool LiveControl::Changed() const {
    if (!drawnOnce) return true;
    const LiveView now = View();
    return now.width != drawn.width || now.height != drawn.height || now.centerLatitude != drawn.centerLatitude ||
           now.centerLongitude != drawn.centerLongitude || now.radius != drawn.radius ||
           std::fabs(now.unixSeconds - drawn.unixSeconds) >= LightStepSeconds();
}

void LiveControl::Drawn() {
    drawn = View();
    drawnOnce = true;
}

bool LiveControl::Moving() const {
    return latitudeRate != 0 || longitudeRate != 0 || (options.spin != 0 && !paused && !dragging && !pinching);
}

double LiveControl::SecondsUntilChange() const {
    if (Changed() || Moving()) return 0;
    if (speed == 0) return 1e300;
    // Changed has answered false, so some of the step is left: at radius 500 and speed 60, just
    // after drawing, 27.5 / 60 gives 0.46 seconds.
    const double left = LightStepSeconds() - std::fabs(clock - drawn.unixSeconds);
    return std::max(0.0, left / std::fabs(speed));
}

}  // namespace earth::live
