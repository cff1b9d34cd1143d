// PNG pictures: stb's decoder, behind rules on the file's chunks that stb
// does not apply. A PNG file is its 8-byte signature and then chunks, each a
// 4-byte big-endian length, a 4-byte type, the data and a CRC-32 of type and
// data. The rules, checked as the bytes stream past:
//   - every chunk's CRC is right ("Checksum mismatch"), up to IEND's type,
//     where stb stops reading;
//   - a chunk's length is at most 2^31 - 1 ("Corrupt PNG") and the chunk
//     fits in what is left of the input ("Truncated file"): stb sizes its
//     block of compressed data by the length before reading the chunk;
//   - at IEND, the compressed data (all IDAT chunks) is at least 1/1032 of
//     the picture's pixel bytes that IHDR announces, deflate's largest
//     expansion ("Corrupt PNG"): stb allocates the picture's full zlib
//     output once IEND is seen.

#include <array>
#include <cstring>

#include "images/ImageFormat.h"
#include "images/StbDecoder.h"

namespace earth::detail {

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
const uint32_t kLongestChunk = 0x7FFFFFFF;
const uint64_t kLargestExpansion = 1032;
const uint32_t kIHDR = 0x49484452;
const uint32_t kIDAT = 0x49444154;
const uint32_t kIEND = 0x49454E44;
// IHDR's data: width, height (4 bytes each), bit depth, colour type, compression, filter, interlace.
const size_t kHeaderLength = 13;

// The CRC-32 of PNG (and zlib): polynomial 0xEDB88320, reflected.
constexpr std::array<uint32_t, 256> CrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = CrcTable();

uint32_t UpdateCrc(uint32_t crc, const uint8_t* bytes, size_t count) {
    for (size_t k = 0; k < count; ++k) crc = kCrcTable[(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Samples a pixel of each colour type (grey, RGB, palette, grey and alpha, RGBA).
int SamplesOf(uint8_t colorType) {
    switch (colorType) {
    case 0:
    case 3:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

class PngRules final : public StbRules {
public:
    void Start(uint64_t inputSize, uint32_t, uint32_t) override {
        size = inputSize;
        offset = 0;
        field = Field::signature;
        left = sizeof kSignature;
        value = 0;
        idatBytes = 0;
        headerBytes = 0;
    }

    size_t Pass(const uint8_t* bytes, size_t count) override {
        size_t k = 0;
        while (k < count && field != Field::done) {
            if (field == Field::data) {
                size_t run = count - k < left ? count - k : size_t(left);
                TakeData(bytes + k, run);
                k += run;
                offset += run;
                continue;
            }
            if (!TakeByte(bytes[k])) return k;
            ++k;
            ++offset;
        }
        return count;
    }

private:
    enum class Field { signature, length, type, data, crc, done };

    void Next(Field to, uint32_t bytes) {
        field = to;
        left = bytes;
        value = 0;
    }

    void TakeData(const uint8_t* bytes, size_t count) {
        crc = UpdateCrc(crc, bytes, count);
        if (type == kIHDR && headerBytes < kHeaderLength) {
            size_t copied = count < kHeaderLength - headerBytes ? count : kHeaderLength - headerBytes;
            std::memcpy(header + headerBytes, bytes, copied);
            headerBytes += copied;
        }
        left -= uint32_t(count);
        if (left == 0) Next(Field::crc, 4);
    }

    // Takes one byte of the signature, a length, a type or a CRC; false when
    // it breaks a rule.
    bool TakeByte(uint8_t byte) {
        value = value << 8 | byte;
        if (field == Field::type) crc = UpdateCrc(crc, &byte, 1);
        if (--left > 0) return true;
        switch (field) {
        case Field::signature:
            Next(Field::length, 4);
            return true;
        case Field::length:
            return EndLength();
        case Field::type:
            return EndType();
        default:  // Field::crc
            if (value != ~crc) return Break("Checksum mismatch");
            Next(Field::length, 4);
            return true;
        }
    }

    bool EndLength() {
        length = value;
        if (length > kLongestChunk) return Break("Corrupt PNG");
        // The type, the data and the CRC must follow this byte.
        if (size != kUnknownSize && size - offset - 1 < uint64_t(length) + 8) return Break("Truncated file");
        crc = 0xFFFFFFFFu;
        Next(Field::type, 4);
        return true;
    }

    bool EndType() {
        type = value;
        if (type == kIEND) {
            if (TooLittleData()) return Break("Corrupt PNG");
            field = Field::done;
            return true;
        }
        if (type == kIDAT) idatBytes += length;
        if (length == 0) Next(Field::crc, 4);
        else Next(Field::data, length);
        return true;
    }

    // Whether the compressed data is too short to expand to the pixels that
    // IHDR announces (without the rows' filter bytes). Without a whole IHDR
    // stb fails on its own.
    bool TooLittleData() const {
        if (headerBytes < kHeaderLength) return false;
        const uint32_t width = BigEndian32(header);
        const uint32_t height = BigEndian32(header + 4);
        // A larger picture is refused for its size.
        if (width > kLargestSide || height > kLargestSide) return false;
        const uint64_t bits = uint64_t(width) * height * uint64_t(SamplesOf(header[9])) * header[8];
        return bits / 8 > kLargestExpansion * (idatBytes + 1);
    }

    bool Break(const char* reason) {
        broken = reason;
        return false;
    }

    uint64_t size = kUnknownSize;
    uint64_t offset = 0;  // of the byte being taken
    Field field = Field::signature;
    uint32_t left = 0;    // bytes of the field still to come
    uint32_t value = 0;   // the big-endian value of the field's bytes so far
    uint32_t length = 0;  // of the current chunk's data
    uint32_t type = 0;
    uint32_t crc = 0;
    uint64_t idatBytes = 0;
    uint8_t header[kHeaderLength] = {};
    size_t headerBytes = 0;
};

class Png final : public ImageFormat {
public:
    bool Claims(const uint8_t* head, size_t size) const override {
        return size >= sizeof kSignature && std::memcmp(head, kSignature, sizeof kSignature) == 0;
    }
    ImageRead Read(const char* path) const override {
        PngRules rules;
        return StbRead(StbCodec::png, "PNG", rules, path);
    }
    ImageRead ReadMemory(const uint8_t* data, size_t size, const char* name) const override {
        PngRules rules;
        return StbReadMemory(StbCodec::png, "PNG", rules, data, size, name);
    }
};

}  // namespace

const ImageFormat& PngFormat() {
    static const Png format;
    return format;
}

}  // namespace earth::detail
