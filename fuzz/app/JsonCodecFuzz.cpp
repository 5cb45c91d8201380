// Feeds arbitrary text to the JSON codec's reader: it reads a record or
// refuses with JsonError, and what it reads writes back as JSON that reads
// to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/JsonCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::JsonCodec codec;
    std::optional<app::DataRecord2> record;
    try {
        record = codec.FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const app::JsonError&) {
        return 0;
    }
    if (!record) return 0;
    auto again = codec.FromJson(codec.ToJson(*record));
    if (!again || !(*again == *record)) abort();
    return 0;
}
