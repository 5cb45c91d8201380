// A short, stable name for some bytes: the 64-bit FNV-1a hash as 16 lower-
// case hex digits. For file names and identifiers, not for security.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace app::shell {

inline std::string HexDigest(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, hash, 16);
    std::string digits(buffer, result.ptr);
    return std::string(16 - digits.size(), '0') + digits;
}

}  // namespace app::shell
