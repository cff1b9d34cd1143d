#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/CColor.h"
#include "canvas/Outcome.h"
#include "files/CFile.h"

namespace earth {

// What a read gives: the pixel array (row 0 at the top) and its size, or,
// when error is not empty, no pixels and the failure line without its
// newline, exactly as CTGA::Load would print it.
struct TGARead : Outcome {
    std::unique_ptr<CColor[]> pixels;
    int width = 0;
    int height = 0;
};

// What a write gives: the file's bytes when it was written to memory, or,
// when error is not empty, the failure line without its newline, exactly as
// CTGA::Save would print it.
struct TGAWrite : Outcome {
    std::vector<uint8_t> bytes;
};

// TGA image files: colour-mapped, true-colour and greyscale, raw or
// run-length encoded, read into and written from pixel arrays of CColor
// (row 0 at the top), in two forms. Load and Save are the program's: a bad
// file prints "TGA <path> : <message>" (file failures in CFile's words) on
// standard output and exits with status 1. Read, ReadMemory, Write and
// WriteMemory are the library's: the same work from and to a path or
// memory, which never prints or exits; a failure comes back as the same
// line, and all the call held is released. Load and Save are these and one
// report.
//
// The service holds no state: every buffer lives within one call, so loads
// and saves may run on several threads at once.
class CTGA {
public:
    // Reads the image at path. Returns a new[]-allocated width x height array
    // that the caller releases with delete[]: the one function of the
    // libraries that hands back storage for the caller to release (Read
    // gives the same pixels in a unique_ptr).
    CColor* Load(const char* path, int& width, int& height);
    // Writes a 32-bit true-colour image, run-length encoded when rle is set.
    void Save(const char* path, int width, int height, const CColor* pixels, bool rle);
    // Refuses an image for its caller: prints "TGA <path> : <message>" and
    // exits with status 1.
    [[noreturn]] void Reject(const char* message, const char* path);

    // Reads the image at path, as Load does, into a value.
    TGARead Read(const char* path);
    // Reads the image held in size bytes at data; name stands for them in the failure line.
    TGARead ReadMemory(const void* data, size_t size, const char* name);
    // Writes the image to path, as Save does; the result holds no bytes.
    TGAWrite Write(const char* path, int width, int height, const CColor* pixels, bool rle);
    // Writes the image's file into the result's bytes; name stands for them in the failure line.
    TGAWrite WriteMemory(const char* name, int width, int height, const CColor* pixels, bool rle);
};

// The program's one image file service.
extern CTGA TGA;

}  // namespace earth
