// Crypto facade: routing of cipher ids, AES, digests, random bytes, Base64.
#include "crypto/XSLCrypto.h"

#include <openssl/evp.h>
#include <openssl/md4.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves both as the cipher block size and as the exact IV length AESRun demands, since CBC and
// counter mode each take a 16-byte IV.
constexpr int kAESBlock = 16;
// Sets only how much is read per call; the digest is the same for any chunk size.
constexpr int kFileChunk = 1024;

// AESRun tells the two ranges apart by the 0x10000 threshold: 0 to 2 run in counter mode, 0x10000
// to 0x10002 in CBC. The ids within a range behave alike, because the key size comes from the key
// length and not from the id.
bool IsAESId(int id) { return (id >= 0 && id <= 2) || (id >= 0x10000 && id <= 0x10002); }

bool IsDESId(int id) { return id == kCryptoTDESCBCCS || id == kCryptoTDESCFB || id == kCryptoTDESOFB; }

// Owns the context so that each return in AESRun releases it. The allocation can fail, so ctx must
// be checked before use; freeing a null context does nothing.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// The key length is in bytes. A null result means that AES has no such key size.
const EVP_CIPHER* AESCipher(int keyLength, bool cbc) {
    switch (keyLength) {
        case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ctr();
        case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ctr();
        case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ctr();
        default: return nullptr;
    }
}

// Runs the cipher over len bytes; the whole output must come out of the
// updates (no padding is ever added by the library here).
bool CipherAll(EVP_CIPHER_CTX* ctx, const unsigned char* in, int len, unsigned char* out) {
    int written = 0;
    // A length of zero skips the call and counts as success, which AESRun relies on when a CBC
    // input is shorter than one block.
    if (len > 0 && EVP_CipherUpdate(ctx, out, &written, in, len) != 1) return false;
    return written == len;
}

// Shared body of both AES directions. Counter mode gives as many bytes as it gets. CBC encryption
// rounds up to whole blocks with zero bytes, and CBC decryption leaves those zeros in place, so a
// caller must keep the real length: 20 bytes encrypt to 32 and decrypt to 32.
int AESRun(bool encrypt, const unsigned char* input, int inputLength, const unsigned char* key,
           int keyLength, const unsigned char* iv, int ivLength, unsigned char** output,
           int* outputLength, int id) {
    // Cleared before the first check, so every failure leaves the caller with null and 0 instead
    // of stale values.
    if (output) *output = nullptr;
    if (outputLength) *outputLength = 0;
    if (!output || !outputLength) return kCryptoErrArgument;
    // The library is given the key and IV as bare pointers and reads as many bytes as the cipher
    // needs, so both lengths have to be settled here and by AESCipher.
    if (!input || inputLength <= 0 || !key || keyLength <= 0 || !iv || ivLength != kAESBlock)
        return kCryptoErrArgument;
    // Two codes for a bad key length: 10 is no multiple of 8 and ends here as unsupported, while 8
    // passes and fails below as a library error, because AESCipher has no cipher for it.
    if (keyLength % 8 != 0) return kCryptoErrUnsupported;
    if (id < 0 || id > 0x1FFFF) return kCryptoErrUnsupported;
    const bool cbc = id >= 0x10000;
    const EVP_CIPHER* cipher = AESCipher(keyLength, cbc);
    if (!cipher) return kCryptoErrLibrary;

    // CBC decryption works on whole blocks only; a ragged length would make
    // the last block read past the input.
    if (cbc && !encrypt && inputLength % kAESBlock != 0) return kCryptoErrArgument;
    // Held in 64 bits because rounding up can pass the int range: 2147483647 bytes would become
    // 2147483648, which the check below refuses.
    int64_t outLength = inputLength;
    // Rounds up to the next multiple of 16: 17 gives (17 + 15) / 16 * 16 = 32, and 16 stays 16, so
    // a full last block gains no extra one.
    if (cbc && encrypt) outLength = (static_cast<int64_t>(inputLength) + kAESBlock - 1) / kAESBlock * kAESBlock;
    if (outLength > INT_MAX) return kCryptoErrMemory;

    CipherCtx c;
    if (!c.ctx) return kCryptoErrMemory;
    // Counter mode is its own inverse: both directions run the encryption.
    const int direction = (cbc && !encrypt) ? 0 : 1;
    if (EVP_CipherInit_ex(c.ctx, cipher, nullptr, key, iv, direction) != 1) return kCryptoErrLibrary;
    // With padding on, CBC decryption would hold back the last block until a final call. None is
    // made here, so CipherAll would count too few bytes and fail.
    EVP_CIPHER_CTX_set_padding(c.ctx, 0);

    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(outLength)));
    if (!out) return kCryptoErrMemory;
    bool ok;
    if (cbc && encrypt) {
        // Whole blocks straight through, then the tail filled with zero bytes.
        const int whole = inputLength / kAESBlock * kAESBlock;
        ok = CipherAll(c.ctx, input, whole, out);
        // The context carries the chaining value from the first call to this one, so the tail
        // block continues the same CBC stream. For 20 bytes, 16 go through above, then 4 bytes and
        // 12 zeros here.
        if (ok && whole < inputLength) {
            unsigned char last[kAESBlock] = {};
            std::memcpy(last, input + whole, static_cast<size_t>(inputLength - whole));
            ok = CipherAll(c.ctx, last, kAESBlock, out + whole);
        }
    } else {
        ok = CipherAll(c.ctx, input, inputLength, out);
    }
    if (!ok) {
        std::free(out);
        return kCryptoErrLibrary;
    }
    *output = out;
    *outputLength = static_cast<int>(outLength);
    return kCryptoOK;
}

// MD4 is absent here, so CryptoDigest must test for its id separately when this gives null.
const EVP_MD* DigestMethod(int id) {
    switch (id) {
        case kCryptoSHA1: return EVP_sha1();
        case kCryptoMD5: return EVP_md5();
        case kCryptoSHA256: return EVP_sha256();
        case kCryptoSHA384: return EVP_sha384();
        case kCryptoSHA512: return EVP_sha512();
        default: return nullptr;
    }
}

// The digests a file can be read into.
bool IsFileDigest(int id) { return id == kCryptoSHA1 || id == kCryptoMD5 || id == kCryptoSHA256; }

// MD4 lives only in the library's legacy provider; its one-shot function is
// the way to it that needs no provider loading.
void ComputeMD4(const unsigned char* data, size_t length, unsigned char* out) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    MD4(data, length, out);
#pragma GCC diagnostic pop
}

bool IsBase64Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Maps a character to its 6-bit value, as in 'a' to 26 and '0' to 52. The result is -1 for
// anything else, "=" included, so the decoder must handle padding before it calls this.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int CryptoAESEncrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id) {
    return AESRun(true, input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
}

int CryptoAESDecrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id) {
    return AESRun(false, input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
}

int CryptoEncrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                  int keyLength, const unsigned char* iv, int ivLength, unsigned char** output,
                  int* outputLength, int id) {
    // The two id groups are tested in turn, and an id in neither returns unsupported with the
    // output parameters untouched.
    if (IsAESId(id))
        return CryptoAESEncrypt(input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
    if (IsDESId(id))
        return CryptoDESEncrypt(input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
    return kCryptoErrUnsupported;
}

int CryptoDecrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                  int keyLength, const unsigned char* iv, int ivLength, unsigned char** output,
                  int* outputLength, int id) {
    if (IsAESId(id))
        return CryptoAESDecrypt(input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
    if (IsDESId(id))
        return CryptoDESDecrypt(input, inputLength, key, keyLength, iv, ivLength, output, outputLength, id);
    return kCryptoErrUnsupported;
}

int CryptoDigest(const unsigned char* data, int length, unsigned char** output,
                 int* outputLength, int id) {
    if (output) *output = nullptr;
    if (outputLength) *outputLength = 0;
    const EVP_MD* md = DigestMethod(id);
    // The id is judged before the pointers, so an unknown id is reported as unsupported even when
    // the arguments are bad too.
    if (!md && id != kCryptoMD4) return kCryptoErrUnsupported;
    if (!output || !outputLength || length < 0 || (length > 0 && !data)) return kCryptoErrArgument;
    // Empty input is valid and has a digest of its own. The dummy byte gives the hash functions a
    // non-null pointer to go with length 0, and it is never hashed.
    static const unsigned char kEmpty[1] = {0};
    if (!data) data = kEmpty;

    // Without a library method the id can only be MD4, whose digest is 16 bytes.
    const int size = md ? EVP_MD_get_size(md) : 16;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!out) return kCryptoErrMemory;
    if (md) {
        unsigned int written = 0;
        if (EVP_Digest(data, static_cast<size_t>(length), out, &written, md, nullptr) != 1 ||
            static_cast<int>(written) != size) {
            std::free(out);
            return kCryptoErrLibrary;
        }
    } else {
        ComputeMD4(data, static_cast<size_t>(length), out);
    }
    *output = out;
    *outputLength = size;
    return kCryptoOK;
}

// Digests a file in chunks, so its size does not affect memory use. After the file is open, errors
// are gathered in rc so that the descriptor, context and buffer are released on one path.
int CryptoDigestFile(const char* path, unsigned char** output, int* outputLength, int id) {
    if (output) *output = nullptr;
    if (outputLength) *outputLength = 0;
    const EVP_MD* md = IsFileDigest(id) ? DigestMethod(id) : nullptr;
    if (!md) return kCryptoErrUnsupported;
    if (!output || !outputLength) return kCryptoErrArgument;
    // The historical codes for a file that cannot be read differ per digest.
    const int unreadable = id == kCryptoSHA1 ? kCryptoErrLength : kCryptoErrLibrary;
    if (!path || !*path) return unreadable;

    // Only regular files are digested: a directory would read as empty and a
    // pipe or device could block or never end.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return unreadable;
    struct stat st;
    // Checks the opened descriptor and not the path, so the file examined is the very one that is
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return unreadable;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) {
        close(fd);
        return kCryptoErrMemory;
    }
    int rc = kCryptoOK;
    if (EVP_DigestInit_ex(ctx, md, nullptr) != 1) rc = kCryptoErrLibrary;
    unsigned char chunk[kFileChunk];
    while (rc == kCryptoOK) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read before any data came, so the same read is tried again.
            if (errno == EINTR) continue;
            rc = unreadable;
            break;
        }
        if (EVP_DigestUpdate(ctx, chunk, static_cast<size_t>(got)) != 1) rc = kCryptoErrLibrary;
    }
    close(fd);
    const int size = EVP_MD_get_size(md);
    unsigned char* out = nullptr;
    if (rc == kCryptoOK) {
        out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (!out) rc = kCryptoErrMemory;
    }
    unsigned int written = 0;
    if (rc == kCryptoOK && (EVP_DigestFinal_ex(ctx, out, &written) != 1 || static_cast<int>(written) != size))
        rc = kCryptoErrLibrary;
    EVP_MD_CTX_free(ctx);
    // The buffer may still be null here, which free accepts.
    if (rc != kCryptoOK) {
        std::free(out);
        return rc;
    }
    *output = out;
    *outputLength = size;
    return kCryptoOK;
}

int CryptoRandomBytes(unsigned char** output, int size, const unsigned char* seed,
                      int seedLength) {
    if (!output) return kCryptoErrArgument;
    *output = nullptr;
    if (size < 0 || seedLength < 0 || (seedLength > 0 && !seed)) return kCryptoErrArgument;
    // A size of 0 still allocates one byte, because malloc(0) may return null and would look like
    // a lack of memory. Success thus always gives a non-null buffer for the caller to free.
    auto* out = static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (!out) return kCryptoErrMemory;
    // The generator is seeded from the operating system; a caller's seed is
    // only mixed in as additional input and never replaces that entropy.
    if (seedLength > 0) RAND_seed(seed, seedLength);
    if (size > 0 && RAND_bytes(out, size) != 1) {
        std::free(out);
        return kCryptoErrLibrary;
    }
    *output = out;
    return kCryptoOK;
}

// Gives NUL-terminated text whose reported length leaves out the terminator. With lines set, each
// 64 characters and also the shorter last line end in a newline.
int CryptoBase64Encode(const unsigned char* data, int length, int lines, char** output,
                       int* outputLength) {
    if (output) *output = nullptr;
    if (outputLength) *outputLength = 0;
    if (!output || !outputLength || length < 0 || (length > 0 && !data)) return kCryptoErrArgument;
    // A multiple of 3, so "=" can appear only on the last line.
    constexpr size_t kLineBytes = 48;  // 64 characters of text
    const size_t chars = (static_cast<size_t>(length) + 2) / 3 * 4;
    size_t total = chars;
    // One newline per started line. 50 bytes give 68 characters on 2 lines, so the total is 70.
    if (lines) total += (chars + 63) / 64;
    if (total > static_cast<size_t>(INT_MAX) - 1) return kCryptoErrMemory;
    // The extra byte is needed during encoding too, as EVP_EncodeBlock writes a NUL after its
    // text. In line mode the newline then overwrites that NUL.
    auto* text = static_cast<char*>(std::malloc(total + 1));
    if (!text) return kCryptoErrMemory;
    auto* out = reinterpret_cast<unsigned char*>(text);
    if (!lines) {
        if (length > 0) EVP_EncodeBlock(out, data, length);
    } else {
        for (size_t done = 0; done < static_cast<size_t>(length);) {
            const size_t part = std::min(kLineBytes, static_cast<size_t>(length) - done);
            out += EVP_EncodeBlock(out, data + done, static_cast<int>(part));
            *out++ = '\n';
            done += part;
        }
    }
    text[total] = 0;
    *output = text;
    *outputLength = static_cast<int>(total);
    return kCryptoOK;
}

// Strict decoder that skips white space anywhere. Malformed text and a bad input pointer or length
// share one error code, while empty or all-blank text succeeds with length 0 and a non-null
// buffer.
int CryptoBase64Decode(const char* text, int length, unsigned char** output, int* outputLength) {
    if (output) *output = nullptr;
    if (outputLength) *outputLength = 0;
    if (!output || !outputLength) return kCryptoErrArgument;
    if (length < 0 || (length > 0 && !text)) return kCryptoErrKey;
    // An upper bound, as white space and padding are counted as if they were data. The length
    // written at the end is the real one.
    const size_t capacity = (static_cast<size_t>(length) + 3) / 4 * 3;
    auto* out = static_cast<unsigned char*>(std::malloc(capacity > 0 ? capacity : 1));
    if (!out) return kCryptoErrMemory;

    // Groups of four characters give three bytes; "=" may only fill the last
    // one or two places of the final group, and nothing may follow it.
    size_t written = 0;
    int group[4];
    int filled = 0;
    int padding = 0;
    bool ended = false;
    bool valid = true;
    for (int i = 0; i < length && valid; ++i) {
        const char c = text[i];
        if (IsBase64Space(c)) continue;
        if (ended) {
            valid = false;
        } else if (c == '=') {
            // One character carries only 6 bits, less than a byte, so "A===" is refused while
            // "AA==" gives one byte.
            if (filled < 2) valid = false;
            else {
                ++padding;
                // The zero keeps the bit positions right for the group; padding later decides
                // which bytes are dropped.
                group[filled++] = 0;
            }
        } else {
            const int v = Base64Value(static_cast<unsigned char>(c));
            // Data after "=" within a group is refused here, as in "AB=C"; data after a finished
            // padded group is caught by the ended test.
            if (v < 0 || padding > 0) valid = false;
            else group[filled++] = v;
        }
        if (valid && filled == 4) {
            // Packs four 6-bit values into 24 bits. "TWE=" has values 19, 22, 4 and 0, which make
            // 0x4D6100; with one padding place only 0x4D and 0x61 are written, the text "Ma".
            const uint32_t bits = static_cast<uint32_t>(group[0]) << 18 | static_cast<uint32_t>(group[1]) << 12 |
                                  static_cast<uint32_t>(group[2]) << 6 | static_cast<uint32_t>(group[3]);
            out[written++] = static_cast<unsigned char>(bits >> 16);
            if (padding < 2) out[written++] = static_cast<unsigned char>(bits >> 8);
            if (padding < 1) out[written++] = static_cast<unsigned char>(bits);
            filled = 0;
            ended = padding > 0;
        }
    }
    // A group left incomplete is an error, so padding may not be omitted: "TWE" stops with filled
    // at 3 and fails.
    if (!valid || filled != 0) {
        std::free(out);
        return kCryptoErrKey;
    }
    *output = out;
    *outputLength = static_cast<int>(written);
    return kCryptoOK;
}
