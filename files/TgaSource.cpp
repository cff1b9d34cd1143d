#include "files/TgaSource.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace earth::detail::tga {

void Source::Skip(long count) {
    if (Failed()) return;
    if (file) Keep({File.TrySeek(file, count, SEEK_CUR)});
    else at += std::min(size_t(count), size_t(end - at));
}

bool Source::Holds(uint64_t bytes) const {
    uint64_t left = 0;
    return Left(left) && left >= bytes;
}

bool Source::Lacks(uint64_t bytes) const {
    uint64_t left = 0;
    return Left(left) && left < bytes;
}

// A file is asked through the file system only, so a stream that cannot
// answer (a pipe) does not tell, without a failure.
bool Source::Left(uint64_t& left) const {
    if (!file) {
        left = uint64_t(end - at);
        return true;
    }
    struct stat status;
    if (fstat(fileno(file->stream), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    long position = std::ftell(file->stream);
    if (position < 0 || status.st_size < position) return false;
    left = uint64_t(status.st_size - position);
    return true;
}

}  // namespace earth::detail::tga
