// Feeds arbitrary bytes to the JPXDecode decoder as its whole source and
// takes the samples it delivers, up to a bound: an image of the largest
// accepted size is decoded whole by Init, and pulling all of its samples
// through an unoptimised build would only slow the search down.
#include "foundation/Filter/Header/Jpx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;

    static int32_t Read(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count) {
        Source* s = static_cast<Source*>(opaque);
        size_t n = std::min<size_t>(capacity, s->size - s->pos);
        if (n) std::memcpy(buffer, s->data + s->pos, n);
        s->pos += n;
        *count = static_cast<uint32_t>(n);
        return s->pos < s->size ? 1 : 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Source source{data, size, 0};
    CJpxDe filter;
    filter.Init(&source, Source::Read);
    filter.SetParams(nullptr);
    static std::vector<uint8_t> buffer(65536);
    const uint32_t capacities[] = {65536, 5, 4099};
    for (size_t i = 0, total = 0; total < (size_t{8} << 20); ++i) {
        uint32_t length = capacities[i % 3];
        int result = filter.Decode(buffer.data(), &length);
        if (result <= 0) break;
        total += length;
    }
    filter.PeekSourceByte();
    filter.GetSourceByte();
    return 0;
}
