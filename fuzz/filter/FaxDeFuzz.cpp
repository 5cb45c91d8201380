// Feeds arbitrary bytes to the CCITT fax decoder, under parameters taken
// from the first bytes, and pulls its output in pieces of varying size. With
// the top bit of the first byte set, the rest is instead taken as a bitmap,
// encoded and decoded again, and the round trip must give it back.
#include "filter/Header/Fax.h"
#include "FilterFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Decodes everything, at most about `limit` bytes; false on a failure result.
bool DecodeAll(const FaxParams& params, const uint8_t* data, size_t size, uint32_t chunk, uint32_t piece,
               size_t limit, std::vector<uint8_t>* out)
{
    CFaxFilter filter;
    CDecoder* dec = &filter;
    FuzzSource src{data, size, 0, chunk};
    if (dec->Init(&src, FuzzSource::Read) != 1)
        return false;
    const int row = dec->SetParams(&params);
    if (row <= 0)
        return false;
    if (PullAll(*dec, [piece](int) { return piece; }, out, limit) < 0)
        return false;
    // Rows are handed out whole.
    if (out->size() < limit && out->size() % uint32_t(row) != 0)
        __builtin_trap();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const uint8_t flags = data[0];
    FaxParams params{};
    static const int32_t kKs[] = {0, -1, 1, 4};
    params.k = kKs[flags & 3];
    params.endOfLine = (flags >> 2) & 1;
    params.encodedByteAlign = (flags >> 3) & 1;
    params.endOfBlock = (flags >> 4) & 1;
    params.blackIs1 = (flags >> 5) & 1;
    const bool wide = (flags >> 6) & 1;
    params.columns = int32_t(data[1] | (data[2] << 8)) % (wide ? 40000 : 300);
    const uint32_t chunk = 1 + data[3] * 61u;
    const uint32_t piece = 1 + data[4] * 13u;
    data += 5;
    size -= 5;

    if ((flags & 0x80) == 0) {
        std::vector<uint8_t> out;
        DecodeAll(params, data, size, chunk, piece, size_t(4) << 20, &out);
        return 0;
    }

    // Round trip of whole rows, with padding bits as the decoder gives them.
    if (params.columns < 1)
        return 0;
    const uint32_t rowBytes = (uint32_t(params.columns) + 7) / 8;
    const size_t whole = size - size % rowBytes;
    std::vector<uint8_t> image(data, data + whole);
    const uint32_t spare = rowBytes * 8 - uint32_t(params.columns);
    if (spare > 0) {
        const uint8_t mask = uint8_t((1u << spare) - 1);
        for (size_t at = rowBytes - 1; at < image.size(); at += rowBytes)
            image[at] = params.blackIs1 ? uint8_t(image[at] | mask) : uint8_t(image[at] & ~mask);
    }
    CFaxFilter filter;
    CEncoder* enc = &filter;
    std::vector<uint8_t> encoded;
    if (enc->Init(&encoded, AppendToVector) != 1 || enc->SetParams(&params) != int(rowBytes))
        __builtin_trap();
    if (!EncodeInPieces(*enc, image.data(), image.size(), piece) || enc->Encode_EOD() != 1)
        __builtin_trap();
    std::vector<uint8_t> decoded;
    if (!DecodeAll(params, encoded.data(), encoded.size(), chunk, piece, SIZE_MAX, &decoded))
        __builtin_trap();
    if (decoded != image)
        __builtin_trap();
    return 0;
}
