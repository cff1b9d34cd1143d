#pragma once

#include <cstdint>

#include "canvas/CColor.h"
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

// TGA image files: colour-mapped, true-colour and greyscale, raw or
// run-length encoded, read into and written from pixel arrays of CColor
// (row 0 at the top). A bad file prints "TGA <path> : <message>" on standard
// output and exits with status 1; file failures are reported by CFile.
//
// The service holds no state: every buffer lives within one call, so loads
// and saves may run on several threads at once. The steps that end the
// process with a "TGA" line are the private members below; the rest of the
// reading pipeline is free helpers in CTGA.cpp, which return the message of
// a failure to the member that called them instead of exiting: the walker
// over run-length packets (WalkPackets), the dispatch from kind and size to
// a pixel decoder (WithDecoder), the one place that knows the stored order
// of the rows and columns (Placement), and the wide read of a 24-bit pixel
// (WideRead24).
class CTGA {
public:
    // Reads the image at path. Returns a new[]-allocated width x height array
    // that the caller releases with delete[].
    CColor* Load(const char* path, int& width, int& height);
    // Writes a 32-bit true-colour image, run-length encoded when rle is set.
    void Save(const char* path, int width, int height, const CColor* pixels, bool rle);
    // Refuses an image for its caller: prints "TGA <path> : <message>" and
    // exits with status 1.
    [[noreturn]] void Reject(const char* message, const char* path);

private:
    // Reads the 18 header bytes field by field, checking each rule on arrival.
    void ReadHeader(FileHandle* handle, TGAHeader& header);
    // Reads the colour map of a colour-mapped image (new[]), skips it otherwise (null).
    CColor* ReadColorMap(FileHandle* handle, const TGAHeader& header);
    // Reads the pixel data and decodes it into a new[] pixel array. Memory
    // is bounded by the input: the array is allocated once the file is known
    // to hold the data (a regular file) or the data has arrived (any stream).
    CColor* ReadPixels(FileHandle* handle, const TGAHeader& header, const CColor* colorMap);
    // Allocates count colours that the caller fills, or fails with "Image too large".
    CColor* NewColors(FileHandle* handle, uint64_t count);
    // Prints "TGA <path> : <message>", closes the file, exits with status 1.
    [[noreturn]] void Fail(const char* message, FileHandle* handle);

    void WriteHeader(FileHandle* handle, int width, int height, bool rle);
    // Rows from the bottom of the picture (the last row of the array) up to row 0.
    void WriteRows(FileHandle* handle, int width, int height, const CColor* pixels, bool rle);
    // One row as run-length packets, none of which reaches into the next row.
    void WriteRowRLE(FileHandle* handle, const CColor* row, int width);
    // Raw packets of at most 128 pixels for count pixels.
    void WriteRawPackets(FileHandle* handle, const CColor* first, int count);
    // One run packet: count (3 to 128) copies of color.
    void WriteRunPacket(FileHandle* handle, CColor color, int count);
    // Blue, green, red, alpha, one byte each.
    void WritePixel(FileHandle* handle, CColor color);
};

// The program's one image file service.
extern CTGA TGA;
