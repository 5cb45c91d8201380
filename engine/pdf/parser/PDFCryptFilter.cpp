/*
 * Decrypts the data of one object at a time with the method its filter was set up for. Init fixes
 * method and key length, Copy gives a user its own instance, and SetObject must come before
 * Decrypt, because the RC4 cipher is made there and AES-128 mixes the object's numbers into its
 * key. RC4 keeps its place in the key stream between Decrypt calls until Restart; AES takes each
 * call as a complete message with its own initialization vector.
 */
#include "pdf/parser/PDFCryptFilter.h"

#include "pdf/parser/PDFObjectKey.h"
#include "pdf/parser/PDFParser.h"

#include "crypto/XSLCrypto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CPDFCryptFilter::~CPDFCryptFilter() = default;

int32_t CPDFCryptFilter::Init(const char* methodName, int32_t keyLength, CPDFParser* parser)
{
    static const struct {
        const char* name;
        int32_t method;
    } kMethods[] = {{"None", kMethodNone}, {"V2", kMethodRC4}, {"AESV2", kMethodAES128},
                    {"AESV3", kMethodAES256}};
    if (!methodName)
        return 0;
    // On an unknown name the loop ends without touching any field, so a failed Init leaves the
    // earlier settings in force.
    for (const auto& entry : kMethods) {
        if (std::strcmp(entry.name, methodName) == 0) {
            m_method = entry.method;
            m_keyLength = keyLength;
            m_parser = parser;
            return 1;
        }
    }
    return 0;
}

std::unique_ptr<CPDFCryptFilter> CPDFCryptFilter::Copy() const
{
    auto copy = std::make_unique<CPDFCryptFilter>();
    copy->m_method = m_method;
    copy->m_keyLength = m_keyLength;
    copy->m_number = m_number;
    copy->m_generation = m_generation;
    copy->m_parser = m_parser;
    return copy;
}

int32_t CPDFCryptFilter::SetObject(int32_t number, int32_t generation)
{
    // The old cipher goes first: if no file key is available, a later RC4 Decrypt fails instead of
    // using the previous object's key.
    m_rc4.reset();
    m_number = number;
    m_generation = generation;
    if (m_method == kMethodRC4 && m_parser && m_parser->GetFileKey()) {
        // The key length is a byte count; the file key holds no more than
        // the parser has.
        const int32_t bytes = std::clamp(m_keyLength, 0, m_parser->GetFileKeyLength());
        m_rc4 = std::make_unique<CPDFRC4State>();
        m_rc4->InitForObject(m_parser->GetFileKey(), number, generation, bytes * 8);
    }
    return 1;
}

int32_t CPDFCryptFilter::Restart()
{
    if (m_rc4)
        m_rc4->Restart();
    return 1;
}

int32_t CPDFCryptFilter::Decrypt(const uint8_t* input, uint8_t* output, int32_t* length)
{
    if (!length)
        return 0;
    if (!input || !output || *length < 0) {
        *length = 0;
        return 0;
    }
    switch (m_method) {
    case kMethodNone:
        // memmove, because input and output may overlap.
        if (input != output && *length > 0)
            std::memmove(output, input, static_cast<size_t>(*length));
        return 1;
    case kMethodRC4:
        if (!m_rc4) {
            *length = 0;
            return 0;
        }
        // The cipher advances with each byte, so data may come in several calls, but only in
        // order.
        for (int32_t i = 0; i < *length; ++i)
            output[i] = m_rc4->CryptByte(input[i]);
        return 1;
    case kMethodAES128:
    case kMethodAES256:
        return DecryptAES(input, output, length);
    default:
        *length = 0;
        return 0;
    }
}

int32_t CPDFCryptFilter::DecryptAES(const uint8_t* input, uint8_t* output, int32_t* length)
{
    // Bytes past the last whole block (an end of line a writer counted in
    // the stream's Length) are not part of the cipher text and are left out.
    const int32_t total = *length - *length % kBlockSize;
    *length = 0;
    const uint8_t* fileKey = m_parser ? m_parser->GetFileKey() : nullptr;
    // The first block is the initialization vector. Data of exactly 16 bytes passes this test but
    // leaves no cipher text, and the length check below then answers 0.
    if (!fileKey || total < kBlockSize)
        return 0;
    const int32_t keyBytes = std::clamp(m_keyLength, 0, m_parser->GetFileKeyLength());
    uint8_t key[32];
    int32_t keyLength = 0;
    if (m_method == kMethodAES128) {
        // The object key: the salted digest of the file key part, the
        // object number and the generation.
        PDFObjectKeyDigest(fileKey, keyBytes, m_number, m_generation, true, key);
        keyLength = 16;
    } else {
        std::memcpy(key, fileKey, static_cast<size_t>(keyBytes));
        keyLength = keyBytes;
    }
    if (!m_iv)
        m_iv = std::make_unique<uint8_t[]>(kBlockSize);
    std::memcpy(m_iv.get(), input, kBlockSize);
    unsigned char* plain = nullptr;
    int32_t plainLength = 0;
    // With 50 bytes of input, total is 48: 16 for the vector and 32 to decrypt.
    const int result = CryptoDecrypt(input + kBlockSize, total - kBlockSize, key, keyLength,
                                     m_iv.get(), kBlockSize, &plain, &plainLength, kCryptoAESCBC);
    int32_t answer = 0;
    if (result == kCryptoOK && plain && plainLength >= 1 && plainLength <= total - kBlockSize) {
        // Only the last pad byte is looked at.
        const int32_t pad = plain[plainLength - 1];
        // AES-128 accepts a pad of at most one block, AES-256 one as long as the whole plain text.
        // With 32 plain bytes ending in 5, 27 are kept; a pad of 20 is refused for AES-128 and
        // leaves 12 bytes for AES-256.
        const int32_t limit = m_method == kMethodAES128 ? std::min(kBlockSize, plainLength) : plainLength;
        if (pad >= 1 && pad <= limit) {
            *length = plainLength - pad;
            std::memcpy(output, plain, static_cast<size_t>(*length));
            answer = 1;
        }
    }
    // The plain text is a separate buffer that is released here on success and failure alike; free
    // accepts null.
    std::free(plain);
    return answer;
}
