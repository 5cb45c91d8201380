// Feeds arbitrary bytes to the JBIG2Decode decoder. The first two bytes
// (little-endian) give the length of the global segments that follow them;
// 0 means no globals. The rest is the embedded stream.
#include "filter/Header/JBig2.h"
#include "FilterFuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Decoded output beyond this is not asked for, as in the other image
// targets: a tiny stream may announce a whole large page.
constexpr size_t kMaxOutput = size_t{4} << 20;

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
    FuzzSource source{data + 2 + globalsLength, size - 2 - globalsLength, 0};

    JBig2De filter;
    if (filter.Init(&source, FuzzSource::Read) != 1) return 0;
    if (filter.SetParams(record.empty() ? nullptr : record.data()) < 0) return 0;
    static std::vector<uint8_t> buffer(65536);
    for (size_t total = 0; total < kMaxOutput;) {
        uint32_t length = static_cast<uint32_t>(buffer.size());
        int result = filter.Decode(buffer.data(), &length);
        if (result <= 0) break;
        total += length;
    }
    return 0;
}
