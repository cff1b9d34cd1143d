/*
 * Composes the readers' failure lines and wraps them in a result without a picture.
 */
#include "images/ImageFormat.h"

#include <utility>

namespace earth::detail {

std::string FileLine(const char* name, const char* message) { return std::string(name) + " : " + message; }

std::string FormatLine(const char* format, const char* name, const char* reason) {
    // "JPEG", "a.jpg" and "Truncated file" give "JPEG a.jpg : Truncated file".
    return std::string(format) + " " + FileLine(name, reason);
}

ImageRead Failed(std::string lines) {
    ImageRead read;
    read.error = std::move(lines);
    return read;
}

}  // namespace earth::detail
