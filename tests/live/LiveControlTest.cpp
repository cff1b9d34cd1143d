// earth-live's window control without a window: drags checked against the
// globe library's own forward projection (ProjectPoint), the tilt's clamp,
// the inertia's decay and stop, the zoom's steps written out by hand, the
// keys, and when a still picture must be drawn again.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "globe/GlobeView.h"
#include "programs/live/LiveControl.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

const double kPi = 3.14159265358979323846;

live::LiveOptions Options(double latitude, double longitude, int width = 640, int height = 480) {
    live::LiveOptions options;
    options.centerLatitude = latitude;
    options.centerLongitude = longitude;
    options.width = width;
    options.height = height;
    return options;
}

// Where the geographic point lies in the control's view, by the library's projection.
ViewPoint Where(const live::LiveControl& control, double latitude, double longitude) {
    const live::LiveView view = control.View();
    const ViewGeometry geometry{view.width, view.height, view.radius, view.centerLatitude};
    return ProjectPoint(geometry, view.centerLongitude, latitude, longitude);
}

// A press on a geographic point, dragged to an output position (a pixel's
// centre at +0.5, as the control counts).
struct DragCase {
    const char* name;
    double centerLatitude;
    double centerLongitude;
    double pointLatitude;
    double pointLongitude;
    double toX;
    double toY;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class LiveDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(LiveDrag, KeepsThePointUnderThePointer) {
    const DragCase& c = GetParam();
    live::LiveControl control(Options(c.centerLatitude, c.centerLongitude), 0);
    const ViewPoint start = Where(control, c.pointLatitude, c.pointLongitude);
    ASSERT_TRUE(start.visible);
    control.Press(start.x - 0.5, start.y - 0.5);
    // Through a point between, which must not matter.
    control.Move((start.x + c.toX) / 2, (start.y + c.toY) / 2 + 9);
    control.Move(c.toX - 0.5, c.toY - 0.5);
    const ViewPoint end = Where(control, c.pointLatitude, c.pointLongitude);
    EXPECT_TRUE(end.visible);
    // The centre is rounded to a millionth of a degree: a few thousandths of
    // a pixel at these radii.
    EXPECT_NEAR(end.x, c.toX, 0.01);
    EXPECT_NEAR(end.y, c.toY, 0.01);
    const live::LiveView view = control.View();
    EXPECT_EQ(view.centerLatitude, std::round(view.centerLatitude * 1e6) / 1e6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LiveDrag,
    ::testing::Values(DragCase{"east_along_the_equator", 0, 0, 0, 0, 420, 240},
                      DragCase{"west_from_off_centre", 0, 30, 10, 50, 200, 250},
                      DragCase{"up_tilts_south", 0, 0, 0, 0, 320, 100},
                      DragCase{"diagonal_from_a_tilted_view", 35, -70, 50, -60, 250, 300},
                      DragCase{"across_the_date_line", -20, 170, -10, -175, 150, 260},
                      DragCase{"from_the_southern_sky", -60, 100, -70, 140, 330, 230}),
    kit::CaseName());

// A point 30.8 degrees from the centre dragged over the rim: the centre
// would pass 120 degrees, and stops at the pole.
TEST(LiveControl, ATiltStopsAtThePoles) {
    live::LiveControl control(Options(0, 0), 0);
    control.Press(319.5, 350);
    control.Move(319.5, 0);
    control.Move(319.5, -5000);
    EXPECT_EQ(control.View().centerLatitude, -90);
    control.Release();
    control.Key(live::LiveKey::home);
    control.Press(319.5, 129);
    control.Move(319.5, 5000);
    EXPECT_EQ(control.View().centerLatitude, 90);
}

TEST(LiveControl, APressOffTheGlobeTakesItsRim) {
    live::LiveControl control(Options(0, 0), 0);
    const double r = control.View().radius;
    // Far right of the disc, on its horizontal diameter: the rim's point at
    // 90 degrees east (nearly), which a drag to the centre brings there.
    control.Press(320 + 3 * r, 239.5);
    control.Move(319.5, 239.5);
    EXPECT_NEAR(control.View().centerLongitude, 90, 0.2);
    EXPECT_NEAR(control.View().centerLatitude, 0, 1e-6);
}

// A flick: the pointer moving at pixelsPerFrame for a few 60 Hz frames, then released.
void Flick(live::LiveControl& control, double pixelsPerFrame) {
    double x = 300;
    control.Press(x, 240);
    for (int frame = 0; frame < 10; frame++) {
        x += pixelsPerFrame;
        control.Move(x, 240);
        control.Advance(1.0 / 60, 1.0 / 60);
    }
    control.Release();
}

TEST(LiveControl, AFlickTurnsOnSlowingDownToAStop) {
    live::LiveControl control(Options(0, 0), 0);
    Flick(control, 6);  // 360 pixels a second near the centre
    ASSERT_TRUE(control.Moving());
    double before = control.View().centerLongitude;
    double lastStep = 1e9;
    double travelled = 0;
    int frames = 0;
    while (control.Moving() && frames < 600) {
        control.Advance(1.0 / 60, 1.0 / 60);
        const double now = control.View().centerLongitude;
        const double step = before - now;  // the surface goes east: the centre west
        EXPECT_GT(step, 0) << "frame " << frames;
        EXPECT_LE(step, lastStep + 2e-6) << "frame " << frames;
        travelled += step;
        lastStep = step;
        before = now;
        frames++;
    }
    EXPECT_FALSE(control.Moving());
    // From 360 px/s down to kStopSpeed, falling by e every 0.4 s: about
    // 0.4 ln(90) = 1.8 s, and a run of about 0.4 * 356 px, in degrees of a
    // radius of 216 px.
    EXPECT_NEAR(frames / 60.0, 0.4 * std::log(360 / live::LiveControl::kStopSpeed), 0.1);
    const double degreesPerPixel = 180 / kPi / 216;
    EXPECT_NEAR(travelled, 0.4 * (360 - live::LiveControl::kStopSpeed) * degreesPerPixel, 2);
    // And stays.
    const double stopped = control.View().centerLongitude;
    control.Advance(0.25, 0.25);
    EXPECT_EQ(control.View().centerLongitude, stopped);
}

TEST(LiveControl, ADragHeldStillBeforeTheReleaseStopsDead) {
    live::LiveControl control(Options(0, 0), 0);
    control.Press(300, 240);
    for (int frame = 0; frame < 10; frame++) {
        control.Move(300 + 6 * frame, 240);
        control.Advance(1.0 / 60, 1.0 / 60);
    }
    // A stall the host reports as one long frame, then the release.
    control.Advance(0.25, 0.25);
    control.Release();
    EXPECT_FALSE(control.Moving());
}

TEST(LiveControl, ZoomStepsByFiveQuartersRoundedAndClamped) {
    live::LiveControl control(Options(0, 0, 1024, 768), 0);
    EXPECT_EQ(control.View().radius, 768 * 0.45);  // 345.6, as --output takes it
    control.Wheel(1);
    EXPECT_EQ(control.View().radius, 432);
    control.Key(live::LiveKey::zoomIn);
    EXPECT_EQ(control.View().radius, 540);
    control.Wheel(1);
    EXPECT_EQ(control.View().radius, 675);
    control.Wheel(-2);
    EXPECT_EQ(control.View().radius, 432);
    control.Key(live::LiveKey::zoomOut);
    EXPECT_EQ(control.View().radius, 346);  // 345.6 after all, as a whole pixel
    control.Wheel(-100);
    EXPECT_EQ(control.View().radius, live::LiveControl::kSmallestRadius);
    control.Wheel(200);
    EXPECT_EQ(control.View().radius, 4 * 1024);
}

TEST(LiveControl, AnUnzoomedGlobeFitsEachSizeAndAZoomedOneKeepsItsRadius) {
    live::LiveControl control(Options(0, 0), 0);
    control.Resize(300, 500);
    EXPECT_EQ(control.View().radius, 300 * 0.45);
    control.Wheel(1);
    const double zoomed = control.View().radius;
    control.Resize(800, 900);
    EXPECT_EQ(control.View().radius, zoomed);
    control.Key(live::LiveKey::home);
    EXPECT_EQ(control.View().radius, 800 * 0.45);
}

TEST(LiveControl, APinchScalesTheRadiusByTheFingersDistance) {
    live::LiveControl control(Options(0, 0, 1000, 800), 0);  // radius 360
    control.Pinch(100);
    control.Pinch(150);
    EXPECT_EQ(control.View().radius, 540);
    control.Pinch(50);
    EXPECT_EQ(control.View().radius, 180);
    control.EndPinch();
    control.Pinch(10);  // a new pinch starts from the radius it finds
    control.Pinch(20);
    EXPECT_EQ(control.View().radius, 360);
}

TEST(LiveControl, SpaceStopsAndRestartsTheSpin) {
    live::LiveOptions options = Options(0, 10);
    options.spin = 6;
    live::LiveControl control(options, 0);
    control.Advance(0.5, 0.5);
    EXPECT_NEAR(control.View().centerLongitude, 7, 1e-9);
    EXPECT_TRUE(control.Moving());
    control.Key(live::LiveKey::pause);
    control.Advance(0.5, 0.5);
    EXPECT_NEAR(control.View().centerLongitude, 7, 1e-9);
    EXPECT_FALSE(control.Moving());
    control.Key(live::LiveKey::pause);
    control.Advance(2, 2);
    EXPECT_NEAR(control.View().centerLongitude, 355, 1e-9);
}

TEST(LiveControl, BracketsHalveAndDoubleTheClock) {
    live::LiveOptions options = Options(0, 0);
    options.speed = 60;
    live::LiveControl control(options, 1000);
    control.Advance(0.25, 10);
    EXPECT_EQ(control.View().unixSeconds, 1600);
    control.Key(live::LiveKey::faster);
    control.Advance(0.25, 10);
    EXPECT_EQ(control.View().unixSeconds, 2800);
    control.Key(live::LiveKey::slower);
    control.Key(live::LiveKey::slower);
    control.Advance(0.25, 10);
    EXPECT_EQ(control.View().unixSeconds, 3100);
    EXPECT_EQ(control.Speed(), 30);
}

TEST(LiveControl, AStoppedClockStartsAtRealTime) {
    live::LiveOptions options = Options(0, 0);
    options.speed = 0;
    live::LiveControl control(options, 5000);
    control.Key(live::LiveKey::slower);
    EXPECT_EQ(control.Speed(), 0);
    control.Key(live::LiveKey::faster);
    EXPECT_EQ(control.Speed(), 1);
}

TEST(LiveControl, HomeGoesBackToTheOptionsView) {
    live::LiveControl control(Options(12.5, -33.25), 0);
    const live::LiveView start = control.View();
    control.Press(300, 200);
    control.Move(100, 50);
    control.Release();
    control.Wheel(3);
    ASSERT_NE(control.View().centerLatitude, start.centerLatitude);
    control.Key(live::LiveKey::home);
    const live::LiveView home = control.View();
    EXPECT_EQ(home.centerLatitude, 12.5);
    EXPECT_EQ(home.centerLongitude, 360 - 33.25);
    EXPECT_EQ(home.radius, start.radius);
    EXPECT_FALSE(control.Moving());
}

TEST(LiveControl, AStillPictureIsDrawnAgainWhenTheLightHasMovedAPixel) {
    live::LiveControl control(Options(0, 0, 1024, 768), 0);
    EXPECT_TRUE(control.Changed());
    control.Drawn();
    EXPECT_FALSE(control.Changed());
    EXPECT_FALSE(control.Moving());
    // A day's turn is 2 pi r pixels at the centre: 86400 / (2 pi 345.6) s a pixel.
    const double step = 86400 / (2 * kPi * 345.6);
    EXPECT_NEAR(control.LightStepSeconds(), step, 1e-9);
    EXPECT_NEAR(control.SecondsUntilChange(), step, 1e-9);
    control.Advance(0.25, step - 1);
    EXPECT_FALSE(control.Changed());
    EXPECT_NEAR(control.SecondsUntilChange(), 1, 1e-9);
    control.Advance(0.25, 1.001);
    EXPECT_TRUE(control.Changed());
    EXPECT_EQ(control.SecondsUntilChange(), 0);
    control.Drawn();
    control.Resize(1000, 768);
    EXPECT_TRUE(control.Changed());
}

TEST(LiveControl, AStoppedClockNeverChangesAStillPicture) {
    live::LiveOptions options = Options(0, 0);
    options.speed = 0;
    live::LiveControl control(options, 0);
    control.Drawn();
    control.Advance(0.25, 1e6);
    EXPECT_FALSE(control.Changed());
    EXPECT_GT(control.SecondsUntilChange(), 1e100);
}

}  // namespace
