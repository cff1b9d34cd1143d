#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/CFile.h"
#include "files/TgaFailure.h"

// Where the TGA reader takes its bytes from. Internal to the files library:
// not installed.
namespace earth::detail::tga {

// A file open for reading, or a block of memory. The first failure is kept;
// reads after it do nothing (and give zeros), so the reader checks Failed()
// before it acts on what it read. The reader's byte and block reads are
// here, in the header, so that they are inlined into its loops.
class Source {
public:
    explicit Source(FileHandle* handle) : file(handle) {}
    Source(const uint8_t* data, size_t size) : at(data), end(data + size) {}

    // One byte; zero after a failure.
    uint8_t ReadU8() {
        uint8_t value = 0;
        if (Failed()) return value;
        if (file) Keep({File.TryReadU8(file, value)});
        else if (at != end) value = *at++;
        else Keep({CFile::kReadFailure});
        return value;
    }

    // Two bytes, least significant first.
    uint16_t ReadU16() {
        uint8_t low = ReadU8();
        uint8_t high = ReadU8();
        return uint16_t(low | high << 8);
    }

    // Exactly size bytes into buffer; after a failure its contents are not to be used.
    void Read(void* buffer, size_t size) {
        if (Failed() || size == 0) return;
        if (file) {
            Keep({File.TryRead(file, buffer, int(size))});
        } else if (size_t(end - at) >= size) {
            std::memcpy(buffer, at, size);
            at += size;
        } else {
            at = end;
            Keep({CFile::kReadFailure});
        }
    }

    // Moves count bytes on. Past the end of the input is no failure: the next read fails.
    void Skip(long count);

    // Whether at least bytes are known to be left, in memory or in a regular file.
    bool Holds(uint64_t bytes) const;
    // Whether fewer than bytes are known to be left, in memory or in a regular file.
    bool Lacks(uint64_t bytes) const;

    // Keeps the failure of a read past the end, unless another came first.
    void EndsTooSoon() { Keep({CFile::kReadFailure}); }
    // Keeps "Image too large", the failure of memory running out, unless another came first.
    void RanOutOfMemory() { Keep({kTooLarge, true}); }
    // Keeps a failure of the format, unless another came first.
    void Refuse(const char* message) { Keep({message, true}); }
    bool Failed() const { return failure.message != nullptr; }

    Failure failure;

private:
    // The bytes left after the current position, when the source can tell.
    bool Left(uint64_t& left) const;

    void Keep(Failure happened) {
        if (!Failed()) failure = happened;
    }

    FileHandle* const file = nullptr;
    const uint8_t* at = nullptr;
    const uint8_t* const end = nullptr;
};

}  // namespace earth::detail::tga
