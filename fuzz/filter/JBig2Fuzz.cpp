// Feeds arbitrary bytes to the JBIG2Decode decoder. The first two bytes
// (little-endian) give the length of the global segments that follow them;
// 0 means no globals. The rest is the embedded stream.
#include "foundation/Filter/Header/JBig2.h"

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
    if (size < 2) return 0;
    size_t globalsLength = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    std::vector<uint8_t> record;
    if (globalsLength > 0) {
        record.resize(sizeof(JBig2GlobalsParam) + globalsLength);
        uint32_t length = static_cast<uint32_t>(globalsLength);
        std::memcpy(record.data(), &length, sizeof length);
        std::memcpy(record.data() + sizeof length, data + 2, globalsLength);
    }
    Source source{data + 2 + globalsLength, size - 2 - globalsLength, 0};

    JBig2De filter;
    if (filter.Init(&source, Source::Read) != 1) return 0;
    if (filter.SetParams(record.empty() ? nullptr : record.data()) < 0) return 0;
    static std::vector<uint8_t> buffer(65536);
    for (;;) {
        uint32_t length = static_cast<uint32_t>(buffer.size());
        int result = filter.Decode(buffer.data(), &length);
        if (result <= 0) break;
    }
    return 0;
}
