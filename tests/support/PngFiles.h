#pragma once

// PNG files built by hand, for the readers' tests and fuzz seeds: an encoder
// of its own, sharing nothing with the readers or stb: the chunks with their
// CRC-32, zlib streams of stored (uncompressed) blocks with their Adler-32,
// every row filter, Adam7 interlacing and every bit depth. And the places of
// a JPEG file's markers, to cut and patch real JPEG files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace earth::kit {

// A picture as a PNG stores it: width x height pixels of `channels` samples
// each (grey 1, grey and alpha 2, RGB 3, RGBA 4, palette indices 1), each
// sample below 2^depth, row 0 at the top.
struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t colorType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    uint8_t depth = 8;      // 1, 2, 4, 8 or 16
    std::vector<uint16_t> samples;
};

// How the picture is written.
struct PngLayout {
    bool interlaced = false;  // Adam7
    // The filter of row k of each pass is filters[k % size] (0 none, 1 sub,
    // 2 up, 3 average, 4 Paeth).
    std::vector<uint8_t> filters = {0};
    // The zlib stream is split into IDAT chunks of at most this many bytes.
    size_t idatSize = 1 << 20;
    Bytes palette;       // PLTE's data: red, green, blue per entry
    Bytes transparency;  // tRNS's data, as stored
    Bytes ancillary;     // whole chunks, put before the first IDAT
};

// The samples of a colour type.
int ChannelsOf(uint8_t colorType);

// The whole file: signature, IHDR, PLTE and tRNS when given, the ancillary
// chunks, the IDAT chunks, IEND.
Bytes PngFile(const PngPicture& picture, const PngLayout& layout = {});
// One chunk: its length, type, data and CRC.
Bytes PngChunk(const std::string& type, const Bytes& data);
// The 13 bytes of IHDR's data.
Bytes PngHeaderData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, bool interlaced);
// The 8-byte signature.
Bytes PngSignature();
// The rows of the picture as they are compressed: per pass, per row, the
// filter byte and the filtered bytes.
Bytes PngFilteredRows(const PngPicture& picture, const PngLayout& layout);
// A zlib stream of stored blocks holding data.
Bytes ZlibStored(const Bytes& data);
// A zlib stream that expands to count zero bytes, at 13 bits for each 258 of
// them: a fixed-Huffman block of one literal and then matches at distance 1.
Bytes ZlibZeros(size_t count);
// Sets the CRC of every whole chunk of a PNG file to the right one, up to
// the end of the file or a chunk that runs past it.
void FixPngCrcs(Bytes& png);
uint32_t Crc32(const uint8_t* bytes, size_t size);
uint32_t Adler32(const uint8_t* bytes, size_t size);

// Where in a JPEG file the segment of the given marker (the byte after
// 0xFF) begins, at its 0xFF, walking the segments from the start of image;
// for the start of scan, `at` counts the scans to pass first. bytes.size()
// when there is none.
size_t JpegMarkerAt(const Bytes& bytes, uint8_t marker, int at = 0);
// The JPEG file with its first scan written `extra` more times after itself.
Bytes JpegWithFirstScanAgain(const Bytes& bytes, int extra);

}  // namespace earth::kit
