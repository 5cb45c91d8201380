// Reads arbitrary bytes as a key blob of kind 3 (public or private by the
// first byte's low bit) and as a certificate record of a signature check:
// the blob's tag and lengths are checked before any key is built, and a
// record is a public blob or an X.509 certificate, or refused.
#include "drux/security/XPLSignature.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 16))
        return 0;
    const bool privateKey = (data[0] & 1) != 0;
    uint8_t* encoded = nullptr;
    int32_t length = 0;
    CXPLBinarySignData::DecodeKeyBlob(3, privateKey, data + 1, static_cast<int64_t>(size - 1), &encoded, &length);
    std::free(encoded);
    std::vector<uint8_t> key;
    XPLKeyInfo info;
    XPLKeyInfoFromCertificate(data + 1, static_cast<int64_t>(size - 1), key, &info);
    return 0;
}
