#include "files/CTGA.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/stat.h>

CTGA TGA;

// Reading is one pipeline: header, colour map, then the pixel data, which
// goes one of two ways. In a memory block or a regular file that holds all
// that the header claims, the pixels are decoded straight into the pixel
// array, in stretches of rows for uncompressed data and packet by packet for
// run-length data. Otherwise (a pipe, or an input too short for its header)
// the stored bytes are first gathered in a block that grows as they arrive,
// so that a short input fails before a large allocation, and the block is
// then decoded. Every buffer lives in one call: loads may run side by side on
// several threads. A failure is kept by the source or sink where it happens
// (the first one only), and every step stops at it: the steps of reading
// and writing below, the walker over run-length packets (WalkPackets), the
// dispatch from kind and size to a pixel decoder (WithDecoder), the one place
// that knows the stored order of the rows and columns (Placement), and the
// wide read of a 24-bit pixel (WideRead24).

namespace {

// The header of a TGA file, field by field, and the descriptor's bits.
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

// A failure on its way to its line: the message, and whether the TGA service
// reports it ("TGA <name> : <message>") or the file service ("<name> : <message>").
struct Failure {
    const char* message = nullptr;
    bool format = false;
};

// The failure lines without the last newline: the failure's, then the file
// service's closing line when the close failed too; empty when neither happened.
std::string FailureLines(const char* name, Failure failure, const char* closing) {
    std::string lines;
    auto add = [&](bool format, const char* message) {
        if (!lines.empty()) lines += '\n';
        lines += format ? "TGA " : "";
        lines += name;
        lines += " : ";
        lines += message;
    };
    if (failure.message) add(failure.format, failure.message);
    if (closing) add(false, closing);
    return lines;
}

// The header holds each side in 16 bits.
bool FitsTheHeader(int width, int height) { return width <= kLargestSide && height <= kLargestSide; }

// Where the reader takes its bytes from: a file open for reading, or a block
// of memory. The first failure is kept; reads after it do nothing (and give
// zeros), so the reader checks Failed() before it acts on what it read.
class TGASource {
public:
    explicit TGASource(FileHandle* handle) : file(handle) {}
    TGASource(const uint8_t* data, size_t size) : at(data), end(data + size) {}

    uint8_t ReadU8() {
        uint8_t value = 0;
        if (Failed()) return value;
        if (file) Keep({File.TryReadU8(file, value)});
        else if (at != end) value = *at++;
        else Keep({CFile::kReadFailure});
        return value;
    }

    uint16_t ReadU16() {
        uint8_t low = ReadU8();
        uint8_t high = ReadU8();
        return uint16_t(low | high << 8);
    }

    void Read(void* buffer, size_t size) {
        if (Failed() || size == 0) return;
        if (file) {
            Keep({File.TryRead(file, buffer, int(size))});
        } else if (size_t(end - at) >= size) {
            std::memcpy(buffer, at, size);
            at += size;
        } else {
            at = end;
            Keep({CFile::kReadFailure});
        }
    }

    // Moves count bytes on. Past the end of the input is no failure: the next read fails.
    void Skip(long count) {
        if (Failed()) return;
        if (file) Keep({File.TrySeek(file, count, SEEK_CUR)});
        else at += std::min(size_t(count), size_t(end - at));
    }

    // Whether at least bytes are known to be left, in memory or in a regular file.
    bool Holds(uint64_t bytes) const {
        uint64_t left = 0;
        return Left(left) && left >= bytes;
    }

    // Whether fewer than bytes are known to be left, in memory or in a regular file.
    bool Lacks(uint64_t bytes) const {
        uint64_t left = 0;
        return Left(left) && left < bytes;
    }

    // Keeps the failure of a read past the end, unless another came first.
    void EndsTooSoon() { Keep({CFile::kReadFailure}); }

    // Keeps a failure of the format, unless another came first.
    void Refuse(const char* message) { Keep({message, true}); }
    bool Failed() const { return failure.message != nullptr; }

    Failure failure;

private:
    // The bytes left after the current position, when the source can tell.
    // A file is asked through the file system only, so a stream that cannot
    // answer (a pipe) does not tell, without a failure.
    bool Left(uint64_t& left) const {
        if (!file) {
            left = uint64_t(end - at);
            return true;
        }
        struct stat status;
        if (fstat(fileno(file->stream), &status) != 0 || !S_ISREG(status.st_mode)) return false;
        long position = std::ftell(file->stream);
        if (position < 0 || status.st_size < position) return false;
        left = uint64_t(status.st_size - position);
        return true;
    }

    void Keep(Failure happened) {
        if (!Failed()) failure = happened;
    }

    FileHandle* const file = nullptr;
    const uint8_t* at = nullptr;
    const uint8_t* const end = nullptr;
};

// Where the writer puts its bytes: a file open for writing, or a block of
// memory that grows as they come. The first failure is kept; writes after it
// do nothing.
class TGASink {
public:
    explicit TGASink(FileHandle* handle) : file(handle) {}
    explicit TGASink(std::vector<uint8_t>& bytes) : block(&bytes) {}

    void WriteU8(uint8_t value) {
        if (failure) return;
        if (file) failure = File.TryWriteU8(file, value);
        else Append(&value, 1);
    }

    void WriteU16(uint16_t value) { Write(&value, sizeof value); }

    void Write(const void* data, size_t size) {
        if (failure) return;
        if (file) failure = File.TryWrite(file, data, int(size));
        else Append(data, size);
    }

    // The file service's message, or null.
    const char* failure = nullptr;

private:
    // A block that cannot grow fails as a file that takes no more bytes.
    void Append(const void* data, size_t size) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        try {
            block->insert(block->end(), bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            failure = CFile::kWriteFailure;
        }
    }

    FileHandle* const file = nullptr;
    std::vector<uint8_t>* const block = nullptr;
};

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

// A value outside the colour map, or any value when no map is held, names no
// entry and is opaque black.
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
        use(MappedPixel<N>{colorMap, header.colorMapFirstIndex, colorMap ? header.colorMapLength : 0u});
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

// --- Readers of the pixel data. Each keeps its failure in the source. ---

// The one walker over run-length packets: reads the packets of a stream of
// count N-byte pixels and hands each to sink, sink.Run(value, pixels) for a
// run packet, sink.Raw(stored, pixels) for a raw one. A packet that would
// run past the last pixel is a wrong format, found before its bytes are read.
template <int N, typename Sink>
void WalkPackets(TGASource& in, uint64_t count, Sink&& sink) {
    uint8_t packet[kLargestPacket * N + kSpareByte] = {};
    for (uint64_t placed = 0; placed < count;) {
        uint8_t head = in.ReadU8();
        int pixels = (head & 0x7F) + 1;
        if (placed + uint64_t(pixels) > count) return in.Refuse(kWrongFormat);
        bool run = (head & kRunBit) != 0;
        in.Read(packet, size_t(run ? 1 : pixels) * N);
        if (in.Failed()) return;
        if (!(run ? sink.Run(packet, pixels) : sink.Raw(packet, pixels))) return in.Refuse(kTooLarge);
        placed += uint64_t(pixels);
    }
}

// Uncompressed pixel data is read and decoded in stretches of whole rows of
// about this many bytes, through one buffer that stays in the cache.
const size_t kUncompressedStretch = 256 * 1024;

// Reads count uncompressed pixels, which the source is known to hold, and
// places them. The buffer is no larger than the data.
template <typename Decode>
void ReadRows(TGASource& in, const TGAHeader& header, uint64_t count, Placement& placement, Decode decode) {
    if (count == 0) return;  // rows of no pixels, or none
    const size_t rowBytes = size_t(header.width) * Decode::kBytes;
    const size_t rowsPerStretch = std::min<size_t>(header.height, std::max<size_t>(1, kUncompressedStretch / rowBytes));
    const size_t capacity = rowsPerStretch * rowBytes;
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(capacity + kSpareByte, 1));
    if (!buffer) return in.Refuse(kTooLarge);
    for (uint64_t left = count; left > 0;) {
        size_t pixels = size_t(std::min<uint64_t>(left, capacity / Decode::kBytes));
        in.Read(buffer, pixels * Decode::kBytes);  // at most a stretch or a row
        if (in.Failed()) break;
        placement.Put(buffer, pixels, decode);
        left -= pixels;
    }
    std::free(buffer);
}

// Reads count uncompressed pixels of N bytes into the block in steps that
// double with it, so the block is no more than twice what has arrived.
template <int N>
void ReadStored(TGASource& in, uint64_t count, StoredBlock<N>& block) {
    const uint64_t total = count * N;
    const uint64_t largestStep = uint64_t(1) << 30;  // a file read takes an int
    for (uint64_t read = 0; read < total && !in.Failed();) {
        uint64_t step = std::min({total - read, std::max<uint64_t>(read, 64 * 1024), largestStep});
        uint8_t* out = block.Extend(step);
        if (!out) return in.Refuse(kTooLarge);
        in.Read(out, size_t(step));
        read += step;
    }
}

// The fewest bytes a run-length stream of count pixels of n bytes can take:
// a packet of at most 128 pixels takes at least 1 + n bytes.
uint64_t LeastRunLengthBytes(uint64_t count, int n) {
    return (count + kLargestPacket - 1) / kLargestPacket * uint64_t(1 + n);
}

bool IsDepth(int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

bool IsEntrySize(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Raw storage: every element is written once by the reader, so the array is
// not filled with opaque black first. A CColor needs no destruction, so the
// delete[] of its owner releases it as it would an array made by new[].
std::unique_ptr<CColor[]> NewColors(TGASource& in, uint64_t count) {
    if (count > SIZE_MAX / sizeof(CColor)) {  // where size_t has 32 bits
        in.Refuse(kTooLarge);
        return nullptr;
    }
    void* storage = ::operator new[](size_t(count * sizeof(CColor)), std::nothrow);
    if (!storage) in.Refuse(kTooLarge);
    return std::unique_ptr<CColor[]>(static_cast<CColor*>(storage));
}

// A read that fails gives zeros, which break no rule before the read
// failure that came first.
void ReadHeader(TGASource& in, TGAHeader& header) {
    header.idLength = in.ReadU8();
    header.colorMapType = in.ReadU8();
    if (header.colorMapType > 1) return in.Refuse(kWrongFormat);
    header.imageType = in.ReadU8();
    if (KindOf(header) < colorMapped || KindOf(header) > greyscale) return in.Refuse(kWrongFormat);
    header.colorMapFirstIndex = in.ReadU16();
    header.colorMapLength = in.ReadU16();
    header.colorMapEntrySize = in.ReadU8();
    if (header.colorMapType == 1 && header.colorMapLength != 0 && !IsEntrySize(header.colorMapEntrySize))
        return in.Refuse(kWrongFormat);
    header.xOrigin = in.ReadU16();
    header.yOrigin = in.ReadU16();
    header.width = in.ReadU16();
    header.height = in.ReadU16();
    header.pixelDepth = in.ReadU8();
    if (!IsDepth(header.pixelDepth)) return in.Refuse(kWrongFormat);
    uint8_t descriptor = in.ReadU8();
    // Descriptor bits 6 and 7 (interleaving) must be clear.
    if (descriptor & 0xC0) return in.Refuse(kWrongFormat);
    // Descriptor bits 0 to 3: alpha bits per pixel.
    header.alphaBits = descriptor & 0x0F;
    if (header.alphaBits != 0 && header.alphaBits != 1 && header.alphaBits != 8) return in.Refuse(kWrongFormat);
    // Descriptor bit 4 set: each row is stored right to left.
    header.rightToLeft = (descriptor & 0x10) ? 1 : 0;
    // Descriptor bit 5 set: the top row is stored first.
    header.bottomToTop = (descriptor & 0x20) ? 0 : 1;
    if (KindOf(header) == colorMapped && header.colorMapLength == 0) return in.Refuse(kWrongFormat);
}

// Entries of a size the reader does not decode are not read and no map is
// held: every value then names no entry and is opaque black. The others are
// read a byte at a time and decoded as true colour.
std::unique_ptr<CColor[]> ReadColorMap(TGASource& in, const TGAHeader& header) {
    if (KindOf(header) != colorMapped) {
        in.Skip(long(header.colorMapLength) * BytesFor(header.colorMapEntrySize));
        return nullptr;
    }
    if (!IsEntrySize(header.colorMapEntrySize)) return nullptr;
    // The map is allocated once the source is known to hold its entries, or may (a stream).
    if (in.Lacks(uint64_t(header.colorMapLength) * uint64_t(BytesFor(header.colorMapEntrySize)))) {
        in.EndsTooSoon();
        return nullptr;
    }
    std::unique_ptr<CColor[]> colorMap = NewColors(in, header.colorMapLength);
    if (!colorMap) return nullptr;
    WithDecoder(trueColor, header.colorMapEntrySize, header, nullptr, [&](auto decode) {
        uint8_t entry[sizeof(CColor) + kSpareByte] = {};
        for (size_t k = 0; k < header.colorMapLength && !in.Failed(); ++k) {
            in.Read(entry, decltype(decode)::kBytes);
            colorMap[k] = decode(entry);
        }
    });
    return colorMap;
}

std::unique_ptr<CColor[]> ReadPixels(TGASource& in, const TGAHeader& header, const CColor* colorMap) {
    const uint64_t count = uint64_t(header.width) * header.height;
    const bool rle = (header.imageType & kRleBit) != 0;
    std::unique_ptr<CColor[]> pixels;
    WithDecoder(KindOf(header), header.pixelDepth, header, colorMap, [&](auto decode) {
        constexpr int n = decltype(decode)::kBytes;
        if (in.Holds(rle ? LeastRunLengthBytes(count, n) : count * n)) {
            pixels = NewColors(in, count);
            if (!pixels) return;
            Placement placement(pixels.get(), header);
            if (rle) WalkPackets<n>(in, count, PixelSink<decltype(decode)>{placement, decode});
            else ReadRows(in, header, count, placement, decode);
            return;
        }
        StoredBlock<n> block(count * n);
        if (rle) WalkPackets<n>(in, count, block);
        else ReadStored(in, count, block);
        if (in.Failed()) return;
        pixels = NewColors(in, count);
        if (!pixels) return;
        Placement placement(pixels.get(), header);
        placement.Put(block.Bytes(), size_t(count), decode);
    });
    return pixels;
}

// The image is filled in only when every step succeeded.
void ReadImage(TGASource& in, TGARead& image) {
    TGAHeader header;
    ReadHeader(in, header);
    if (in.Failed()) return;
    if (header.idLength != 0) in.Skip(header.idLength);
    std::unique_ptr<CColor[]> colorMap = ReadColorMap(in, header);
    if (in.Failed()) return;
    std::unique_ptr<CColor[]> pixels = ReadPixels(in, header, colorMap.get());
    if (in.Failed()) return;
    image.pixels = std::move(pixels);
    image.width = header.width;
    image.height = header.height;
}

void WriteHeader(TGASink& out, int width, int height, bool rle) {
    out.WriteU8(0);             // no image ID
    out.WriteU8(0);             // no colour map
    out.WriteU8(rle ? 10 : 2);  // true colour, run-length encoded or not
    out.WriteU16(0);            // colour map: first index,
    out.WriteU16(0);            // length
    out.WriteU8(0);             // and entry size
    out.WriteU16(0);            // x origin
    out.WriteU16(0);            // y origin
    out.WriteU16(uint16_t(width));
    out.WriteU16(uint16_t(height));
    out.WriteU8(32);  // bits per pixel
    out.WriteU8(8);   // 8 alpha bits, bottom row first, left to right
}

void WritePixel(TGASink& out, CColor color) {
    out.WriteU8(color.b);
    out.WriteU8(color.g);
    out.WriteU8(color.r);
    out.WriteU8(color.a);
}

void WriteRunPacket(TGASink& out, CColor color, int count) {
    out.WriteU8(uint8_t(kRunBit | (count - 1)));
    WritePixel(out, color);
}

void WriteRawPackets(TGASink& out, const CColor* first, int count) {
    while (count > 0) {
        int packet = std::min(count, kLargestPacket);
        out.WriteU8(uint8_t(packet - 1));
        out.Write(first, size_t(packet) * sizeof(CColor));
        first += packet;
        count -= packet;
    }
}

// Three or more equal pixels become run packets of at most 128; everything
// else goes into raw packets of at most 128. Pixel i = width stands for the
// end of the row.
void WriteRowRLE(TGASink& out, const CColor* row, int width) {
    int start = 0;     // first pixel not yet written
    int runStart = 0;  // first pixel of the current stretch of equal pixels
    bool inRun = false;
    for (int i = 1; i <= width; ++i) {
        if (inRun) {
            if (i < width && row[i] == row[runStart] && i - runStart < kLargestPacket) continue;
            WriteRunPacket(out, row[runStart], i - runStart);
            start = runStart = i;
            inRun = false;
            continue;
        }
        if (i == width || row[i] != row[runStart]) runStart = i;
        if (i - runStart == 2 || i == width) {
            WriteRawPackets(out, row + start, runStart - start);
            start = runStart;
            inRun = true;  // at the end of the row the loop stops here
        } else if (runStart - start >= kLargestPacket) {
            WriteRawPackets(out, row + start, kLargestPacket);
            start += kLargestPacket;
        }
    }
}

// A CColor's bytes are blue, green, red, alpha, the order in which the file
// stores a pixel, so a stretch of pixels goes to the stream as one block.
void WriteRows(TGASink& out, int width, int height, const CColor* pixels, bool rle) {
    if (width <= 0) return;  // rows of no pixels write nothing
    for (int y = height - 1; y >= 0 && !out.failure; --y) {
        const CColor* row = pixels + size_t(y) * size_t(width);
        if (rle) {
            WriteRowRLE(out, row, width);
            continue;
        }
        out.Write(row, size_t(width) * sizeof(CColor));
    }
}

void WriteImage(TGASink& out, int width, int height, const CColor* pixels, bool rle) {
    WriteHeader(out, width, height, rle);
    WriteRows(out, width, height, pixels, rle);
}

}  // namespace

CColor* CTGA::Load(const char* path, int& width, int& height) {
    TGARead image = Read(path);
    ExitOnFailure(image);
    width = image.width;
    height = image.height;
    return image.pixels.release();
}

TGARead CTGA::Read(const char* path) {
    TGARead image;
    FileHandle* handle = nullptr;
    if (const char* failure = File.TryOpen(path, "rb", handle)) {
        image.error = FailureLines(path, {failure}, nullptr);
        return image;
    }
    TGASource in(handle);
    ReadImage(in, image);
    std::string lines = FailureLines(path, in.failure, File.TryClose(handle));
    if (!lines.empty()) image = TGARead{{std::move(lines)}, nullptr, 0, 0};
    return image;
}

TGARead CTGA::ReadMemory(const void* data, size_t size, const char* name) {
    TGARead image;
    TGASource in(static_cast<const uint8_t*>(data), size);
    ReadImage(in, image);
    image.error = FailureLines(name, in.failure, nullptr);
    return image;
}

void CTGA::Reject(const char* message, const char* path) {
    std::printf(kFailLine, path, message);
    std::exit(1);
}

void CTGA::Save(const char* path, int width, int height, const CColor* pixels, bool rle) {
    ExitOnFailure(Write(path, width, height, pixels, rle));
}

// Sides too large for the header are refused before the file is touched.
TGAWrite CTGA::Write(const char* path, int width, int height, const CColor* pixels, bool rle) {
    TGAWrite written;
    FileHandle* handle = nullptr;
    if (!FitsTheHeader(width, height)) {
        written.error = FailureLines(path, {kTooLarge, true}, nullptr);
    } else if (const char* failure = File.TryOpen(path, "wb", handle)) {
        written.error = FailureLines(path, {failure}, nullptr);
    } else {
        TGASink out(handle);
        WriteImage(out, width, height, pixels, rle);
        written.error = FailureLines(path, {out.failure}, File.TryClose(handle));
    }
    return written;
}

TGAWrite CTGA::WriteMemory(const char* name, int width, int height, const CColor* pixels, bool rle) {
    TGAWrite written;
    if (!FitsTheHeader(width, height)) {
        written.error = FailureLines(name, {kTooLarge, true}, nullptr);
        return written;
    }
    TGASink out(written.bytes);
    WriteImage(out, width, height, pixels, rle);
    if (out.failure) written = TGAWrite{{FailureLines(name, {out.failure}, nullptr)}, {}};
    return written;
}
