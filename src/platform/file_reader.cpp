/*
 * Reads forward through a stdio stream, and checks a skip against the size from fstat first,
 * because fseeko by itself accepts a position past the end.
 */
#include "platform/file_reader.h"

#include <sys/stat.h>

namespace platform {

std::size_t FileReader::read(void* destination, std::size_t count) { return std::fread(destination, 1, count, file_); }

bool FileReader::skip(std::uint64_t count) {
    struct stat st {};
    off_t pos = ftello(file_);
    if (pos < 0 || fstat(fileno(file_), &st) != 0) return false;
    std::uint64_t left = static_cast<std::uint64_t>(st.st_size) > static_cast<std::uint64_t>(pos)
                             ? static_cast<std::uint64_t>(st.st_size) - static_cast<std::uint64_t>(pos)
                             : 0;
    // With 10 bytes left, skipping 10 succeeds; skipping 12 stops at the end and fails.
    if (count > left) {
        fseeko(file_, 0, SEEK_END);
        return false;
    }
    return fseeko(file_, static_cast<off_t>(count), SEEK_CUR) == 0;
}

}  // namespace platform
