// Feeds arbitrary text to the hexadecimal decoder with destinations of
// varying sizes, and checks that the encoder's output decodes back.
#include "filter/Header/Hex.h"
#include "FilterFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The seed sets both the source chunk, 1 to 89 bytes, and the request sizes, so an input replays
// identically. Requests span 1 to 11 bytes: seed 0 with calls 0, 1, 2, 3 asks for 1, 6, 11, 5.
std::vector<uint8_t> DecodeAll(const uint8_t* data, size_t size, uint32_t seed, int* last)
{
    FuzzSource source{data, size, 0, 1 + seed % 89};
    CHexDe decoder;
    decoder.Init(&source, FuzzSource::Read);
    decoder.SetParams(nullptr);
    std::vector<uint8_t> out;
    *last = PullAll(decoder, [seed](int calls) { return 1 + (seed + uint32_t(calls) * 5) % 11; }, &out, SIZE_MAX,
                    1000000);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t seed = data[0];
    int last = 0;
    // Arbitrary text may fail to decode, so this result is ignored; the round trip overwrites
    // last.
    DecodeAll(data + 1, size - 1, seed, &last);

    std::vector<uint8_t> text;
    CHexEn encoder;
    encoder.Init(&text, AppendToVector);
    encoder.SetParams(nullptr);
    EncodeInPieces(encoder, data + 1, size - 1, 1 + seed % 50);
    encoder.Encode_EOD();
    const std::vector<uint8_t> back = DecodeAll(text.data(), text.size(), seed, &last);
    // With size 1 the payload is empty and back.data() may be null, so memcmp is skipped.
    if (last != 0 || back.size() != size - 1 || (size > 1 && std::memcmp(back.data(), data + 1, size - 1) != 0))
        __builtin_trap();
    return 0;
}
