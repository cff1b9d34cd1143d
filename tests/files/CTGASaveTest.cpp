/*
 * Checks the bytes that TGA.Save writes, raw and run-length encoded, and that TGA.Load gives the
 * same pixels back. Expected files are assembled from SavedHeader and PutColor and compared whole
 * with what Save reads back from a temporary file. A table of single rows fixes where packets
 * begin and end. Random pictures are then held against ReferenceRow, a second encoder, decoded
 * packet by packet by ExpectRowDecodes, and loaded again by ExpectLoadsBack. Pictures are held top
 * row first but stored bottom row first, so expected bytes are built from the last row up.
 */
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"

using namespace earth;

using namespace kit;

namespace {

using Row = std::vector<CColor>;

CColor Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return CColor(r, g, b, a); }

// The header every saved file starts with: true colour (10 when run-length
// encoded, else 2), no ID, no colour map, 32 bits, 8 alpha bits, bottom row first.
Bytes SavedHeader(uint16_t width, uint16_t height, bool rle) {
    TgaFields h = TgaKindFields({"", uint8_t(rle ? 10 : 2), 32, 0, 8}, width, height);
    // Both origins are expected as zero, whatever TgaKindFields put there.
    h.xOrigin = 0;
    h.yOrigin = 0;
    return TgaHeaderBytes(h);
}

Bytes Save(const Row& pixels, int width, int height, bool rle) {
    TempFile file("saved.tga");
    TGA.Save(file.Path(), width, height, pixels.data(), rle);
    return file.Read();
}

// The four channels differ, so a swapped channel shows up in the compared bytes.
Row Same(int count) { return Row(size_t(count), Rgba(0x30, 0x20, 0x10, 0x40)); }

// Letters stand for colours: A, B, C ... distinct; a for A with another alpha.
Row Letters(const std::string& letters) {
    Row row;
    for (char c : letters) {
        // The alpha case needs DistinctColor(0) to have zero red, green and blue too, so that A
        // and a differ in alpha alone.
        if (c == 'a') row.push_back(Rgba(0, 0, 0, 0));
        else row.push_back(DistinctColor(c - 'A'));
    }
    return row;
}

// A single pixel, then pairs of equal pixels: A B B C C D D ...
Row SingleThenPairs(int count) {
    Row row;
    // The indexes run 0, 1, 1, 2, 2, ... so pixels 127 and 128 are both colour 64: the first
    // packet boundary cuts through a pair, which must not disturb the raw packets.
    for (int k = 0; k < count; ++k) row.push_back(DistinctColor((k + 1) / 2));
    return row;
}

// One expected packet: its header byte, then pixels first .. first + count - 1
// of the row (one pixel for a run packet).
struct Packet {
    // The top bit marks a run and the low seven bits hold the length less one: 0x83 is a run of 4,
    // 0x2B is 44 raw pixels.
    uint8_t header;
    int first;
    int count;
};

struct RowCase {
    const char* name;
    Row row;
    std::vector<Packet> packets;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class TgaSavePackets : public ::testing::TestWithParam<RowCase> {};

TEST_P(TgaSavePackets, EncodeTheRowAsExpected) {
    const RowCase& c = GetParam();
    int width = int(c.row.size());
    Bytes expected = SavedHeader(uint16_t(width), 1, true);
    for (const Packet& p : c.packets) {
        expected.push_back(p.header);
        for (int k = p.first; k < p.first + p.count; ++k) PutColor(expected, c.row[size_t(k)]);
    }
    EXPECT_EQ(Save(c.row, width, 1, true), expected);
}

// The run's colour must differ from the last distinct pixel, or the run would be four long and
// start one pixel early.
Row RunAfterDistinctColor(int distinct) {
    Row row = DistinctPixels(distinct);
    row.insert(row.end(), 3, DistinctColor(1000));
    return row;
}

// A run needs three equal pixels. 131 equal pixels give runs of 128 and 3, while 130 give a run of
// 128 and a raw packet of 2. Short leftovers join the raw pixels after them, as in AAABCC, where
// B, C and C share the packet 0x02.
INSTANTIATE_TEST_SUITE_P(
    Rows, TgaSavePackets,
    ::testing::Values(
        RowCase{"300_equal", Same(300), {{0xFF, 0, 1}, {0xFF, 128, 1}, {0xAB, 256, 1}}},
        RowCase{"300_distinct", DistinctPixels(300), {{0x7F, 0, 128}, {0x7F, 128, 128}, {0x2B, 256, 44}}},
        RowCase{"301_single_then_pairs", SingleThenPairs(301), {{0x7F, 0, 128}, {0x7F, 128, 128}, {0x2C, 256, 45}}},
        RowCase{"ABBBBC", Letters("ABBBBC"), {{0x00, 0, 1}, {0x83, 1, 1}, {0x00, 5, 1}}},
        RowCase{"130_equal", Same(130), {{0xFF, 0, 1}, {0x01, 128, 2}}},
        RowCase{"131_equal", Same(131), {{0xFF, 0, 1}, {0x82, 128, 1}}},
        RowCase{"129_equal", Same(129), {{0xFF, 0, 1}, {0x00, 128, 1}}}, RowCase{"A", Letters("A"), {{0x00, 0, 1}}},
        RowCase{"AA", Letters("AA"), {{0x01, 0, 2}}}, RowCase{"AAA", Letters("AAA"), {{0x82, 0, 1}}},
        RowCase{"AABBB", Letters("AABBB"), {{0x01, 0, 2}, {0x82, 2, 1}}},
        RowCase{"AAABCC", Letters("AAABCC"), {{0x82, 0, 1}, {0x02, 3, 3}}},
        RowCase{"AAABBB", Letters("AAABBB"), {{0x82, 0, 1}, {0x82, 3, 1}}},
        RowCase{"alpha_makes_pixels_differ", Letters("AAa"), {{0x02, 0, 3}}},
        RowCase{"127_distinct_then_run", RunAfterDistinctColor(127), {{0x7E, 0, 127}, {0x82, 127, 1}}},
        RowCase{"129_distinct_then_run", RunAfterDistinctColor(129), {{0x7F, 0, 128}, {0x00, 128, 1}, {0x82, 129, 1}}}),
    kit::CaseName());

TEST(TgaSave, ThreeByOneOfOneColourIs23BytesRLEAnd30Raw) {
    const Row pixels = Same(3);
    // The colour of Same as stored: blue, green, red, alpha. It is spelled out so that this test
    // does not lean on PutColor.
    const Bytes pixel = {0x10, 0x20, 0x30, 0x40};
    Bytes rle = SavedHeader(3, 1, true);
    rle.push_back(0x82);
    rle.insert(rle.end(), pixel.begin(), pixel.end());
    Bytes raw = SavedHeader(3, 1, false);
    for (int k = 0; k < 3; ++k) raw.insert(raw.end(), pixel.begin(), pixel.end());

    EXPECT_EQ(Save(pixels, 3, 1, true), rle);
    EXPECT_EQ(Save(pixels, 3, 1, false), raw);
    // The header takes 18 bytes: 18 + 1 + 4 = 23 for one run packet, 18 + 3 * 4 = 30 for raw
    // pixels.
    EXPECT_EQ(rle.size(), 23u);
    EXPECT_EQ(raw.size(), 30u);
}

TEST(TgaSave, RowsGoBottomFirstAndPacketsStayInTheirRow) {
    const Row pixels = {DistinctColor(1), DistinctColor(2), DistinctColor(3),
                        DistinctColor(4), DistinctColor(5), DistinctColor(5)};
    Bytes raw = SavedHeader(2, 3, false);
    // With a width of 2, the bottom row holds pixels 4 and 5, so it comes first; the order inside
    // a row stays left to right.
    for (int k : {4, 5, 2, 3, 0, 1}) PutColor(raw, pixels[size_t(k)]);
    EXPECT_EQ(Save(pixels, 2, 3, false), raw);

    // One colour over two rows of three is two run packets, not one of six.
    const Row same = Same(6);
    Bytes rle = SavedHeader(3, 2, true);
    for (int y = 0; y < 2; ++y) {
        rle.push_back(0x82);
        PutColor(rle, same[0]);
    }
    EXPECT_EQ(Save(same, 3, 2, true), rle);
}

// A zero side is no failure: it goes into the header as given, and the pixel pointer, which may be
// null for an empty vector, must not be read.
TEST(TgaSave, NoPixelsWritesTheHeaderOnly) {
    const Row none;
    for (bool rle : {false, true}) {
        EXPECT_EQ(Save(none, 0, 3, rle), SavedHeader(0, 3, rle)) << "rle " << rle;
        EXPECT_EQ(Save(none, 4, 0, rle), SavedHeader(4, 0, rle)) << "rle " << rle;
    }
}

// A reference encoder written around stretches of equal pixels: each stretch
// gives run packets of up to 128 while 3 or more pixels are left, and the
// rest (0 to 2 pixels) joins the raw pixels, which go out in packets of 128
// with the remainder last whenever a run or the end of the row comes.
Bytes ReferenceRow(const CColor* row, int width) {
    Bytes bytes;
    Row pending;
    auto flushRaw = [&]() {
        // With nothing pending the loop writes nothing, so flushing before a second run in a row
        // is harmless. 130 pending pixels go out as 0x7F with 128, then 0x01 with 2.
        for (size_t k = 0; k < pending.size(); k += 128) {
            size_t count = std::min<size_t>(128, pending.size() - k);
            bytes.push_back(uint8_t(count - 1));
            for (size_t m = k; m < k + count; ++m) PutColor(bytes, pending[m]);
        }
        pending.clear();
    };
    int i = 0;
    while (i < width) {
        int end = i;
        while (end < width && row[end] == row[i]) ++end;
        int left = end - i;
        // A stretch of 300 gives runs of 128, 128 and 44; one of 130 gives a run of 128 and leaves
        // 2 for the raw pixels.
        while (left >= 3) {
            int run = std::min(left, 128);
            // Pending pixels lie before this run in the row, so they must be written first.
            flushRaw();
            bytes.push_back(uint8_t(0x80 | (run - 1)));
            PutColor(bytes, row[i]);
            left -= run;
        }
        pending.insert(pending.end(), size_t(left), row[i]);
        i = end;
    }
    // Without this last flush, a row that ends in raw pixels, such as AA, would lose them.
    flushRaw();
    return bytes;
}

// Random pictures made of stretches, mostly short, some long, from small
// palettes, so that every kind of packet and boundary occurs.
Row RandomPicture(std::mt19937& random, int width, int height) {
    Row palette;
    int colours = 1 + int(random() % 4);
    for (int k = 0; k < colours; ++k) palette.push_back(CColor(uint32_t(random())));
    Row pixels;
    while (pixels.size() < size_t(width) * size_t(height)) {
        // About one stretch in eight has 100 to 299 pixels, enough to pass the 128 limit; the
        // others have 1 to 4, on both sides of the threshold of three. Neighbouring stretches may
        // draw the same colour and merge.
        size_t stretch = random() % 8 == 0 ? 100 + random() % 200 : 1 + random() % 4;
        CColor color = palette[random() % palette.size()];
        for (size_t k = 0; k < stretch; ++k) pixels.push_back(color);
    }
    // The last stretch may overshoot the picture, so the excess is cut off.
    pixels.resize(size_t(width) * size_t(height));
    return pixels;
}

std::unique_ptr<CColor[]> Load(const TempFile& file, int& width, int& height) {
    return std::unique_ptr<CColor[]>(TGA.Load(file.Path(), width, height));
}

void ExpectLoadsBack(const TempFile& file, const Row& pixels, int width, int height) {
    // Starting from -1 makes a load that leaves the sizes unset fail, even for a picture of width
    // 0.
    int loadedWidth = -1;
    int loadedHeight = -1;
    std::unique_ptr<CColor[]> loaded = Load(file, loadedWidth, loadedHeight);
    ASSERT_EQ(loadedWidth, width);
    ASSERT_EQ(loadedHeight, height);
    for (size_t k = 0; k < pixels.size(); ++k) ASSERT_EQ(loaded[k], pixels[k]) << "pixel " << k;
}

// Decodes the packets of one stored row at bytes[pos], checking that none
// reaches past the row, and compares the pixels with the picture's row.
void ExpectRowDecodes(const Bytes& bytes, size_t& pos, const CColor* row, int width) {
    // On success pos is left just past this row's packets, ready for the next call. The function
    // returns void because the ASSERT macros need it.
    int x = 0;
    while (x < width) {
        ASSERT_LT(pos, bytes.size());
        uint8_t header = bytes[pos++];
        int count = (header & 0x7F) + 1;
        ASSERT_LE(x + count, width) << "a packet runs into the next row";
        for (int k = 0; k < count; ++k) {
            // A run reads the same four bytes for all its pixels; a raw packet moves on four bytes
            // per pixel.
            size_t at = (header & 0x80) ? pos : pos + 4 * size_t(k);
            ASSERT_LE(at + 4, bytes.size());
            CColor decoded(bytes[at + 2], bytes[at + 1], bytes[at], bytes[at + 3]);
            ASSERT_EQ(decoded, row[x + k]) << "pixel " << x + k;
        }
        pos += (header & 0x80) ? 4 : 4 * size_t(count);
        x += count;
    }
}

TEST(TgaSaveRLE, RandomPicturesEncodeAsTheReferenceAndLoadBack) {
    // The fixed seed gives the same pictures on each run, so a reported picture number can be
    // reproduced.
    std::mt19937 random(20240611);
    for (int picture = 0; picture < 80; ++picture) {
        // Widths go from 0 to 399: zero gives rows without packets, and the larger ones need
        // several packets even for a single colour.
        int width = int(random() % 400);
        int height = 1 + int(random() % 4);
        Row pixels = RandomPicture(random, width, height);
        TempFile file("random.tga");
        TGA.Save(file.Path(), width, height, pixels.data(), true);
        Bytes bytes = file.Read();

        Bytes expected = SavedHeader(uint16_t(width), uint16_t(height), true);
        size_t pos = expected.size();
        for (int y = height - 1; y >= 0; --y) {
            const CColor* row = pixels.data() + size_t(y) * size_t(width);
            Bytes reference = ReferenceRow(row, width);
            expected.insert(expected.end(), reference.begin(), reference.end());
            // Decoding checks the packets against the picture itself, independently of
            // ReferenceRow; the whole comparison below also pins down the choice of packets.
            ExpectRowDecodes(bytes, pos, row, width);
        }
        // Catches bytes left over after the last row.
        ASSERT_EQ(pos, bytes.size()) << "picture " << picture;
        ASSERT_EQ(bytes, expected) << "picture " << picture << ", " << width << " x " << height;
        ExpectLoadsBack(file, pixels, width, height);
    }
}

TEST(TgaSave, RawAndRLELoadBackUnchangedAlphaIncluded) {
    std::mt19937 random(7);
    struct Size {
        int width, height;
    };
    // Widths 130 and 257 pass the packet limit, leaving remainders of 2 and 1 pixels.
    for (Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{130, 2}, Size{257, 3}}) {
        Row noise(size_t(size.width) * size_t(size.height));
        for (CColor& p : noise) p = CColor(uint32_t(random()));
        Row stretches = RandomPicture(random, size.width, size.height);
        // Noise has hardly any equal neighbours and so exercises raw packets; the stretches bring
        // in runs.
        for (const Row* pixels : {&noise, &stretches})
            for (bool rle : {false, true}) {
                TempFile file("roundtrip.tga");
                TGA.Save(file.Path(), size.width, size.height, pixels->data(), rle);
                // The assertions sit in a helper, so the trace tells which size and encoding
                // failed.
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                             (rle ? " rle" : " raw"));
                ExpectLoadsBack(file, *pixels, size.width, size.height);
            }
    }
}

}  // namespace
