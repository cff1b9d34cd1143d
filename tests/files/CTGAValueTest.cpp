// The reader's and writer's failures through every form that gives them: the
// value forms from and to a path or memory, which return the line, and the
// exiting forms, which print it and exit with status 1. One table of cases
// for the reader and one for the writer, the form a parameter of each run.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"

using namespace earth;

using namespace kit;

namespace {

// How a case is run: a value form from (or to) a path or memory, or the
// exiting form on a path.
enum class Form { pathValue, memoryValue, pathExiting };

const char* const kMemoryName = "picture in memory";

std::string NameOf(Form form) {
    switch (form) {
    case Form::pathValue:
        return "path_value";
    case Form::memoryValue:
        return "memory_value";
    default:
        return "path_exiting";
    }
}

void PrintTo(Form form, std::ostream* os) { *os << NameOf(form); }

// Names a run after its case and its form.
template <typename Case>
std::string RunName(const ::testing::TestParamInfo<std::tuple<Case, Form>>& param) {
    return std::string(std::get<0>(param.param).name) + "_" + NameOf(std::get<1>(param.param));
}

// "TGA <name> : <message>" for the format's own failures, "<name> : <message>"
// for the file service's.
std::string Line(bool format, const std::string& name, const char* message) {
    return (format ? "TGA " : "") + name + " : " + message;
}

// The failure lines of a value form, run in a child held to room more address
// space when room is not 0.
std::string ValueLines(uint64_t room, const std::function<std::string()>& run) {
    if (room == 0) return run();
    ChildOutcome child = RunWithinAddressSpace(room, [&] { std::fputs(run().c_str(), stdout); });
    EXPECT_TRUE(ExitedWith(child.waitStatus, 0)) << DescribeStatus(child.waitStatus);
    return child.output;
}

// --- The reader ---

// Where a case's input lies: in a file (or memory), nowhere, or in a pipe.
enum class Input { bytes, missing, pipe };

struct ReadFailure {
    const char* name;
    Input input;
    Bytes bytes;
    bool format;
    const char* message;
    uint64_t room;  // address space left to the read; 0: no limit
};

void PrintTo(const ReadFailure& c, std::ostream* os) { *os << c.name; }

TgaFields Sized(uint8_t type, uint8_t depth, uint16_t width, uint16_t height) {
    TgaFields h;
    h.imageType = type;
    h.depth = depth;
    h.width = width;
    h.height = height;
    return h;
}

TgaFields Mapped() {
    TgaFields h = Sized(1, 8, 1, 1);
    h.colorMapType = 1;
    h.mapLength = 2;
    h.entrySize = 24;
    return h;
}

TgaFields WithId(TgaFields h, uint8_t idLength) {
    h.idLength = idLength;
    return h;
}

const uint64_t kLittleRoom = uint64_t(64) << 20;

const char* const kWrongFormat = "Wrong format";
const char* const kTooLarge = "Image too large";

// clang-format off
const ReadFailure kReadFailures[] = {
    {"image_type_0", Input::bytes, TgaHeaderBytes(Sized(0, 24, 1, 1)), true, kWrongFormat, 0},
    {"map_type_2_in_two_bytes", Input::bytes, {0, 2}, true, kWrongFormat, 0},
    {"depth_15", Input::bytes, Join({TgaHeaderBytes(Sized(2, 15, 1, 1)), {1, 2}}), true, kWrongFormat, 0},
    {"packet_past_the_end", Input::bytes, Join({TgaHeaderBytes(Sized(10, 24, 2, 1)), {0x82, 1, 2, 3}}), true,
     kWrongFormat, 0},
    {"empty", Input::bytes, {}, false, CFile::kReadFailure, 0},
    {"inside_the_header", Input::bytes, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, false, CFile::kReadFailure, 0},
    {"inside_the_image_id", Input::bytes, Join({TgaHeaderBytes(WithId(Sized(2, 24, 1, 1), 20)), {1, 2, 3}}), false,
     CFile::kReadFailure, 0},
    {"inside_the_colour_map", Input::bytes, Join({TgaHeaderBytes(Mapped()), {1, 2, 3, 4}}), false,
     CFile::kReadFailure, 0},
    {"inside_the_pixels", Input::bytes, Join({TgaHeaderBytes(Sized(2, 24, 2, 2)), Bytes(11, 0)}), false,
     CFile::kReadFailure, 0},
    {"inside_a_raw_packet", Input::bytes, Join({TgaHeaderBytes(Sized(10, 24, 2, 1)), {0x01, 1, 2, 3, 4}}), false,
     CFile::kReadFailure, 0},
    // Headers that claim the largest image in a few bytes: memory stays
    // bounded by the input, so the read fails on the missing bytes.
    {"largest_raw_claimed_in_30_bytes", Input::bytes, Join({TgaHeaderBytes(Sized(2, 32, 65535, 65535)), Bytes(12, 0)}),
     false, CFile::kReadFailure, kLittleRoom},
    {"largest_rle_claimed_after_one_packet", Input::bytes,
     Join({TgaHeaderBytes(Sized(10, 32, 65535, 65535)), {0x80, 1, 2, 3, 4}}), false, CFile::kReadFailure, kLittleRoom},
    {"too_large_to_hold", Input::bytes, LargeGreyRLE(), true, kTooLarge, uint64_t(128) << 20},
    {"missing", Input::missing, {}, false, CFile::kOpenFailure, 0},
    // A pipe cannot skip the image ID.
    {"image_id_in_a_pipe", Input::pipe, Join({TgaHeaderBytes(WithId(Sized(2, 24, 1, 1), 3)), {1, 2, 3, 4, 5, 6}}),
     false, CFile::kSeekFailure, 0},
};
// clang-format on

// Every case with every form that can read its input: memory holds bytes only.
std::vector<std::tuple<ReadFailure, Form>> ReadRuns() {
    std::vector<std::tuple<ReadFailure, Form>> runs;
    for (const ReadFailure& c : kReadFailures)
        for (Form form : {Form::pathValue, Form::memoryValue, Form::pathExiting})
            if (form != Form::memoryValue || c.input == Input::bytes) runs.emplace_back(c, form);
    return runs;
}

// The input of a case as a path: a file with its bytes, a path where nothing
// is, or a pipe that holds its bytes.
class ReadInput {
public:
    explicit ReadInput(const ReadFailure& c) : file("failing.tga") {
        if (c.input == Input::bytes) file.Write(c.bytes);
        if (c.input != Input::pipe) return;
        if (OpenPipe(ends) != 0) return;
        if (write(ends[1], c.bytes.data(), unsigned(c.bytes.size())) != int(c.bytes.size())) return;
        close(ends[1]);
        pipePath = "/proc/self/fd/" + std::to_string(ends[0]);
    }
    ~ReadInput() {
        if (!pipePath.empty()) close(ends[0]);
    }
    std::string Path() const { return pipePath.empty() ? file.Path() : pipePath; }

private:
    TempFile file;
    int ends[2] = {-1, -1};
    std::string pipePath;
};

class TgaReadFailure : public ::testing::TestWithParam<std::tuple<ReadFailure, Form>> {};

TEST_P(TgaReadFailure, GivesItsLine) {
    // Named, not bound: lambdas below capture them (clang 14 cannot capture a
    // structured binding).
    const auto& c = std::get<0>(GetParam());
    const Form form = std::get<1>(GetParam());
    if (c.room != 0 && !WhyNoAddressSpaceLimit().empty()) GTEST_SKIP() << WhyNoAddressSpaceLimit();
    if (c.input == Input::pipe && !WhyNoDeviceFiles().empty()) GTEST_SKIP() << WhyNoDeviceFiles();
    ReadInput input(c);
    const std::string path = input.Path();
    const std::string line = Line(c.format, form == Form::memoryValue ? kMemoryName : path, c.message);
    if (form == Form::pathExiting) {
        EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
            {
                if (c.room != 0) LimitAddressSpace(c.room);
                int width = 0;
                int height = 0;
                delete[] TGA.Load(path.c_str(), width, height);
            },
            line);
        return;
    }
    EXPECT_EQ(ValueLines(c.room,
                         [&] {
                             int open = CountOpenFiles();
                             TGARead image = form == Form::memoryValue
                                                 ? TGA.ReadMemory(c.bytes.data(), c.bytes.size(), kMemoryName)
                                                 : TGA.Read(path.c_str());
                             EXPECT_FALSE(image);
                             EXPECT_EQ(image.pixels, nullptr);
                             EXPECT_EQ(CountOpenFiles(), open) << "a file is left open";
                             return image.error;
                         }),
              line);
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaReadFailure, ::testing::ValuesIn(ReadRuns()), RunName<ReadFailure>);

// --- The writer ---

// Where a case writes: a file in the temporary folder, a folder that does not
// exist, a device that takes no byte, or memory only.
enum class Output { file, missingFolder, fullDevice, memory };

struct WriteFailure {
    const char* name;
    Output output;
    int width;
    int height;
    bool rle;
    bool format;
    const char* message;
    uint64_t room;
};

void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

// clang-format off
const WriteFailure kWriteFailures[] = {
    {"width_over_65535", Output::file, 65536, 1, false, true, kTooLarge, 0},
    {"height_over_65535_rle", Output::file, 1, 65536, true, true, kTooLarge, 0},
    {"uncreatable", Output::missingFolder, 1, 1, false, false, CFile::kOpenFailure, 0},
    // What fits in the stream's buffer fails when it is closed, more fails while writing.
    {"full_device_small", Output::fullDevice, 3, 1, false, false, CFile::kCloseFailure, 0},
    {"full_device_large_rle", Output::fullDevice, 4000, 1, true, false, CFile::kWriteFailure, 0},
    {"memory_that_cannot_grow", Output::memory, 4096, 4096, false, false, CFile::kWriteFailure, uint64_t(16) << 20},
};
// clang-format on

// Every case with every form that can write where it writes: the sides are
// checked before any output, so they fail in memory too.
std::vector<std::tuple<WriteFailure, Form>> WriteRuns() {
    std::vector<std::tuple<WriteFailure, Form>> runs;
    for (const WriteFailure& c : kWriteFailures)
        for (Form form : {Form::pathValue, Form::memoryValue, Form::pathExiting})
            if ((form == Form::memoryValue) == (c.output == Output::memory) || c.format) runs.emplace_back(c, form);
    return runs;
}

// Distinct pixels, so run-length encoding saves nothing.
std::vector<CColor> Distinct(size_t count) {
    std::vector<CColor> pixels;
    for (size_t k = 0; k < count; ++k) pixels.push_back(CColor(uint32_t(0xFF000000u | uint32_t(k * 7919))));
    return pixels;
}

class TgaWriteFailure : public ::testing::TestWithParam<std::tuple<WriteFailure, Form>> {};

TEST_P(TgaWriteFailure, GivesItsLine) {
    // Named, not bound: lambdas below capture them (clang 14 cannot capture a
    // structured binding).
    const auto& c = std::get<0>(GetParam());
    const Form form = std::get<1>(GetParam());
    if (c.room != 0 && !WhyNoAddressSpaceLimit().empty()) GTEST_SKIP() << WhyNoAddressSpaceLimit();
    if (c.output == Output::fullDevice && !WhyNoDeviceFiles().empty()) GTEST_SKIP() << WhyNoDeviceFiles();
    TempFile file("written.tga");
    std::string path = file.Path();
    if (c.output == Output::missingFolder) path += ".missing/out.tga";
    if (c.output == Output::fullDevice) path = "/dev/full";
    // Sides too large are refused before a pixel is read.
    const std::vector<CColor> pixels = Distinct(c.format ? 1 : size_t(c.width) * size_t(c.height));
    const std::string line = Line(c.format, form == Form::memoryValue ? kMemoryName : path, c.message);
    if (form == Form::pathExiting) {
        EXPECT_EXITS_WITH_LINE_CLOSING_FILES(TGA.Save(path.c_str(), c.width, c.height, pixels.data(), c.rle), line);
        return;
    }
    EXPECT_EQ(ValueLines(c.room,
                         [&] {
                             int open = CountOpenFiles();
                             TGAWrite written =
                                 form == Form::memoryValue
                                     ? TGA.WriteMemory(kMemoryName, c.width, c.height, pixels.data(), c.rle)
                                     : TGA.Write(path.c_str(), c.width, c.height, pixels.data(), c.rle);
                             EXPECT_FALSE(written);
                             EXPECT_TRUE(written.bytes.empty());
                             EXPECT_EQ(CountOpenFiles(), open) << "a file is left open";
                             return written.error;
                         }),
              line);
    if (c.format) {
        EXPECT_FALSE(file.Exists()) << "the file was touched";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaWriteFailure, ::testing::ValuesIn(WriteRuns()), RunName<WriteFailure>);

}  // namespace
