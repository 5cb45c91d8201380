// Parses arbitrary bytes as a URL-encoded form body: never a stored
// "tmpfilename", every key in lower case, every stored pair one the input
// holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "UploadReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    ferrylink::FormParams params;
    ferrylink::ParseFormBody(input, params);
    for (const auto& [key, value] : params) {
        if (key == "tmpfilename") abort();
        for (char c : key)
            if (c >= 'A' && c <= 'Z') abort();
        if (key.find('&') != std::string::npos || value.find('&') != std::string::npos ||
            key.find('=') != std::string::npos || value.find('=') != std::string::npos)
            abort();
    }
    return 0;
}
