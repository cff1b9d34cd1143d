/*
 * Builds the text of a failed read or write from null-or-message pointers; Reported takes an empty
 * result as success.
 */
#include "files/TgaFailure.h"

namespace earth::detail::tga {

std::string FailureLines(const char* name, Failure failure, const char* closing) {
    std::string lines;
    auto add = [&](bool format, const char* message) {
        // Separating before the second line leaves no trailing newline; a refused a.tga gives "TGA
        // a.tga : Wrong format".
        if (!lines.empty()) lines += '\n';
        lines += format ? "TGA " : "";
        lines += name;
        lines += " : ";
        lines += message;
    };
    if (failure.message) add(failure.format, failure.message);
    if (closing) add(false, closing);
    return lines;
}

}  // namespace earth::detail::tga
