// Text in the built-in font: the font's own properties, glyphs written out by
// hand, cell placement with newlines and clipping, the box for bytes outside
// the printable range, and positions anywhere in the int range.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "canvas/Font8x8.h"
#include "tests/support/DrawTestSupport.h"

using namespace earth;

namespace {

// The ink of a glyph as points of its cell.
Points GlyphPoints(unsigned char c, int64_t left = 0, int64_t top = 0) {
    Points points;
    const uint8_t* glyph = font::Glyph(c);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if (glyph[row] >> (7 - column) & 1) points.insert({left + column, top + row});
    return points;
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    std::set<Points> seen = {GlyphPoints(0)};
    for (int c = 33; c <= 126; ++c) {
        Points glyph = GlyphPoints(static_cast<unsigned char>(c));
        EXPECT_FALSE(glyph.empty()) << "'" << char(c) << "'";
        EXPECT_TRUE(seen.insert(glyph).second) << "'" << char(c) << "' looks like another character or the box";
    }
    EXPECT_TRUE(GlyphPoints(' ').empty());
}

TEST(Font, EveryByteOutsideThePrintableRangeGetsTheBox) {
    for (int c = 0; c < 256; ++c) {
        if (c >= 32 && c <= 126) continue;
        EXPECT_EQ(font::Glyph(static_cast<unsigned char>(c)), font::Glyph(0)) << c;
    }
}

Points Draw(GuardedBuffer& buffer, int x, int y, const char* text) {
    buffer.canvas.DrawText(x, y, text, CColor(kInk));
    EXPECT_TRUE(buffer.GuardsIntact());
    // Only ink was stored: every other pixel still holds the background.
    for (int64_t py = 0; py < buffer.canvas.height; ++py)
        for (int64_t px = 0; px < buffer.canvas.width; ++px)
            EXPECT_TRUE(buffer.At(px, py) == kInk || buffer.At(px, py) == kBackground);
    return buffer.Inked();
}

// Written out by hand from the design: the capital L and the box.
TEST(DrawText, DrawsTheGlyphsAsDesigned) {
    GuardedBuffer buffer(24, 16);
    Points expected;
    for (int64_t y = 3; y <= 9; ++y) expected.insert({2 + 1, y});      // L's stem
    for (int64_t x = 2 + 1; x <= 2 + 5; ++x) expected.insert({x, 9});  // L's foot
    for (int64_t x = 10 + 1; x <= 10 + 5; ++x) expected.insert({x, 3}), expected.insert({x, 9});
    for (int64_t y = 4; y <= 8; ++y) expected.insert({10 + 1, y}), expected.insert({10 + 5, y});
    EXPECT_EQ(Draw(buffer, 2, 3, "L\t"), expected);
}

// The cells of a text: where each glyph goes, by counting cells and lines.
Points TextPoints(int64_t x, int64_t y, const std::string& text) {
    Points points;
    int64_t column = 0, line = 0;
    for (char c : text) {
        if (c == '\n') {
            column = 0;
            ++line;
            continue;
        }
        Points glyph = GlyphPoints(static_cast<unsigned char>(c), x + 8 * column, y + 8 * line);
        points.insert(glyph.begin(), glyph.end());
        ++column;
    }
    return points;
}

Points Clip(const Points& points, int64_t width, int64_t height) {
    Points inside;
    for (Point p : points)
        if (p.first >= 0 && p.second >= 0 && p.first < width && p.second < height) inside.insert(p);
    return inside;
}

TEST(DrawText, PlacesCellsAndLinesAndClipsAtEveryOffset) {
    const std::string text = "Ag{\n\n|~\x01\x7f\xe9!\n q";
    for (int y = -30; y <= 26; y += 3) {
        for (int x = -40; x <= 34; x += 5) {
            GuardedBuffer buffer(32, 24);
            ASSERT_EQ(Draw(buffer, x, y, text.c_str()), Clip(TextPoints(x, y, text), 32, 24)) << x << ", " << y;
        }
    }
}

TEST(DrawText, PositionsAnywhereInTheIntRange) {
    const std::string text = "Far\naway\n\n\nW";
    for (int x : {INT_MIN, INT_MIN + 5, -8 * 3 + 2, INT_MAX - 30, INT_MAX}) {
        for (int y : {INT_MIN, -8 * 4 + 3, 5, INT_MAX - 4, INT_MAX}) {
            GuardedBuffer buffer(32, 24);
            ASSERT_EQ(Draw(buffer, x, y, text.c_str()), Clip(TextPoints(x, y, text), 32, 24)) << x << ", " << y;
        }
    }
}

TEST(DrawText, NullOrEmptyTextDrawsNothing) {
    GuardedBuffer buffer(32, 24);
    EXPECT_EQ(Draw(buffer, 0, 0, nullptr), Points());
    EXPECT_EQ(Draw(buffer, 0, 0, ""), Points());
    EXPECT_EQ(Draw(buffer, 0, 0, "   \n  "), Points());
}

}  // namespace
