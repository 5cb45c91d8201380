// Opens arbitrary bytes as the key text of a protected document (the ECK of
// its security part) with an owner's and a user's password key, with the
// document key bound to the stored hashes and without.
#include "drux/security/XSLCKEncryptor.h"
#include "drux/security/XSLSecret.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 512)
        return 0;
    static const uint8_t pad[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                    0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    static const uint8_t passwordKey[16] = {0x42, 0x04, 0xA5, 0x9D, 0xCB, 0x02, 0x6E, 0x59,
                                            0xAC, 0x9F, 0x56, 0xDF, 0xCA, 0xE8, 0xC9, 0x34};
    static const uint8_t rights[] = {'<', 0, 'R', 0, '>', 0};
    static const char hash[] = "EgvMAJRziX6CXqkdAt3tReJmzsrQe602krbA2rgRGNg=";
    for (const int32_t bind : {0, 1}) {
        std::unique_ptr<CXSLCKEncryptor> encryptor(XSLCreateCKEncryptor(L"Standard"));
        if (encryptor == nullptr || encryptor->Init(bind, pad, sizeof pad) != 0)
            return 0;
        for (const int32_t selector : {kXSLCKOwnerSelector, kXSLCKUserSelector}) {
            uint8_t* key = nullptr;
            int32_t length = 0;
            encryptor->OpenContentKey(passwordKey, sizeof passwordKey, selector, hash, 44, hash, 44, rights,
                                      sizeof rights, reinterpret_cast<const char*>(data), static_cast<int32_t>(size),
                                      &key, &length);
            XSLFreeSecret(key, key != nullptr ? static_cast<size_t>(length) + 1 : 0);
        }
    }
    return 0;
}
