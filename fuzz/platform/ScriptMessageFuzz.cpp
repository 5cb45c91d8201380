// Feeds arbitrary text as a script-message body: the conversion into a value
// must accept or refuse it cleanly, and what it accepts must write back as
// JSON that reads again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/Web.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = plat::web::fromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    std::string json = plat::web::toJson(*value);
    auto again = plat::web::fromJson(json);
    if (!again) abort();
    // Doubles may print differently but must read back equal.
    if (!(*again == *value)) abort();
    plat::web::scriptCall("page.answer", {*value});
    return 0;
}
