// Feeds arbitrary bytes to the DCTDecode decoder. The first byte picks the
// type code's read size (4,096 bytes or single bytes) and how many bytes the
// source hands out per read; the rest is the stream. Decodes with changing
// capacities so that whole-row and part-row deliveries mix.
#include "filter/Header/Dct.h"
#include "FilterFuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Decoded output beyond this is not asked for: a tiny stream may announce a
// huge image, and the decoder's own bounds are what is under test.
constexpr size_t kMaxOutput = size_t{4} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    FuzzSource source{data + 1, size - 1, 0, (mode & 2) ? 7u + (mode >> 2) : 4096u};
    CDctFilter filter((mode & 1) ? 1 : CDctFilter::kSourceBufferSize);
    if (filter.Init(&source, FuzzSource::Read) != 1) return 0;
    if (filter.SetParams(nullptr) < 0) return 0;

    static std::vector<uint8_t> buffer(65536);
    const uint32_t capacities[] = {65536, 37, 1, 4096, 300};
    size_t total = 0;
    for (size_t i = 0; total < kMaxOutput; ++i) {
        uint32_t length = capacities[i % 5];
        int result = filter.Decode(buffer.data(), &length);
        if (result < 0) break;
        if (length > capacities[i % 5]) __builtin_trap();
        total += length;
        if (result == 0) break;
    }
    return 0;
}
