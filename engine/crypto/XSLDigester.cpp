// Digesters over the crypto facade's digest ids.
#include "crypto/XSLDigester.h"

#include "crypto/XSLCrypto.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include <openssl/asn1.h>

namespace {

constexpr int kSHA1Length = 20;
constexpr int kMD5Length = 16;
constexpr int kSHA256Length = 32;

// Copies the digest the facade handed out into output and frees it: the
// digest length, or -1 when the facade failed or gave another length.
int TakeDigest(int rc, unsigned char* digest, int written, int digestLength, unsigned char* output) {
    const bool ok = rc == kCryptoOK && digest && written == digestLength;
    if (ok) std::memcpy(output, digest, static_cast<size_t>(digestLength));
    std::free(digest);
    return ok ? digestLength : -1;
}

int DigestBuffer(int id, int digestLength, const unsigned char* data, int length,
                 unsigned char* output, int capacity) {
    if (!output) return digestLength;
    if (!data || length <= 0 || capacity < digestLength) return -1;
    unsigned char* digest = nullptr;
    int written = 0;
    const int rc = CryptoDigest(data, length, &digest, &written, id);
    return TakeDigest(rc, digest, written, digestLength, output);
}

// The narrow form of a path: file names on this system are UTF-8 bytes.
// False for a character that has no UTF-8 form.
bool PathToNarrow(const wchar_t* path, std::string& out) {
    // OpenSSL's encoder refuses surrogates and values beyond 0x10FFFF.
    unsigned char bytes[4];
    for (const wchar_t* p = path; *p; ++p) {
        const int written = UTF8_putc(bytes, sizeof bytes, static_cast<unsigned long>(static_cast<uint32_t>(*p)));
        if (written <= 0) return false;
        out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(written));
    }
    return true;
}

int DigestPath(int id, int digestLength, const wchar_t* path, unsigned char* output, int capacity) {
    if (!output) return digestLength;
    if (!path || !path[0] || capacity < digestLength) return -1;
    std::string narrow;
    if (!PathToNarrow(path, narrow)) return -1;
    unsigned char* digest = nullptr;
    int written = 0;
    const int rc = CryptoDigestFile(narrow.c_str(), &digest, &written, id);
    return TakeDigest(rc, digest, written, digestLength, output);
}

}  // namespace

int CXSLSHA1Digester::GetLength() const { return kSHA1Length; }

int CXSLSHA1Digester::Digest(const unsigned char* data, int length, unsigned char* output,
                             int capacity) const {
    return DigestBuffer(kCryptoSHA1, kSHA1Length, data, length, output, capacity);
}

int CXSLSHA1Digester::DigestFile(const wchar_t* path, unsigned char* output, int capacity) const {
    return DigestPath(kCryptoSHA1, kSHA1Length, path, output, capacity);
}

int CXSLMD5Digester::GetLength() const { return kMD5Length; }

int CXSLMD5Digester::Digest(const unsigned char* data, int length, unsigned char* output,
                            int capacity) const {
    return DigestBuffer(kCryptoMD5, kMD5Length, data, length, output, capacity);
}

int CXSLMD5Digester::DigestFile(const wchar_t* path, unsigned char* output, int capacity) const {
    return DigestPath(kCryptoMD5, kMD5Length, path, output, capacity);
}

int CXSLSHA256Digester::GetLength() const { return kSHA256Length; }

int CXSLSHA256Digester::Digest(const unsigned char* data, int length, unsigned char* output,
                               int capacity) const {
    return DigestBuffer(kCryptoSHA256, kSHA256Length, data, length, output, capacity);
}

int CXSLSHA256Digester::DigestFile(const wchar_t* path, unsigned char* output, int capacity) const {
    return DigestPath(kCryptoSHA256, kSHA256Length, path, output, capacity);
}

CXSLDigester* CreateXSLDigester(const wchar_t* name) {
    if (!name) return nullptr;
    if (std::wcscmp(name, L"SHA-1") == 0) return new (std::nothrow) CXSLSHA1Digester;
    if (std::wcscmp(name, L"SHA-256") == 0) return new (std::nothrow) CXSLSHA256Digester;
    if (std::wcscmp(name, L"MD5") == 0) return new (std::nothrow) CXSLMD5Digester;
    return nullptr;
}
