// Feeds arbitrary bytes to the parsers of the crypto services: Base64 text,
// signature text, key blobs, signature verification and triple-DES decryption.
#include "crypto/XSLCrypto.h"
#include "crypto/XSLCryptoKeys.h"

#include <cstdint>
#include <cstdlib>
#include <openssl/ec.h>
#include <openssl/evp.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cap also keeps the later cast of size to int exact.
    if (size > 4096) return 0;
    const int n = static_cast<int>(size);
    const char* text = reinterpret_cast<const char*>(data);

    unsigned char* out = nullptr;
    int length = 0;
    CryptoBase64Decode(text, n, &out, &length);
    std::free(out);
    // Cleared because CryptoDecrypt gets the same pointer below: if it fails without setting it,
    // the last free sees null, not a block already freed.
    out = nullptr;

    ECDSA_SIG* signature = ECDSA_SIG_new();
    ECDSATextToSig(signature, text, n);
    ECDSA_SIG_free(signature);

    EVP_PKEY* key = nullptr;
    CryptoDecodeRSAKeyBlob(data, &key, n);
    EVP_PKEY_free(key);
    key = nullptr;
    if (size > 0) {
        // The input's first byte also picks the third argument's bits 16 and 17: 0x07 & 3 is 3,
        // giving 0x30000. An empty input has no such byte, hence the size check.
        CryptoDecodeECPublicKey(&key, data, n, (data[0] & 3) << 16);
        EVP_PKEY_free(key);
        key = nullptr;
    }

    unsigned char digest[20] = {1};
    int valid = 0;
    CryptoVerify(digest, 20, data, n, data, n, 1, &valid);
    // Sizes above 1 leave neither half empty: 5 bytes split into 2 and 3.
    if (size > 1) CryptoVerify(digest, 20, data, n / 2, data + n / 2, n - n / 2, 0, &valid);

    CryptoDecrypt(data, n, reinterpret_cast<const unsigned char*>("012345678901234567890123"), 24,
                  reinterpret_cast<const unsigned char*>("01234567"), 8, &out, &length, kCryptoTDESCBCCS);
    std::free(out);
    return 0;
}
