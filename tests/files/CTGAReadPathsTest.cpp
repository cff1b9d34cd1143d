// Images read by the two ways that take pixel data: uncompressed data in
// stretches of rows through one buffer, run-length streams straight into the
// pixel array or, from a pipe, through a block that grows as packets arrive.
// Each image is built from a picture whose every pixel is known, so the
// loaded array is compared whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"

using namespace kit;

namespace {

// A picture of distinct-looking colours, row 0 at the top.
struct Picture {
    int width;
    int height;
    std::vector<CColor> pixels;
};

Picture Noise(int width, int height, uint32_t seed) {
    Picture p{width, height, {}};
    uint32_t state = seed;
    for (int k = 0; k < width * height; k++) {
        state = state * 1664525u + 1013904223u;
        p.pixels.push_back(CColor(state ^ (state >> 15)));
    }
    return p;
}

// The pixels of a stored row in file order for a descriptor: rows from the
// bottom unless bit 5 is set, each right to left when bit 4 is set.
std::vector<CColor> StoredOrder(const Picture& p, uint8_t descriptor) {
    std::vector<CColor> stored;
    for (int i = 0; i < p.height; i++) {
        int y = (descriptor & 0x20) ? i : p.height - 1 - i;
        for (int j = 0; j < p.width; j++) {
            int x = (descriptor & 0x10) ? p.width - 1 - j : j;
            stored.push_back(p.pixels[size_t(y) * size_t(p.width) + size_t(x)]);
        }
    }
    return stored;
}

Bytes Header(uint8_t type, uint8_t depth, int width, int height, uint8_t descriptor, uint16_t mapLength) {
    Bytes h;
    Put8(h, 0);
    Put8(h, mapLength ? 1 : 0);
    Put8(h, type);
    Put16(h, 0);
    Put16(h, mapLength);
    Put8(h, mapLength ? 32 : 0);
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, uint16_t(width));
    Put16(h, uint16_t(height));
    Put8(h, depth);
    Put8(h, descriptor);
    return h;
}

std::vector<CColor> Load(const std::string& path, int& width, int& height) {
    std::unique_ptr<CColor[]> pixels(TGA.Load(path.c_str(), width, height));
    return std::vector<CColor>(pixels.get(), pixels.get() + size_t(width) * size_t(height));
}

// Uncompressed images tall enough for several stretches of the read buffer
// (256 KiB), the last one short, in each kind of stored pixel.
struct Uncompressed {
    const char* name;
    uint8_t type;
    uint8_t depth;
    uint8_t descriptor;
};

void PrintTo(const Uncompressed& u, std::ostream* os) { *os << u.name; }

class TgaUncompressedRows : public ::testing::TestWithParam<Uncompressed> {};

TEST_P(TgaUncompressedRows, EveryPixelOfEveryStretchLands) {
    const Uncompressed& u = GetParam();
    const int width = 1001, height = 301;  // 87 rows of 24-bit pixels per stretch
    Picture picture = Noise(width, height, uint32_t(u.depth) * 7 + u.descriptor);
    Bytes bytes = Header(u.type, u.depth, width, height, u.descriptor, 0);
    std::vector<CColor> want;
    for (CColor c : StoredOrder(picture, u.descriptor)) {
        uint8_t grey = c.g;
        uint16_t packed = uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        if (u.type == 3) bytes.push_back(grey);
        else if (u.depth == 16) Put16(bytes, packed);
        else if (u.depth == 24) bytes.insert(bytes.end(), {c.b, c.g, c.r});
        else PutColor(bytes, c);
    }
    // What each stored pixel must load as, back in picture order.
    for (CColor c : picture.pixels) {
        if (u.type == 3) want.push_back(CColor(c.g, c.g, c.g, 255));
        else if (u.depth == 16)
            want.push_back(CColor(uint8_t(c.r & 0xF8), uint8_t(c.g & 0xF8), uint8_t(c.b & 0xF8), 255));
        else if (u.depth == 24) want.push_back(CColor(c.r, c.g, c.b, 255));
        else want.push_back(c);
    }
    TempFile file("rows.tga");
    file.Write(bytes);
    int w = 0, h = 0;
    std::vector<CColor> got = Load(file.Path(), w, h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (size_t k = 0; k < want.size(); k++) ASSERT_EQ(got[k], want[k]) << "pixel " << k;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaUncompressedRows,
                         ::testing::Values(Uncompressed{"rgb24_bottom_up", 2, 24, 0x00},
                                           Uncompressed{"rgb24_top_down_right_to_left", 2, 24, 0x30},
                                           Uncompressed{"rgba32_top_down", 2, 32, 0x28},
                                           Uncompressed{"rgb16_right_to_left", 2, 16, 0x10},
                                           Uncompressed{"grey8_bottom_up", 3, 8, 0x00}),
                         [](const ::testing::TestParamInfo<Uncompressed>& param) { return param.param.name; });

// A run-length colour-mapped image (8-bit values into a map of 32-bit
// entries) whose packets run on from row to row: runs of 1 to 130 values and
// raw stretches of 1 to 128.
struct Mapped {
    Picture picture;
    Bytes bytes;
};

Mapped RunLengthMapped(uint8_t descriptor) {
    const int width = 37, height = 23;
    Picture palette = Noise(256, 1, 99);
    std::vector<uint8_t> values;
    uint32_t state = descriptor + 1u;
    while (values.size() < size_t(width) * height) {
        state = state * 1664525u + 1013904223u;
        size_t length = 1 + (state >> 8) % 130;
        bool run = (state >> 20) & 1;
        for (size_t k = 0; k < length && values.size() < size_t(width) * height; k++)
            values.push_back(uint8_t(run ? state >> 24 : (state >> 24) + 3 * k));
    }
    Bytes bytes = Header(9, 8, width, height, descriptor, 256);
    for (CColor c : palette.pixels) PutColor(bytes, c);
    // Packets of at most 128: a run while the next value repeats, else raw.
    for (size_t i = 0; i < values.size();) {
        size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i]) run++;
        if (run > 1) {
            bytes.insert(bytes.end(), {uint8_t(0x80 | (run - 1)), values[i]});
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < values.size() && raw < 128 && values[i + raw] != values[i + raw - 1]) raw++;
        Put8(bytes, uint8_t(raw - 1));
        bytes.insert(bytes.end(), values.begin() + long(i), values.begin() + long(i + raw));
        i += raw;
    }
    // The stored order back to the picture's.
    Picture picture{width, height, std::vector<CColor>(values.size())};
    for (int i = 0; i < height; i++) {
        int y = (descriptor & 0x20) ? i : height - 1 - i;
        for (int j = 0; j < width; j++) {
            int x = (descriptor & 0x10) ? width - 1 - j : j;
            picture.pixels[size_t(y) * size_t(width) + size_t(x)] =
                palette.pixels[values[size_t(i) * size_t(width) + size_t(j)]];
        }
    }
    return {picture, bytes};
}

class TgaRunLengthPaths : public ::testing::TestWithParam<uint8_t> {};

TEST_P(TgaRunLengthPaths, FileAndPipeLoadTheSamePicture) {
    Mapped image = RunLengthMapped(GetParam());
    TempFile file("mapped.tga");
    file.Write(image.bytes);
    int w = 0, h = 0;
    EXPECT_EQ(Load(file.Path(), w, h), image.picture.pixels);

    // A pipe has no size to measure, so its stream goes through the block.
    TempFile fifo("mapped.fifo");
    ASSERT_EQ(mkfifo(fifo.Path(), 0600), 0);
    std::thread writer([&] {
        FILE* out = std::fopen(fifo.Path(), "wb");
        std::fwrite(image.bytes.data(), 1, image.bytes.size(), out);
        std::fclose(out);
    });
    std::vector<CColor> got = Load(fifo.Path(), w, h);
    writer.join();
    EXPECT_EQ(w, image.picture.width);
    EXPECT_EQ(h, image.picture.height);
    EXPECT_EQ(got, image.picture.pixels);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, TgaRunLengthPaths, ::testing::Values(0x00, 0x10, 0x20, 0x30),
                         [](const ::testing::TestParamInfo<uint8_t>& param) {
                             return "descriptor_" + std::to_string(param.param);
                         });

}  // namespace
