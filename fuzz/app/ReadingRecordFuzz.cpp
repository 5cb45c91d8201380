// Feeds arbitrary bytes to the reading record's reader: it reads a record or
// refuses it, never more than its limits, and a record it reads writes back
// as JSON that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared/ReadingRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto record = app::ReadingRecord::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!record) {
        if (error.empty()) abort();
        return 0;
    }
    if (record->BookmarkCount() > app::ReadingRecord::kMostBookmarks) abort();
    auto again = app::ReadingRecord::FromJson(record->ToJson());
    // The parser takes only UTF-8 texts, so what it read writes back as it
    // was.
    if (!again) abort();
    if (!(*again == *record)) abort();
    return 0;
}
