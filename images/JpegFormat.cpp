// JPEG pictures: stb's decoder, behind rules that stb does not apply. The
// rules follow the file's segments as stb does: a marker (0xFF, any fill
// bytes 0xFF, then its code), its 2-byte big-endian length and its data; a
// scan's header is followed by entropy-coded data, which runs to the next
// marker other than a restart (0xFF 0x00 is a data byte). The rules:
//   - a Huffman table holds at most 256 codes ("Corrupt JPEG"): stb's copy
//     of its code lengths and values has room for 256, and version 2.27
//     writes past it for a table that claims more;
//   - a file holds at least one bit for each 8 x 8 block of a component
//     sampled at a quarter of the full rate, the sparsest JPEG allows: the
//     scan of a component's DC coefficients (the first of them, in a
//     progressive file) codes a difference for each of its blocks, and stb
//     allocates the picture's planes as soon as it reads the frame header
//     ("Truncated file");
//   - a sequential file codes each component in one scan, as the standard
//     has it, and a progressive one takes at most 32 scans (libjpeg writes
//     10): stb decodes every block that a scan covers, data or not, so a
//     small file of many scans would keep it busy for minutes ("Too many
//     scans").

#include "images/ImageFormat.h"
#include "images/StbDecoder.h"

namespace earth::detail {

namespace {

const int kMostProgressiveScans = 32;
const int kMostCodes = 256;
const uint8_t kMarker = 0xFF;
const uint8_t kStartOfScan = 0xDA;
const uint8_t kHuffmanTables = 0xC4;
// The sequential frames stb decodes, baseline and extended (it decodes
// progressive ones, 0xC2, too).
const uint8_t kSequentialFrame = 0xC0;
const uint8_t kExtendedFrame = 0xC1;
// A frame's data: precision, height, width, then the count of components.
const int kComponentsByte = 5;
const uint8_t kEndOfImage = 0xD9;

// The fewest bytes of a w x h picture: a bit per block of 32 x 32 pixels.
uint64_t LeastBytes(uint32_t width, uint32_t height) {
    return ((uint64_t(width) + 31) / 32 * ((uint64_t(height) + 31) / 32) + 7) / 8;
}

// Codes that stand alone, without a length: restarts, start and end of image, TEM.
bool StandsAlone(uint8_t code) { return (code >= 0xD0 && code <= 0xD9) || code == 0x01; }

class JpegRules final : public StbRules {
public:
    void Start(uint64_t size, uint32_t width, uint32_t height) override {
        at = At::start;
        left = 0;
        scans = 0;
        mostScans = kMostProgressiveScans;
        if (width != 0 && size != kUnknownSize && size < LeastBytes(width, height)) broken = "Truncated file";
    }

    size_t Pass(const uint8_t* bytes, size_t count) override {
        if (broken) return 0;
        for (size_t k = 0; k < count && at != At::done; ++k)
            if (!Take(bytes[k])) return k;
        return count;
    }

private:
    // Where the next byte belongs.
    enum class At {
        start,        // the start of image, FF D8
        marker,       // between segments: up to a 0xFF
        code,         // after a 0xFF: fill bytes, then the marker's code
        length,       // a segment's length, 2 bytes
        data,         // a segment's data, skipped
        tableClass,   // a Huffman table's class and number
        tableCounts,  // its 16 counts of codes of each length
        tableValues,  // its values, one per code
        entropy,      // a scan's coded data
        entropyCode,  // after a 0xFF in it
        done          // after the end of image
    };

    // Takes the next byte; false when it breaks a rule.
    bool Take(uint8_t byte) {
        switch (at) {
        case At::start:
            at = ++left == 2 ? At::marker : At::start;
            return true;
        case At::marker:
            if (byte == kMarker) at = At::code;
            return true;
        case At::code:
            return byte == kMarker || TakeCode(byte);
        case At::length:
            length = length << 8 | byte;
            if (++left < 2) return true;
            left = length > 2 ? int(length) - 2 : 0;
            at = left == 0 ? After() : code == kHuffmanTables ? At::tableClass : At::data;
            return true;
        case At::data:
            if ((code == kSequentialFrame || code == kExtendedFrame) && length - 2 - uint32_t(left) == kComponentsByte)
                mostScans = byte;
            if (--left == 0) at = After();
            return true;
        case At::entropy:
            if (byte == kMarker) at = At::entropyCode;
            return true;
        case At::entropyCode:
            if (byte == kMarker) return true;
            if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) {
                at = At::entropy;
                return true;
            }
            return TakeCode(byte);
        default:
            return TakeTable(byte);
        }
    }

    bool TakeCode(uint8_t byte) {
        code = byte;
        if (code == kEndOfImage) {
            at = At::done;
            return true;
        }
        if (StandsAlone(code)) {
            at = At::marker;
            return true;
        }
        if (code == kStartOfScan && ++scans > mostScans) return Break("Too many scans");
        at = At::length;
        length = 0;
        left = 0;
        return true;
    }

    // The bytes of a table of a Huffman segment, left counting down the segment's data.
    bool TakeTable(uint8_t byte) {
        --left;
        switch (at) {
        case At::tableClass:
            at = At::tableCounts;
            counts = 0;
            codes = 0;
            break;
        case At::tableCounts:
            codes += byte;
            if (codes > kMostCodes) return Break("Corrupt JPEG");
            if (++counts == 16) at = codes > 0 ? At::tableValues : NextTable();
            break;
        default:  // At::tableValues
            if (--codes == 0) at = NextTable();
            break;
        }
        return true;
    }

    // stb reads the tables while the segment's data lasts, and all of the last one.
    At NextTable() const { return left > 0 ? At::tableClass : After(); }
    At After() const { return code == kStartOfScan ? At::entropy : At::marker; }

    bool Break(const char* reason) {
        broken = reason;
        return false;
    }

    At at = At::start;
    uint8_t code = 0;     // of the current segment
    uint32_t length = 0;  // of the current segment, as stored
    int left = 0;         // bytes of the current field or segment data still to come
    int counts = 0;       // of the current table, taken so far
    int codes = 0;        // of the current table: their sum, then the values still to come
    int scans = 0;
    int mostScans = kMostProgressiveScans;  // the frame's components, in a sequential frame
};

class Jpeg final : public ImageFormat {
public:
    // Start of image, then the 0xFF of the next marker.
    bool Claims(const uint8_t* head, size_t size) const override {
        return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    }
    ImageRead Read(const char* path) const override {
        JpegRules rules;
        return StbRead(StbCodec::jpeg, "JPEG", rules, path);
    }
    ImageRead ReadMemory(const uint8_t* data, size_t size, const char* name) const override {
        JpegRules rules;
        return StbReadMemory(StbCodec::jpeg, "JPEG", rules, data, size, name);
    }
};

}  // namespace

const ImageFormat& JpegFormat() {
    static const Jpeg format;
    return format;
}

}  // namespace earth::detail
