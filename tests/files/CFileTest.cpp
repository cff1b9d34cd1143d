/*
 * Checks the file service's successful paths on temporary files: typed values, whole blocks and
 * positions. Typed reads are compared with bytes written out by hand and typed writes with the
 * bytes found in the file, so a byte order wrong in both directions could not cancel itself out. A
 * handle's position carries over from call to call, so the order of the calls is part of each
 * test. Written files are closed before they are read back, because bytes may wait in the stream's
 * buffer until then.
 */
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "files/CFile.h"
#include "tests/support/TestKit.h"

using namespace earth;

using namespace kit;

// The values lie back to back without padding, so the reads below must follow the order of the
// table; one read of the wrong width would shift all the later ones.
TEST(CFileTypedRead, DecodesLittleEndianBytes) {
    TempFile file("typed.bin");
    file.Write({
        0xFF,                                            // U8
        0xFF,                                            // S8
        0x01, 0x02,                                      // U16
        0xFF, 0xFF,                                      // S16
        0x00, 0x00, 0x00, 0x80,                          // U32
        0x00, 0x00, 0x00, 0x80,                          // S32
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // U64
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // S64
        0x00, 0x00, 0x80, 0x3F,                          // float 1.0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // double 1.0
        0x00, 0x00, 0x20, 0xC0,                          // float -2.5
    });
    FileHandle* handle = File.Open(file.Path(), "rb");
    EXPECT_EQ(File.ReadU8(handle), 255);
    EXPECT_EQ(File.ReadS8(handle), -1);
    // The low byte comes first: 0x01 + 0x02 * 256 = 513.
    EXPECT_EQ(File.ReadU16(handle), 513);
    EXPECT_EQ(File.ReadS16(handle), -1);
    // The same four bytes are read twice, here as unsigned 2^31 and next as the lowest signed
    // value.
    EXPECT_EQ(File.ReadU32(handle), 2147483648u);
    EXPECT_EQ(File.ReadS32(handle), INT32_MIN);
    EXPECT_EQ(File.ReadU64(handle), 0x0807060504030201u);
    EXPECT_EQ(File.ReadS64(handle), -2);
    EXPECT_EQ(File.ReadFloat(handle), 1.0f);
    EXPECT_EQ(File.ReadDouble(handle), 1.0);
    EXPECT_EQ(File.ReadFloat(handle), -2.5f);
    // The widths add up: 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 4 = 46.
    EXPECT_EQ(File.Tell(handle), 46);
    File.Close(handle);
}

TEST(CFileTypedWrite, WritesLeastSignificantByteFirst) {
    TempFile file("typed.bin");
    FileHandle* handle = File.Open(file.Path(), "wb");
    File.WriteU8(handle, 0xAB);
    File.WriteS8(handle, -1);
    File.WriteU16(handle, 0x1234);
    File.WriteS16(handle, -2);
    // 258 is 0x0102, so it must appear in the file as 02 01 00 00.
    File.WriteU32(handle, 258);
    File.WriteS32(handle, -2);
    File.WriteU64(handle, 0x0102030405060708u);
    File.WriteS64(handle, -1);
    File.WriteFloat(handle, 1.0f);
    File.WriteDouble(handle, 1.0);
    File.Close(handle);
    EXPECT_EQ(file.Read(), (Bytes{
                               0xAB, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0x02, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
                               0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,
                           }));
}

TEST(CFileBlock, WritesAndReadsBackWholeBlocks) {
    TempFile file("block.bin");
    const char text[] = "checked stream";
    FileHandle* out = File.Open(file.Path(), "wb");
    // sizeof counts the terminating zero, so 15 bytes go out and come back, and the string
    // comparison has its end.
    File.Write(out, text, sizeof text);
    File.Close(out);

    char back[sizeof text] = {};
    FileHandle* in = File.Open(file.Path(), "rb");
    File.Read(in, back, sizeof back);
    EXPECT_STREQ(back, text);
    File.Close(in);
}

TEST(CFilePosition, TellCountsBytesAndSeekMovesFromEachOrigin) {
    TempFile file("position.bin");
    file.Write({10, 11, 12, 13, 14, 15, 16, 17});
    FileHandle* handle = File.Open(file.Path(), "rb");
    EXPECT_EQ(File.Tell(handle), 0);
    File.ReadU8(handle);
    File.ReadU16(handle);
    EXPECT_EQ(File.Tell(handle), 3);
    // From 3, two bytes on is offset 5. The byte at offset n is 10 + n, hence 15; two before the
    // end is offset 6, hence 16.
    File.Seek(handle, 2, SEEK_CUR);
    EXPECT_EQ(File.ReadU8(handle), 15);
    File.Seek(handle, -2, SEEK_END);
    EXPECT_EQ(File.ReadU8(handle), 16);
    File.Seek(handle, 1, SEEK_SET);
    EXPECT_EQ(File.ReadU8(handle), 11);
    File.Close(handle);
}

TEST(CFileBlock, ReadOfNothingAtTheEndSucceedsAndStaysPut) {
    TempFile file("empty-read.bin");
    file.Write({1, 2});
    FileHandle* handle = File.Open(file.Path(), "rb");
    File.Seek(handle, 0, SEEK_END);
    char unused = 0;
    // A read of zero bytes at the end must not count as a short read, which would end the process
    // before Tell is reached.
    File.Read(handle, &unused, 0);
    EXPECT_EQ(File.Tell(handle), 2);
    File.Close(handle);
}
