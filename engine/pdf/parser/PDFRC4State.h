// CPDFRC4State, the RC4 cipher of one object of a document encrypted with
// RC4: the per-object key is made from the file key, the object number and
// the generation; decryption runs byte by byte and can restart at the
// beginning of the object's data.
#pragma once

#include <cstdint>

class CPDFRC4State {
public:
    // The file key part used is keyBits / 8 bytes, at most 16.
    static constexpr int32_t kMaxFileKeyBytes = 16;
    // The longest key the cipher takes.
    static constexpr int32_t kMaxKeyBytes = 32;

    // The MD5 digest of the first keyBits / 8 bytes of the file key, the
    // object number as 3 bytes and the generation as 2 bytes (least
    // significant first), cut to min(n + 5, 16) bytes, keys the cipher. A
    // null file key counts as n = 0 bytes of key.
    void InitForObject(const uint8_t* fileKey, int32_t number, int32_t generation, int32_t keyBits);
    // Runs the key schedule again from the stored key.
    void Restart();
    // Keys the cipher with the bytes themselves (1 to kMaxKeyBytes of them;
    // more are cut), as the password tests do.
    void InitWithKey(const uint8_t* key, int32_t length);
    // One step of the cipher: the byte XORed with the next key byte.
    uint8_t CryptByte(uint8_t byte);
    // Crypts count bytes in place.
    void Crypt(uint8_t* bytes, int32_t count);

    // The per-object key and its length in bytes.
    const uint8_t* GetKey() const { return m_key; }
    int32_t GetKeyLength() const { return m_keyLength; }

private:
    uint8_t m_key[kMaxKeyBytes] = {};
    int32_t m_keyLength = 0;
    uint8_t m_permutation[256] = {};
    uint8_t m_i = 0;
    uint8_t m_j = 0;
    int32_t m_keyBits = 0;
};
