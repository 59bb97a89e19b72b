// The bytes of an open file, in order, for the format readers: a skip past the file's
// end is refused without moving past it, which needs the host's file size.
#pragma once

#include <cstdio>

#include "formats/riff.h"

namespace platform {

class FileReader : public formats::ByteReader {
public:
    explicit FileReader(std::FILE* file) : file_(file) {}
    std::size_t read(void* destination, std::size_t count) override;
    bool skip(std::uint64_t count) override;

private:
    std::FILE* file_;
};

}  // namespace platform
