// Helpers of the image fuzz targets: a check that stops the run, and a
// reader that takes values from the input's leading bytes (zeros past its
// end) and hands out the rest as an entry's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imagefuzz {

inline void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Little-endian; the low part is read first (the operands of | are
    // evaluated in no fixed order).
    uint32_t U16()
    {
        const uint32_t low = U8();
        return low | (U8() << 8);
    }
    uint32_t U32()
    {
        const uint32_t low = U16();
        return low | (U16() << 16);
    }
    const uint8_t* Rest() const { return m_data + m_at; }
    size_t RestSize() const { return m_size - m_at; }
    // A table of `length` bytes taken from the input.
    std::unique_ptr<uint8_t[]> Table(size_t length)
    {
        std::unique_ptr<uint8_t[]> table(new uint8_t[length]());
        for (size_t i = 0; i < length; ++i)
            table[i] = static_cast<uint8_t>(U8());
        return table;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace imagefuzz
