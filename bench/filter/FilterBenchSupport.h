// What the filter benchmarks share: a source over bytes in memory for a
// decoder's read callback, and the loop that reads a decoder's output the
// way a reader does, in chunks of a fixed size.
#pragma once

#include "filter/Header/Filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace filterbench {

// The size of the destination a reader hands to Decode.
constexpr uint32_t kChunk = 65536;

struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    explicit Source(const std::vector<uint8_t>& bytes) : data(bytes.data()), size(bytes.size()) {}

    static int32_t Read(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count)
    {
        auto* s = static_cast<Source*>(opaque);
        const size_t n = std::min(size_t(capacity), s->size - s->pos);
        std::memcpy(buffer, s->data + s->pos, n);
        s->pos += n;
        *count = uint32_t(n);
        return s->pos < s->size ? 1 : 0;
    }
};

// Calls Decode with `chunk` bytes of room until it reports the end or a
// failure; the total delivered, and with `keep` every byte appended to it.
inline size_t Drain(CDecoder& decoder, std::vector<uint8_t>& chunk, std::vector<uint8_t>* keep = nullptr)
{
    size_t total = 0;
    for (;;) {
        uint32_t length = uint32_t(chunk.size());
        const int rc = decoder.Decode(chunk.data(), &length);
        total += length;
        if (keep != nullptr)
            keep->insert(keep->end(), chunk.begin(), chunk.begin() + length);
        if (rc <= 0)
            return total;
    }
}

// Decodes `data` through a fresh Filter set up with `params`, read by Drain.
template <class Filter>
size_t DecodeWhole(const std::vector<uint8_t>& data, const void* params, std::vector<uint8_t>& chunk,
                   std::vector<uint8_t>* keep = nullptr)
{
    Source source(data);
    Filter filter;
    CDecoder& decoder = filter;
    decoder.Init(&source, Source::Read);
    decoder.SetParams(params);
    return Drain(decoder, chunk, keep);
}

}  // namespace filterbench
