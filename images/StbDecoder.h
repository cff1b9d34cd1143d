#pragma once

// PNG and JPEG pictures through stb_image, shared by PngFormat.cpp and
// JpegFormat.cpp: the input streams to stb through its callbacks, past the
// format's own rules on its bytes, and the picture's header is read first,
// so that its size is checked before stb allocates a pixel.

#include <cstddef>
#include <cstdint>

#include "images/ReadImage.h"

namespace earth::detail {

// stb's decoders that the formats use.
enum class StbCodec { png, jpeg };

// The size of an input that cannot tell it (a file other than a regular one).
constexpr uint64_t kUnknownSize = UINT64_MAX;

// A format's own rules on its input, applied to every byte in file order on
// its way to stb: those that stb does not check and those that keep a
// hostile file from making it work or allocate without bound. A rule that
// breaks stops the bytes there, and stb, which then finds the input ended,
// fails; the failure line gives the rule's reason.
class StbRules {
public:
    virtual ~StbRules() = default;
    // Starts again at the first byte of an input of size bytes (or
    // kUnknownSize); width and height are the picture's once its header has
    // been read, and 0 before.
    virtual void Start(uint64_t size, uint32_t width, uint32_t height) = 0;
    // Looks at the next count bytes and returns how many may go on: all of
    // them, or those before the byte that broke a rule, after which
    // broken says why and no more bytes come.
    virtual size_t Pass(const uint8_t* bytes, size_t count) = 0;

    // The reason in the failure line of the rule broken, or null.
    const char* broken = nullptr;
};

// Reads the picture at path through the codec, with the rules; format names
// it in the failure lines ("PNG"). As ReadImage does.
ImageRead StbRead(StbCodec codec, const char* format, StbRules& rules, const char* path);
// Reads the picture held in size bytes at data; name stands for them in the
// failure line.
ImageRead StbReadMemory(StbCodec codec, const char* format, StbRules& rules, const uint8_t* data, size_t size,
                        const char* name);

}  // namespace earth::detail
