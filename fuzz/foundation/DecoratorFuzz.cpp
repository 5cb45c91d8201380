// Reads arbitrary bytes through the deflate stream, the encrypted stream and
// the two stacked, with reads of varying sizes and seeks.
#include "foundation/EosADMStream.h"
#include "foundation/EosMemoryStream.h"
#include "foundation/EosZipStream.h"

#include <cstdint>
#include <vector>

namespace {
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t select = data[0];
    const uint8_t seekSeed = data[1];
    std::vector<uint8_t> bytes(data + 2, data + size);
    // With size 2 the payload is empty; this byte keeps data() non-null, and the length passed
    // below excludes it.
    bytes.push_back(0);
    IEosStream* inner = new CEosMemoryStream(bytes.data(), static_cast<int64_t>(bytes.size()),
                                             static_cast<int64_t>(size - 2));
    IEosStream* stream;
    // Value 2 selects decryption, and 8 then stacks inflation on top; without 2, inflation runs
    // alone and 4 and 8 are ignored. A first byte of 10 stacks both.
    if (select & 2) {
        stream = new CEosADMStream(inner, kKey, 16, L"AES-128-CTR", select & 4);
        if (select & 8) stream = new CEosZipStream(stream, select & 1);
    } else {
        stream = new CEosZipStream(inner, select & 1);
    }
    if (stream->Open(kEosModeRead) == kEosOK) {
        std::vector<uint8_t> out(4099);
        int64_t total = 0;
        int64_t got = 0;
        for (int i = 0; i < 100000; ++i) {
            // Requests run 1, 978, 1955, 2932, 3909, 787 and never exceed the 4099 bytes of out.
            if (stream->Read(out.data(), 1 + (i * 977) % 4099, &got) != kEosOK || got <= 0) break;
            total += got;
            if (total > (int64_t{64} << 20)) break;
        }
        int32_t value;
        stream->PeekByte(&value);
        // The first target reaches up to 255000, the second lies at or before it.
        stream->Seek(seekSeed * 1000, kEosSeekStart);
        stream->ReadByte(&value);
        stream->Seek(seekSeed, kEosSeekStart);
        stream->ReadByte(&value);
        stream->GetLength();
        stream->Rewind();
        stream->Read(out.data(), 100, &got);
    }
    // Deleting just the outermost stream relies on each wrapper owning the one it was given.
    delete stream;
    return 0;
}
