#include "files/CFile.h"

#include <cstdlib>
#include <cstring>
#include <new>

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
    FILE* stream = std::fopen(path, mode);
    if (!stream) Fail("Error while opening file", path);
    // Without memory for the handle or the path copy the open fails too.
    FileHandle* handle = new (std::nothrow) FileHandle{stream, nullptr};
    if (!handle) Fail("Error while opening file", path);
    handle->path = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (!handle->path) Fail("Error while opening file", path);
    std::strcpy(handle->path, path);
    return handle;
}

void CFile::Close(FileHandle* handle) {
    if (std::fclose(handle->stream) == EOF) Fail("Error while closing file", handle->path);
    std::free(handle->path);
    delete handle;
}

void CFile::Seek(FileHandle* handle, long offset, int origin) {
    if (std::fseek(handle->stream, offset, origin) != 0) FailAndClose("Error while seeking file", handle);
}

long CFile::Tell(FileHandle* handle) {
    long position = std::ftell(handle->stream);
    if (position == -1) FailAndClose("Error while telling file", handle);
    return position;
}

// A negative size can never be transferred whole, so it fails like a short
// read. Transfers of a scalar's size are taken from the stream's buffer byte
// by byte, which costs less than a call to fread.
void CFile::Read(FileHandle* handle, void* buffer, int size) {
    if (size >= 0 && size <= 8) {
        uint8_t* bytes = static_cast<uint8_t*>(buffer);
        for (int k = 0; k < size; ++k) bytes[k] = ReadU8(handle);
        return;
    }
    if (size < 0 || std::fread(buffer, 1, size_t(size), handle->stream) != size_t(size))
        FailAndClose(kReadFailure, handle);
}

void CFile::Write(FileHandle* handle, const void* data, int size) {
    if (size < 0 || std::fwrite(data, 1, size_t(size), handle->stream) != size_t(size))
        FailAndClose(kWriteFailure, handle);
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
