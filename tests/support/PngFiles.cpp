/*
 * Builds PNG files and zlib streams in memory and edits the bytes of finished PNG and JPEG files.
 * PngFile drives the building: samples are packed and filtered row by row, wrapped in stored
 * deflate blocks and cut into IDAT chunks, each with its CRC. Picture and layout are taken as
 * given, so the samples must already fit the size, colour type and depth.
 */
#include "tests/support/PngFiles.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

using namespace earth;

namespace earth::kit {

namespace {

void PutBig32(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

// The seven passes of Adam7: first column and row, then the steps between them.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// Lets a picture without interlacing go through the same loop as the seven passes.
const Pass kWhole = {0, 0, 1, 1};

// How many pixels of a pass fall within size, rounded up. Size 5 with first 4 and step 8 gives (5
// - 4 + 7) / 8 = 1. The test before it keeps the unsigned subtraction from wrapping when the pass
// starts beyond the edge.
uint32_t Count(uint32_t size, uint32_t first, uint32_t step) {
    return size > first ? (size - first + step - 1) / step : 0;
}

// The packed bytes of one row of a pass: samples big-endian at 16 bits, the
// first in the high bits of a byte below 8.
Bytes PackRow(const PngPicture& picture, const Pass& pass, uint32_t row, uint32_t columns) {
    const int channels = ChannelsOf(picture.colorType);
    Bytes bytes;
    uint32_t bits = 0;
    int filled = 0;
    const uint32_t y = pass.y0 + row * pass.dy;
    for (uint32_t column = 0; column < columns; ++column) {
        const uint32_t x = pass.x0 + column * pass.dx;
        for (int c = 0; c < channels; ++c) {
            uint16_t sample = picture.samples[(size_t(y) * picture.width + x) * size_t(channels) + size_t(c)];
            if (picture.depth == 16) {
                bytes.push_back(uint8_t(sample >> 8));
                bytes.push_back(uint8_t(sample));
                continue;
            }
            // A sample must be below 2 to the power depth, or its extra bits would spill into the
            // samples before it. At depth 2 the samples 1, 2, 3, 0 give 0x6C. Depths 1, 2, 4 and 8
            // divide 8, so filled reaches 8 exactly.
            bits = (bits << picture.depth) | sample;
            filled += picture.depth;
            if (filled == 8) {
                bytes.push_back(uint8_t(bits));
                bits = 0;
                filled = 0;
            }
        }
    }
    // The last samples of a row move to the high end and zeros pad the rest: three 1-bit samples
    // 1, 0, 1 become 0xA0. The next row then starts on a new byte.
    if (filled > 0) bytes.push_back(uint8_t(bits << (8 - filled)));
    return bytes;
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b, as a PNG decoder does.
// For a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// The row filtered with filter against the row above it (zeros for the
// first); bpp is the bytes of a whole pixel, at least 1.
Bytes Filter(const Bytes& row, const Bytes& above, uint8_t filter, size_t bpp) {
    Bytes out;
    out.push_back(filter);
    for (size_t k = 0; k < row.size(); ++k) {
        int a = k >= bpp ? row[k - bpp] : 0;
        int b = above[k];
        int c = k >= bpp ? above[k - bpp] : 0;
        int predicted = 0;
        switch (filter) {
        case 1:
            predicted = a;
            break;
        case 2:
            predicted = b;
            break;
        case 3:
            predicted = (a + b) / 2;
            break;
        case 4:
            predicted = Paeth(a, b, c);
            break;
        // Filter 0 and unknown numbers leave the row as it is, while the number itself is still
        // written in front.
        default:
            break;
        }
        // The difference wraps modulo 256, and decoding adds it back the same way: 5 predicted as
        // 250 is stored as 11, and 250 + 11 wraps to 5.
        out.push_back(uint8_t(row[k] - predicted));
    }
    return out;
}

// Writes bits least significant first, as deflate does.
class BitWriter {
public:
    void Bits(uint32_t value, int count) {
        for (int k = 0; k < count; ++k) Bit((value >> k) & 1);
    }
    // A Huffman code, most significant bit first.
    void Code(uint32_t code, int count) {
        for (int k = count - 1; k >= 0; --k) Bit((code >> k) & 1);
    }
    Bytes Finish() {
        // Zero bits fill up a partly used last byte. The writer is not reset, so Finish is meant
        // to be called once, at the end.
        if (filled > 0) bytes.push_back(current);
        return bytes;
    }

private:
    void Bit(uint32_t bit) {
        current = uint8_t(current | bit << filled);
        if (++filled == 8) {
            bytes.push_back(current);
            current = 0;
            filled = 0;
        }
    }
    Bytes bytes;
    uint8_t current = 0;
    int filled = 0;
};

}  // namespace

int ChannelsOf(uint8_t colorType) {
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    // Grey and palette pictures both have one sample per pixel.
    default:
        return 1;
    }
}

uint32_t Crc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t k = 0; k < size; ++k) {
        crc ^= bytes[k];
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t Adler32(const uint8_t* bytes, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t k = 0; k < size; ++k) {
        // Reducing both sums at each byte keeps them far from overflow. The bytes 1, 2 take a to 2
        // then 4 and b to 2 then 6, giving 0x00060004.
        a = (a + bytes[k]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

Bytes PngSignature() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

Bytes PngChunk(const std::string& type, const Bytes& data) {
    // Laid out in place: the length, the type and data, which the CRC covers, the CRC.
    Bytes chunk(4 + type.size() + data.size() + 4);
    auto big32 = [&](size_t at, uint32_t value) {
        for (size_t k = 0; k < 4; ++k) chunk[at + k] = uint8_t(value >> (24 - 8 * k));
    };
    big32(0, uint32_t(data.size()));
    std::copy(type.begin(), type.end(), chunk.begin() + 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 4 + long(type.size()));
    // The 8 bytes left out are the length in front and the CRC itself.
    big32(chunk.size() - 4, Crc32(chunk.data() + 4, chunk.size() - 8));
    return chunk;
}

Bytes PngHeaderData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, bool interlaced) {
    Bytes data;
    PutBig32(data, width);
    PutBig32(data, height);
    data.insert(data.end(), {depth, colorType, 0, 0, uint8_t(interlaced ? 1 : 0)});
    return data;
}

Bytes PngFilteredRows(const PngPicture& picture, const PngLayout& layout) {
    // Filters look back by whole bytes, so pixels smaller than a byte count as 1: 1-bit grey gives
    // 1, 16-bit RGB gives 6.
    const size_t bpp = std::max<size_t>(1, size_t(ChannelsOf(picture.colorType)) * picture.depth / 8);
    Bytes rows;
    std::vector<Pass> passes(std::begin(kAdam7), std::end(kAdam7));
    if (!layout.interlaced) passes = {kWhole};
    for (const Pass& pass : passes) {
        const uint32_t columns = Count(picture.width, pass.x0, pass.dx);
        const uint32_t count = Count(picture.height, pass.y0, pass.dy);
        if (columns == 0) continue;  // an empty pass has no rows at all
        Bytes above;
        for (uint32_t row = 0; row < count; ++row) {
            Bytes packed = PackRow(picture, pass, row, columns);
            // A packed row has at least one byte here, so above is empty only at the first row of
            // a pass, and each pass starts against zeros.
            if (above.empty()) above.assign(packed.size(), 0);
            // The filters repeat in turn and start over with each pass; the list must hold at
            // least one.
            Bytes filtered = Filter(packed, above, layout.filters[row % layout.filters.size()], bpp);
            rows.insert(rows.end(), filtered.begin(), filtered.end());
            // Prediction uses the unfiltered bytes, which are what a decoder has restored by then.
            above = packed;
        }
    }
    return rows;
}

Bytes ZlibStored(const Bytes& data) {
    Bytes stream = {0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty data, because the stream needs a last block. 70000 bytes
    // make two blocks, of 65535 and 4465, as a stored block's length has 16 bits.
    do {
        const size_t size = std::min<size_t>(data.size() - at, 65535);
        const bool last = at + size == data.size();
        // A stored block starts on a byte boundary here, so its three header bits and their
        // padding make one whole byte.
        stream.push_back(last ? 1 : 0);
        Put16(stream, uint16_t(size));
        Put16(stream, uint16_t(~size));
        stream.insert(stream.end(), data.begin() + long(at), data.begin() + long(at + size));
        at += size;
    } while (at < data.size());
    PutBig32(stream, Adler32(data.data(), data.size()));
    return stream;
}

// Encodes count zero bytes compactly, as one literal and then copies of it. For 600 the literal
// and two matches of 258 cover 517, and 83 more literals finish the run.
Bytes ZlibZeros(size_t count) {
    BitWriter bits;
    bits.Bits(1, 1);  // the last block,
    bits.Bits(1, 2);  // of fixed Huffman codes
    size_t written = 0;
    // A match at distance 1 needs a byte before it to copy, so a literal comes first.
    if (count > 0) {
        bits.Code(0x30, 8);  // literal 0
        ++written;
    }
    for (; count - written >= 258; written += 258) {
        bits.Code(0xC5, 8);  // length 258 (symbol 285)
        bits.Code(0, 5);     // distance 1
    }
    for (; written < count; ++written) bits.Code(0x30, 8);
    bits.Code(0, 7);  // end of block
    Bytes stream = {0x78, 0x01};
    Bytes deflate = bits.Finish();
    stream.insert(stream.end(), deflate.begin(), deflate.end());
    // Zero bytes leave Adler-32's first sum at 1 and add 1 to the second for each.
    PutBig32(stream, uint32_t(count % 65521) << 16 | 1);
    return stream;
}

Bytes PngFile(const PngPicture& picture, const PngLayout& layout) {
    Bytes file = PngSignature();
    auto add = [&](const std::string& type, const Bytes& data) {
        Bytes chunk = PngChunk(type, data);
        file.insert(file.end(), chunk.begin(), chunk.end());
    };
    add("IHDR", PngHeaderData(picture.width, picture.height, picture.depth, picture.colorType, layout.interlaced));
    if (!layout.palette.empty()) add("PLTE", layout.palette);
    if (!layout.transparency.empty()) add("tRNS", layout.transparency);
    // Inserted as it stands, so it must already consist of complete chunks.
    file.insert(file.end(), layout.ancillary.begin(), layout.ancillary.end());
    const Bytes stream = ZlibStored(PngFilteredRows(picture, layout));
    // The cuts ignore row and block borders: 11 bytes at idatSize 4 give chunks of 4, 4 and 3.
    // idatSize must be positive for the loop to advance.
    for (size_t at = 0; at < stream.size(); at += layout.idatSize)
        add("IDAT",
            Bytes(stream.begin() + long(at), stream.begin() + long(std::min(stream.size(), at + layout.idatSize))));
    add("IEND", {});
    return file;
}

// Recomputes the CRC of each chunk in place, so that edited chunk content gets past a reader's CRC
// check.
void FixPngCrcs(Bytes& png) {
    size_t at = 8;  // after the signature
    while (at + 12 <= png.size()) {
        const uint64_t length =
            uint64_t(png[at]) << 24 | uint64_t(png[at + 1]) << 16 | uint64_t(png[at + 2]) << 8 | png[at + 3];
        // A length that runs past the end stops the walk, leaving the remaining bytes as they are.
        // The loop condition keeps this subtraction from wrapping.
        if (length > png.size() - at - 12) return;
        const size_t end = at + 8 + size_t(length);
        const uint32_t crc = Crc32(png.data() + at + 4, 4 + size_t(length));
        for (size_t k = 0; k < 4; ++k) png[end + k] = uint8_t(crc >> (24 - 8 * k));
        at = end + 4;
    }
}

// Walks the segments and returns the index of the marker's 0xFF byte, or bytes.size() when it is
// not found. at counts from 0 and applies to scans only; for other markers the first one is
// returned.
size_t JpegMarkerAt(const Bytes& bytes, uint8_t marker, int at) {
    const uint8_t kStartOfScan = 0xDA;
    size_t k = 2;  // after the start of image
    while (k + 1 < bytes.size()) {
        if (bytes[k] != 0xFF) return bytes.size();
        const uint8_t code = bytes[k + 1];
        if (code == marker && (code != kStartOfScan || at-- == 0)) return k;
        // Restart, start and end markers carry no length field.
        if (code >= 0xD0 && code <= 0xD9) {
            k += 2;
            continue;
        }
        if (k + 3 >= bytes.size()) return bytes.size();
        // The stored length counts its own two bytes but not the marker's: a length of 5 moves k
        // on by 7.
        k += 2 + (size_t(bytes[k + 2]) << 8 | bytes[k + 3]);
        if (code != kStartOfScan) continue;
        // The scan's data runs to the next marker other than a restart.
        while (k + 1 < bytes.size() &&
               !(bytes[k] == 0xFF && bytes[k + 1] != 0 && (bytes[k + 1] < 0xD0 || bytes[k + 1] > 0xD7)))
            ++k;
    }
    return bytes.size();
}

Bytes JpegWithFirstScanAgain(const Bytes& bytes, int extra) {
    const size_t scan = JpegMarkerAt(bytes, 0xDA);
    // The copied stretch ends at the second scan or the end of image, whichever comes first, so it
    // includes segments that stand between the two scans. The bytes must hold a scan for the range
    // to be valid.
    const size_t next = std::min(JpegMarkerAt(bytes, 0xDA, 1), JpegMarkerAt(bytes, 0xD9));
    Bytes more(bytes.begin(), bytes.begin() + long(next));
    for (int k = 0; k < extra; ++k) more.insert(more.end(), bytes.begin() + long(scan), bytes.begin() + long(next));
    more.insert(more.end(), bytes.begin() + long(next), bytes.end());
    return more;
}

}  // namespace earth::kit
