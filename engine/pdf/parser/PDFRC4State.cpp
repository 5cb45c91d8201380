/*
 * Builds or takes an RC4 key and runs the cipher with it. Both init methods store the key and its
 * length and then call Restart, which rebuilds the permutation. Every byte crypted afterwards
 * advances that state, so bytes must pass in stream order.
 */
#include "pdf/parser/PDFRC4State.h"

#include "pdf/parser/PDFObjectKey.h"

#include <algorithm>
#include <cstring>
#include <utility>

void CPDFRC4State::InitForObject(const uint8_t* fileKey, int32_t number, int32_t generation,
                                 int32_t keyBits)
{
    m_keyBits = keyBits;
    // 40 key bits give n = 5 and a 10-byte object key; 128 bits give n = 16, where n + 5 = 21 is
    // cut to the digest's 16 bytes.
    const int32_t n = fileKey ? std::clamp(keyBits / 8, 0, kMaxFileKeyBytes) : 0;
    uint8_t digest[16];
    PDFObjectKeyDigest(fileKey, n, number, generation, false, digest);
    m_keyLength = std::min(n + 5, 16);
    std::memset(m_key, 0, sizeof m_key);
    std::memcpy(m_key, digest, static_cast<size_t>(m_keyLength));
    Restart();
}

void CPDFRC4State::InitWithKey(const uint8_t* key, int32_t length)
{
    m_keyLength = key ? std::clamp(length, 0, kMaxKeyBytes) : 0;
    m_keyBits = m_keyLength * 8;
    std::memset(m_key, 0, sizeof m_key);
    if (m_keyLength > 0)
        std::memcpy(m_key, key, static_cast<size_t>(m_keyLength));
    Restart();
}

void CPDFRC4State::Restart()
{
    for (int i = 0; i < 256; ++i)
        m_permutation[i] = static_cast<uint8_t>(i);
    m_i = 0;
    m_j = 0;
    // Leaving here also keeps the modulo by the key length below from dividing by zero.
    if (m_keyLength < 1)
        return;  // never keyed: the identity permutation
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_permutation[i] + m_key[i % m_keyLength]);
        std::swap(m_permutation[i], m_permutation[j]);
    }
}

uint8_t CPDFRC4State::CryptByte(uint8_t byte)
{
    m_i = static_cast<uint8_t>(m_i + 1);
    m_j = static_cast<uint8_t>(m_j + m_permutation[m_i]);
    std::swap(m_permutation[m_i], m_permutation[m_j]);
    return byte ^ m_permutation[static_cast<uint8_t>(m_permutation[m_i] + m_permutation[m_j])];
}

void CPDFRC4State::Crypt(uint8_t* bytes, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        bytes[k] = CryptByte(bytes[k]);
}
