// The pixel type: every constructor and the named colours against fields and
// words written out by hand, and the same constructors in constant
// expressions.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "canvas/CColor.h"
#include "tests/support/TestKit.h"

using namespace earth;

namespace {

// Each form is a constant expression, and yields its fields there as at run time.
constexpr CColor kOpaque(1, 2, 3);
static_assert(kOpaque.r == 1 && kOpaque.g == 2 && kOpaque.b == 3 && kOpaque.a == 255, "three components are opaque");
static_assert(CColor(1, 2, 3).r == 1, "red comes first");
static_assert(CColor(1, 2, 3, 4).a == 4 && CColor(1, 2, 3, 4).b == 3, "alpha comes last");
static_assert(CColor().a == 255 && CColor().r == 0 && CColor().g == 0 && CColor().b == 0, "opaque black");
static_assert(CColor(0x80402010u).a == 0x80 && CColor(0x80402010u).r == 0x40 && CColor(0x80402010u).g == 0x20 &&
                  CColor(0x80402010u).b == 0x10,
              "a word is 0xAARRGGBB");
static_assert(earth::colors::kTransparent.a == 0 && earth::colors::kYellow.g == 255, "the named colours are constants");

// A colour, and its fields and word as written by hand.
struct ColorCase {
    const char* name;
    CColor color;
    uint8_t r, g, b, a;
    uint32_t word;
};

void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class ColorForm : public ::testing::TestWithParam<ColorCase> {};

// The fields, and the word read from memory: blue is the lowest byte.
TEST_P(ColorForm, HoldsTheseFieldsAndWord) {
    const ColorCase& c = GetParam();
    EXPECT_EQ(c.color.r, c.r);
    EXPECT_EQ(c.color.g, c.g);
    EXPECT_EQ(c.color.b, c.b);
    EXPECT_EQ(c.color.a, c.a);
    EXPECT_EQ(c.color.Word(), c.word) << std::hex << "0x" << c.color.Word();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Constructors, ColorForm, ::testing::Values(
    ColorCase{"default", CColor(), 0, 0, 0, 255, 0xFF000000u},
    ColorCase{"default_in_an_array", [] { CColor pixels[3]; return pixels[2]; }(), 0, 0, 0, 255, 0xFF000000u},
    ColorCase{"rgba", CColor(0x12, 0x34, 0x56, 0x78), 0x12, 0x34, 0x56, 0x78, 0x78123456u},
    ColorCase{"rgb", CColor(0x12, 0x34, 0x56), 0x12, 0x34, 0x56, 0xFF, 0xFF123456u},
    ColorCase{"rgb_constant", kOpaque, 1, 2, 3, 255, 0xFF010203u},
    ColorCase{"word", CColor(0x80402010u), 0x40, 0x20, 0x10, 0x80, 0x80402010u},
    ColorCase{"word_every_bit", CColor(0xFFFFFFFFu), 255, 255, 255, 255, 0xFFFFFFFFu},
    ColorCase{"word_zero", CColor(0u), 0, 0, 0, 0, 0u}),
    kit::CaseName());

INSTANTIATE_TEST_SUITE_P(Named, ColorForm, ::testing::Values(
    ColorCase{"black", earth::colors::kBlack, 0, 0, 0, 255, 0xFF000000u},
    ColorCase{"white", earth::colors::kWhite, 255, 255, 255, 255, 0xFFFFFFFFu},
    ColorCase{"red", earth::colors::kRed, 255, 0, 0, 255, 0xFFFF0000u},
    ColorCase{"green", earth::colors::kGreen, 0, 255, 0, 255, 0xFF00FF00u},
    ColorCase{"blue", earth::colors::kBlue, 0, 0, 255, 255, 0xFF0000FFu},
    ColorCase{"yellow", earth::colors::kYellow, 255, 255, 0, 255, 0xFFFFFF00u},
    ColorCase{"transparent", earth::colors::kTransparent, 0, 0, 0, 0, 0u}),
    kit::CaseName());
// clang-format on

}  // namespace
