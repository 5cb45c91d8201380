// Feeds an arbitrary Content-Disposition value to the file-name reader: it
// finds a non-empty name or none, and never reads past the value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view value(reinterpret_cast<const char*>(data), size);
    auto name = plat::net::contentDispositionFileName(value);
    if (name && name->empty()) abort();
    return 0;
}
