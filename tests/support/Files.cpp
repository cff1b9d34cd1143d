/*
 * Gives tests scratch files and folders on disk, and builds byte sequences for them to write.
 * Scratch paths start from one temporary directory, and the hooks can replace the parts of a
 * file's name or keep a folder after its test. The scratch objects own their paths: the destructor
 * deletes what is there. The byte helpers append to a buffer the caller holds, low byte first, so
 * a header and its pixels can be built separately, joined and written in one go.
 */
#include "tests/support/Files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

using namespace earth;

namespace earth::kit {

std::string TempDirectory() {
    const char* base = std::getenv("TMPDIR");
    if (base && *base) return base;
#ifdef _WIN32
    // Callers add their own "/", so trailing ones are dropped here; a path that is just "/" stays.
    std::string system = std::filesystem::temp_directory_path().generic_string();
    while (system.size() > 1 && system.back() == '/') system.pop_back();
    return system;
#else
    return "/tmp";
#endif
}

TempHooks& Hooks() {
    static TempHooks hooks;
    return hooks;
}

// With tag "a/b", process 42, name "x.tga" and /tmp as base, the path is /tmp/earth_a_b_42_x.tga.
// A slash left in the tag would point into a folder that may not exist. The file is not created,
// only a leftover removed. Two objects with equal tag, run and name share one path, and the first
// destroyed deletes it for both.
TempFile::TempFile(const std::string& name) {
    std::string tag = Hooks().tag ? Hooks().tag() : "run";
    for (char& c : tag)
        if (c == '/') c = '_';
    std::string run = Hooks().run ? Hooks().run() : std::to_string(getpid());
    path = TempDirectory() + "/earth_" + tag + "_" + run + "_" + name;
    std::remove(path.c_str());
}

TempFile::~TempFile() { std::remove(path.c_str()); }

void TempFile::Write(const Bytes& bytes) const { WriteFile(path, bytes); }

Bytes TempFile::Read() const { return ReadBytes(path); }

bool TempFile::Exists() const { return access(path.c_str(), F_OK) == 0; }

std::string MakeTempDir(const std::string& prefix) {
#ifdef _WIN32
    // No mkdtemp: the first free name of this process's, made by this call.
    static int made = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string path = TempDirectory() + "/" + prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(made++);
        std::error_code error;
        // False means the name is taken or creation failed; either way the next number is tried.
        if (std::filesystem::create_directory(path, error)) return path;
    }
    throw std::runtime_error("cannot make a folder under " + TempDirectory());
#else
    std::string pattern = TempDirectory() + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the new folder's path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern;
#endif
}

TempDir::TempDir() : path(MakeTempDir("earth-test")) {}

TempDir::~TempDir() {
    if (Hooks().keep && Hooks().keep()) {
        std::fprintf(stderr, "kept %s for a look\n", path.c_str());
        return;
    }
    std::error_code ignored;
    // The error_code overload reports failures without throwing, which a destructor must not do.
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the check below also catches a late write error, as well as a
    // failed open.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unlike ReadBytes, a file that cannot be opened gives an empty string, not an exception.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// A missing path gives an empty list, and one that does not open as a directory gives itself.
// Subfolders are not entered.
std::vector<std::string> FilesAt(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0) return {};
    DIR* dir = opendir(path.c_str());
    if (!dir) return {path};
    std::vector<std::string> files;
    while (dirent* entry = readdir(dir)) {
        std::string file = path + "/" + entry->d_name;
        struct stat info;
        if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(file);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void Put8(Bytes& bytes, uint8_t value) { bytes.push_back(value); }

void Put16(Bytes& bytes, uint16_t value) {
    bytes.push_back(uint8_t(value & 0xFF));
    bytes.push_back(uint8_t(value >> 8));
}

// n is at most 4, as a shift by 32 bits would be undefined. For 0x010203 and n = 3 it appends 03
// 02 01.
void PutLittle(Bytes& bytes, uint32_t value, int n) {
    for (int k = 0; k < n; ++k) bytes.push_back(uint8_t(value >> (8 * k)));
}

void PutColor(Bytes& bytes, CColor color) { bytes.insert(bytes.end(), {color.b, color.g, color.r, color.a}); }

// Writing field by field keeps struct padding out: always 18 bytes.
Bytes TgaHeaderBytes(const TgaFields& h) {
    Bytes bytes;
    Put8(bytes, h.idLength);
    Put8(bytes, h.colorMapType);
    Put8(bytes, h.imageType);
    Put16(bytes, h.firstIndex);
    Put16(bytes, h.mapLength);
    Put8(bytes, h.entrySize);
    Put16(bytes, h.xOrigin);
    Put16(bytes, h.yOrigin);
    Put16(bytes, h.width);
    Put16(bytes, h.height);
    Put8(bytes, h.depth);
    Put8(bytes, h.descriptor);
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace earth::kit
