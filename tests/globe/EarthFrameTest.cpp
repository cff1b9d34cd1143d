/*
 * Runs the earth-frame program as a separate process on a small generated texture and judges it by
 * its exit status, its two output streams and the files it leaves. Each test gets a fresh fixture,
 * whose SetUp writes the texture into the fixture's directory before the test body starts.
 * Expected pictures come from BuildGlobeMap and ComposeGlobeFrame called in this process, then
 * compared pixel by pixel with the reloaded output. The failure tests tell status 1, for files
 * that cannot be used, from status 2, for a wrong command line.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/CTGA.h"
#include "globe/Globe.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

const char kUsage[] = "usage: earth-frame TEXTURE FRAME OUT [--rle]\n";
const int kW = 40;
const int kN = 24;

// A texture whose texels all differ: red from the column, green from the row.
std::vector<CColor> Texture() {
    std::vector<CColor> texture((size_t)kW * kN);
    for (int v = 0; v < kN; v++) {
        // The largest values are 39 * 6 = 234 and 23 * 10 = 230, so neither channel wraps in its
        // byte. A larger kW or kN could make texels repeat and hide a wrong offset.
        for (int c = 0; c < kW; c++)
            texture[(size_t)v * kW + (size_t)c] = CColor((uint8_t)(c * 6), (uint8_t)(v * 10), 128, 255);
    }
    return texture;
}

// The rotation offset of a frame number: it counts down from 0, wrapping at kW.
int OffsetOfFrame(uint64_t frame) { return (int)((kW - frame % kW) % kW); }

class EarthFrame : public testing::Test {
protected:
    void SetUp() override {
        std::vector<CColor> texture = Texture();
        TGA.Save(Path("texture.tga").c_str(), kW, kN, texture.data(), false);
    }

    std::string Path(const std::string& name) const { return dir.File(name); }

    // Runs earth-frame with the arguments as given.
    Finished Run(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {EARTH_FRAME};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv, dir.Path());
    }

    // The frame composed in this process for a rotation offset.
    static std::vector<CColor> ComposedFrame(int rotationOffset) {
        // Texture and sizes must match what SetUp saved, or the comparison with the program's
        // frame means nothing.
        std::vector<CColor> texture = Texture();
        GlobeMap map = BuildGlobeMap(kN, kW);
        std::vector<CColor> frame((size_t)kN * kN);
        ComposeGlobeFrame(texture.data(), kW, map, kN, rotationOffset, frame.data(), kN);
        return frame;
    }

    // The pixels of a written frame, which must be kN x kN.
    std::vector<CColor> LoadFrame(const std::string& name) const {
        int width = 0, height = 0;
        std::unique_ptr<CColor[]> pixels(TGA.Load(Path(name).c_str(), width, height));
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        // A frame of the wrong size still yields a vector of its own length, which then compares
        // unequal.
        EXPECT_EQ(width, kN);
        EXPECT_EQ(height, kN);
        return std::vector<CColor>(pixels.get(), pixels.get() + (size_t)width * (size_t)height);
    }

    TempDir dir;  // kept for a look when a test fails
};

TEST_F(EarthFrame, WritesTheFrameOfTheGivenNumber) {
    struct Case {
        const char* frame;
        uint64_t number;
    };
    // Frame 47 gives 47 % 40 = 7 and so offset 33, the same as frame 7. Read as octal, 0047 would
    // be 39, with offset 1. The largest 64-bit number leaves 15, so offset 25.
    for (Case c : {Case{"0", 0}, Case{"1", 1}, Case{"7", 7}, Case{"39", 39}, Case{"47", 47}, Case{"0047", 47},
                   Case{"18446744073709551615", UINT64_MAX}}) {
        Finished outcome = Run({Path("texture.tga"), c.frame, Path("frame.tga")});
        // Stops here on failure, since frame.tga could still hold the previous case's picture.
        ASSERT_EQ(outcome.status, 0) << c.frame << ": " << outcome.out << outcome.err;
        EXPECT_EQ(outcome.out + outcome.err, "");
        EXPECT_TRUE(LoadFrame("frame.tga") == ComposedFrame(OffsetOfFrame(c.number))) << "frame " << c.frame;
    }
}

TEST_F(EarthFrame, FramesRepeatEveryTextureWidth) {
    ASSERT_EQ(Run({Path("texture.tga"), "13", Path("a.tga")}).status, 0);
    ASSERT_EQ(Run({Path("texture.tga"), std::to_string(kW + 13), Path("b.tga")}).status, 0);
    ASSERT_EQ(Run({Path("texture.tga"), "14", Path("c.tga")}).status, 0);
    // Frames 13 and 53 both have offset 27, so the whole files must match, header included. Frame
    // 14, at offset 26, shows that the number does change the output.
    EXPECT_EQ(ReadFile(Path("a.tga")), ReadFile(Path("b.tga")));
    EXPECT_NE(ReadFile(Path("a.tga")), ReadFile(Path("c.tga")));
}

// Header byte 2 is the image type: 2 raw true colour, 10 run-length encoded.
TEST_F(EarthFrame, RunLengthEncodesOnRequest) {
    ASSERT_EQ(Run({Path("texture.tga"), "5", Path("raw.tga")}).status, 0);
    ASSERT_EQ(Run({Path("texture.tga"), "5", Path("rle.tga"), "--rle"}).status, 0);
    // at() throws on a file shorter than three bytes, which gtest reports as a failure.
    EXPECT_EQ(ReadFile(Path("raw.tga")).at(2), 2);
    EXPECT_EQ(ReadFile(Path("rle.tga")).at(2), 10);
    EXPECT_TRUE(LoadFrame("rle.tga") == ComposedFrame(OffsetOfFrame(5)));
}

TEST_F(EarthFrame, RejectsATextureWithRowsButNoColumns) {
    // Type 2, 32 bits with 8 alpha bits, width 0, height 5: no pixel data.
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 32, 8};
    // The temporary stream is destroyed at the end of this statement, so the header is flushed and
    // closed before the program reads it.
    std::ofstream(Path("empty.tga"), std::ios::binary).write((const char*)header, sizeof header);
    Finished outcome = Run({Path("empty.tga"), "0", Path("frame.tga")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "TGA " + Path("empty.tga") + " : Empty image\n");
    EXPECT_EQ(access(Path("frame.tga").c_str(), F_OK), -1);
}

TEST_F(EarthFrame, ReportsFilesThatCannotBeOpened) {
    Finished outcome = Run({Path("missing.tga"), "0", Path("frame.tga")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, Path("missing.tga") + " : Error while opening file\n");
    // Now the texture is good and the output's directory is absent, so the message must name the
    // output path.
    outcome = Run({Path("texture.tga"), "0", Path("no/such/dir.tga")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, Path("no/such/dir.tga") + " : Error while opening file\n");
}

TEST_F(EarthFrame, RejectsAWrongArgumentList) {
    const std::string texture = Path("texture.tga"), out = Path("frame.tga");
    // The texture exists, so only the arguments can be at fault. The lists cover missing
    // arguments, an option in the wrong case or given twice, and numbers that are not plain
    // digits. The last number is 2^64, one above the largest accepted.
    const std::vector<std::vector<std::string>> lists = {
        {},
        {texture},
        {texture, "0"},
        {texture, "0", out, "--RLE"},
        {texture, "0", out, "--rle", "--rle"},
        {texture, "-1", out},
        {texture, "+3", out},
        {texture, " 3", out},
        {texture, "3x", out},
        {texture, "x", out},
        {texture, "", out},
        {texture, "18446744073709551616", out},
    };
    for (const std::vector<std::string>& args : lists) {
        Finished outcome = Run(args);
        std::string shown;
        // Brackets make an empty argument or a leading space visible in the failure text.
        for (const std::string& arg : args) shown += "[" + arg + "] ";
        EXPECT_EQ(outcome.status, 2) << shown;
        EXPECT_EQ(outcome.err, kUsage) << shown;
        EXPECT_EQ(outcome.out, "") << shown;
        EXPECT_EQ(access(out.c_str(), F_OK), -1) << shown;
    }
}

}  // namespace
