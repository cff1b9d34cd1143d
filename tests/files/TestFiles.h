#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdl/CColor.h"

using Bytes = std::vector<uint8_t>;

// Shows a colour as its word 0xAARRGGBB in failure messages.
void PrintTo(const CColor& color, std::ostream* os);

// A file in the temporary directory, named after the running test and this
// process, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const char* Path() const { return path.c_str(); }
    void Write(const Bytes& bytes) const;
    Bytes Read() const;
    bool Exists() const;

private:
    std::string path;
};

// Appends values little-endian, as the file formats store them.
void Put8(Bytes& bytes, uint8_t value);
void Put16(Bytes& bytes, uint16_t value);
void PutColor(Bytes& bytes, CColor color);

// The header fields a test sets, in file order; by default a 1 x 1 raw
// 24-bit true-colour image without image ID or colour map.
struct TgaFields {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 2;
    uint16_t firstIndex = 0;
    uint16_t mapLength = 0;
    uint8_t entrySize = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
};
// The 18 header bytes. The origins, which the reader ignores, are written as
// 0x1234 and 0x5678.
Bytes TgaHeaderBytes(const TgaFields& h);
// The parts one after another.
Bytes Join(std::initializer_list<Bytes> parts);

// For death tests: sends standard output to standard error, where the test
// reads it, and at exit adds the line "files left open: N", N being the
// number of files opened since this call and still open then.
void CaptureOutputAndOpenFiles();
// Matches a death test's whole output, character for character.
::testing::Matcher<const std::string&> Exactly(const std::string& output);
// The failure lines followed by the line that says every file was closed.
std::string ClosedAfter(const std::string& lines);

// True in builds with the address sanitizer, whose shadow memory cannot live
// under an address-space limit.
bool AddressSanitizerBuild();
// True in builds with the thread sanitizer.
bool ThreadSanitizerBuild();
// Limits this process's address space to what it uses now plus extraBytes.
void LimitAddressSpace(uint64_t extraBytes);
