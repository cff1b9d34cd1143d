#pragma once

#include <cstddef>

#include "canvas/Outcome.h"
#include "images/Image.h"

namespace earth {

// What a read gives: the picture, or, when error is not empty, an empty
// picture and the failure line without its newline.
struct ImageRead : Outcome {
    Image image;
};

// Reads a TGA, PNG or JPEG picture, told apart by its first bytes: the PNG
// signature (89 50 4E 47 0D 0A 1A 0A), a JPEG's start of image (FF D8 FF),
// and anything else goes to the TGA reader, which has no signature. The file
// name plays no part. Never prints or exits; a failure comes back as one
// line (two when closing the file failed too):
// - "<path> : Error while opening file" (reading, seeking, closing): the
//   file service's words, for the file itself;
// - "TGA <path> : <message>": the TGA reader's lines (CTGA::Read);
// - "PNG <path> : <reason>", "JPEG <path> : <reason>", the reason in a few
//   words: "Image too large" for a side over 65535 or more than 2^28
//   pixels (268 million: a 21600 x 10800 map has 233 million), checked
//   from the header before any pixel is allocated; "Truncated file" for
//   an input that ends before its picture does; "Checksum mismatch" for
//   a PNG chunk whose CRC is wrong; "Too many scans" for a progressive
//   JPEG of more than 32 scans or a sequential one of more scans than
//   components; else the decoder's reason ("Corrupt PNG", "Corrupt
//   JPEG", "Out of memory", "JPEG format not supported: 8-bit only", ...).
//
// PNG and JPEG pictures are decoded to 8 bits a channel (16-bit PNG samples
// keep their high byte), transparency included (a PNG's alpha, palette
// alpha and colour key); pictures without alpha are opaque. A PNG or JPEG is
// read as it streams from the file; the file must be one that can be read
// twice from its start (its header is read once before the picture is).
ImageRead ReadImage(const char* path);

// Reads the picture held in size bytes at data, as ReadImage does; name
// stands for them in the failure line. The bytes stay the caller's.
ImageRead ReadImageMemory(const void* data, size_t size, const char* name);

}  // namespace earth
