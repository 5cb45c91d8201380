// Feeds arbitrary bytes to the flate decoder, with a predictor and row
// geometry taken from the first bytes. Every other input is also compressed
// with zlib first, so that the predictors see many well-formed rows; and the
// encoder's output for the same bytes must decode back.
#include "filter/Header/FlateDe.h"
#include "FilterFuzzSupport.h"
#include "filter/Header/FlateEn.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxOutput = size_t(16) << 20;

std::vector<uint8_t> DecodeAll(const uint8_t* data, size_t size, const FlateParams& params, uint32_t seed,
                               int* last)
{
    FuzzSource source{data, size, 0, 1 + (seed * 131) % 70000};
    CFlateDe decoder;
    decoder.Init(&source, FuzzSource::Read);
    std::vector<uint8_t> out;
    *last = decoder.SetParams(&params);
    if (*last != 0)
        return out;
    *last = PullAll(decoder, [seed](int calls) { return 1 + (seed * 17 + uint32_t(calls) * 977) % 5000; }, &out,
                    kMaxOutput);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    static const int32_t kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15};
    static const int32_t kDepths[] = {1, 2, 4, 8, 16, 8, 16, 8};
    FlateParams params;
    params.predictor = kPredictors[data[0] & 7];
    params.level = int32_t(data[0] >> 4) % 11 - 1;
    params.columns = 1 + data[1] % 64;
    params.colors = 1 + (data[2] & 3);
    params.bitsPerComponent = kDepths[(data[2] >> 2) & 7];
    const bool compressFirst = (data[2] & 0x80) != 0;
    const uint32_t seed = data[3];
    const uint8_t* body = data + 4;
    const size_t bodySize = size - 4;

    int last = 0;
    if (compressFirst) {
        uLongf packedSize = compressBound(uLong(bodySize));
        std::vector<uint8_t> packed(packedSize);
        compress2(packed.data(), &packedSize, body, uLong(bodySize), Z_BEST_SPEED);
        DecodeAll(packed.data(), packedSize, params, seed, &last);
    } else {
        DecodeAll(body, bodySize, params, seed, &last);
    }

    // The encoder's output of the same bytes decodes back to them.
    std::vector<uint8_t> stream;
    CFlateEn encoder;
    encoder.Init(&stream, AppendToVector);
    if (encoder.SetParams(&params) != 0) {
        params.level = -1;
        if (params.predictor == 2)
            params.bitsPerComponent = 8;
        if (encoder.SetParams(&params) != 0)
            __builtin_trap();
    }
    EncodeInPieces(encoder, body, bodySize, 1 + seed);
    if (encoder.Encode_EOD() != 0)
        __builtin_trap();
    const std::vector<uint8_t> back = DecodeAll(stream.data(), stream.size(), params, seed, &last);
    if (last != 0 || back.size() != bodySize || (bodySize > 0 && std::memcmp(back.data(), body, bodySize) != 0))
        __builtin_trap();
    return 0;
}
