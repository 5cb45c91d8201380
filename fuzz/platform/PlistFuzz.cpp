// Feeds arbitrary bytes to the property-list reader; whatever it accepts
// must write back and read again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = plat::plist::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    auto again = plat::plist::read(plat::plist::write(*value));
    if (!again || !(*again == *value)) abort();
    return 0;
}
