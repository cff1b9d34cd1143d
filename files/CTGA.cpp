#include "files/CTGA.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/stat.h>

CTGA TGA;

// Reading is one pipeline: header, colour map, then the pixel data, which
// goes one of two ways. In a regular file that holds all that the header
// claims, the pixels are decoded straight into the pixel array, in stretches
// of rows for uncompressed data and packet by packet for run-length data.
// Otherwise (a pipe, or a file too short for its header) the stored bytes are
// first gathered in a block that grows as they arrive, so that a short input
// fails before a large allocation, and the block is then decoded. Every
// buffer lives in one call: loads may run side by side on several threads.

namespace {

const char* const kFailLine = "TGA %s : %s\n";
const char* const kWrongFormat = "Wrong format";
const char* const kTooLarge = "Image too large";

// The header holds width and height in 16 bits.
const int kLargestSide = 65535;

// Bit 3 of the image type marks run-length data; with it cleared the type is the kind.
const uint8_t kRleBit = 0x08;
enum Kind { colorMapped = 1, trueColor = 2, greyscale = 3 };

int KindOf(const TGAHeader& header) { return header.imageType & ~kRleBit; }

// Bytes per stored pixel or colour-map entry of the given bits (15 takes 2).
int BytesFor(int bits) { return (bits + 7) / 8; }

// Packet header byte: bit 7 set for a run, the pixel count minus 1 in bits 0 to 6.
const uint8_t kRunBit = 0x80;
const int kLargestPacket = 128;

// Every buffer that pixels are decoded from holds this byte after its last
// pixel, for the wide read of a 24-bit pixel.
const size_t kSpareByte = 1;

// --- Pixel decoders: the stored bytes of one pixel to its colour. ---

// A 24-bit pixel read as four bytes in one load: the pixel is the low three,
// the top byte belongs to the next pixel or to the spare byte.
uint32_t WideRead24(const uint8_t* stored) {
    uint32_t word;
    std::memcpy(&word, stored, sizeof word);
    return word;
}

// The N stored bytes of a pixel as a little-endian number.
template <int N>
uint32_t Value(const uint8_t* stored) {
    if constexpr (N == 1) {
        return stored[0];
    } else if constexpr (N == 2) {
        uint16_t value;
        std::memcpy(&value, stored, sizeof value);
        return value;
    } else if constexpr (N == 3) {
        return WideRead24(stored) & 0x00FFFFFFu;
    } else {
        uint32_t value;
        std::memcpy(&value, stored, sizeof value);
        return value;
    }
}

// 15- and 16-bit colours: 5 bits each of blue, green and red from the bottom
// up; bit 15 is not alpha. Each lands in the top bits of its byte of the word
// 0xAARRGGBB.
CColor From555(uint32_t value) {
    return CColor(0xFF000000u | (value & 0x7C00) << 9 | (value & 0x03E0) << 6 | (value & 0x001F) << 3);
}

// 8-bit true colour defines no colours; 16 bits are 5-5-5; 24 and 32 bits are
// blue, green, red (and alpha) as a CColor holds them. Colour-map entries are
// decoded the same way.
template <int N>
struct TrueColorPixel {
    static constexpr int kBytes = N;
    CColor operator()([[maybe_unused]] const uint8_t* stored) const {
        if constexpr (N == 1) return CColor();
        else if constexpr (N == 2) return From555(Value<2>(stored));
        else if constexpr (N == 3) return CColor(WideRead24(stored) | 0xFF000000u);
        else return CColor(Value<4>(stored));
    }
};

// The most significant byte of the value is the grey level.
template <int N>
struct GreyPixel {
    static constexpr int kBytes = N;
    CColor operator()(const uint8_t* stored) const {
        uint32_t level = stored[N - 1];
        return CColor(0xFF000000u | level * 0x010101u);
    }
};

// A value outside the colour map names no entry and is opaque black.
template <int N>
struct MappedPixel {
    static constexpr int kBytes = N;
    const CColor* map;
    uint32_t first;
    uint32_t length;
    CColor operator()(const uint8_t* stored) const {
        uint32_t index = Value<N>(stored) - first;  // below first wraps past length
        return index < length ? map[index] : CColor();
    }
};

template <int N, typename Use>
void WithKindDecoder(int kind, const TGAHeader& header, const CColor* colorMap, Use use) {
    switch (kind) {
    case colorMapped:
        use(MappedPixel<N>{colorMap, header.colorMapFirstIndex, header.colorMapLength});
        break;
    case greyscale:
        use(GreyPixel<N>{});
        break;
    default:  // trueColor, the one kind left
        use(TrueColorPixel<N>{});
        break;
    }
}

// The one dispatch to a pixel decoder: calls use with the decoder for values
// of the given kind and size in bits, the image's pixels with (kind, pixel
// depth), its colour-map entries as true colour of the entry size.
template <typename Use>
void WithDecoder(int kind, int bits, const TGAHeader& header, const CColor* colorMap, Use use) {
    switch (BytesFor(bits)) {
    case 1:
        WithKindDecoder<1>(kind, header, colorMap, use);
        break;
    case 2:
        WithKindDecoder<2>(kind, header, colorMap, use);
        break;
    case 3:
        WithKindDecoder<3>(kind, header, colorMap, use);
        break;
    default:
        WithKindDecoder<4>(kind, header, colorMap, use);
        break;
    }
}

// --- Orientation: where the stored pixels land, in one place. ---

// The pixel array's positions in stored order: the first stored row is the
// bottom one unless the header says otherwise, and a row runs right to left
// when it says so. Every position is written exactly once.
class Placement {
public:
    Placement(CColor* array, const TGAHeader& header)
        : pixels(array),
          width(header.width),
          height(header.height),
          bottomToTop(header.bottomToTop != 0),
          rightToLeft(header.rightToLeft != 0),
          target(height != 0 ? RowOf(0) : array) {}

    // The next count stored pixels, decoded, in as many rows as they reach.
    template <typename Decode>
    void Put(const uint8_t* stored, size_t count, Decode decode) {
        while (count > 0) {
            size_t stretch = std::min(count, width - column);
            if (rightToLeft) {
                CColor* out = target + (width - 1 - column);
                for (size_t k = 0; k < stretch; ++k, stored += Decode::kBytes) *out-- = decode(stored);
            } else {
                CColor* out = target + column;
                for (size_t k = 0; k < stretch; ++k, stored += Decode::kBytes) *out++ = decode(stored);
            }
            Advance(stretch);
            count -= stretch;
        }
    }

    // count copies of color, in as many rows as they reach.
    void Repeat(CColor color, size_t count) {
        while (count > 0) {
            size_t stretch = std::min(count, width - column);
            std::fill_n(target + (rightToLeft ? width - column - stretch : column), stretch, color);
            Advance(stretch);
            count -= stretch;
        }
    }

private:
    // The pixel array's row for stored row i (i < height).
    CColor* RowOf(size_t i) const { return pixels + (bottomToTop ? height - 1 - i : i) * width; }

    void Advance(size_t stretch) {
        column += stretch;
        if (column < width) return;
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

// --- Where the pixels go: a pixel array, or a block of stored bytes. ---

// Decodes packets straight into the pixel array.
template <typename Decode>
struct PixelSink {
    Placement& placement;
    Decode decode;
    bool Run(const uint8_t* value, int count) {
        placement.Repeat(decode(value), size_t(count));
        return true;
    }
    bool Raw(const uint8_t* stored, int count) {
        placement.Put(stored, size_t(count), decode);
        return true;
    }
};

// Stored bytes one after another in a C-allocator block that doubles as they
// arrive, never beyond the total the header gives (and the spare byte).
template <int N>
class StoredBlock {
public:
    explicit StoredBlock(uint64_t totalBytes) : total(totalBytes) {}
    StoredBlock(const StoredBlock&) = delete;
    StoredBlock& operator=(const StoredBlock&) = delete;
    ~StoredBlock() { std::free(bytes); }

    const uint8_t* Bytes() const { return bytes; }

    // Room for length more bytes at the end, or null when memory runs out.
    uint8_t* Extend(uint64_t length) {
        if (size + length > capacity) {
            uint64_t grown = std::min(total, std::max({capacity * 2, kFirstBlock, size + length}));
            if (grown >= SIZE_MAX) return nullptr;  // more than a 32-bit address space holds
            uint8_t* moved = static_cast<uint8_t*>(std::realloc(bytes, size_t(grown) + kSpareByte));
            if (!moved) return nullptr;
            std::memset(moved + grown, 0, kSpareByte);
            bytes = moved;
            capacity = grown;
        }
        uint8_t* end = bytes + size;
        size += length;
        return end;
    }

    bool Run(const uint8_t* value, int count) {
        uint8_t* out = Extend(uint64_t(count) * N);
        if (!out) return false;
        for (int k = 0; k < count; ++k, out += N) std::memcpy(out, value, N);
        return true;
    }
    bool Raw(const uint8_t* stored, int count) {
        uint8_t* out = Extend(uint64_t(count) * N);
        if (out) std::memcpy(out, stored, size_t(count) * N);
        return out != nullptr;
    }

private:
    // The block starts at this size.
    static constexpr uint64_t kFirstBlock = 64 * 1024;

    const uint64_t total;
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    uint64_t capacity = 0;
};

// --- Readers of the pixel data. Each returns the line's message on failure, else null. ---

// The one walker over run-length packets: reads the packets of a stream of
// count N-byte pixels and hands each to sink, sink.Run(value, pixels) for a
// run packet, sink.Raw(stored, pixels) for a raw one. A packet that would
// run past the last pixel is a wrong format, found before its bytes are read.
template <int N, typename Sink>
const char* WalkPackets(FileHandle* handle, uint64_t count, Sink&& sink) {
    uint8_t packet[kLargestPacket * N + kSpareByte] = {};
    for (uint64_t placed = 0; placed < count;) {
        uint8_t head = File.ReadU8(handle);
        int pixels = (head & 0x7F) + 1;
        if (placed + uint64_t(pixels) > count) return kWrongFormat;
        bool stored = false;
        if (head & kRunBit) {
            File.Read(handle, packet, N);
            stored = sink.Run(packet, pixels);
        } else {
            File.Read(handle, packet, pixels * N);
            stored = sink.Raw(packet, pixels);
        }
        if (!stored) return kTooLarge;
        placed += uint64_t(pixels);
    }
    return nullptr;
}

// Uncompressed pixel data is read and decoded in stretches of whole rows of
// about this many bytes, through one buffer that stays in the cache.
const size_t kUncompressedStretch = 256 * 1024;

// Reads count uncompressed pixels, which the file is known to hold, and
// places them.
template <typename Decode>
const char* ReadRows(FileHandle* handle, const TGAHeader& header, uint64_t count, Placement& placement, Decode decode) {
    if (count == 0) return nullptr;  // rows of no pixels, or none
    const size_t rowBytes = size_t(header.width) * Decode::kBytes;
    const size_t rowsPerStretch = std::max<size_t>(1, kUncompressedStretch / rowBytes);
    const size_t capacity = rowsPerStretch * rowBytes;
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(capacity + kSpareByte, 1));
    if (!buffer) return kTooLarge;
    for (uint64_t left = count; left > 0;) {
        size_t pixels = size_t(std::min<uint64_t>(left, capacity / Decode::kBytes));
        File.Read(handle, buffer, int(pixels * Decode::kBytes));  // at most a stretch or a row
        placement.Put(buffer, pixels, decode);
        left -= pixels;
    }
    std::free(buffer);
    return nullptr;
}

// Reads count uncompressed pixels of N bytes into the block in steps that
// double with it, so the block is no more than twice what has arrived.
template <int N>
const char* ReadStored(FileHandle* handle, uint64_t count, StoredBlock<N>& block) {
    const uint64_t total = count * N;
    const uint64_t largestStep = uint64_t(1) << 30;  // a read takes an int
    for (uint64_t read = 0; read < total;) {
        uint64_t step = std::min({total - read, std::max<uint64_t>(read, 64 * 1024), largestStep});
        uint8_t* out = block.Extend(step);
        if (!out) return kTooLarge;
        File.Read(handle, out, int(step));
        read += step;
    }
    return nullptr;
}

// Whether the stream is a regular file with at least bytes left after the
// current position. Asks the file system only, so a stream that cannot
// answer (a pipe) is answered no, without a failure.
bool FileHolds(FileHandle* handle, uint64_t bytes) {
    struct stat status;
    if (fstat(fileno(handle->stream), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    long position = std::ftell(handle->stream);
    return position >= 0 && status.st_size >= position && uint64_t(status.st_size - position) >= bytes;
}

// The fewest bytes a run-length stream of count pixels of n bytes can take:
// a packet of at most 128 pixels takes at least 1 + n bytes.
uint64_t LeastRunLengthBytes(uint64_t count, int n) {
    return (count + kLargestPacket - 1) / kLargestPacket * uint64_t(1 + n);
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
    if (header.colorMapType > 1) Fail(kWrongFormat, handle);
    header.imageType = File.ReadU8(handle);
    if (KindOf(header) < colorMapped || KindOf(header) > greyscale) Fail(kWrongFormat, handle);
    header.colorMapFirstIndex = File.ReadU16(handle);
    header.colorMapLength = File.ReadU16(handle);
    header.colorMapEntrySize = File.ReadU8(handle);
    if (header.colorMapType == 1 && header.colorMapLength != 0 && !IsEntrySize(header.colorMapEntrySize))
        Fail(kWrongFormat, handle);
    header.xOrigin = File.ReadU16(handle);
    header.yOrigin = File.ReadU16(handle);
    header.width = File.ReadU16(handle);
    header.height = File.ReadU16(handle);
    header.pixelDepth = File.ReadU8(handle);
    if (!IsDepth(header.pixelDepth)) Fail(kWrongFormat, handle);
    uint8_t descriptor = File.ReadU8(handle);
    // Descriptor bits 6 and 7 (interleaving) must be clear.
    if (descriptor & 0xC0) Fail(kWrongFormat, handle);
    // Descriptor bits 0 to 3: alpha bits per pixel.
    header.alphaBits = descriptor & 0x0F;
    if (header.alphaBits != 0 && header.alphaBits != 1 && header.alphaBits != 8) Fail(kWrongFormat, handle);
    // Descriptor bit 4 set: each row is stored right to left.
    header.rightToLeft = (descriptor & 0x10) ? 1 : 0;
    // Descriptor bit 5 set: the top row is stored first.
    header.bottomToTop = (descriptor & 0x20) ? 0 : 1;
    if (KindOf(header) == colorMapped && header.colorMapLength == 0) Fail(kWrongFormat, handle);
}

// Entries of a size the reader does not decode read nothing and stay opaque
// black; the others are read a byte at a time and decoded as true colour.
CColor* CTGA::ReadColorMap(FileHandle* handle, const TGAHeader& header) {
    if (KindOf(header) != colorMapped) {
        File.Seek(handle, long(header.colorMapLength) * BytesFor(header.colorMapEntrySize), SEEK_CUR);
        return nullptr;
    }
    CColor* colorMap = NewColors(handle, header.colorMapLength);
    std::fill_n(colorMap, header.colorMapLength, CColor());
    if (!IsEntrySize(header.colorMapEntrySize)) return colorMap;
    WithDecoder(trueColor, header.colorMapEntrySize, header, nullptr, [&](auto decode) {
        uint8_t entry[sizeof(CColor) + kSpareByte] = {};
        for (int k = 0; k < header.colorMapLength; ++k) {
            File.Read(handle, entry, decltype(decode)::kBytes);
            colorMap[k] = decode(entry);
        }
    });
    return colorMap;
}

CColor* CTGA::ReadPixels(FileHandle* handle, const TGAHeader& header, const CColor* colorMap) {
    const uint64_t count = uint64_t(header.width) * header.height;
    const bool rle = (header.imageType & kRleBit) != 0;
    CColor* pixels = nullptr;
    const char* failure = nullptr;
    WithDecoder(KindOf(header), header.pixelDepth, header, colorMap, [&](auto decode) {
        constexpr int n = decltype(decode)::kBytes;
        if (FileHolds(handle, rle ? LeastRunLengthBytes(count, n) : count * n)) {
            pixels = NewColors(handle, count);
            Placement placement(pixels, header);
            failure = rle ? WalkPackets<n>(handle, count, PixelSink<decltype(decode)>{placement, decode})
                          : ReadRows(handle, header, count, placement, decode);
            return;
        }
        StoredBlock<n> block(count * n);
        failure = rle ? WalkPackets<n>(handle, count, block) : ReadStored(handle, count, block);
        if (failure) return;
        pixels = NewColors(handle, count);
        Placement placement(pixels, header);
        placement.Put(block.Bytes(), size_t(count), decode);
    });
    if (failure) Fail(failure, handle);
    return pixels;
}

// Raw storage: every element is written once by the reader, so the array is
// not filled with opaque black first. A CColor needs no destruction, so the
// caller's delete[] releases it as it would an array made by new[].
CColor* CTGA::NewColors(FileHandle* handle, uint64_t count) {
    if (count > SIZE_MAX / sizeof(CColor)) Fail(kTooLarge, handle);  // where size_t has 32 bits
    void* storage = ::operator new[](size_t(count * sizeof(CColor)), std::nothrow);
    if (!storage) Fail(kTooLarge, handle);
    return static_cast<CColor*>(storage);
}

void CTGA::Fail(const char* message, FileHandle* handle) {
    std::printf(kFailLine, handle->path, message);
    File.Close(handle);
    std::exit(1);
}

void CTGA::Reject(const char* message, const char* path) {
    std::printf(kFailLine, path, message);
    std::exit(1);
}

void CTGA::Save(const char* path, int width, int height, const CColor* pixels, bool rle) {
    if (width > kLargestSide || height > kLargestSide) Reject(kTooLarge, path);
    FileHandle* handle = File.Open(path, "wb");
    WriteHeader(handle, width, height, rle);
    WriteRows(handle, width, height, pixels, rle);
    File.Close(handle);
}

void CTGA::WriteHeader(FileHandle* handle, int width, int height, bool rle) {
    File.WriteU8(handle, 0);             // no image ID
    File.WriteU8(handle, 0);             // no colour map
    File.WriteU8(handle, rle ? 10 : 2);  // true colour, run-length encoded or not
    File.WriteU16(handle, 0);            // colour map: first index,
    File.WriteU16(handle, 0);            // length
    File.WriteU8(handle, 0);             // and entry size
    File.WriteU16(handle, 0);            // x origin
    File.WriteU16(handle, 0);            // y origin
    File.WriteU16(handle, uint16_t(width));
    File.WriteU16(handle, uint16_t(height));
    File.WriteU8(handle, 32);  // bits per pixel
    File.WriteU8(handle, 8);   // 8 alpha bits, bottom row first, left to right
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
            if (i < width && row[i] == row[runStart] && i - runStart < kLargestPacket) continue;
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
        } else if (runStart - start >= kLargestPacket) {
            WriteRawPackets(handle, row + start, kLargestPacket);
            start += kLargestPacket;
        }
    }
}

void CTGA::WriteRawPackets(FileHandle* handle, const CColor* first, int count) {
    while (count > 0) {
        int packet = std::min(count, kLargestPacket);
        File.WriteU8(handle, uint8_t(packet - 1));
        File.Write(handle, first, packet * int(sizeof(CColor)));
        first += packet;
        count -= packet;
    }
}

void CTGA::WriteRunPacket(FileHandle* handle, CColor color, int count) {
    File.WriteU8(handle, uint8_t(kRunBit | (count - 1)));
    WritePixel(handle, color);
}

void CTGA::WritePixel(FileHandle* handle, CColor color) {
    File.WriteU8(handle, color.b);
    File.WriteU8(handle, color.g);
    File.WriteU8(handle, color.r);
    File.WriteU8(handle, color.a);
}
