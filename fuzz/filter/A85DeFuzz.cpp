// Feeds arbitrary text to the base-85 decoder with destinations of varying
// sizes (each exactly as large as its room, so a write beyond it is caught),
// and checks that the encoder's output of the same bytes decodes back.
#include "filter/Header/A85.h"
#include "FilterFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> DecodeAll(const uint8_t* data, size_t size, uint32_t seed, int* last)
{
    FuzzSource source{data, size, 0, 1 + seed % 97};
    C85De decoder;
    decoder.Init(&source, FuzzSource::Read);
    decoder.SetParams(nullptr);
    std::vector<uint8_t> out;
    *last = PullAll(decoder, [seed](int calls) { return 1 + (seed + uint32_t(calls) * 7) % 13; }, &out, SIZE_MAX,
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
    DecodeAll(data + 1, size - 1, seed, &last);

    // Round trip of the same bytes taken as plain data.
    std::vector<uint8_t> text;
    C85En encoder;
    encoder.Init(&text, AppendToVector);
    encoder.SetParams(nullptr);
    size_t pos = 1;
    for (size_t piece = 1 + seed % 5; pos < size; piece = piece * 2 + 1) {
        const size_t take = piece < size - pos ? piece : size - pos;
        encoder.Encode(data + pos, int32_t(take));
        pos += take;
    }
    encoder.Encode_EOD();
    const std::vector<uint8_t> back = DecodeAll(text.data(), text.size(), seed, &last);
    if (last != 0 || back.size() != size - 1 ||
        (size > 1 && std::memcmp(back.data(), data + 1, size - 1) != 0))
        __builtin_trap();
    return 0;
}
