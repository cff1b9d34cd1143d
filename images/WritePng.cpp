// PNG files through stb_image_write (Debian's libstb-dev), compiled here and
// only here, its functions static to this file (STB_IMAGE_WRITE_STATIC).
// Its encoder depends on nothing the machine chooses: the filter of each row
// is the one whose bytes sum lowest, then its own deflate at its default
// level, in integer arithmetic; no time stamp or other chunk is written. So
// the same pixels give the same file everywhere. It builds the whole file in
// memory and hands it over in one piece, which goes to the file service.

#include "images/WritePng.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "files/CFile.h"
#include "images/ImageFormat.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace earth {

namespace {

using detail::FileLine;
using detail::FormatLine;

// The encoder's one call back: the whole file, kept on the first failure.
struct PngSink {
    FileHandle* file;
    const char* failure = nullptr;
};

void WriteBytes(void* context, void* data, int size) {
    PngSink& sink = *static_cast<PngSink*>(context);
    if (!sink.failure) sink.failure = File.TryWrite(sink.file, data, size);
}

bool Opaque(const CColor* pixels, size_t count) {
    for (size_t k = 0; k < count; ++k)
        if (pixels[k].a != 255) return false;
    return true;
}

// The pixels as the encoder takes them: red, green, blue and, unless
// channels is 3, alpha. Empty when there is no memory for them.
std::vector<uint8_t> Samples(const CColor* pixels, size_t count, int channels) {
    std::vector<uint8_t> samples;
    try {
        samples.resize(count * size_t(channels));
    } catch (const std::bad_alloc&) {
        return samples;
    }
    uint8_t* at = samples.data();
    for (size_t k = 0; k < count; ++k) {
        *at++ = pixels[k].r;
        *at++ = pixels[k].g;
        *at++ = pixels[k].b;
        if (channels == 4) *at++ = pixels[k].a;
    }
    return samples;
}

std::string Lines(std::string lines, const char* path, const char* closing) {
    if (closing) lines += (lines.empty() ? "" : "\n") + FileLine(path, closing);
    return lines;
}

}  // namespace

// The size is checked, and the samples made, before the file is touched.
Outcome WritePng(const char* path, int width, int height, const CColor* pixels) {
    Outcome written;
    if (width < 1 || height < 1) {
        written.error = FormatLine("PNG", path, "Image has no pixels");
        return written;
    }
    if (uint32_t(width) > detail::kLargestSide || uint32_t(height) > detail::kLargestSide ||
        uint64_t(width) * uint64_t(height) > detail::kLargestPixels) {
        written.error = FormatLine("PNG", path, "Image too large");
        return written;
    }
    const size_t count = size_t(width) * size_t(height);
    const int channels = Opaque(pixels, count) ? 3 : 4;
    const std::vector<uint8_t> samples = Samples(pixels, count, channels);
    if (samples.empty()) {
        written.error = FormatLine("PNG", path, "Out of memory");
        return written;
    }
    FileHandle* handle = nullptr;
    if (const char* failure = File.TryOpen(path, "wb", handle)) {
        written.error = FileLine(path, failure);
        return written;
    }
    PngSink sink{handle};
    const bool encoded =
        stbi_write_png_to_func(WriteBytes, &sink, width, height, channels, samples.data(), width * channels) != 0;
    std::string line;
    if (sink.failure) line = FileLine(path, sink.failure);
    else if (!encoded) line = FormatLine("PNG", path, "Out of memory");
    written.error = Lines(std::move(line), path, File.TryClose(handle));
    return written;
}

}  // namespace earth
