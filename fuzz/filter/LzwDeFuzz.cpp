// Feeds arbitrary bytes to the LZW decoder, under parameters taken from the
// first bytes, and pulls its output in pieces of varying size. With the top
// bit of the first byte set, the rest is instead encoded and decoded again,
// and the round trip must give it back.
#include "filter/Header/Lzw.h"
#include "FilterFuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Decodes everything, at most `limit` bytes; false on a failure result.
bool DecodeAll(const LzwParams& params, const uint8_t* data, size_t size, uint32_t chunk, uint32_t piece,
               size_t limit, std::vector<uint8_t>* out)
{
    CLzwFilter filter;
    CDecoder* dec = &filter;
    FuzzSource src{data, size, 0, chunk};
    if (dec->Init(&src, FuzzSource::Read) != 1 || dec->SetParams(&params) < 0)
        return false;
    return PullAll(*dec, [piece](int) { return piece; }, out, limit) >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const uint8_t flags = data[0];
    LzwParams params{};
    params.predictor = (flags & 0x02) ? 2 : 1;
    params.earlyChange = flags & 0x01;
    params.unitSize = (flags & 0x04) ? 1 + data[1] % 11 : 8;
    params.columns = 1 + data[2] % 64;
    params.colors = 1 + data[3] % 4;
    static const int32_t kDepths[] = {1, 2, 4, 8, 16};
    params.bitsPerComponent = kDepths[data[4] % 5];
    params.translate = 0;
    const uint32_t chunk = 1 + data[5] * 61u;
    const uint32_t piece = 1 + data[1] * 13u;
    data += 6;
    size -= 6;

    if ((flags & 0x80) == 0) {
        std::vector<uint8_t> out;
        DecodeAll(params, data, size, chunk, piece, size_t(4) << 20, &out);
        return 0;
    }

    // Round trip: whole symbols (and whole rows with the predictor) only.
    // 8 * n bits hold whole symbols when n is a multiple of s / gcd(s, 8).
    size_t whole = size;
    const uint32_t s = uint32_t(params.unitSize);
    const uint32_t step = s / std::gcd(s, 8u);
    whole -= whole % step;
    CLzwFilter filter;
    CEncoder* enc = &filter;
    std::vector<uint8_t> encoded;
    if (enc->Init(&encoded, AppendToVector) != 1)
        return 0;
    const int row = enc->SetParams(&params);
    if (row < 0)
        return 0;
    if (row > 0)
        whole -= whole % uint32_t(row);
    if (!EncodeInPieces(*enc, data, whole, piece) || enc->Encode_EOD() != 1)
        __builtin_trap();
    std::vector<uint8_t> decoded;
    if (!DecodeAll(params, encoded.data(), encoded.size(), chunk, piece, SIZE_MAX, &decoded))
        __builtin_trap();
    if (decoded.size() != whole || !std::equal(decoded.begin(), decoded.end(), data))
        __builtin_trap();
    return 0;
}
