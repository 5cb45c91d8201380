// Byte patterns for the stream tests: data without short repeats, so that a
// misplaced block or a dropped byte changes what is read back or digested.
// Each suite picks its own constants; the bytes are part of some expected
// digests, so a pattern never changes once a test relies on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// n bytes, byte i being i * step + (i >> shift) + offset (mod 256).
inline std::vector<uint8_t> SteppedBytes(size_t n, unsigned step, unsigned shift, unsigned offset)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * step + (i >> shift) + offset);
    return v;
}

// n bytes from a 32-bit xorshift generator started from seed: noise that
// does not compress.
inline std::vector<uint8_t> XorshiftBytes(size_t n, unsigned seed)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 2463534242u ^ seed;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = uint8_t(x);
    }
    return v;
}

}  // namespace testsupport
