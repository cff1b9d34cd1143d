/*
 * Test helpers that build file contents byte by byte, park them in temporary files and watch what
 * a dying process prints and leaves open. The Put functions, TgaHeaderBytes and Join assemble
 * bytes in memory, and TempFile moves them to and from disk. For death tests,
 * CaptureOutputAndOpenFiles has to run inside the dying statement before the code under test,
 * because its baseline count and exit handler produce the line that ClosedAfter expects and
 * Exactly compares.
 */
#include "TestFiles.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

void PrintTo(const CColor& color, std::ostream* os) {
    *os << "0x" << std::hex << std::setw(8) << std::setfill('0') << color.Word() << std::dec;
}

TempFile::TempFile(const std::string& name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string testName = test ? std::string(test->test_suite_name()) + "." + test->name() : "none";
    // Parameterized tests have slashes in their suite and test names, which would otherwise be
    // taken as directories in the path.
    for (char& c : testName)
        if (c == '/') c = '_';
    path = ::testing::TempDir() + "earth_" + testName + "_" + std::to_string(getpid()) + "_" + name;
    // A leftover of the same name goes first, so Exists() stays false until something writes the
    // file.
    std::remove(path.c_str());
}

TempFile::~TempFile() { std::remove(path.c_str()); }

void TempFile::Write(const Bytes& bytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers it too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes TempFile::Read() const {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators take raw bytes, so values that equal whitespace are kept.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFile::Exists() const { return access(path.c_str(), F_OK) == 0; }

void Put8(Bytes& bytes, uint8_t value) { bytes.push_back(value); }

void Put16(Bytes& bytes, uint16_t value) {
    bytes.push_back(uint8_t(value & 0xFF));
    bytes.push_back(uint8_t(value >> 8));
}

void PutColor(Bytes& bytes, CColor color) { bytes.insert(bytes.end(), {color.b, color.g, color.r, color.a}); }

namespace {

int openFilesAtStart = 0;

// The count includes the entries "." and ".." and the descriptor that opendir itself holds. They
// are present in both counts, so they cancel in the difference.
int CountOpenFiles() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (readdir(dir)) ++count;
    closedir(dir);
    return count;
}

// Runs inside exit(), before the standard streams are flushed, so the line
// lands after whatever the failure printed.
void ReportOpenFiles() { std::printf("files left open: %d\n", CountOpenFiles() - openFilesAtStart); }

}  // namespace

void CaptureOutputAndOpenFiles() {
    dup2(2, 1);
    openFilesAtStart = CountOpenFiles();
    std::atexit(ReportOpenFiles);
}

::testing::Matcher<const std::string&> Exactly(const std::string& output) {
    // A plain string given to a death test is taken as a regular expression; this matcher compares
    // for equality instead.
    return ::testing::Matcher<const std::string&>(output);
}

std::string ClosedAfter(const std::string& lines) { return lines + "files left open: 0\n"; }

// GCC names a sanitizer with a macro, clang with a feature.
#ifdef __has_feature
#define SANITIZER_FEATURE(name) __has_feature(name)
#else
#define SANITIZER_FEATURE(name) 0
#endif

bool AddressSanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || SANITIZER_FEATURE(address_sanitizer)
    return true;
#else
    return false;
#endif
}

bool ThreadSanitizerBuild() {
#if defined(__SANITIZE_THREAD__) || SANITIZER_FEATURE(thread_sanitizer)
    return true;
#else
    return false;
#endif
}

void LimitAddressSpace(uint64_t extraBytes) {
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t usedKiB = 0;
    // The number follows the 7 characters of "VmSize:"; stoull skips the blanks before it and
    // stops at the unit. With 5000 kB in use and 1048576 extra bytes the limit becomes 5000 * 1024
    // + 1048576 = 6168576.
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) usedKiB = std::stoull(line.substr(7));
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = usedKiB * 1024 + extraBytes;
    setrlimit(RLIMIT_AS, &limit);
}

Bytes TgaHeaderBytes(const TgaFields& h) {
    Bytes bytes;
    Put8(bytes, h.idLength);
    Put8(bytes, h.colorMapType);
    Put8(bytes, h.imageType);
    Put16(bytes, h.firstIndex);
    Put16(bytes, h.mapLength);
    Put8(bytes, h.entrySize);
    Put16(bytes, 0x1234);  // x origin, unused
    Put16(bytes, 0x5678);  // y origin, unused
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
