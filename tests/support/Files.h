#pragma once

// Temporary files and folders, whole-file reads and writes, and TGA bytes
// built by hand: what the tests, benchmarks and fuzz tools write and read.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "canvas/CColor.h"

namespace earth::kit {

using Bytes = std::vector<uint8_t>;

// The folder for temporary files: $TMPDIR, or /tmp (on Windows, the
// system's temporary folder).
std::string TempDirectory();

// What the GoogleTest layer adds to the temporary files and folders: a word
// that names the running test in their names, and whether a folder is kept
// for a look when it goes. Without it names carry "run" and folders go.
struct TempHooks {
    std::string (*tag)() = nullptr;
    bool (*keep)() = nullptr;
    // The number in the names of the temporary files; without it, this
    // process's id.
    std::string (*run)() = nullptr;
};
TempHooks& Hooks();

// A file in the temporary folder, named after the running test and this
// process, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const char* Path() const { return path.c_str(); }
    void Write(const Bytes& bytes) const;
    Bytes Read() const;
    bool Exists() const;

private:
    std::string path;
};

// A fresh folder under TempDirectory() whose name starts with prefix; the
// caller removes it.
std::string MakeTempDir(const std::string& prefix);

// A fresh folder, removed with its content when the object goes unless the
// hooks say to keep it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Writes bytes to a file, replacing it; throws std::runtime_error when it cannot.
void WriteFile(const std::string& path, const Bytes& bytes);
// The whole content of a file; throws std::runtime_error when it cannot be read.
Bytes ReadBytes(const std::string& path);
// The whole content of a file as text ("" when it does not exist).
std::string ReadFile(const std::string& path);

// The files to go through at path: path itself, or the regular files in the
// folder path, by name; nothing when path does not exist.
std::vector<std::string> FilesAt(const std::string& path);

// Appends values little-endian, as the file formats store them.
void Put8(Bytes& bytes, uint8_t value);
void Put16(Bytes& bytes, uint16_t value);
// The low n bytes of value (n at most 4).
void PutLittle(Bytes& bytes, uint32_t value, int n);
void PutColor(Bytes& bytes, CColor color);

// The header fields a caller sets, in file order but for the origins, which
// the reader ignores and which come last so that the others can be listed in
// order; by default a 1 x 1 raw 24-bit true-colour image without image ID or
// colour map, its origins 0x1234 and 0x5678.
struct TgaFields {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 2;
    uint16_t firstIndex = 0;
    uint16_t mapLength = 0;
    uint8_t entrySize = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    uint16_t xOrigin = 0x1234;
    uint16_t yOrigin = 0x5678;
};
// The 18 header bytes.
Bytes TgaHeaderBytes(const TgaFields& h);
// The parts one after another.
Bytes Join(std::initializer_list<Bytes> parts);

}  // namespace earth::kit
