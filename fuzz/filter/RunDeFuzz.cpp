// Feeds arbitrary bytes to the run-length decoder with destinations of
// varying sizes, and checks that the encoder's output decodes back and that
// the decoder stops reading at the end mark.
#include "filter/Header/Run.h"
#include "FilterFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> DecodeAll(FuzzSource& source, uint32_t seed, int* last)
{
    CRunFilter filter;
    CDecoder& decoder = filter;
    decoder.Init(&source, FuzzSource::Read);
    std::vector<uint8_t> out;
    if (decoder.SetParams(nullptr) != 0) {
        *last = -2;
        return out;
    }
    *last = PullAll(decoder, [seed](int calls) { return 1 + (seed + uint32_t(calls) * 29) % 300; }, &out, SIZE_MAX,
                    1000000);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t seed = data[0];
    FuzzSource source{data + 1, size - 1, 0};
    int last = 0;
    DecodeAll(source, seed, &last);

    std::vector<uint8_t> encoded;
    CRunFilter filter;
    CEncoder& encoder = filter;
    encoder.Init(&encoded, AppendToVector);
    const int32_t block = int32_t(seed % 4 == 0 ? 0 : seed);
    encoder.SetParams(&block);
    EncodeInPieces(encoder, data + 1, size - 1, 1 + seed % 61);
    encoder.Encode_EOD();
    // A trailing byte behind the end mark must stay unread.
    encoded.push_back(0x42);
    FuzzSource again{encoded.data(), encoded.size(), 0};
    const std::vector<uint8_t> back = DecodeAll(again, seed, &last);
    if (size > 1 && (last != 0 || again.pos != encoded.size() - 1 || back.size() != size - 1 ||
                     std::memcmp(back.data(), data + 1, size - 1) != 0))
        __builtin_trap();
    return 0;
}
