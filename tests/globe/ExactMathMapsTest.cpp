// asin and cos against MPFR's correctly rounded results on every argument
// the maps of the broad set of sides and widths take: minutes under
// emulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "globe/ExactMath.h"
#include "globe/Extended.h"
#include "tests/support/GlobeTestSupport.h"
#include "tests/support/RoundedReference.h"

using namespace earth;

namespace {

const double kPi = 3.141592653589793;

// The arguments of asin and cos in the maps of the broad set of sides and
// widths: each row's y and latitude, each disc pixel's x (for the sides up
// to 160; larger maps take asin at the column starts, not at each pixel), and
// at each column's estimated start the double the search for it tries first
// and its neighbours.
void MapArguments(std::vector<double>& asinArguments, std::vector<double>& cosArguments) {
    std::vector<int> sides, widths;
    for (auto [N, W] : BroadSidesAndWidths()) {
        sides.push_back(N);
        widths.push_back(W);
    }
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    for (int N : sides) {
        float r = (float)(N * 0.5);
        for (int i = 0; i < N; i++) {
            double y = (double)((Extended(i) - Extended(r)) / Extended(r));
            asinArguments.push_back(y);
            float phi = (float)ExactAsin(y);
            cosArguments.push_back((double)phi);
            float h = (float)(Extended(ExactCos((double)phi)) * Extended((double)r));
            for (int j = 0; j < N && N <= 160; j++) {
                Extended x = (Extended(j) - Extended(r)) / Extended(h);
                if (x >= Extended(-1) && x <= Extended(1)) asinArguments.push_back((double)x);
            }
        }
        Distinct(asinArguments);
    }
    for (int W : widths) {
        for (int c = 1; c <= W / 2; c++) {
            float lambda = (float)(2 * kPi * c / W);
            double halfway = ((double)lambda + (double)std::nextafter(lambda, 0.0f)) / 2;
            cosArguments.push_back(halfway);
            double x = std::max(-ExactCos(halfway), -1.0);
            asinArguments.push_back(x);
            if (x > -1) asinArguments.push_back(std::nextafter(x, -2.0));
            if (x < 1) asinArguments.push_back(std::nextafter(x, 2.0));
        }
    }
    Distinct(asinArguments);
    Distinct(cosArguments);
}

TEST(ExactMath, RoundsCorrectlyEveryArgumentOfTheMaps) {
    std::vector<double> asinArguments, cosArguments;
    MapArguments(asinArguments, cosArguments);
    EXPECT_TRUE(RoundsCorrectly(ExactAsin, mpfr_asin, asinArguments));
    EXPECT_TRUE(RoundsCorrectly(ExactCos, mpfr_cos, cosArguments));
    RecordProperty("asin_arguments", std::to_string(asinArguments.size()));
    RecordProperty("cos_arguments", std::to_string(cosArguments.size()));
}

}  // namespace
