#pragma once

// The inside of the image readers: one small interface that every picture
// format implements, each in a file of its own (TgaFormat.cpp,
// PngFormat.cpp, JpegFormat.cpp), and the limits and failure lines they
// share. ReadImage.cpp holds the table of formats: a new format is one file
// and one line there.

#include <cstddef>
#include <cstdint>
#include <string>

#include "images/ReadImage.h"

namespace earth::detail {

// The largest picture the PNG and JPEG readers and the PNG writer take: a
// side of 65535 (JPEG's own limit) and 2^28 pixels, a 1 GiB array, which
// admits a 21600 x 10800 map (233 million pixels). The fuzz target lowers the
// count so that each of its inputs decodes in milliseconds.
constexpr uint32_t kLargestSide = 65535;
#ifdef EARTH_IMAGES_LARGEST_PIXELS
constexpr uint64_t kLargestPixels = EARTH_IMAGES_LARGEST_PIXELS;
#else
constexpr uint64_t kLargestPixels = uint64_t(1) << 28;
#endif

// How many first bytes of a file the formats are told apart by.
constexpr size_t kHeadSize = 8;

// One picture format.
class ImageFormat {
public:
    virtual ~ImageFormat() = default;
    // Whether a file that begins with these size bytes (at most kHeadSize:
    // fewer when the file is shorter) is one of this format's.
    virtual bool Claims(const uint8_t* head, size_t size) const = 0;
    // Reads the picture at path, as ReadImage does.
    virtual ImageRead Read(const char* path) const = 0;
    // Reads the picture held in size bytes at data; name stands for them in
    // the failure line.
    virtual ImageRead ReadMemory(const uint8_t* data, size_t size, const char* name) const = 0;
};

// The formats, each the one instance of its class.
const ImageFormat& PngFormat();
const ImageFormat& JpegFormat();
const ImageFormat& TgaFormat();

// The failure lines, without their newline: the file service's,
// "<name> : <message>", and a format's, "<FORMAT> <name> : <reason>".
std::string FileLine(const char* name, const char* message);
std::string FormatLine(const char* format, const char* name, const char* reason);

// A failed read: no picture, and the line (or lines).
ImageRead Failed(std::string lines);

}  // namespace earth::detail
