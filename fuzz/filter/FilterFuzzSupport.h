// The callbacks the filter fuzz targets hand to the filters: a source over
// the fuzzer's bytes and a sink that collects encoder output; and the loops
// that drive a decoder and an encoder over them.
#pragma once

#include "filter/Header/Filter.h"

#include <algorithm>
#include <climits>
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

// Calls Decode until it returns 0 or below, `maxCalls` calls were made or
// `maxOutput` bytes were gathered, appending what each call delivers to *out.
// Call i gets a destination of exactly room(i) bytes, so that a write beyond
// it is caught; a call that reports more than that traps. Returns the last
// result (1 when no call was made).
template <class Room>
int PullAll(CDecoder& decoder, Room room, std::vector<uint8_t>* out, size_t maxOutput = SIZE_MAX,
            int maxCalls = INT_MAX)
{
    std::vector<uint8_t> buffer;
    int rc = 1;
    for (int calls = 0; rc > 0 && calls < maxCalls && out->size() < maxOutput; ++calls) {
        const uint32_t size = room(calls);
        if (buffer.size() != size)
            buffer = std::vector<uint8_t>(size);
        uint32_t length = size;
        rc = decoder.Decode(buffer.data(), &length);
        if (length > size)
            __builtin_trap();
        out->insert(out->end(), buffer.begin(), buffer.begin() + length);
    }
    return rc;
}

// Hands data to Encode in pieces of `piece` bytes (the last one shorter);
// false when any call failed.
inline bool EncodeInPieces(CEncoder& encoder, const uint8_t* data, size_t size, size_t piece)
{
    bool ok = true;
    for (size_t pos = 0; pos < size; pos += piece) {
        if (encoder.Encode(data + pos, int32_t(std::min(piece, size - pos))) < 0)
            ok = false;
    }
    return ok;
}
