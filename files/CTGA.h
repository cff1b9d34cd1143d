#pragma once

#include <cstdint>

#include "files/CFile.h"
#include "sdl/CColor.h"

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
class CTGA {
public:
    // Reads the image at path. Returns a new[]-allocated width x height array
    // that the caller releases with delete[].
    CColor* Load(const char* path, int& width, int& height);
    // Writes a 32-bit true-colour image, run-length encoded when rle is set.
    void Save(const char* path, int width, int height, const CColor* pixels, bool rle);
};

// The program's one image file service.
extern CTGA TGA;
