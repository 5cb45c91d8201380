// Mesh shading streams for the tests: fields packed most significant bit
// first, as the mesh kinds read them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace meshtest {

// Bytes of the values, each written in the bits given, most significant
// first, the last byte padded with zero bits.
inline std::string Pack(const std::vector<std::pair<uint32_t, int32_t>>& fields)
{
    std::string bytes;
    uint32_t bit = 0;
    for (const auto& [value, bits] : fields) {
        for (int32_t k = bits - 1; k >= 0; --k, ++bit) {
            if (bit % 8 == 0)
                bytes.push_back('\0');
            if ((value >> k) & 1u)
                bytes.back() = char(uint8_t(bytes.back()) | (0x80u >> (bit % 8)));
        }
    }
    return bytes;
}

// Bytes of values of 8 bits each.
inline std::string Pack8(const std::vector<std::vector<uint32_t>>& groups)
{
    std::vector<std::pair<uint32_t, int32_t>> fields;
    for (const auto& group : groups)
        for (uint32_t value : group)
            fields.emplace_back(value, 8);
    return Pack(fields);
}

}  // namespace meshtest
