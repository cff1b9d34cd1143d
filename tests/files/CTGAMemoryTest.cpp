// Memory as a source and a sink for the reader and writer, against the files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/CTGA.h"
#include "tests/support/TestKit.h"
#include "tests/support/TgaImages.h"

using namespace earth;

using namespace kit;

namespace {

// Every kind of file reads from memory as from its path, to the pixels it was
// made from; written to memory, raw and run-length, it gives the bytes that
// Save writes to a file, and those bytes read back to the same pixels.
class TgaMemory : public ::testing::TestWithParam<TgaKind> {};

TEST_P(TgaMemory, ReadsAndWritesAsTheFiles) {
    const TgaImage image = MakeTgaImage(GetParam(), 37, 23, 11);
    TempFile file("image.tga");
    file.Write(image.bytes);
    const TGARead reads[] = {TGA.Read(file.Path()), TGA.ReadMemory(image.bytes.data(), image.bytes.size(), "image")};
    for (const TGARead& read : reads) {
        ASSERT_TRUE(read) << read.error;
        ASSERT_EQ(read.width, image.width);
        ASSERT_EQ(read.height, image.height);
        EXPECT_EQ(std::vector<CColor>(read.pixels.get(), read.pixels.get() + image.pixels.size()), image.pixels);
    }
    for (bool rle : {false, true}) {
        SCOPED_TRACE(rle ? "run-length" : "raw");
        TGAWrite written = TGA.WriteMemory("copy", image.width, image.height, image.pixels.data(), rle);
        ASSERT_TRUE(written) << written.error;
        TempFile saved("saved.tga");
        TGA.Save(saved.Path(), image.width, image.height, image.pixels.data(), rle);
        EXPECT_EQ(written.bytes, saved.Read());
        TGARead back = TGA.ReadMemory(written.bytes.data(), written.bytes.size(), "copy");
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(std::vector<CColor>(back.pixels.get(), back.pixels.get() + image.pixels.size()), image.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaMemory, ::testing::ValuesIn(EveryTgaKind()),
                         kit::CaseName());

}  // namespace
