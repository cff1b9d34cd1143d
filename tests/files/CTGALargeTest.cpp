#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

namespace {

// 32768 x 16385 pixels of 32 bits, stored top row first: 2 GiB + 128 KiB of
// pixel data, more than one CFile::Read (at most INT_MAX bytes) can take. The
// file is sparse: zero bytes everywhere but at four marked pixels.
const int kWidth = 32768;
const int kHeight = 16385;
const uint64_t kHeaderSize = 18;

struct Mark {
    uint64_t index;  // pixel number in file order
    uint8_t bytes[4];
};

// Pixel INT_MAX / 4 has its last byte at offset INT_MAX of the pixel data,
// the first byte that one read cannot reach.
const Mark kMarks[] = {
    {0, {0x01, 0x02, 0x03, 0x04}},
    {INT_MAX / 4, {0x11, 0x22, 0x33, 0x44}},
    {INT_MAX / 4 + 1, {0x55, 0x66, 0x77, 0x88}},
    {uint64_t(kWidth) * kHeight - 1, {0x99, 0xAA, 0xBB, 0xCC}},
};

TEST(TgaLarge, LoadsPixelDataLargerThanOneRead) {
    TempFile file("large.tga");
    file.Write({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80, 0x01, 0x40, 32, 0x28});
    // The pixels between the marks are a hole in the file, read as zeros.
    std::filesystem::resize_file(file.Path(), kHeaderSize + uint64_t(kWidth) * kHeight * 4);
    std::fstream out(file.Path(), std::ios::in | std::ios::out | std::ios::binary);
    for (const Mark& m : kMarks) {
        out.seekp(std::streamoff(kHeaderSize + m.index * 4));
        out.write(reinterpret_cast<const char*>(m.bytes), 4);
    }
    out.close();
    ASSERT_TRUE(out) << "cannot write the marks";

    int loadedWidth = 0;
    int loadedHeight = 0;
    std::unique_ptr<CColor[]> pixels(TGA.Load(file.Path(), loadedWidth, loadedHeight));
    ASSERT_EQ(loadedWidth, kWidth);
    ASSERT_EQ(loadedHeight, kHeight);
    for (const Mark& m : kMarks) {
        EXPECT_EQ(pixels[m.index], CColor(m.bytes[2], m.bytes[1], m.bytes[0], m.bytes[3])) << "pixel " << m.index;
        pixels[m.index].SetWord(0);
    }
    // Everything else is zero, row by row.
    static const uint8_t zeroRow[kWidth * sizeof(CColor)] = {};
    for (int y = 0; y < kHeight; ++y)
        ASSERT_EQ(std::memcmp(&pixels[size_t(y) * kWidth], zeroRow, sizeof zeroRow), 0) << "row " << y;
}

}  // namespace
