// Whole files read into memory in blocks. Fonts, books and pictures of a few
// megabytes are read by many tests; reading them a character at a time
// through stream iterators took seconds in the sanitizer builds.
#pragma once

#include <cstddef>
#include <fstream>
#include <istream>
#include <string>

namespace testsupport {

// The rest of the stream's bytes (none when it is not open).
template <typename Buffer>
Buffer ReadWholeStream(std::istream& in)
{
    Buffer bytes;
    constexpr size_t kBlock = 1 << 16;
    while (in) {
        const size_t had = bytes.size();
        bytes.resize(had + kBlock);
        in.read(reinterpret_cast<char*>(bytes.data()) + had, static_cast<std::streamsize>(kBlock));
        bytes.resize(had + static_cast<size_t>(in.gcount()));
    }
    return bytes;
}

// The file's bytes; empty when it cannot be opened.
template <typename Buffer = std::string>
Buffer ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ReadWholeStream<Buffer>(in);
}

}  // namespace testsupport
