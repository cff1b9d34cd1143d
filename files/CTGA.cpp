#include "files/CTGA.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include <sys/stat.h>

static_assert(sizeof(size_t) >= sizeof(uint64_t), "image sizes are computed in 64 bits and allocated as they are");

CTGA TGA;

namespace {

const char* const failLine = "TGA %s : %s\n";
const char* const wrongFormat = "Wrong format";
const char* const tooLarge = "Image too large";

// The header holds width and height in 16 bits.
const int largestSide = 65535;

// Bit 3 of the image type marks run-length data; with it cleared the type is the kind.
const uint8_t rleBit = 0x08;
enum Kind { colorMapped = 1, trueColor = 2, greyscale = 3 };

int KindOf(const TGAHeader& header) { return header.imageType & ~rleBit; }

// Packet header byte: bit 7 set for a run, the pixel count minus 1 in bits 0 to 6.
const uint8_t runBit = 0x80;
const int largestPacket = 128;

// The pixel value of the current run packet; a pixel takes at most 4 bytes.
uint8_t runValue[4];

// Run-length data starts in a block of this size, which doubles as packets arrive.
const uint64_t firstRLEBlock = 64 * 1024;

// 15- and 16-bit colours: 5 bits each of blue, green and red from the bottom
// up; bit 15 is not alpha. Each lands in the top bits of its byte of the word
// 0xAARRGGBB.
CColor From555(uint32_t value) {
    return CColor(0xFF000000u | (value & 0x7C00) << 9 | (value & 0x03E0) << 6 | (value & 0x001F) << 3);
}

// One colour-map entry of the given size in bits. Sizes the reader does not
// decode read nothing and stay opaque black.
CColor ReadMapEntry(FileHandle* handle, int entrySize) {
    CColor entry;
    switch (entrySize) {
    case 15:
    case 16:
        entry = From555(File.ReadU16(handle));
        break;
    case 24:
        entry.b = File.ReadU8(handle);
        entry.g = File.ReadU8(handle);
        entry.r = File.ReadU8(handle);
        break;
    case 32:
        entry.b = File.ReadU8(handle);
        entry.g = File.ReadU8(handle);
        entry.r = File.ReadU8(handle);
        entry.a = File.ReadU8(handle);
        break;
    }
    return entry;
}

// Makes room for needed bytes of run-length data, doubling the block but
// never beyond total. Null when memory runs out.
uint8_t* GrowBlock(uint8_t* block, uint64_t& capacity, uint64_t needed, uint64_t total) {
    if (needed <= capacity) return block;
    capacity = std::min(total, std::max({capacity * 2, firstRLEBlock, needed}));
    return static_cast<uint8_t*>(std::realloc(block, capacity));
}

// Fills count pixels of N bytes with the same value.
template <int N>
void RepeatPixel(uint8_t* block, const uint8_t* value, int count) {
    for (int k = 0; k < count; ++k, block += N) std::memcpy(block, value, N);
}

// Fills count pixels of n bytes with the same value.
void Repeat(uint8_t* block, const uint8_t* value, int count, int n) {
    switch (n) {
    case 1:
        std::memset(block, value[0], size_t(count));
        break;
    case 2:
        RepeatPixel<2>(block, value, count);
        break;
    case 3:
        RepeatPixel<3>(block, value, count);
        break;
    default:
        RepeatPixel<4>(block, value, count);
        break;
    }
}

// The N stored bytes of a pixel as a little-endian number.
template <int N>
uint32_t Value(const uint8_t* stored) {
    if constexpr (N == 2 || N == 4) {
        std::conditional_t<N == 2, uint16_t, uint32_t> value;
        std::memcpy(&value, stored, N);
        return value;
    }
    uint32_t value = 0;
    for (int k = N - 1; k >= 0; --k) value = (value << 8) | stored[k];
    return value;
}

// Pixel decoders: the N stored bytes of one pixel to its colour.

// A value outside the colour map names no entry and is opaque black.
template <int N>
struct MappedPixel {
    const CColor* map;
    uint32_t first;
    uint32_t length;
    CColor operator()(const uint8_t* stored) const {
        uint32_t index = Value<N>(stored) - first;  // below first wraps past length
        return index < length ? map[index] : CColor();
    }
};

// The most significant byte of the value is the grey level.
template <int N>
struct GreyPixel {
    CColor operator()(const uint8_t* stored) const {
        uint32_t level = stored[N - 1];
        return CColor(0xFF000000u | level * 0x010101u);
    }
};

// 8-bit true colour defines no colours; 16 bits are 5-5-5; 24 and 32 bits are
// blue, green, red (and alpha) as a CColor holds them. A 24-bit pixel is read
// as four bytes, the fourth belonging to the next pixel (or to a spare byte),
// except last, the final pixel of a block that has no byte after it.
template <int N>
struct TrueColorPixel {
    const uint8_t* last;
    CColor operator()([[maybe_unused]] const uint8_t* stored) const {
        if constexpr (N == 1) return CColor();
        else if constexpr (N == 2) return From555(Value<2>(stored));
        else if constexpr (N == 3) return CColor((stored != last ? Value<4>(stored) : Value<3>(stored)) | 0xFF000000u);
        else return CColor(Value<4>(stored));
    }
};

// Stored rows first ... first + count - 1 of an image, one after another in
// raw. last is their final pixel when nothing follows it in memory, else null.
struct StoredRows {
    const uint8_t* raw;
    size_t first;
    size_t count;
    const uint8_t* last;
};

// One pass over stored rows; the first stored row is the bottom one unless
// the header says otherwise.
template <int N, bool rightToLeft, typename Decode>
void ConvertRows(StoredRows rows, CColor* pixels, const TGAHeader& header, Decode decode) {
    const size_t width = header.width;
    const size_t height = header.height;
    const uint8_t* raw = rows.raw;
    for (size_t i = rows.first; i < rows.first + rows.count; ++i) {
        CColor* row = pixels + (header.bottomToTop ? height - 1 - i : i) * width;
        for (size_t j = 0; j < width; ++j, raw += N) row[rightToLeft ? width - 1 - j : j] = decode(raw);
    }
}

template <int N, typename Decode>
void Convert(StoredRows rows, CColor* pixels, const TGAHeader& header, Decode decode) {
    if (header.rightToLeft)
        ConvertRows<N, true>(rows, pixels, header, decode);
    else
        ConvertRows<N, false>(rows, pixels, header, decode);
}

template <int N>
void ConvertKind(StoredRows rows, CColor* pixels, const TGAHeader& header, const CColor* colorMap) {
    switch (KindOf(header)) {
    case colorMapped:
        Convert<N>(rows, pixels, header, MappedPixel<N>{colorMap, header.colorMapFirstIndex, header.colorMapLength});
        break;
    case greyscale:
        Convert<N>(rows, pixels, header, GreyPixel<N>{});
        break;
    default:  // trueColor, the one kind left
        Convert<N>(rows, pixels, header, TrueColorPixel<N>{rows.last});
        break;
    }
}

// Turns stored rows into their rows of the pixel array, row 0 at the top.
void ConvertPixels(StoredRows rows, CColor* pixels, const TGAHeader& header, const CColor* colorMap) {
    switch ((header.pixelDepth + 7) / 8) {
    case 1:
        ConvertKind<1>(rows, pixels, header, colorMap);
        break;
    case 2:
        ConvertKind<2>(rows, pixels, header, colorMap);
        break;
    case 3:
        ConvertKind<3>(rows, pixels, header, colorMap);
        break;
    default:
        ConvertKind<4>(rows, pixels, header, colorMap);
        break;
    }
}

// Uncompressed pixel data is read and converted in stretches of whole rows
// of about this many bytes, through one buffer that stays in the cache.
const size_t uncompressedStretch = 256 * 1024;

// Reads the uncompressed pixel data, which the file is known to hold, into
// the pixel array. False when the buffer cannot be had.
bool ReadUncompressedRows(FileHandle* handle, const TGAHeader& header, const CColor* colorMap, CColor* pixels) {
    const size_t rowBytes = size_t(header.width) * size_t((header.pixelDepth + 7) / 8);
    const size_t rowsPerStretch = std::max<size_t>(1, uncompressedStretch / rowBytes);
    // One byte more for the wide read of a 24-bit pixel.
    const size_t capacity = rowsPerStretch * rowBytes + 1;
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (!buffer) return false;
    std::memset(buffer, 0, capacity);
    for (size_t first = 0; first < header.height; first += rowsPerStretch) {
        size_t count = std::min<size_t>(rowsPerStretch, header.height - first);
        File.Read(handle, buffer, int(count * rowBytes));  // at most a stretch or a row
        ConvertPixels(StoredRows{buffer, first, count, nullptr}, pixels, header, colorMap);
    }
    std::free(buffer);
    return true;
}

// Where the pixels of a run-length stream land, one after another: the first
// stored row is the bottom one unless the header says otherwise, and a row
// runs right to left when it says so.
class StoredOrder {
public:
    StoredOrder(CColor* array, const TGAHeader& header)
        : pixels(array), width(header.width), height(header.height), bottomToTop(header.bottomToTop != 0),
          rightToLeft(header.rightToLeft != 0), target(RowOf(0)) {}

    void Put(CColor color) {
        target[rightToLeft ? width - 1 - column : column] = color;
        if (++column == width) NextRow();
    }

    // count copies of color, in as many rows as they reach.
    void Repeat(CColor color, size_t count) {
        while (count > 0) {
            size_t stretch = std::min(count, width - column);
            std::fill_n(target + (rightToLeft ? width - column - stretch : column), stretch, color);
            column += stretch;
            count -= stretch;
            if (column == width) NextRow();
        }
    }

private:
    // The pixel array's row for stored row i (i < height).
    CColor* RowOf(size_t i) const { return pixels + (bottomToTop ? height - 1 - i : i) * width; }

    void NextRow() {
        column = 0;
        if (++row < height) target = RowOf(row);
    }

    CColor* const pixels;
    const size_t width;
    const size_t height;
    const bool bottomToTop;
    const bool rightToLeft;
    size_t row = 0;     // stored row of the next pixel
    size_t column = 0;  // its place in the stored row
    CColor* target;     // the pixel array's row for it
};

// Reads the packets of a run-length stream of N-byte pixels and places
// their colours. False, with nothing more read, when a packet would run past
// the image's last pixel.
template <int N, typename Decode>
bool DecodeRunLength(FileHandle* handle, const TGAHeader& header, CColor* pixels, Decode decode) {
    const uint64_t total = uint64_t(header.width) * header.height;
    StoredOrder order(pixels, header);
    uint8_t packet[largestPacket * N + 1] = {};  // and a byte for the wide read of a 24-bit pixel
    for (uint64_t placed = 0; placed < total;) {
        uint8_t head = File.ReadU8(handle);
        int count = (head & 0x7F) + 1;
        if (placed + uint64_t(count) > total) return false;
        if (head & runBit) {
            File.Read(handle, runValue, N);
            order.Repeat(decode(runValue), size_t(count));
        } else {
            File.Read(handle, packet, count * N);
            for (int k = 0; k < count; ++k) order.Put(decode(packet + k * N));
        }
        placed += uint64_t(count);
    }
    return true;
}

template <int N>
bool DecodeRunLengthKind(FileHandle* handle, const TGAHeader& header, const CColor* colorMap, CColor* pixels) {
    switch (KindOf(header)) {
    case colorMapped:
        return DecodeRunLength<N>(handle, header, pixels,
                                  MappedPixel<N>{colorMap, header.colorMapFirstIndex, header.colorMapLength});
    case greyscale:
        return DecodeRunLength<N>(handle, header, pixels, GreyPixel<N>{});
    default:  // trueColor; a wide read never leaves the packet buffers
        return DecodeRunLength<N>(handle, header, pixels, TrueColorPixel<N>{nullptr});
    }
}

bool DecodeRunLengthPixels(FileHandle* handle, const TGAHeader& header, const CColor* colorMap, CColor* pixels) {
    switch ((header.pixelDepth + 7) / 8) {
    case 1:
        return DecodeRunLengthKind<1>(handle, header, colorMap, pixels);
    case 2:
        return DecodeRunLengthKind<2>(handle, header, colorMap, pixels);
    case 3:
        return DecodeRunLengthKind<3>(handle, header, colorMap, pixels);
    default:
        return DecodeRunLengthKind<4>(handle, header, colorMap, pixels);
    }
}

// Whether the rest of a regular file has room for a run-length stream of
// count pixels of n bytes: a packet of at most 128 pixels takes at least
// 1 + n bytes. Asks the file system only, so a stream that is not a regular
// file is answered no, without a failure.
bool RoomForRunLength(FileHandle* handle, uint64_t count, int n) {
    struct stat status;
    long position = std::ftell(handle->stream);
    if (position < 0 || fstat(fileno(handle->stream), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    uint64_t least = (count + largestPacket - 1) / largestPacket * uint64_t(1 + n);
    return status.st_size >= position && uint64_t(status.st_size - position) >= least;
}

bool IsDepth(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

bool IsEntrySize(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

CColor* CTGA::Load(const char* path, int& width, int& height) {
    FileHandle* handle = File.Open(path, "rb");
    TGAHeader header;
    ReadHeader(handle, header);
    if (header.idLength != 0) File.Seek(handle, header.idLength, SEEK_CUR);
    CColor* colorMap = ReadColorMap(handle, header);
    CColor* pixels = ReadPixels(handle, header, colorMap);
    width = header.width;
    height = header.height;
    delete[] colorMap;
    File.Close(handle);
    return pixels;
}

void CTGA::ReadHeader(FileHandle* handle, TGAHeader& header) {
    header.idLength = File.ReadU8(handle);
    header.colorMapType = File.ReadU8(handle);
    if (header.colorMapType > 1) Fail(wrongFormat, handle);
    header.imageType = File.ReadU8(handle);
    if (KindOf(header) < colorMapped || KindOf(header) > greyscale) Fail(wrongFormat, handle);
    header.colorMapFirstIndex = File.ReadU16(handle);
    header.colorMapLength = File.ReadU16(handle);
    header.colorMapEntrySize = File.ReadU8(handle);
    if (header.colorMapType == 1 && header.colorMapLength != 0 && !IsEntrySize(header.colorMapEntrySize))
        Fail(wrongFormat, handle);
    header.xOrigin = File.ReadU16(handle);
    header.yOrigin = File.ReadU16(handle);
    header.width = File.ReadU16(handle);
    header.height = File.ReadU16(handle);
    header.pixelDepth = File.ReadU8(handle);
    if (!IsDepth(header.pixelDepth)) Fail(wrongFormat, handle);
    uint8_t descriptor = File.ReadU8(handle);
    // Descriptor bits 6 and 7 (interleaving) must be clear.
    if (descriptor & 0xC0) Fail(wrongFormat, handle);
    // Descriptor bits 0 to 3: alpha bits per pixel.
    header.alphaBits = descriptor & 0x0F;
    if (header.alphaBits != 0 && header.alphaBits != 1 && header.alphaBits != 8) Fail(wrongFormat, handle);
    // Descriptor bit 4 set: each row is stored right to left.
    header.rightToLeft = (descriptor & 0x10) ? 1 : 0;
    // Descriptor bit 5 set: the top row is stored first.
    header.bottomToTop = (descriptor & 0x20) ? 0 : 1;
    if (KindOf(header) == colorMapped && header.colorMapLength == 0) Fail(wrongFormat, handle);
}

CColor* CTGA::ReadColorMap(FileHandle* handle, const TGAHeader& header) {
    if (KindOf(header) != colorMapped) {
        File.Seek(handle, long(header.colorMapLength) * ((header.colorMapEntrySize + 7) / 8), SEEK_CUR);
        return nullptr;
    }
    CColor* colorMap = NewColors(handle, header.colorMapLength);
    for (int k = 0; k < header.colorMapLength; ++k) colorMap[k] = ReadMapEntry(handle, header.colorMapEntrySize);
    return colorMap;
}

// A file too short for what its header claims fails before the large
// allocation: uncompressed data is measured against the file first, and a
// run-length stream goes into a block that grows as packets arrive, complete
// before the pixel array is allocated. A run-length stream in a file with
// room for the whole image is the exception: its packets go straight into
// the pixel array. Should that array not be had, the stream takes the usual
// way, which reports as before.
CColor* CTGA::ReadPixels(FileHandle* handle, const TGAHeader& header, const CColor* colorMap) {
    const int n = (header.pixelDepth + 7) / 8;
    const uint64_t count = uint64_t(header.width) * header.height;
    if (!(header.imageType & rleBit)) {
        if (count != 0) CheckFileHolds(handle, count * n);
        CColor* pixels = NewColors(handle, count);
        if (count != 0 && !ReadUncompressedRows(handle, header, colorMap, pixels)) Fail(tooLarge, handle);
        return pixels;
    }
    if (count != 0 && RoomForRunLength(handle, count, n)) {
        CColor* pixels = new (std::nothrow) CColor[count];
        if (pixels) {
            if (!DecodeRunLengthPixels(handle, header, colorMap, pixels)) Fail(wrongFormat, handle);
            return pixels;
        }
    }
    uint8_t* raw = ReadRLE(handle, header, n);
    CColor* pixels = NewColors(handle, count);
    ConvertPixels(StoredRows{raw, 0, header.height, count != 0 ? raw + (count - 1) * n : raw}, pixels, header, colorMap);
    std::free(raw);
    return pixels;
}

void CTGA::CheckFileHolds(FileHandle* handle, uint64_t size) {
    long position = File.Tell(handle);
    File.Seek(handle, 0, SEEK_END);
    long end = File.Tell(handle);
    if (end < position || uint64_t(end - position) < size) {
        // At the end of the file this read fails, as reading the pixel data would.
        uint8_t past;
        File.Read(handle, &past, 1);
    }
    File.Seek(handle, position, SEEK_SET);
}

uint8_t* CTGA::ReadRLE(FileHandle* handle, const TGAHeader& header, int n) {
    const uint64_t total = uint64_t(header.width) * header.height * n;
    uint8_t* block = nullptr;
    uint64_t capacity = 0;
    for (uint64_t pos = 0; pos < total;) {
        uint8_t packet = File.ReadU8(handle);
        int count = (packet & 0x7F) + 1;
        int length = count * n;
        if (pos + length > total) Fail(wrongFormat, handle);
        block = GrowBlock(block, capacity, pos + length, total);
        if (!block) Fail(tooLarge, handle);
        if (packet & runBit) {
            File.Read(handle, runValue, n);
            Repeat(block + pos, runValue, count, n);
        } else {
            File.Read(handle, block + pos, length);
        }
        pos += uint64_t(length);
    }
    return block;
}

CColor* CTGA::NewColors(FileHandle* handle, uint64_t count) {
    CColor* colors = new (std::nothrow) CColor[count];
    if (!colors) Fail(tooLarge, handle);
    return colors;
}

void CTGA::Fail(const char* message, FileHandle* handle) {
    std::printf(failLine, handle->path, message);
    File.Close(handle);
    std::exit(1);
}

void CTGA::Fail(const char* message, const char* path) {
    std::printf(failLine, path, message);
    std::exit(1);
}

void CTGA::Save(const char* path, int width, int height, const CColor* pixels, bool rle) {
    if (width > largestSide || height > largestSide) Fail(tooLarge, path);
    FileHandle* handle = File.Open(path, "wb");
    WriteHeader(handle, width, height, rle);
    WriteRows(handle, width, height, pixels, rle);
    File.Close(handle);
}

void CTGA::WriteHeader(FileHandle* handle, int width, int height, bool rle) {
    File.WriteU8(handle, 0);                      // no image ID
    File.WriteU8(handle, 0);                      // no colour map
    File.WriteU8(handle, rle ? 10 : 2);           // true colour, run-length encoded or not
    File.WriteU16(handle, 0);                     // colour map: first index,
    File.WriteU16(handle, 0);                     // length
    File.WriteU8(handle, 0);                      // and entry size
    File.WriteU16(handle, 0);                     // x origin
    File.WriteU16(handle, 0);                     // y origin
    File.WriteU16(handle, uint16_t(width));
    File.WriteU16(handle, uint16_t(height));
    File.WriteU8(handle, 32);                     // bits per pixel
    File.WriteU8(handle, 8);                      // 8 alpha bits, bottom row first, left to right
}

// A CColor's bytes are blue, green, red, alpha, the order in which the file
// stores a pixel, so a stretch of pixels goes to the stream as one block.
void CTGA::WriteRows(FileHandle* handle, int width, int height, const CColor* pixels, bool rle) {
    if (width <= 0) return;  // rows of no pixels write nothing
    for (int y = height - 1; y >= 0; --y) {
        const CColor* row = pixels + size_t(y) * size_t(width);
        if (rle) {
            WriteRowRLE(handle, row, width);
            continue;
        }
        File.Write(handle, row, width * int(sizeof(CColor)));
    }
}

// Three or more equal pixels become run packets of at most 128; everything
// else goes into raw packets of at most 128. Pixel i = width stands for the
// end of the row.
void CTGA::WriteRowRLE(FileHandle* handle, const CColor* row, int width) {
    int start = 0;     // first pixel not yet written
    int runStart = 0;  // first pixel of the current stretch of equal pixels
    bool inRun = false;
    for (int i = 1; i <= width; ++i) {
        if (inRun) {
            if (i < width && row[i] == row[runStart] && i - runStart < largestPacket) continue;
            WriteRunPacket(handle, row[runStart], i - runStart);
            start = runStart = i;
            inRun = false;
            continue;
        }
        if (i == width || row[i] != row[runStart]) runStart = i;
        if (i - runStart == 2 || i == width) {
            WriteRawPackets(handle, row + start, runStart - start);
            start = runStart;
            inRun = true;  // at the end of the row the loop stops here
        } else if (runStart - start >= largestPacket) {
            WriteRawPackets(handle, row + start, largestPacket);
            start += largestPacket;
        }
    }
}

void CTGA::WriteRawPackets(FileHandle* handle, const CColor* first, int count) {
    while (count > 0) {
        int packet = std::min(count, largestPacket);
        File.WriteU8(handle, uint8_t(packet - 1));
        File.Write(handle, first, packet * int(sizeof(CColor)));
        first += packet;
        count -= packet;
    }
}

void CTGA::WriteRunPacket(FileHandle* handle, CColor color, int count) {
    File.WriteU8(handle, uint8_t(runBit | (count - 1)));
    WritePixel(handle, color);
}

void CTGA::WritePixel(FileHandle* handle, CColor color) {
    File.WriteU8(handle, color.b);
    File.WriteU8(handle, color.g);
    File.WriteU8(handle, color.r);
    File.WriteU8(handle, color.a);
}
