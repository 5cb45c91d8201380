// Feeds arbitrary bytes to the run-length decoder with destinations of
// varying sizes, and checks that the encoder's output decodes back and that
// the decoder stops reading at the end mark.
#include "foundation/Filter/Header/Run.h"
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
    int rc = 1;
    for (int calls = 0; rc > 0 && calls < 1000000; ++calls) {
        const uint32_t room = 1 + (seed + uint32_t(calls) * 29) % 300;
        std::vector<uint8_t> buffer(room);
        uint32_t length = room;
        rc = decoder.Decode(buffer.data(), &length);
        if (length > room)
            __builtin_trap();
        out.insert(out.end(), buffer.begin(), buffer.begin() + length);
    }
    *last = rc;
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
    for (size_t pos = 1; pos < size; pos += 1 + seed % 61) {
        const size_t piece = 1 + seed % 61;
        encoder.Encode(data + pos, int32_t(piece < size - pos ? piece : size - pos));
    }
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
