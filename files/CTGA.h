#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/CColor.h"
#include "canvas/Outcome.h"
#include "files/CFile.h"

// The header of a TGA file as read by CTGA::Load.
struct TGAHeader {
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    uint16_t colorMapFirstIndex;
    uint16_t colorMapLength;
    uint8_t colorMapEntrySize;
    uint16_t xOrigin;
    uint16_t yOrigin;
    uint16_t width;
    uint16_t height;
    uint8_t pixelDepth;
    uint8_t alphaBits;
    int32_t rightToLeft;
    int32_t bottomToTop;
};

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

// Where the reader takes its bytes and where the writer puts them: a file,
// or memory (CTGA.cpp).
class TGASource;
class TGASink;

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
// and saves may run on several threads at once. A failure is kept by the
// source or sink where it happens (the first one only), and every step stops
// at it: the private members below and the free helpers of the reading
// pipeline in CTGA.cpp, the walker over run-length packets (WalkPackets),
// the dispatch from kind and size to a pixel decoder (WithDecoder), the one
// place that knows the stored order of the rows and columns (Placement), and
// the wide read of a 24-bit pixel (WideRead24).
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

private:
    // Header, image ID, colour map and pixels, into image.
    void ReadImage(TGASource& in, TGARead& image);
    // Reads the 18 header bytes field by field, checking each rule on arrival.
    void ReadHeader(TGASource& in, TGAHeader& header);
    // Reads the colour map of a colour-mapped image; skips it otherwise, and
    // holds none for entries of a size not decoded (null).
    std::unique_ptr<CColor[]> ReadColorMap(TGASource& in, const TGAHeader& header);
    // Reads the pixel data and decodes it into a new pixel array. Memory is
    // bounded by the input: the array is allocated once the source is known
    // to hold the data (a memory block or a regular file) or the data has
    // arrived (any stream).
    std::unique_ptr<CColor[]> ReadPixels(TGASource& in, const TGAHeader& header, const CColor* colorMap);
    // Allocates count colours that the caller fills, or fails with "Image too large".
    std::unique_ptr<CColor[]> NewColors(TGASource& in, uint64_t count);

    // The header, then the rows.
    void WriteImage(TGASink& out, int width, int height, const CColor* pixels, bool rle);
    void WriteHeader(TGASink& out, int width, int height, bool rle);
    // Rows from the bottom of the picture (the last row of the array) up to row 0.
    void WriteRows(TGASink& out, int width, int height, const CColor* pixels, bool rle);
    // One row as run-length packets, none of which reaches into the next row.
    void WriteRowRLE(TGASink& out, const CColor* row, int width);
    // Raw packets of at most 128 pixels for count pixels.
    void WriteRawPackets(TGASink& out, const CColor* first, int count);
    // One run packet: count (3 to 128) copies of color.
    void WriteRunPacket(TGASink& out, CColor color, int count);
    // Blue, green, red, alpha, one byte each.
    void WritePixel(TGASink& out, CColor color);
};

// The program's one image file service.
extern CTGA TGA;
