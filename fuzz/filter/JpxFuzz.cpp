// Feeds arbitrary bytes to the JPXDecode decoder as its whole source and
// takes the samples it delivers, up to a bound: an image of the largest
// accepted size is decoded whole by Init, and pulling all of its samples
// through an unoptimised build would only slow the search down.
#include "filter/Header/Jpx.h"
#include "FilterFuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSource source{data, size, 0};
    CJpxDe filter;
    filter.Init(&source, FuzzSource::Read);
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
