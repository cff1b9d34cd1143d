#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "files/CTGA.h"
#include "files/TgaFailure.h"
#include "files/TgaHeader.h"

// The writer: a 32-bit true-colour image, the bottom row first, raw or in
// run-length packets, to a file or to a block of memory.

namespace earth::detail::tga {

namespace {

// Where the writer puts its bytes: a file open for writing, or a block of
// memory that grows as they come. The first failure is kept; writes after it
// do nothing.
class Sink {
public:
    explicit Sink(FileHandle* handle) : file(handle) {}
    explicit Sink(std::vector<uint8_t>& bytes) : block(&bytes) {}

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

bool FitsTheHeader(int width, int height) { return width <= kLargestSide && height <= kLargestSide; }

void WriteHeader(Sink& out, int width, int height, bool rle) {
    out.WriteU8(0);                                         // no image ID
    out.WriteU8(0);                                         // no colour map
    out.WriteU8(uint8_t(trueColor | (rle ? kRleBit : 0)));  // true colour, run-length encoded or not
    out.WriteU16(0);                                        // colour map: first index,
    out.WriteU16(0);                                        // length
    out.WriteU8(0);                                         // and entry size
    out.WriteU16(0);                                        // x origin
    out.WriteU16(0);                                        // y origin
    out.WriteU16(uint16_t(width));
    out.WriteU16(uint16_t(height));
    out.WriteU8(32);  // bits per pixel
    out.WriteU8(8);   // 8 alpha bits, bottom row first, left to right
}

void WritePixel(Sink& out, CColor color) {
    out.WriteU8(color.b);
    out.WriteU8(color.g);
    out.WriteU8(color.r);
    out.WriteU8(color.a);
}

void WriteRunPacket(Sink& out, CColor color, int count) {
    out.WriteU8(uint8_t(kRunBit | (count - 1)));
    WritePixel(out, color);
}

void WriteRawPackets(Sink& out, const CColor* first, int count) {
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
void WriteRowRLE(Sink& out, const CColor* row, int width) {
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
void WriteRows(Sink& out, int width, int height, const CColor* pixels, bool rle) {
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

void WriteImage(Sink& out, int width, int height, const CColor* pixels, bool rle) {
    WriteHeader(out, width, height, rle);
    WriteRows(out, width, height, pixels, rle);
}

}  // namespace

}  // namespace earth::detail::tga

namespace earth {

namespace tga = detail::tga;

void CTGA::Save(const char* path, int width, int height, const CColor* pixels, bool rle) {
    ExitOnFailure(Write(path, width, height, pixels, rle));
}

// Sides too large for the header are refused before the file is touched.
TGAWrite CTGA::Write(const char* path, int width, int height, const CColor* pixels, bool rle) {
    if (!tga::FitsTheHeader(width, height)) return tga::Reported(TGAWrite{}, path, {tga::kTooLarge, true});
    FileHandle* handle = nullptr;
    if (const char* failure = File.TryOpen(path, "wb", handle)) return tga::Reported(TGAWrite{}, path, {failure});
    tga::Sink out(handle);
    tga::WriteImage(out, width, height, pixels, rle);
    const char* closing = File.TryClose(handle);
    return tga::Reported(TGAWrite{}, path, {out.failure}, closing);
}

TGAWrite CTGA::WriteMemory(const char* name, int width, int height, const CColor* pixels, bool rle) {
    if (!tga::FitsTheHeader(width, height)) return tga::Reported(TGAWrite{}, name, {tga::kTooLarge, true});
    TGAWrite written;
    tga::Sink out(written.bytes);
    tga::WriteImage(out, width, height, pixels, rle);
    return tga::Reported(std::move(written), name, {out.failure});
}

}  // namespace earth
