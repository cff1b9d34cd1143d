#include "images/ReadImage.h"

#include <cstdio>
#include <utility>

#include "files/CFile.h"
#include "images/ImageFormat.h"

namespace earth {

namespace {

using detail::ImageFormat;

// The table of formats, asked in this order. TGA has no signature and claims
// whatever the others leave, so it comes last.
const ImageFormat& (*const kFormats[])() = {detail::PngFormat, detail::JpegFormat, detail::TgaFormat};

const ImageFormat& FormatOf(const uint8_t* head, size_t size) {
    for (auto format : kFormats)
        if (format().Claims(head, size)) return format();
    return detail::TgaFormat();
}

}  // namespace

// The first bytes are read and the file closed again; the format then reads
// the file from its start.
ImageRead ReadImage(const char* path) {
    FileHandle* handle = nullptr;
    if (const char* failure = File.TryOpen(path, "rb", handle)) return detail::Failed(detail::FileLine(path, failure));
    uint8_t head[detail::kHeadSize];
    const size_t size = std::fread(head, 1, sizeof head, handle->stream);
    const bool readFailed = std::ferror(handle->stream) != 0;
    const char* closing = File.TryClose(handle);
    std::string lines;
    if (readFailed) lines = detail::FileLine(path, CFile::kReadFailure);
    if (closing) lines += (lines.empty() ? "" : "\n") + detail::FileLine(path, closing);
    if (!lines.empty()) return detail::Failed(std::move(lines));
    return FormatOf(head, size).Read(path);
}

ImageRead ReadImageMemory(const void* data, size_t size, const char* name) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return FormatOf(bytes, size < detail::kHeadSize ? size : detail::kHeadSize).ReadMemory(bytes, size, name);
}

}  // namespace earth
