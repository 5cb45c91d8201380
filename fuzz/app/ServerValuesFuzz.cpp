// Feeds arbitrary server answers to the reader of the first server's values:
// it answers none or a record whose first value is not 0, never for an
// answer that holds the marker, and reading never fails.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/LibraryService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string answer(reinterpret_cast<const char*>(data), size);
    auto record = app::LibraryService::ReadServerValues(answer);
    if (!record) return 0;
    for (char& c : answer) {
        if (c == '"') c = ' ';
    }
    if (record->Number1 == 0 || !std::isfinite(record->Decimal1)) abort();
    if (answer.find(app::LibraryService::ResultMarker) != std::string::npos) abort();
    return 0;
}
