// Three-key triple DES in three chaining modes of our own: CBC with
// ciphertext stealing (the last two blocks always swapped), 64-bit CFB and
// 64-bit OFB. The library supplies only the EDE block function.
#include "crypto/XSLCrypto.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBlock = 8;
constexpr int kKeyLength = 24;
constexpr int kModeCBCCS = 0x30000;
constexpr int kModeCFB = 0x40000;
constexpr int kModeOFB = 0x50000;

// E(k3) D(k2) E(k1) on one block, and its inverse D(k1) E(k2) D(k3).
class TripleDESBlock {
public:
    TripleDESBlock() = default;
    TripleDESBlock(const TripleDESBlock&) = delete;
    TripleDESBlock& operator=(const TripleDESBlock&) = delete;
    ~TripleDESBlock() {
        EVP_CIPHER_CTX_free(encrypt_);
        EVP_CIPHER_CTX_free(decrypt_);
    }

    // Returns 0 or a facade code.
    int Init(const unsigned char* key, bool needDecrypt) {
        encrypt_ = EVP_CIPHER_CTX_new();
        if (!encrypt_) return kCryptoErrMemory;
        if (EVP_EncryptInit_ex(encrypt_, EVP_des_ede3_ecb(), nullptr, key, nullptr) != 1)
            return kCryptoErrLibrary;
        EVP_CIPHER_CTX_set_padding(encrypt_, 0);
        if (needDecrypt) {
            decrypt_ = EVP_CIPHER_CTX_new();
            if (!decrypt_) return kCryptoErrMemory;
            if (EVP_DecryptInit_ex(decrypt_, EVP_des_ede3_ecb(), nullptr, key, nullptr) != 1)
                return kCryptoErrLibrary;
            EVP_CIPHER_CTX_set_padding(decrypt_, 0);
        }
        return kCryptoOK;
    }

    bool Encrypt(const unsigned char* in, unsigned char* out) { return Run(encrypt_, in, out); }
    bool Decrypt(const unsigned char* in, unsigned char* out) { return Run(decrypt_, in, out); }

private:
    static bool Run(EVP_CIPHER_CTX* ctx, const unsigned char* in, unsigned char* out) {
        int written = 0;
        return EVP_CipherUpdate(ctx, out, &written, in, kBlock) == 1 && written == kBlock;
    }

    EVP_CIPHER_CTX* encrypt_ = nullptr;
    EVP_CIPHER_CTX* decrypt_ = nullptr;
};

void Xor(unsigned char* out, const unsigned char* a, const unsigned char* b, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

bool CBCCSEncrypt(TripleDESBlock& des, const unsigned char* in, int length,
                  const unsigned char* iv, unsigned char* out) {
    const int blocks = (length + kBlock - 1) / kBlock;
    const int tail = length - (blocks - 1) * kBlock;  // 1 to 8 bytes
    unsigned char chain[kBlock];
    unsigned char work[kBlock];
    std::memcpy(chain, iv, kBlock);
    if (blocks == 1) {
        Xor(work, chain, in, kBlock);
        return des.Encrypt(work, out);
    }
    // Plain CBC up to block n-1, whose ciphertext stays in chain.
    for (int b = 0; b < blocks - 1; ++b) {
        Xor(work, chain, in + b * kBlock, kBlock);
        if (!des.Encrypt(work, chain)) return false;
        if (b < blocks - 2) std::memcpy(out + b * kBlock, chain, kBlock);
    }
    // Last block zero-filled, chained and written first; then the stolen
    // head of block n-1.
    unsigned char last[kBlock] = {};
    std::memcpy(last, in + (blocks - 1) * kBlock, static_cast<size_t>(tail));
    Xor(work, chain, last, kBlock);
    if (!des.Encrypt(work, out + (blocks - 2) * kBlock)) return false;
    std::memcpy(out + (blocks - 1) * kBlock, chain, static_cast<size_t>(tail));
    return true;
}

bool CBCCSDecrypt(TripleDESBlock& des, const unsigned char* in, int length,
                  const unsigned char* iv, unsigned char* out) {
    const int blocks = (length + kBlock - 1) / kBlock;
    const int tail = length - (blocks - 1) * kBlock;
    unsigned char work[kBlock];
    if (blocks == 1) {
        if (!des.Decrypt(in, work)) return false;
        Xor(out, work, iv, kBlock);
        return true;
    }
    // D(last full block) = C(n-1) xor (Pn padded): Pn comes from the stolen
    // tail, and the tail followed by the rest rebuilds C(n-1).
    const unsigned char* swapped = in + (blocks - 2) * kBlock;
    const unsigned char* stolen = in + (blocks - 1) * kBlock;
    if (!des.Decrypt(swapped, work)) return false;
    Xor(out + (blocks - 1) * kBlock, work, stolen, tail);
    unsigned char previous[kBlock];
    std::memcpy(previous, stolen, static_cast<size_t>(tail));
    std::memcpy(previous + tail, work + tail, static_cast<size_t>(kBlock - tail));
    // Block n-1 and the plain CBC blocks before it.
    for (int b = blocks - 2; b >= 0; --b) {
        const unsigned char* cipher = b == blocks - 2 ? previous : in + b * kBlock;
        const unsigned char* before = b == 0 ? iv : in + (b - 1) * kBlock;
        if (!des.Decrypt(cipher, work)) return false;
        Xor(out + b * kBlock, work, before, kBlock);
    }
    return true;
}

// CFB (feedback of the ciphertext byte) and OFB (the register runs alone).
bool StreamMode(TripleDESBlock& des, int mode, bool encrypt, const unsigned char* in,
                int length, const unsigned char* iv, unsigned char* out) {
    unsigned char reg[kBlock];
    if (!des.Encrypt(iv, reg)) return false;
    for (int i = 0; i < length; ++i) {
        const int at = i % kBlock;
        if (at == 0 && i > 0) {
            unsigned char next[kBlock];
            if (!des.Encrypt(reg, next)) return false;
            std::memcpy(reg, next, kBlock);
        }
        const unsigned char c = in[i];
        out[i] = static_cast<unsigned char>(c ^ reg[at]);
        if (mode == kModeCFB) reg[at] = encrypt ? out[i] : c;
    }
    return true;
}

int DESRun(bool encrypt, const unsigned char* input, int inputLength, const unsigned char* key,
           int keyLength, const unsigned char* iv, int ivLength, unsigned char** output,
           int* outputLength, int id) {
    if (output) *output = nullptr;
    if (outputLength) *outputLength = 0;
    if (!output || !outputLength) return kCryptoErrArgument;
    if (!input || inputLength <= 0 || !key || keyLength <= 0 || !iv || ivLength <= 0)
        return kCryptoErrArgument;
    const int mode = id & ~0xFFFF;
    if (mode != kModeCBCCS && mode != kModeCFB && mode != kModeOFB) return kCryptoErrUnsupported;
    // Three full keys only: a short key would otherwise be completed with
    // zero bytes, which silently weakens the cipher.
    if (keyLength != kKeyLength) return kCryptoErrUnsupported;
    // The IV is read as 8 bytes and CBC works on at least one full block.
    if (ivLength < kBlock) return kCryptoErrArgument;
    if (mode == kModeCBCCS && inputLength < kBlock) return kCryptoErrArgument;

    TripleDESBlock des;
    const int rc = des.Init(key, mode == kModeCBCCS && !encrypt);
    if (rc != kCryptoOK) return rc;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(inputLength)));
    if (!out) return kCryptoErrMemory;
    bool ok;
    if (mode == kModeCBCCS)
        ok = encrypt ? CBCCSEncrypt(des, input, inputLength, iv, out)
                     : CBCCSDecrypt(des, input, inputLength, iv, out);
    else
        ok = StreamMode(des, mode, encrypt, input, inputLength, iv, out);
    if (!ok) {
        std::free(out);
        return kCryptoErrLibrary;
    }
    *output = out;
    *outputLength = inputLength;
    return kCryptoOK;
}

}  // namespace

int CryptoDESEncrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id) {
    return DESRun(true, input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
}

int CryptoDESDecrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id) {
    return DESRun(false, input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
}
