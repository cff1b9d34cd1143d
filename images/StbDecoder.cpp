// stb_image (Debian's libstb-dev) is compiled here and only here, its
// functions static to this file (STB_IMAGE_STATIC), so that a program with a
// copy of its own links beside the framework. Its configuration:
//   - PNG and JPEG only, from callbacks only (no stdio);
//   - STBI_NO_SIMD: x86-64, arm64, armhf, MinGW and WebAssembly all run the
//     same scalar code, so a JPEG decodes to the same pixels on each (the
//     SSE2 and NEON paths of its IDCT and colour conversion round otherwise);
//   - its readable failure messages ("Corrupt PNG"), no size limit of its own
//     (the header's size is checked here, in the readers' words);
//   - its allocations through calloc(), realloc() and free(), so that the
//     picture's block is released by Image::Free, each one held to what a
//     picture of the header's size can need (below).
//
// A read is two passes over the input, both through the format's rules: the
// header alone (stb's info for the codec), whose size is checked, then the
// picture. Among stb's allocations, two are sized by the input rather than
// the header: PNG's zlib output grows (doubling) for as long as the stream
// gives bytes, and PNG's compressed data grows to what each chunk header
// claims before the chunk is read. PNG's rules refuse a chunk longer than
// what is left of the input; the limit below holds each allocation to what
// stb asks for a picture of the header's size, or to twice the input, so a
// zlib stream that expands past its picture fails as corrupt.

#include "images/StbDecoder.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "files/CFile.h"
#include "images/ImageFormat.h"

namespace {

// The most that one allocation of the running decode may take, whether one
// asked for more, and whether one within the limit failed (stb does not
// always say so). Set for the length of one pass of one call on its thread
// by AllocationLimit.
thread_local size_t largestAllocation = SIZE_MAX;
thread_local bool allocationRefused = false;
thread_local bool allocationFailed = false;

void* Allocated(void* block) {
    if (!block) allocationFailed = true;
    return block;
}

// Zeroed: a Huffman table that a JPEG scan names but no segment defined
// is read from stb's state as it was allocated (version 2.27 does not check),
// and a table of zeros decodes every code as 0, from within the table.
void* LimitedMalloc(size_t size) {
    if (size <= largestAllocation) return Allocated(std::calloc(1, size));
    allocationRefused = true;
    return nullptr;
}

void* LimitedRealloc(void* block, size_t size) {
    if (size <= largestAllocation) return Allocated(std::realloc(block, size));
    allocationRefused = true;
    return nullptr;
}

}  // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_SIMD
#define STBI_FAILURE_USERMSG
#define STBI_MAX_DIMENSIONS 0x7FFFFFFF
#define STBI_MALLOC(size) LimitedMalloc(size)
#define STBI_REALLOC(block, size) LimitedRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#include <stb_image.h>

namespace earth::detail {

namespace {

// What stb allocates at most, from its v2.27 sources, for a w x h picture
// decoded to 4 channels: PNG's zlib output 2 h (1 + 8 w) (its first guess,
// doubled once for an interlaced picture; 8 bytes a pixel at 16 bits and 4
// channels), its pixels 8 w h; JPEG's coefficients 2 (w + 31) (h + 31) per
// component, its pixels 4 w h. 16 (w + 32) (h + 32) holds them all, and the
// slack covers the decoders' fixed-size state (stb's JPEG state is some
// 20 KiB). PNG's compressed data, gathered in a block that doubles, takes up
// to twice the input.
const uint64_t kSlack = uint64_t(1) << 20;

size_t LargestAllocation(uint64_t width, uint64_t height, uint64_t inputSize) {
    uint64_t most = 16 * (width + 32) * (height + 32) + kSlack;
    if (inputSize != kUnknownSize && 2 * inputSize + kSlack > most) most = 2 * inputSize + kSlack;
    return most < SIZE_MAX ? size_t(most) : SIZE_MAX;
}

// Holds stb's allocations to most while it lives, and says whether one was
// refused or failed; then puts the limit back.
class AllocationLimit {
public:
    explicit AllocationLimit(size_t most) : previous(largestAllocation) {
        largestAllocation = most;
        allocationRefused = false;
        allocationFailed = false;
    }
    ~AllocationLimit() { largestAllocation = previous; }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    bool Refused() const { return allocationRefused; }
    bool Failed() const { return allocationFailed; }

private:
    const size_t previous;
};

// Where stb takes its bytes from: a file open for reading, or a block of
// memory, each byte shown to the rules first. stb reads through Read, and
// skips through Skip, which reads too, so the rules see every byte in order.
class StbSource {
public:
    StbSource(FileHandle* handle, StbRules& formatRules) : file(handle), rules(formatRules), size(FileSize(handle)) {}
    StbSource(const uint8_t* data, size_t length, StbRules& formatRules)
        : begin(data), end(data + length), rules(formatRules), size(length) {}

    // Starts the pass over the input from its first byte.
    void Start(uint32_t width, uint32_t height) {
        taken = 0;
        pastEnd = false;
        stopped = false;
        rules.broken = nullptr;
        rules.Start(size, width, height);
    }

    // Back to the first byte, for the pass over the picture.
    bool Rewind(uint32_t width, uint32_t height) {
        if (file && (fileFailure = File.TrySeek(file, 0, SEEK_SET)) != nullptr) return false;
        Start(width, height);
        return true;
    }

    int Read(uint8_t* out, int count) {
        if (stopped || fileFailure || count <= 0) return 0;
        size_t got = Take(out, size_t(count));
        if (got == 0) {
            pastEnd = !fileFailure;
            return 0;
        }
        size_t passed = rules.Pass(out, got);
        if (passed < got) stopped = true;
        return int(passed);
    }

    void Skip(int count) {
        uint8_t scratch[4096];
        while (count > 0) {
            int read = Read(scratch, count < int(sizeof scratch) ? count : int(sizeof scratch));
            if (read == 0) return;
            count -= read;
        }
    }

    bool AtEnd() const {
        if (stopped || fileFailure) return true;
        if (size != kUnknownSize) return taken >= size;
        return std::feof(file->stream) != 0;
    }

    uint64_t Size() const { return size; }

    // The file service's message of a failure, or null.
    const char* fileFailure = nullptr;
    // Whether stb asked for bytes after the last one.
    bool pastEnd = false;

private:
    // A regular file tells its size; another kind of file does not.
    static uint64_t FileSize(FileHandle* handle) {
        struct stat status;
        if (fstat(fileno(handle->stream), &status) != 0 || !S_ISREG(status.st_mode)) return kUnknownSize;
        return uint64_t(status.st_size);
    }

    // Up to count bytes of the input into out.
    size_t Take(uint8_t* out, size_t count) {
        size_t got = 0;
        if (file) {
            got = std::fread(out, 1, count, file->stream);
            if (std::ferror(file->stream)) fileFailure = CFile::kReadFailure;
        } else {
            const uint8_t* at = begin + taken;
            got = count < size_t(end - at) ? count : size_t(end - at);
            if (got > 0) std::memcpy(out, at, got);
        }
        taken += got;
        return got;
    }

    FileHandle* const file = nullptr;
    const uint8_t* const begin = nullptr;
    const uint8_t* const end = nullptr;
    StbRules& rules;
    const uint64_t size;
    uint64_t taken = 0;
    bool stopped = false;
};

int ReadBytes(void* source, char* out, int count) {
    return static_cast<StbSource*>(source)->Read(reinterpret_cast<uint8_t*>(out), count);
}
void SkipBytes(void* source, int count) { static_cast<StbSource*>(source)->Skip(count); }
int AtEnd(void* source) { return static_cast<StbSource*>(source)->AtEnd() ? 1 : 0; }

const stbi_io_callbacks kCallbacks = {ReadBytes, SkipBytes, AtEnd};

// The failure line of a pass that failed: the file's own failure first,
// then a rule of the format, a refused allocation (data that expands past
// its picture), a failed one, an input that ended too soon, and stb's
// reason.
std::string FailureLine(const StbSource& source, const StbRules& rules, const AllocationLimit& limit,
                        const char* format, const char* name) {
    if (source.fileFailure) return FileLine(name, source.fileFailure);
    if (rules.broken) return FormatLine(format, name, rules.broken);
    const std::string corrupt = std::string("Corrupt ") + format;
    if (limit.Refused()) return FormatLine(format, name, corrupt.c_str());
    if (limit.Failed()) return FormatLine(format, name, "Out of memory");
    if (source.pastEnd) return FormatLine(format, name, "Truncated file");
    const char* reason = stbi__g_failure_reason;
    // stb's words for a picture too large to decode, in the readers' words.
    if (!reason) reason = corrupt.c_str();
    if (std::strcmp(reason, "Image too large to decode") == 0 ||
        std::strcmp(reason, "Very large image (corrupt?)") == 0)
        reason = "Image too large";
    return FormatLine(format, name, reason);
}

bool TooLarge(int width, int height) {
    return uint32_t(width) > kLargestSide || uint32_t(height) > kLargestSide ||
           uint64_t(width) * uint64_t(height) > kLargestPixels;
}

// stb's decoder of each codec, called as stbi_load calls them once it has
// told the formats apart, which the reader has done: a call of stbi_load
// would first try the PNG decoder on a JPEG file, and leave its reason for
// the JPEG decoder's failures that give none.
struct Codec {
    int (*info)(stbi__context*, int*, int*, int*);
    void* (*load)(stbi__context*, int*, int*, int*, int, stbi__result_info*);
};

const Codec& CodecOf(StbCodec codec) {
    static const Codec kPng = {stbi__png_info, stbi__png_load};
    static const Codec kJpeg = {stbi__jpeg_info, stbi__jpeg_load};
    return codec == StbCodec::png ? kPng : kJpeg;
}

// The picture in the channels it has (grey, grey and alpha, red green blue,
// or those and alpha) at 8 bits (16-bit samples keep their high byte), or
// null. Decoding to the picture's own channels rather than four keeps stb's
// output block, beside its working buffers, as small as the picture allows.
uint8_t* Load(const Codec& codec, stbi__context* context, int* width, int* height, int* channels) {
    stbi__result_info info{};
    info.bits_per_channel = 8;
    void* pixels = codec.load(context, width, height, channels, 0, &info);
    if (pixels && info.bits_per_channel == 16)
        pixels = stbi__convert_16_to_8(static_cast<stbi__uint16*>(pixels), *width, *height, *channels);
    return static_cast<uint8_t*>(pixels);
}

// The count pixels of channels bytes each at the start of a block of 4 count
// bytes, made CColors (blue, green, red, alpha) in place, last pixel first so
// that no byte is written before it is read.
void ToColors(uint8_t* pixels, size_t count, int channels) {
    for (size_t k = count; k-- > 0;) {
        const uint8_t* in = pixels + k * size_t(channels);
        uint8_t red = in[0], green = in[0], blue = in[0], alpha = 255;
        if (channels == 2) alpha = in[1];
        if (channels >= 3) green = in[1], blue = in[2];
        if (channels == 4) alpha = in[3];
        uint8_t* out = pixels + 4 * k;
        out[0] = blue;
        out[1] = green;
        out[2] = red;
        out[3] = alpha;
    }
}

ImageRead Decode(StbCodec codec, const char* format, StbSource& source, StbRules& rules, const char* name) {
    const Codec& decoder = CodecOf(codec);
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi__context context;
    source.Start(0, 0);
    stbi__g_failure_reason = nullptr;
    {
        AllocationLimit limit{size_t(kSlack)};
        stbi__start_callbacks(&context, const_cast<stbi_io_callbacks*>(&kCallbacks), &source);
        if (!decoder.info(&context, &width, &height, &channels))
            return Failed(FailureLine(source, rules, limit, format, name));
    }
    if (TooLarge(width, height)) return Failed(FormatLine(format, name, "Image too large"));
    AllocationLimit limit(LargestAllocation(uint64_t(width), uint64_t(height), source.Size()));
    if (!source.Rewind(uint32_t(width), uint32_t(height)))
        return Failed(FailureLine(source, rules, limit, format, name));
    int loadedWidth = 0;
    int loadedHeight = 0;
    stbi__g_failure_reason = nullptr;
    stbi__start_callbacks(&context, const_cast<stbi_io_callbacks*>(&kCallbacks), &source);
    int loadedChannels = 0;
    uint8_t* pixels = Load(decoder, &context, &loadedWidth, &loadedHeight, &loadedChannels);
    Image image;
    image.pixels = std::unique_ptr<CColor[], Image::Deleter>(reinterpret_cast<CColor*>(pixels), Image::Free);
    // Bytes stopped by a rule fail the read even where stb had what it needed.
    if (!pixels || rules.broken || source.fileFailure) return Failed(FailureLine(source, rules, limit, format, name));
    // The second pass reads the same header.
    if (loadedWidth != width || loadedHeight != height)
        return Failed(FormatLine(format, name, (std::string("Corrupt ") + format).c_str()));
    image.width = width;
    image.height = height;
    // The block grows to four bytes a pixel where it holds fewer (a large
    // block grows in place or by moving its pages, not by a copy beside it).
    if (loadedChannels != 4) {
        void* grown = std::realloc(pixels, image.PixelCount() * 4);
        if (!grown) return Failed(FormatLine(format, name, "Out of memory"));
        image.pixels.release();
        pixels = static_cast<uint8_t*>(grown);
        image.pixels.reset(reinterpret_cast<CColor*>(pixels));
    }
    ToColors(pixels, image.PixelCount(), loadedChannels);
    ImageRead read;
    read.image = std::move(image);
    return read;
}

}  // namespace

ImageRead StbRead(StbCodec codec, const char* format, StbRules& rules, const char* path) {
    FileHandle* handle = nullptr;
    if (const char* failure = File.TryOpen(path, "rb", handle)) return Failed(FileLine(path, failure));
    StbSource source(handle, rules);
    ImageRead read = Decode(codec, format, source, rules, path);
    if (const char* closing = File.TryClose(handle))
        read = Failed(read.error + (read.error.empty() ? "" : "\n") + FileLine(path, closing));
    return read;
}

ImageRead StbReadMemory(StbCodec codec, const char* format, StbRules& rules, const uint8_t* data, size_t size,
                        const char* name) {
    StbSource source(data, size, rules);
    return Decode(codec, format, source, rules, name);
}

}  // namespace earth::detail
