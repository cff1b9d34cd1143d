// Markers: the file's lines, the failure line of a bad one, and the dots on
// the visible half of the globe, each centred on its point's pixel.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/live/Markers.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

using live::Marker;

TEST(Markers, ReadsPlacesSkippingCommentsAndBlankLines) {
    live::MarkersRead read = live::ParseMarkers(
        "# places\n\n  \t\n51.5 -0.13 London\n-33.87 151.21   Sydney Harbour  \r\n  # indented comment\n0 0\n",
        "places.txt");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.markers.size(), 3u);
    EXPECT_EQ(read.markers[0].latitude, 51.5);
    EXPECT_EQ(read.markers[0].longitude, -0.13);
    EXPECT_EQ(read.markers[0].label, "London");
    EXPECT_EQ(read.markers[1].label, "Sydney Harbour");
    EXPECT_EQ(read.markers[1].longitude, 151.21);
    EXPECT_EQ(read.markers[2].label, "");
}

struct BadLine {
    const char* name;
    std::string text;
    std::string error;
};
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class MarkersRefused : public ::testing::TestWithParam<BadLine> {};

TEST_P(MarkersRefused, NamingTheFileAndLine) {
    EXPECT_EQ(live::ParseMarkers(GetParam().text, "m.txt").error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkersRefused,
    ::testing::Values(
        BadLine{"word", "# ok\nParis 2.35\n", "m.txt:2: expected a latitude in degrees, not \"Paris\""},
        BadLine{"one_number", "48.85\n", "m.txt:1: expected a longitude in degrees after the latitude"},
        BadLine{"comma", "48.85,2.35 Paris\n", "m.txt:1: expected a latitude in degrees, not \"48.85,2.35\""},
        BadLine{"latitude", "\n\n91 0\n", "m.txt:3: latitude out of range (-90 to 90): 91"},
        BadLine{"longitude", "0 -180.5 x\n", "m.txt:1: longitude out of range (-180 to 180): -180.5"},
        BadLine{"not_text", std::string("1 2 a\0b\n", 8), "m.txt:1: not text"}));

TEST(Markers, AMissingFileIsNamed) {
    kit::TempDir directory;
    const std::string path = directory.Path() + "/none.txt";
    EXPECT_EQ(live::ReadMarkers(path).error.rfind(path + ": ", 0), 0u) << live::ReadMarkers(path).error;
}

const CColor kBlank{1, 2, 3, 255};

// The pixels of a w x h picture that are not blank after drawing the markers.
std::vector<int> Touched(const earth::ViewGeometry& geometry, double centerLongitude, const std::vector<Marker>& markers,
                         std::vector<CColor>& picture) {
    picture.assign((size_t)geometry.width * (size_t)geometry.height, kBlank);
    live::DrawMarkers(Canvas{picture.data(), geometry.width, geometry.height}, geometry, centerLongitude, markers);
    std::vector<int> touched;
    for (size_t k = 0; k < picture.size(); k++)
        if (picture[k] != kBlank) touched.push_back((int)k);
    return touched;
}


TEST(Markers, ADotIsCentredOnItsPointsPixel) {
    // Centre 0,0 on a 101 x 81 output, radius 40: the point 0 N 0 E is at
    // (50.5, 40.5), the pixel (50, 40); 0 N 90 E on the right limb, at x =
    // 50.5 + 40; 30 N 0 E at y = 40.5 - 40 sin 30 = 20.5.
    const earth::ViewGeometry geometry = earth::ViewGeometry{101, 81, 40, 0};
    struct Place {
        double latitude, longitude;
        int x, y;
    };
    for (const Place& place : {Place{0, 0, 50, 40}, Place{30, 0, 50, 20}, Place{0, 89.9, 90, 40}}) {
        std::vector<CColor> picture;
        std::vector<int> touched = Touched(geometry, 0, {Marker{place.latitude, place.longitude, ""}}, picture);
        ASSERT_FALSE(touched.empty());
        int left = geometry.width, right = -1, top = geometry.height, bottom = -1;
        for (int k : touched) {
            left = std::min(left, k % geometry.width);
            right = std::max(right, k % geometry.width);
            top = std::min(top, k / geometry.width);
            bottom = std::max(bottom, k / geometry.width);
        }
        EXPECT_EQ((left + right) / 2, place.x) << place.latitude << " " << place.longitude;
        EXPECT_EQ((top + bottom) / 2, place.y) << place.latitude << " " << place.longitude;
        EXPECT_EQ(right - left, bottom - top) << "a round dot";
        EXPECT_NE(picture[(size_t)place.y * (size_t)geometry.width + (size_t)place.x], CColor(0, 0, 0, 255)) << "the dot's colour at its centre";
    }
}

TEST(Markers, OnlyTheVisibleHalfIsMarked) {
    const earth::ViewGeometry geometry = earth::ViewGeometry{64, 64, 30, 20};
    std::vector<CColor> picture;
    // Seen from 20 N 10 W: 20 S 170 E is the antipode, and 5 S 95 E lies
    // 106 degrees from the centre, past the limb.
    EXPECT_TRUE(Touched(geometry, -10, {Marker{-20, 170, "far"}, Marker{-5, 95, "behind"}}, picture).empty());
    EXPECT_FALSE(Touched(geometry, -10, {Marker{20, -10, "near"}}, picture).empty());
    // The same place after the globe turns half a turn: hidden.
    EXPECT_TRUE(Touched(geometry, 170, {Marker{20, -10, "near"}}, picture).empty());
}

TEST(Markers, TheLabelIsDrawnBesideTheDot) {
    const earth::ViewGeometry geometry = earth::ViewGeometry{120, 60, 28, 0};
    std::vector<CColor> picture;
    std::vector<int> dotOnly = Touched(geometry, 0, {Marker{0, 0, ""}}, picture);
    std::vector<int> labelled = Touched(geometry, 0, {Marker{0, 0, "Here"}}, picture);
    ASSERT_GT(labelled.size(), dotOnly.size());
    for (int k : labelled) {
        if (std::find(dotOnly.begin(), dotOnly.end(), k) != dotOnly.end()) continue;
        EXPECT_GT(k % geometry.width, 60) << "label pixels lie right of the dot";
    }
}

}  // namespace
