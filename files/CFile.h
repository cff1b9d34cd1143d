#pragma once

#include <cstdint>
#include <cstdio>

namespace earth {

// One open file: the C stream and a heap copy of the path, which names the
// file in error lines.
struct FileHandle {
    FILE* stream;
    char* path;
};

// Checked binary file stream. Every operation either does all that was asked
// or prints "<path> : <message>" on standard output and exits with status 1.
// Scalars are transferred little-endian, least significant byte first.
//
// The Try forms below are the operations the TGA reader and writer use, for
// callers that report failures themselves: they never print or exit, and
// return null when they did all that was asked, else the message of the
// failure. The exiting operations are the Try forms and one report each.
class CFile {
public:
    // The messages of the failures that the Try forms return.
    static constexpr const char* kOpenFailure = "Error while opening file";
    static constexpr const char* kCloseFailure = "Error while closing file";
    static constexpr const char* kSeekFailure = "Error while seeking file";
    static constexpr const char* kReadFailure = "Error while reading file";
    static constexpr const char* kWriteFailure = "Error while writing file";

    // Opens path with a C stream mode ("rb", "wb").
    FileHandle* Open(const char* path, const char* mode);
    // Closes the stream and releases the handle.
    void Close(FileHandle* handle);
    // Repositions the stream (origin SEEK_SET, SEEK_CUR or SEEK_END).
    void Seek(FileHandle* handle, long offset, int origin);
    // Current position in bytes from the start of the file.
    long Tell(FileHandle* handle);
    // Reads exactly size bytes into buffer.
    void Read(FileHandle* handle, void* buffer, int size);
    // Hands exactly size bytes to the stream.
    void Write(FileHandle* handle, const void* data, int size);

    // One value of the type, least significant byte first (float and double
    // as their IEEE bits); a short read is a read failure.
    uint8_t ReadU8(FileHandle* handle);
    int8_t ReadS8(FileHandle* handle);
    uint16_t ReadU16(FileHandle* handle);
    int16_t ReadS16(FileHandle* handle);
    uint32_t ReadU32(FileHandle* handle);
    int32_t ReadS32(FileHandle* handle);
    uint64_t ReadU64(FileHandle* handle);
    int64_t ReadS64(FileHandle* handle);
    float ReadFloat(FileHandle* handle);
    double ReadDouble(FileHandle* handle);

    // One value of the type, least significant byte first (float and double
    // as their IEEE bits).
    void WriteU8(FileHandle* handle, uint8_t value);
    void WriteS8(FileHandle* handle, int8_t value);
    void WriteU16(FileHandle* handle, uint16_t value);
    void WriteS16(FileHandle* handle, int16_t value);
    void WriteU32(FileHandle* handle, uint32_t value);
    void WriteS32(FileHandle* handle, int32_t value);
    void WriteU64(FileHandle* handle, uint64_t value);
    void WriteS64(FileHandle* handle, int64_t value);
    void WriteFloat(FileHandle* handle, float value);
    void WriteDouble(FileHandle* handle, double value);

    // Opens path into handle (null on failure).
    const char* TryOpen(const char* path, const char* mode, FileHandle*& handle);
    // Closes the stream and releases the handle, whether or not the close succeeds.
    const char* TryClose(FileHandle* handle);
    // Repositions the stream; on failure the handle stays open.
    const char* TrySeek(FileHandle* handle, long offset, int origin);
    // Reads exactly size bytes into buffer; on failure the handle stays open.
    const char* TryRead(FileHandle* handle, void* buffer, int size);
    // Hands exactly size bytes to the stream; on failure the handle stays open.
    const char* TryWrite(FileHandle* handle, const void* data, int size);
    // One byte in or out; on failure the handle stays open.
    const char* TryReadU8(FileHandle* handle, uint8_t& value);
    const char* TryWriteU8(FileHandle* handle, uint8_t value);

private:
    // Prints "<path> : <message>" and exits with status 1.
    [[noreturn]] void Fail(const char* message, const char* path);
    // Prints the same line for the handle's path, closes the handle, exits 1.
    [[noreturn]] void FailAndClose(const char* message, FileHandle* handle);
};

// Single bytes are the TGA reader's packet headers and the TGA writer's
// pixels, millions of them per image: they go straight to the stream's
// buffer, without a call or the stream's lock, as one byte of the stream
// each. The C library names those forms differently on Windows.
namespace stream_bytes {
#ifdef _WIN32
inline int Get(FILE* stream) { return _getc_nolock(stream); }
inline int Put(int byte, FILE* stream) { return _putc_nolock(byte, stream); }
#else
inline int Get(FILE* stream) { return getc_unlocked(stream); }
inline int Put(int byte, FILE* stream) { return putc_unlocked(byte, stream); }
#endif
}  // namespace stream_bytes

inline const char* CFile::TryReadU8(FileHandle* handle, uint8_t& value) {
    int byte = stream_bytes::Get(handle->stream);
    if (byte == EOF) return kReadFailure;
    value = (uint8_t)byte;
    return nullptr;
}

inline const char* CFile::TryWriteU8(FileHandle* handle, uint8_t value) {
    return stream_bytes::Put(value, handle->stream) == EOF ? kWriteFailure : nullptr;
}

inline uint8_t CFile::ReadU8(FileHandle* handle) {
    uint8_t value = 0;
    if (const char* failure = TryReadU8(handle, value)) FailAndClose(failure, handle);
    return value;
}

inline void CFile::WriteU8(FileHandle* handle, uint8_t value) {
    if (const char* failure = TryWriteU8(handle, value)) FailAndClose(failure, handle);
}

// The program's one file service.
extern CFile File;

}  // namespace earth
