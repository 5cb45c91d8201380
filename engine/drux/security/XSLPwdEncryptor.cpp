#include "drux/security/XSLPwdEncryptor.h"

#include "foundation/ColorValue.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XSLSecret.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr int32_t kPwdBlockLength = 64;
constexpr int32_t kPwdKeyLength = 16;
constexpr int32_t kPwdHashLength = 32;

// The SHA-256 of the key, or of the key followed by the data, as a new
// single-line Base64 text.
int PwdHashKeyText(const uint8_t* key, int32_t keyLength, const uint8_t* data, int32_t dataLength, char** text,
                int32_t* textLength)
{
    const size_t total = static_cast<size_t>(keyLength) + static_cast<size_t>(dataLength);
    if (total == 0 || total > INT32_MAX)
        return kXSLPwdDigestFailed;
    uint8_t* joined = new (std::nothrow) uint8_t[total];
    if (joined == nullptr)
        return kXSLPwdDigestFailed;
    if (keyLength > 0)
        std::memcpy(joined, key, static_cast<size_t>(keyLength));
    if (dataLength > 0)
        std::memcpy(joined + keyLength, data, static_cast<size_t>(dataLength));
    uint8_t digest[kPwdHashLength];
    const int written = CXSLSHA256Digester().Digest(joined, static_cast<int>(total), digest, sizeof digest);
    XSLFreeSecret(joined, total);
    if (written != kPwdHashLength)
        return kXSLPwdDigestFailed;
    int length = 0;
    const int rc = CXPLBase64().Encode(digest, kPwdHashLength, text, &length);
    *textLength = length;
    return rc == CXPLBase64::kOK ? 0 : kXSLPwdEncodeFailed;
}

int PwdSiteOf(int rc, int site)
{
    return rc == 1 ? site : rc;
}

}  // namespace

CXSLStdPwdEncryptor::~CXSLStdPwdEncryptor()
{
    XSLWipe(m_pad, sizeof m_pad);
}

int CXSLStdPwdEncryptor::SetPad(const uint8_t* bytes, int32_t length)
{
    if (bytes == nullptr || length < 0 || length > static_cast<int32_t>(sizeof m_pad))
        return kXSLPwdBadArgument;
    XSLWipe(m_pad, sizeof m_pad);
    if (length > 0)
        std::memcpy(m_pad, bytes, static_cast<size_t>(length));
    m_padLength = length;
    return 0;
}

int CXSLStdPwdEncryptor::MakeKey(const uint8_t* password, int32_t length, uint8_t** key, int32_t* keyLength)
{
    if (key == nullptr || keyLength == nullptr)
        return kXSLPwdBadArgument;
    *key = nullptr;
    *keyLength = 0;
    if (length < 0 || (length != 0 && password == nullptr))
        return kXSLPwdDigestFailed;
    if (length < kPwdBlockLength && m_padLength == 0)
        return kXSLPwdDigestFailed;
    // The password's first 64 bytes, or the password followed by the pad as
    // often as it takes, the last copy cut at the block's end.
    uint8_t block[kPwdBlockLength];
    int32_t filled = length < kPwdBlockLength ? length : kPwdBlockLength;
    if (filled > 0)
        std::memcpy(block, password, static_cast<size_t>(filled));
    while (filled < kPwdBlockLength) {
        const int32_t take = std::min(m_padLength, kPwdBlockLength - filled);
        std::memcpy(block + filled, m_pad, static_cast<size_t>(take));
        filled += take;
    }
    uint8_t* out = new (std::nothrow) uint8_t[kPwdKeyLength];
    const int written = out != nullptr ? CXSLMD5Digester().Digest(block, kPwdBlockLength, out, kPwdKeyLength) : -1;
    XSLWipe(block, sizeof block);
    if (written != kPwdKeyLength) {
        XSLFreeSecret(out, kPwdKeyLength);
        return kXSLPwdDigestFailed;
    }
    *key = out;
    *keyLength = kPwdKeyLength;
    return 0;
}

int CXSLStdPwdEncryptor::HashKey(const uint8_t* key, int32_t length, char** text, int32_t* textLength)
{
    if (text == nullptr || textLength == nullptr)
        return kXSLPwdBadArgument;
    *text = nullptr;
    *textLength = 0;
    if (key == nullptr || length <= 0)
        return kXSLPwdDigestFailed;
    return PwdHashKeyText(key, length, nullptr, 0, text, textLength);
}

int CXSLStdPwdEncryptor::HashKeyWithData(const uint8_t* key, int32_t keyLength, const uint8_t* data,
                                         int32_t dataLength, char** text, int32_t* textLength)
{
    if (text == nullptr || textLength == nullptr)
        return kXSLPwdBadArgument;
    *text = nullptr;
    *textLength = 0;
    if (key == nullptr || data == nullptr || keyLength < 0 || dataLength < 0 ||
        static_cast<int64_t>(keyLength) + dataLength <= 0)
        return kXSLPwdDigestFailed;
    return PwdHashKeyText(key, keyLength, data, dataLength, text, textLength);
}

int CXSLStdPwdEncryptor::Check(const uint8_t* password, int32_t length, bool withData, const uint8_t* data,
                               int32_t dataLength, const char* stored, int32_t storedLength,
                               const CheckCodes& codes)
{
    uint8_t* key = nullptr;
    int32_t keyLength = 0;
    int rc = MakeKey(password, length, &key, &keyLength);
    if (rc != 0)
        return PwdSiteOf(rc, codes.MakeKey);
    char* text = nullptr;
    int32_t textLength = 0;
    rc = withData ? HashKeyWithData(key, keyLength, data, dataLength, &text, &textLength)
                  : HashKey(key, keyLength, &text, &textLength);
    XSLFreeSecret(key, static_cast<size_t>(keyLength));
    if (rc != 0) {
        delete[] text;
        return PwdSiteOf(rc, codes.HashKey);
    }
    // The hash's length is no secret; its bytes are compared in constant
    // time, so that the time taken tells nothing about how much matched.
    if (stored == nullptr || storedLength != textLength)
        rc = codes.Length;
    else if (CRYPTO_memcmp(text, stored, static_cast<size_t>(textLength)) != 0)
        rc = codes.Content;
    delete[] text;
    return rc;
}

int CXSLStdPwdEncryptor::CheckPassword(const uint8_t* password, int32_t length, const char* stored,
                                       int32_t storedLength)
{
    static const CheckCodes codes = {kXSLPwdCheckMakeKey, kXSLPwdCheckHashKey, kXSLPwdCheckLength,
                                     kXSLPwdCheckContent};
    return Check(password, length, false, nullptr, 0, stored, storedLength, codes);
}

int CXSLStdPwdEncryptor::CheckPasswordWithData(const uint8_t* password, int32_t length, const uint8_t* data,
                                               int32_t dataLength, const char* stored, int32_t storedLength)
{
    static const CheckCodes codes = {kXSLPwdCheckDataMakeKey, kXSLPwdCheckDataHashKey, kXSLPwdCheckDataLength,
                                     kXSLPwdCheckDataContent};
    return Check(password, length, true, data, dataLength, stored, storedLength, codes);
}

CXSLPwdEncryptor* XSLCreateStdPwdEncryptor(const wchar_t* method)
{
    if (method == nullptr || std::wcscmp(method, L"Standard") != 0)
        return nullptr;
    return new (std::nothrow) CXSLStdPwdEncryptor();
}
