#include "files/CTGA.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "files/TgaDecode.h"
#include "files/TgaFailure.h"
#include "files/TgaHeader.h"
#include "files/TgaSource.h"

// Reading is one pipeline: header (TgaHeader), colour map, then the pixel
// data, which goes one of two ways. In a memory block or a regular file that
// holds all that the header claims, the pixels are decoded straight into the
// pixel array (ReadDirect), in stretches of rows for uncompressed data and
// packet by packet for run-length data. Otherwise (a pipe, or an input too
// short for its header) the stored bytes are first gathered in a block that
// grows as they arrive, so that a short input fails before a large
// allocation, and the block is then decoded (ReadGathered). The decoders,
// the walker over run-length packets and the placement of pixels in the
// array are TgaDecode's. Every buffer lives in one call: loads may run side
// by side on several threads. A failure is kept by the source where it
// happens (the first one only), and every step stops at it.

namespace earth::detail::tga {

namespace {

const char* const kFailLine = "TGA %s : %s\n";

// --- Memory: every block the reader takes, from here. Memory running out,
// or a size beyond the address space, is kept by the source as "Image too
// large" and gives null. ---

// Raw storage for count colours, released by delete[]: the pixel array goes
// to Load's caller. Every element is written once by the reader, so the
// array is not filled with opaque black first. A CColor needs no
// destruction, so the delete[] of its owner releases it as it would an array
// made by new[].
std::unique_ptr<CColor[]> NewColors(Source& in, uint64_t count) {
    void* storage = nullptr;
    if (count <= SIZE_MAX / sizeof(CColor))  // beyond it where size_t has 32 bits
        storage = ::operator new[](size_t(count * sizeof(CColor)), std::nothrow);
    if (!storage) in.RanOutOfMemory();
    return std::unique_ptr<CColor[]>(static_cast<CColor*>(storage));
}

// Resizes a C-allocator block (null: a new one) to size bytes and the spare
// byte, which is zeroed. On failure the block stays as it was.
uint8_t* ResizeBytes(Source& in, uint8_t* block, uint64_t size) {
    uint8_t* resized = nullptr;
    if (size < SIZE_MAX)  // beyond it where size_t has 32 bits
        resized = static_cast<uint8_t*>(std::realloc(block, size_t(size) + kSpareByte));
    if (!resized) {
        in.RanOutOfMemory();
        return nullptr;
    }
    std::memset(resized + size, 0, kSpareByte);
    return resized;
}

// --- Where the walker over run-length packets puts the pixels: a pixel
// array, or a block of stored bytes. ---

// Decodes packets straight into the pixel array.
template <typename Decode>
struct PixelSink {
    Placement& placement;
    Decode decode;
    void Run(const uint8_t* value, int count) { placement.Repeat(decode(value), size_t(count)); }
    void Raw(const uint8_t* stored, int count) { placement.Put(stored, size_t(count), decode); }
};

// Stored bytes one after another in a block that doubles as they arrive,
// never beyond the total the header gives (and the spare byte).
template <int N>
class StoredBlock {
public:
    StoredBlock(Source& source, uint64_t totalBytes) : in(source), total(totalBytes) {}
    StoredBlock(const StoredBlock&) = delete;
    StoredBlock& operator=(const StoredBlock&) = delete;
    ~StoredBlock() { std::free(bytes); }

    const uint8_t* Bytes() const { return bytes; }

    // Room for length more bytes at the end, or null when memory runs out.
    uint8_t* Extend(uint64_t length) {
        if (size + length > capacity) {
            uint64_t grown = std::min(total, std::max({capacity * 2, kFirstBlock, size + length}));
            uint8_t* moved = ResizeBytes(in, bytes, grown);
            if (!moved) return nullptr;
            bytes = moved;
            capacity = grown;
        }
        uint8_t* end = bytes + size;
        size += length;
        return end;
    }

    void Run(const uint8_t* value, int count) {
        uint8_t* out = Extend(uint64_t(count) * N);
        if (!out) return;
        for (int k = 0; k < count; ++k, out += N) std::memcpy(out, value, N);
    }
    void Raw(const uint8_t* stored, int count) {
        uint8_t* out = Extend(uint64_t(count) * N);
        if (out) std::memcpy(out, stored, size_t(count) * N);
    }

private:
    // The block starts at this size.
    static constexpr uint64_t kFirstBlock = 64 * 1024;

    Source& in;
    const uint64_t total;
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    uint64_t capacity = 0;
};

// --- Readers of the pixel data. Each keeps its failure in the source. ---

// Uncompressed pixel data is read and decoded in stretches of whole rows of
// about this many bytes, through one buffer that stays in the cache.
const size_t kUncompressedStretch = 256 * 1024;

// Reads count uncompressed pixels, which the source is known to hold, and
// places them. The buffer is no larger than the data.
template <typename Decode>
void ReadRows(Source& in, const Header& header, uint64_t count, Placement& placement, Decode decode) {
    if (count == 0) return;  // rows of no pixels, or none
    const size_t rowBytes = size_t(header.width) * Decode::kBytes;
    const size_t rowsPerStretch = std::min<size_t>(header.height, std::max<size_t>(1, kUncompressedStretch / rowBytes));
    const size_t capacity = rowsPerStretch * rowBytes;
    uint8_t* buffer = ResizeBytes(in, nullptr, capacity);
    if (!buffer) return;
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
void ReadStored(Source& in, uint64_t count, StoredBlock<N>& block) {
    const uint64_t total = count * N;
    const uint64_t largestStep = uint64_t(1) << 30;  // a file read takes an int
    for (uint64_t read = 0; read < total && !in.Failed();) {
        uint64_t step = std::min({total - read, std::max<uint64_t>(read, 64 * 1024), largestStep});
        uint8_t* out = block.Extend(step);
        if (!out) return;
        in.Read(out, size_t(step));
        read += step;
    }
}

uint64_t PixelCount(const Header& header) { return uint64_t(header.width) * header.height; }

// The fast way, for a source known to hold the stored pixels: each is
// decoded as it is read.
template <typename Decode>
std::unique_ptr<CColor[]> ReadDirect(Source& in, const Header& header, Decode decode) {
    const uint64_t count = PixelCount(header);
    std::unique_ptr<CColor[]> pixels = NewColors(in, count);
    if (!pixels) return nullptr;
    Placement placement(pixels.get(), header);
    if (IsRunLength(header)) WalkPackets<Decode::kBytes>(in, count, PixelSink<Decode>{placement, decode});
    else ReadRows(in, header, count, placement, decode);
    return pixels;
}

// The general way: the stored pixels are gathered first, and the pixel
// array is allocated only once they have all arrived.
template <typename Decode>
std::unique_ptr<CColor[]> ReadGathered(Source& in, const Header& header, Decode decode) {
    constexpr int n = Decode::kBytes;
    const uint64_t count = PixelCount(header);
    StoredBlock<n> block(in, count * n);
    if (IsRunLength(header)) WalkPackets<n>(in, count, block);
    else ReadStored(in, count, block);
    if (in.Failed()) return nullptr;
    std::unique_ptr<CColor[]> pixels = NewColors(in, count);
    if (!pixels) return nullptr;
    Placement placement(pixels.get(), header);
    placement.Put(block.Bytes(), size_t(count), decode);
    return pixels;
}

// Entries of a size the reader does not decode are not read and no map is
// held: every value then names no entry and is opaque black. The others are
// read a byte at a time and decoded as true colour.
std::unique_ptr<CColor[]> ReadColorMap(Source& in, const Header& header) {
    if (KindOf(header) != colorMapped) {
        in.Skip(long(ColorMapBytes(header)));
        return nullptr;
    }
    if (!IsEntrySize(header.colorMapEntrySize)) return nullptr;
    // The map is allocated once the source is known to hold its entries, or may (a stream).
    if (in.Lacks(ColorMapBytes(header))) {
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

// The pixel data: the fast way when the source is known to hold all that
// the header claims, else the general way.
std::unique_ptr<CColor[]> ReadPixels(Source& in, const Header& header, const CColor* colorMap) {
    std::unique_ptr<CColor[]> pixels;
    WithDecoder(KindOf(header), header.pixelDepth, header, colorMap, [&](auto decode) {
        const uint64_t count = PixelCount(header);
        constexpr int n = decltype(decode)::kBytes;
        const bool held = in.Holds(IsRunLength(header) ? LeastRunLengthBytes(count, n) : count * n);
        pixels = held ? ReadDirect(in, header, decode) : ReadGathered(in, header, decode);
    });
    return pixels;
}

// The image is filled in only when every step succeeded.
TGARead ReadImage(Source& in) {
    TGARead image;
    Header header;
    ReadHeader(in, header);
    if (in.Failed()) return image;
    if (header.idLength != 0) in.Skip(header.idLength);
    std::unique_ptr<CColor[]> colorMap = ReadColorMap(in, header);
    if (in.Failed()) return image;
    std::unique_ptr<CColor[]> pixels = ReadPixels(in, header, colorMap.get());
    if (in.Failed()) return image;
    image.pixels = std::move(pixels);
    image.width = header.width;
    image.height = header.height;
    return image;
}

}  // namespace

}  // namespace earth::detail::tga

namespace earth {

namespace tga = detail::tga;

CTGA TGA;

CColor* CTGA::Load(const char* path, int& width, int& height) {
    TGARead image = Read(path);
    ExitOnFailure(image);
    width = image.width;
    height = image.height;
    return image.pixels.release();
}

// A failure to close after a good read fails the read.
TGARead CTGA::Read(const char* path) {
    FileHandle* handle = nullptr;
    if (const char* failure = File.TryOpen(path, "rb", handle)) return tga::Reported(TGARead{}, path, {failure});
    tga::Source in(handle);
    TGARead image = tga::ReadImage(in);
    const char* closing = File.TryClose(handle);
    return tga::Reported(std::move(image), path, in.failure, closing);
}

TGARead CTGA::ReadMemory(const void* data, size_t size, const char* name) {
    tga::Source in(static_cast<const uint8_t*>(data), size);
    TGARead image = tga::ReadImage(in);
    return tga::Reported(std::move(image), name, in.failure);
}

void CTGA::Reject(const char* message, const char* path) {
    std::printf(tga::kFailLine, path, message);
    std::exit(1);
}

}  // namespace earth
