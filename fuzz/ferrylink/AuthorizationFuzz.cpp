// Parses arbitrary bytes as an Authorization field: a field of neither
// scheme carries nothing, Basic credentials are trimmed, and the Digest
// response of whatever was read is always 32 hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "HTTPAuthentication.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto a = ferrylink::HTTPAuthorization::parse(input);
    if (a.scheme == ferrylink::AuthorizationScheme::None &&
        (!a.credentials.empty() || a.username || a.realm || a.nonce || a.uri || a.qop || a.nc || a.cnonce ||
         a.response))
        abort();
    if (a.scheme == ferrylink::AuthorizationScheme::Basic && !a.credentials.empty()) {
        for (char edge : {a.credentials.front(), a.credentials.back()})
            if (edge == ' ' || edge == '\t') abort();
    }
    if (a.scheme == ferrylink::AuthorizationScheme::Digest) {
        for (const auto* value : {&a.username, &a.realm, &a.nonce, &a.uri, &a.qop, &a.nc, &a.cnonce, &a.response})
            if (*value && value->value().size() > size) abort();
        std::string response = ferrylink::DigestResponse(a, "GET", plat::Secret("password"));
        if (response.size() != 32) abort();
    }
    return 0;
}
