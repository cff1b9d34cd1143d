// Every failure of the file service ends the process with its one line and
// status 1, the file closed first where it was open.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "files/CFile.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

// Nothing is written to the temporary path, so opening it for reading must fail. No stream exists
// by then, so the plain macro is enough and no closing is checked.
TEST(CFileFailure, OpeningAMissingFileNamesThePath) {
    TempFile missing("missing.bin");
    EXPECT_EXITS_WITH_LINE(File.Open(missing.Path(), "rb"),
                           std::string(missing.Path()) + " : Error while opening file");
}

// ReadU32 needs four bytes and the file holds three. The block never closes the handle itself, so
// the closing that the macro checks has to come from the failure path.
TEST(CFileFailure, ShortReadReportsAndClosesTheFile) {
    TempFile file("short.bin");
    file.Write({1, 2, 3});
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            FileHandle* handle = File.Open(file.Path(), "rb");
            File.ReadU32(handle);
        },
        std::string(file.Path()) + " : Error while reading file");
}

// The buffer and the file are both large enough for a small read, so the size of -1 is all that
// can make this one fail.
TEST(CFileFailure, NegativeSizeReadFailsLikeAShortRead) {
    TempFile file("negative.bin");
    file.Write({1, 2, 3});
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            FileHandle* handle = File.Open(file.Path(), "rb");
            char buffer[4];
            File.Read(handle, buffer, -1);
        },
        std::string(file.Path()) + " : Error while reading file");
}

// An offset of -1 from SEEK_SET lies before byte 0, which a stream refuses; an offset past the end
// would not fail.
TEST(CFileFailure, SeekBeforeTheStartReportsAndClosesTheFile) {
    TempFile file("seek.bin");
    file.Write({1, 2, 3});
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            FileHandle* handle = File.Open(file.Path(), "rb");
            File.Seek(handle, -1, SEEK_SET);
        },
        std::string(file.Path()) + " : Error while seeking file");
}

// A pipe has no position to tell.
TEST(CFileFailure, TellOnAPipeReportsAndClosesIt) {
    if (!WhyNoDeviceFiles().empty()) GTEST_SKIP() << WhyNoDeviceFiles();
    int ends[2];
    ASSERT_EQ(OpenPipe(ends), 0);
    // The /proc path lets File.Open make its own stream on the pipe's read end. The write end must
    // still be open here, or opening for reading would wait for a writer.
    std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            FileHandle* handle = File.Open(path.c_str(), "rb");
            File.Tell(handle);
        },
        path + " : Error while telling file");
    close(ends[0]);
    close(ends[1]);
}

// /dev/full refuses every byte once the stream's buffer is handed on.
TEST(CFileFailure, WriteThatCannotBeHandedOnReportsAndClosesTheFile) {
    if (!WhyNoDeviceFiles().empty()) GTEST_SKIP() << WhyNoDeviceFiles();
    // The block is 65536 bytes, meant to exceed the stream's buffer so that the device refuses
    // inside Write and not only at the close.
    EXPECT_EXITS_WITH_LINE_CLOSING_FILES(
        {
            FileHandle* handle = File.Open("/dev/full", "wb");
            static char block[1 << 16];
            File.Write(handle, block, sizeof block);
        },
        "/dev/full : Error while writing file");
}

// A single byte fits in the stream's buffer, so WriteU8 succeeds and the refusal appears only when
// Close flushes it.
TEST(CFileFailure, FailingCloseReportsAndLeavesTheHandle) {
    if (!WhyNoDeviceFiles().empty()) GTEST_SKIP() << WhyNoDeviceFiles();
    EXPECT_EXITS_WITH_LINE(
        {
            FileHandle* handle = File.Open("/dev/full", "wb");
            File.WriteU8(handle, 1);
            File.Close(handle);
        },
        "/dev/full : Error while closing file");
}

// The stream's descriptor is closed behind its back, so the read fails and
// so does the close that follows it.
TEST(CFileFailure, CloseFailingAfterAFailureAddsTheClosingLine) {
    TempFile file("twice.bin");
    file.Write({1, 2, 3});
    std::string path = file.Path();
    // Nothing is buffered before the first read, so ReadU8 has to go to the closed descriptor. The
    // read error comes first in the expected output, then the closing line.
    EXPECT_EXITS_WITH_LINE(
        {
            FileHandle* handle = File.Open(path.c_str(), "rb");
            close(fileno(handle->stream));
            File.ReadU8(handle);
        },
        path + " : Error while reading file\n" + path + " : Error while closing file");
}
