#pragma once

#include <string>
#include <utility>

// The TGA reader's and writer's failures and the lines they become. Internal
// to the files library: not installed.
namespace earth::detail::tga {

// The TGA service's own messages; the file service's are CFile's.
inline constexpr const char* kWrongFormat = "Wrong format";
inline constexpr const char* kTooLarge = "Image too large";

// A failure on its way to its line: the message, and whether the TGA service
// reports it ("TGA <name> : <message>") or the file service ("<name> : <message>").
struct Failure {
    const char* message = nullptr;
    bool format = false;
};

// The failure lines without the last newline: the failure's, then the file
// service's closing line when the close failed too; empty when neither happened.
std::string FailureLines(const char* name, Failure failure, const char* closing);

// A read's or a write's result (TGARead, TGAWrite) as it came when nothing
// failed; else a result that holds nothing but the failure lines.
template <typename Result>
Result Reported(Result result, const char* name, Failure failure, const char* closing = nullptr) {
    std::string lines = FailureLines(name, failure, closing);
    if (lines.empty()) return result;
    Result failed;
    failed.error = std::move(lines);
    return failed;
}

}  // namespace earth::detail::tga
