// The callbacks the filter fuzz targets hand to the filters: a source over
// the fuzzer's bytes and a sink that collects encoder output.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Hands out at most `chunk` bytes per read.
struct FuzzSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    size_t chunk = SIZE_MAX;

    static int32_t Read(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count)
    {
        auto* s = static_cast<FuzzSource*>(opaque);
        const size_t n = std::min({size_t(capacity), s->chunk, s->size - s->pos});
        if (n > 0)
            std::memcpy(buffer, s->data + s->pos, n);
        s->pos += n;
        *count = uint32_t(n);
        return s->pos < s->size ? 1 : 0;
    }
};

// Appends everything written to the std::vector<uint8_t> it is given.
inline int32_t AppendToVector(void* opaque, const uint8_t* data, uint32_t size, uint32_t* written)
{
    auto* out = static_cast<std::vector<uint8_t>*>(opaque);
    out->insert(out->end(), data, data + size);
    *written = size;
    return 1;
}
