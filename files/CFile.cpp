#include "files/CFile.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace earth {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "typed transfers copy a scalar's own bytes, which must be least significant first");

CFile File;

namespace {

// Every failure line: the path, then what went wrong.
const char* const kFailLine = "%s : %s\n";

// One typed read: the value's bytes as they lie in the file.
template <typename T>
T ReadValue(CFile& file, FileHandle* handle) {
    T value;
    file.Read(handle, &value, sizeof value);
    return value;
}

// One typed write: the value's own bytes.
template <typename T>
void WriteValue(CFile& file, FileHandle* handle, T value) {
    file.Write(handle, &value, sizeof value);
}

}  // namespace

FileHandle* CFile::Open(const char* path, const char* mode) {
    FileHandle* handle = nullptr;
    if (const char* failure = TryOpen(path, mode, handle)) Fail(failure, path);
    return handle;
}

// The line names the path, which goes with the handle: it is taken from the
// handle before the close and released once the close has succeeded.
void CFile::Close(FileHandle* handle) {
    char* path = std::exchange(handle->path, nullptr);
    if (const char* failure = TryClose(handle)) Fail(failure, path);
    std::free(path);
}

void CFile::Seek(FileHandle* handle, long offset, int origin) {
    if (const char* failure = TrySeek(handle, offset, origin)) FailAndClose(failure, handle);
}

long CFile::Tell(FileHandle* handle) {
    long position = std::ftell(handle->stream);
    if (position == -1) FailAndClose("Error while telling file", handle);
    return position;
}

void CFile::Read(FileHandle* handle, void* buffer, int size) {
    if (const char* failure = TryRead(handle, buffer, size)) FailAndClose(failure, handle);
}

void CFile::Write(FileHandle* handle, const void* data, int size) {
    if (const char* failure = TryWrite(handle, data, size)) FailAndClose(failure, handle);
}

// Without memory for the handle or the path copy the open fails too.
const char* CFile::TryOpen(const char* path, const char* mode, FileHandle*& handle) {
    handle = nullptr;
    FILE* stream = std::fopen(path, mode);
    if (!stream) return kOpenFailure;
    char* copy = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    FileHandle* opened = copy ? new (std::nothrow) FileHandle{stream, copy} : nullptr;
    if (!opened) {
        std::free(copy);
        std::fclose(stream);
        return kOpenFailure;
    }
    std::strcpy(copy, path);
    handle = opened;
    return nullptr;
}

const char* CFile::TryClose(FileHandle* handle) {
    const char* failure = std::fclose(handle->stream) == EOF ? kCloseFailure : nullptr;
    std::free(handle->path);
    delete handle;
    return failure;
}

const char* CFile::TrySeek(FileHandle* handle, long offset, int origin) {
    return std::fseek(handle->stream, offset, origin) != 0 ? kSeekFailure : nullptr;
}

// A negative size can never be transferred whole, so it fails like a short
// read. Transfers of a scalar's size are taken from the stream's buffer byte
// by byte, which costs less than a call to fread.
const char* CFile::TryRead(FileHandle* handle, void* buffer, int size) {
    if (size >= 0 && size <= 8) {
        uint8_t* bytes = static_cast<uint8_t*>(buffer);
        for (int k = 0; k < size; ++k)
            if (const char* failure = TryReadU8(handle, bytes[k])) return failure;
        return nullptr;
    }
    if (size < 0 || std::fread(buffer, 1, size_t(size), handle->stream) != size_t(size)) return kReadFailure;
    return nullptr;
}

const char* CFile::TryWrite(FileHandle* handle, const void* data, int size) {
    if (size < 0 || std::fwrite(data, 1, size_t(size), handle->stream) != size_t(size)) return kWriteFailure;
    return nullptr;
}

int8_t CFile::ReadS8(FileHandle* handle) { return ReadValue<int8_t>(*this, handle); }
uint16_t CFile::ReadU16(FileHandle* handle) { return ReadValue<uint16_t>(*this, handle); }
int16_t CFile::ReadS16(FileHandle* handle) { return ReadValue<int16_t>(*this, handle); }
uint32_t CFile::ReadU32(FileHandle* handle) { return ReadValue<uint32_t>(*this, handle); }
int32_t CFile::ReadS32(FileHandle* handle) { return ReadValue<int32_t>(*this, handle); }
uint64_t CFile::ReadU64(FileHandle* handle) { return ReadValue<uint64_t>(*this, handle); }
int64_t CFile::ReadS64(FileHandle* handle) { return ReadValue<int64_t>(*this, handle); }
float CFile::ReadFloat(FileHandle* handle) { return ReadValue<float>(*this, handle); }
double CFile::ReadDouble(FileHandle* handle) { return ReadValue<double>(*this, handle); }

void CFile::WriteS8(FileHandle* handle, int8_t value) { WriteValue(*this, handle, value); }
void CFile::WriteU16(FileHandle* handle, uint16_t value) { WriteValue(*this, handle, value); }
void CFile::WriteS16(FileHandle* handle, int16_t value) { WriteValue(*this, handle, value); }
void CFile::WriteU32(FileHandle* handle, uint32_t value) { WriteValue(*this, handle, value); }
void CFile::WriteS32(FileHandle* handle, int32_t value) { WriteValue(*this, handle, value); }
void CFile::WriteU64(FileHandle* handle, uint64_t value) { WriteValue(*this, handle, value); }
void CFile::WriteS64(FileHandle* handle, int64_t value) { WriteValue(*this, handle, value); }
void CFile::WriteFloat(FileHandle* handle, float value) { WriteValue(*this, handle, value); }
void CFile::WriteDouble(FileHandle* handle, double value) { WriteValue(*this, handle, value); }

void CFile::Fail(const char* message, const char* path) {
    std::printf(kFailLine, path, message);
    std::exit(1);
}

void CFile::FailAndClose(const char* message, FileHandle* handle) {
    std::printf(kFailLine, handle->path, message);
    Close(handle);
    std::exit(1);
}

}  // namespace earth
