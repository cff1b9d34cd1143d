// Files read through a pipe, which can neither seek nor tell its size. The
// reader must load from a pipe every file that its plain steps read without
// a seek (colour-mapped files without image ID, raw or run-length), the same
// as from the disk, and refuse the others with the file service's own line.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"

using namespace earth;

using namespace kit;

namespace {

using ::testing::ExitedWithCode;

// Loads path while a child process writes the image's bytes into it (a
// FIFO), then ends the process: status 0 when the load gave the image's
// pixels, 3 otherwise. A writer left without reader dies of SIGPIPE.
[[noreturn]] void LoadFromFifoAndExit(const TempFile& fifo, const TgaImage& image) {
    std::fflush(nullptr);
    pid_t writer = fork();
    if (writer == 0) {
        FILE* out = std::fopen(fifo.Path(), "wb");
        if (!out) std::_Exit(4);
        std::fwrite(image.bytes.data(), 1, image.bytes.size(), out);
        std::fclose(out);
        std::_Exit(0);
    }
    int width = 0, height = 0;
    std::unique_ptr<CColor[]> pixels(TGA.Load(fifo.Path(), width, height));
    int status = 0;
    waitpid(writer, &status, 0);
    bool same = width == image.width && height == image.height &&
                std::equal(image.pixels.begin(), image.pixels.end(), pixels.get());
    std::exit(same ? 0 : 3);
}

struct Piped {
    TgaKind kind;
    int width;
    int height;
};

void PrintTo(const Piped& p, std::ostream* os) { *os << p.kind.name << " " << p.width << "x" << p.height; }

// The image loads from the disk, and from a pipe, to the pixels it was made from.
void ExpectDiskAndPipeLoad(const TgaImage& image) {
    TempFile file("mapped.tga");
    file.Write(image.bytes);
    int width = 0, height = 0;
    std::unique_ptr<CColor[]> fromDisk(TGA.Load(file.Path(), width, height));
    ASSERT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);
    ASSERT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), fromDisk.get()));

    TempFile fifo("mapped.fifo");
    ASSERT_EQ(mkfifo(fifo.Path(), 0600), 0);
    EXPECT_EXIT(LoadFromFifoAndExit(fifo, image), ExitedWithCode(0), "^$");
}

class TgaPipe : public ::testing::TestWithParam<Piped> {};

TEST_P(TgaPipe, LoadsWhatTheDiskLoads) {
    const Piped& p = GetParam();
    ExpectDiskAndPipeLoad(MakeTgaImage(p.kind, p.width, p.height, 11));
}

// Colour-mapped kinds, raw and run-length, 8- and 16-bit values, each map
// entry size and orientation; the largest is read in many growing steps.
INSTANTIATE_TEST_SUITE_P(Kinds, TgaPipe,
                         ::testing::Values(Piped{{"mapped8_entry24", 1, 8, 24, 0x00}, 97, 61},
                                           Piped{{"mapped8_entry15", 1, 8, 15, 0x10}, 33, 7},
                                           Piped{{"mapped16_entry32", 1, 16, 32, 0x30}, 97, 61},
                                           Piped{{"mapped16_entry16_large", 1, 16, 16, 0x20}, 1500, 900},
                                           Piped{{"mapped8_entry24_rle", 9, 8, 24, 0x00}, 97, 61},
                                           Piped{{"mapped16_entry32_rle_large", 9, 16, 32, 0x10}, 1500, 900},
                                           Piped{{"mapped8_entry24_empty", 1, 8, 24, 0x00}, 0, 5}),
                         [](const ::testing::TestParamInfo<Piped>& param) {
                             return std::string(param.param.kind.name);
                         });

// A true-colour file skips its (empty) colour map with a seek, which a pipe
// refuses: the plain steps' own failure, with the file closed.
TEST(TgaPipe, SeekingKindsEndWithTheSeekLine) {
    TgaImage image = MakeTgaImage({"rgb24", 2, 24, 0, 0x00}, 5, 3, 1);
    TempFile fifo("rgb.fifo");
    ASSERT_EQ(mkfifo(fifo.Path(), 0600), 0);
    EXPECT_EXIT(
        {
            CaptureOutputAndOpenFiles();
            LoadFromFifoAndExit(fifo, image);
        },
        ExitedWithCode(1), Exactly(ClosedAfter(std::string(fifo.Path()) + " : Error while seeking file\n")));
}

// A run-length colour-mapped image (8-bit values into a map of 32-bit
// entries) whose packets run on from row to row: runs of 1 to 130 values and
// raw stretches of 1 to 128.
TgaImage RunLengthMapped(uint8_t descriptor) {
    const int width = 37, height = 23;
    std::vector<CColor> palette;
    uint32_t state = 99;
    while (palette.size() < 256) {
        state = state * 1664525u + 1013904223u;
        palette.push_back(CColor(state ^ (state >> 15)));
    }
    std::vector<uint8_t> values;
    state = descriptor + 1u;
    while (values.size() < size_t(width) * height) {
        state = state * 1664525u + 1013904223u;
        size_t length = 1 + (state >> 8) % 130;
        bool run = (state >> 20) & 1;
        for (size_t k = 0; k < length && values.size() < size_t(width) * height; k++)
            values.push_back(uint8_t(run ? state >> 24 : (state >> 24) + 3 * k));
    }
    Bytes bytes = TgaHeaderBytes(TgaKindFields({"", 9, 8, 32, descriptor}, width, height, 0, 256));
    for (CColor c : palette) PutColor(bytes, c);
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
    TgaImage image{width, height, std::vector<CColor>(values.size()), bytes};
    for (size_t k = 0; k < values.size(); k++)
        image.pixels[TgaPictureIndex(descriptor, width, height, k)] = palette[values[k]];
    return image;
}

class TgaRunLengthPaths : public ::testing::TestWithParam<uint8_t> {};

TEST_P(TgaRunLengthPaths, FileAndPipeLoadTheSamePicture) { ExpectDiskAndPipeLoad(RunLengthMapped(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Descriptors, TgaRunLengthPaths, ::testing::Values(0x00, 0x10, 0x20, 0x30),
                         [](const ::testing::TestParamInfo<uint8_t>& param) {
                             return "descriptor_" + std::to_string(param.param);
                         });

}  // namespace
