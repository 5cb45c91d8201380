// Feeds arbitrary text to the JSON codec's readers: each reads a record or
// refuses with JsonError, and what it reads writes back as JSON that reads
// to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/JsonCodec.h"

namespace {

template <class Record, class Read>
void JsonCodecRoundTrip(const app::JsonCodec& codec, std::string_view text, Read read) {
    std::optional<Record> record;
    try {
        record = read(text);
    } catch (const app::JsonError&) {
        return;
    }
    if (!record) return;
    auto again = read(codec.ToJson(*record));
    if (!again || !(*again == *record)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::JsonCodec codec;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonCodecRoundTrip<app::DataRecord2>(codec, text, [&](std::string_view t) { return codec.FromJson(t); });
    JsonCodecRoundTrip<app::WideRecord>(codec, text, [&](std::string_view t) { return codec.WideFromJson(t); });
    return 0;
}
