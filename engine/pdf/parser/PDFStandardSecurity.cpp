/*
 * Tests passwords against the values of an encryption dictionary and derives the file key. The RC4
 * revisions digest the padded password with those values into a key and check that key against U;
 * their owner tests first decrypt O into the padded user password and hand it to the matching user
 * test. Revisions 5 and 6 share one routine that compares a salted hash and decrypts the key, and
 * differ only in the hash. The key may be written on a mismatch too, so only the return value
 * tells whether it fits.
 */
#include "pdf/parser/PDFStandardSecurity.h"

#include "pdf/parser/PDFRC4State.h"

#include "foundation/EosMD5.h"
#include "crypto/XSLCrypto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The padding that fills a password up to 32 bytes for revisions 2 to 4.
constexpr uint8_t kPasswordPad[kPDFPasswordPadSize] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Also the smallest key length that KeyBytesR3 lets through.
constexpr int32_t kR2KeyBytes = 5;
constexpr int32_t kSaltSize = 8;
constexpr int32_t kAESBlock = 16;
// Digest rounds of revisions 3 and 4, and their RC4 passes.
constexpr int32_t kKeyRounds = 50;
constexpr int32_t kCipherPasses = 20;

// The password cut or padded to 32 bytes.
void PadPassword(const uint8_t* password, int32_t length, uint8_t out[kPDFPasswordPadSize])
{
    // A null password counts as an empty one, which gives the whole pad; a 5-byte password is
    // followed by the pad's first 27 bytes.
    const int32_t n = password ? std::clamp(length, 0, kPDFPasswordPadSize) : 0;
    if (n > 0)
        std::memcpy(out, password, static_cast<size_t>(n));
    std::memcpy(out + n, kPasswordPad, static_cast<size_t>(kPDFPasswordPadSize - n));
}

void AppendLE32(std::vector<uint8_t>& bytes, int32_t value)
{
    // Shifting the unsigned form keeps the bytes exact for negative values: -44 is 0xFFFFFFD4 and
    // is appended as D4 FF FF FF.
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(v >> shift));
}

void Append(std::vector<uint8_t>& bytes, const uint8_t* data, int32_t length)
{
    // Null or empty data adds nothing, so callers pass an absent identifier or absent extra bytes
    // without a test of their own.
    if (data && length > 0)
        bytes.insert(bytes.end(), data, data + length);
}

// RC4 over the bytes in place under the key.
void RC4(const uint8_t* key, int32_t keyLength, uint8_t* bytes, int32_t length)
{
    // A new state for each call starts the key stream from its beginning. RC4 is its own inverse,
    // so this one helper both encrypts and decrypts.
    CPDFRC4State cipher;
    cipher.InitWithKey(key, keyLength);
    cipher.Crypt(bytes, length);
}

int32_t KeyBytesR3(const CPDFSecurityValues& values)
{
    // The upper bound keeps the length within the 16-byte digests and pass keys that the callers
    // index with it.
    return std::clamp(values.keyBytes, kR2KeyBytes, 16);
}

// Algorithm 2: the file key of revisions 2 to 4 from a password.
void ComputeFileKey(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                    bool revision3, uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    uint8_t padded[kPDFPasswordPadSize];
    PadPassword(password, passwordLength, padded);
    // The order of the parts is part of the algorithm: padded password, O, P, identifier, then the
    // metadata marker. Exactly 32 bytes of O are read here without a look at its length, so
    // callers must have passed HasHashes first.
    std::vector<uint8_t> material(padded, padded + kPDFPasswordPadSize);
    Append(material, values.owner, kPDFHashSize);
    AppendLE32(material, values.permissions);
    Append(material, values.identifier, values.identifierLength);
    if (revision3 && !values.encryptMetadata)
        AppendLE32(material, -1);
    uint8_t digest[16];
    PDFMD5Digest(material.data(), static_cast<int32_t>(material.size()), digest);
    const int32_t n = revision3 ? KeyBytesR3(values) : kR2KeyBytes;
    if (revision3) {
        // Each round digests only the first n bytes of the digest before it, so a 5-byte key and a
        // 16-byte key come from different chains. Input and output are the same array.
        for (int32_t i = 0; i < kKeyRounds; ++i)
            PDFMD5Digest(digest, n, digest);
    }
    // Clearing all 32 bytes first leaves zeros, not old contents, after a key of 5 to 16 bytes.
    std::memset(key, 0, kPDFFileKeyMax);
    std::memcpy(key, digest, static_cast<size_t>(n));
    *keyLength = n;
}

// The RC4 key of the owner password's tests (Algorithm 3, steps a to d).
int32_t OwnerCipherKey(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                       bool revision3, uint8_t cipherKey[16])
{
    uint8_t padded[kPDFPasswordPadSize];
    PadPassword(password, passwordLength, padded);
    // Only the padded password goes in, no value of the dictionary. Revision 2 uses the first 5
    // bytes of this digest as they are; later revisions digest it 50 times more.
    PDFMD5Digest(padded, kPDFPasswordPadSize, cipherKey);
    if (!revision3)
        return kR2KeyBytes;
    const int32_t n = KeyBytesR3(values);
    for (int32_t i = 0; i < kKeyRounds; ++i)
        PDFMD5Digest(cipherKey, n, cipherKey);
    return n;
}

bool HasHashes(const CPDFSecurityValues& values, int32_t size)
{
    // Both values are required even for a user test, because the RC4 user tests digest O into the
    // key and the salted owner test hashes U.
    return values.owner && values.user && values.ownerLength >= size && values.userLength >= size;
}

// SHA-256 (revision 5) or the iterated hash (revision 6) of the password,
// an 8-byte salt and the extra bytes.
bool SaltedHash(bool revision6, const uint8_t* password, int32_t passwordLength, const uint8_t* salt,
                const uint8_t* extra, int32_t extraLength, uint8_t hash[kPDFHashSize])
{
    // PDFHashR6 cuts the password to 127 bytes itself; the revision 5 path below takes it at full
    // length.
    if (revision6)
        return PDFHashR6(password, passwordLength, salt, extra, extraLength, hash) != 0;
    std::vector<uint8_t> material;
    Append(material, password, passwordLength);
    Append(material, salt, kSaltSize);
    Append(material, extra, extraLength);
    unsigned char* digest = nullptr;
    int digestLength = 0;
    const int rc = CryptoDigest(material.data(), static_cast<int>(material.size()), &digest, &digestLength,
                                kCryptoSHA256);
    // The exact length is required because the copy below always takes 32 bytes.
    const bool ok = rc == kCryptoOK && digest && digestLength == kPDFHashSize;
    if (ok)
        std::memcpy(hash, digest, kPDFHashSize);
    // The buffer belongs to this function after the call and is freed on success and failure
    // alike; free accepts null.
    std::free(digest);
    return ok;
}

// Revisions 5 and 6: the test of one password against a 48-byte value
// (U, or O with U as the extra bytes), and the file key from the
// encrypted key value (UE or OE).
int32_t CheckSalted(bool revision6, const uint8_t* value, const uint8_t* extra, int32_t extraLength,
                    const uint8_t* encryptedKey, int32_t encryptedKeyLength, const uint8_t* password,
                    int32_t passwordLength, uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    // The 48-byte value holds the hash in bytes 0 to 31, the salt for the password test in 32 to
    // 39 and the salt for the key in 40 to 47. The same buffer takes both hashes in turn, so the
    // comparison has to be finished before the second hash is made.
    uint8_t hash[kPDFHashSize];
    const bool match = SaltedHash(revision6, password, passwordLength, value + kPDFHashSize, extra, extraLength,
                                  hash) &&
                       std::memcmp(hash, value, kPDFHashSize) == 0;
    // The key is made in every case; it is only meaningful after a match.
    if (encryptedKey && encryptedKeyLength >= kPDFFileKeyMax &&
        SaltedHash(revision6, password, passwordLength, value + kPDFHashSize + kSaltSize, extra, extraLength,
                   hash)) {
        // At this point hash holds the second result, made with the key salt, and serves as the
        // 32-byte AES key that opens UE or OE.
        static const uint8_t kZeroIV[kAESBlock] = {};
        unsigned char* plain = nullptr;
        int plainLength = 0;
        if (CryptoDecrypt(encryptedKey, kPDFFileKeyMax, hash, kPDFHashSize, kZeroIV, kAESBlock, &plain,
                          &plainLength, kCryptoAESCBC) == kCryptoOK &&
            plain && plainLength > 0) {
            *keyLength = std::min(plainLength, kPDFFileKeyMax);
            // The outputs change only after a successful decryption, and the cap on the length
            // keeps the copy inside the 32-byte key.
            std::memset(key, 0, kPDFFileKeyMax);
            std::memcpy(key, plain, static_cast<size_t>(*keyLength));
        }
        std::free(plain);
    }
    return match ? 1 : 0;
}

int32_t CheckUserSalted(bool revision6, const CPDFSecurityValues& values, const uint8_t* password,
                        int32_t passwordLength, uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    // CheckSalted reads the salts up to byte 47 without checking lengths, so 48 bytes must be
    // assured here.
    if (!HasHashes(values, kPDFHashSaltedSize))
        return 0;
    // A user hash covers only the password and the salt, hence no extra bytes.
    return CheckSalted(revision6, values.user, nullptr, 0, values.userKey, values.userKeyLength, password,
                       passwordLength, key, keyLength);
}

int32_t CheckOwnerSalted(bool revision6, const CPDFSecurityValues& values, const uint8_t* password,
                         int32_t passwordLength, uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    if (!HasHashes(values, kPDFHashSaltedSize))
        return 0;
    // The owner hash takes in all 48 bytes of U, which ties O to this particular U: a changed U
    // makes the right owner password fail.
    return CheckSalted(revision6, values.owner, values.user, kPDFHashSaltedSize, values.ownerKey,
                       values.ownerKeyLength, password, passwordLength, key, keyLength);
}

}  // namespace

void PDFMD5Digest(const uint8_t* bytes, int32_t length, uint8_t digest[16])
{
    // Stands in for a null pointer, so that ComputeMD5 gets a valid address even when there is
    // nothing to digest.
    static const uint8_t kNothing[1] = {0};
    if (length < 0 || (!bytes && length > 0))
        length = 0;
    ComputeMD5(bytes ? bytes : kNothing, length, digest);
}

int32_t CheckUserPasswordR2(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    if (!HasHashes(values, kPDFHashSize))
        return 0;
    ComputeFileKey(values, password, passwordLength, false, key, keyLength);
    uint8_t check[kPDFHashSize];
    // RC4 works in place, so U is copied first. With the right key it decrypts to the password pad
    // itself, which is what the comparison expects.
    std::memcpy(check, values.user, kPDFHashSize);
    RC4(key, *keyLength, check, kPDFHashSize);
    return std::memcmp(check, kPasswordPad, kPDFHashSize) == 0 ? 1 : 0;
}

int32_t CheckOwnerPasswordR2(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    if (!HasHashes(values, kPDFHashSize))
        return 0;
    uint8_t cipherKey[16];
    const int32_t n = OwnerCipherKey(values, password, passwordLength, false, cipherKey);
    uint8_t userPassword[kPDFHashSize];
    std::memcpy(userPassword, values.owner, kPDFHashSize);
    RC4(cipherKey, n, userPassword, kPDFHashSize);
    // The decrypted O is already 32 bytes long, so PadPassword takes it over unchanged. A wrong
    // owner password yields a wrong user password here and fails in the user test, which also
    // produces the file key.
    return CheckUserPasswordR2(values, userPassword, kPDFHashSize, key, keyLength);
}

int32_t CheckUserPasswordR3(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    if (!HasHashes(values, kPDFHashSize))
        return 0;
    ComputeFileKey(values, password, passwordLength, true, key, keyLength);
    // From revision 3 on U is not the encrypted pad but the digest of pad and identifier,
    // encrypted 20 times; the test repeats that and compares the results.
    std::vector<uint8_t> material(kPasswordPad, kPasswordPad + kPDFPasswordPadSize);
    Append(material, values.identifier, values.identifierLength);
    uint8_t check[16];
    PDFMD5Digest(material.data(), static_cast<int32_t>(material.size()), check);
    uint8_t passKey[16];
    // Pass 0 uses the key itself and pass 19 the key with each byte XORed with 19. The key length
    // is at most 16, so passKey holds it.
    for (int32_t pass = 0; pass < kCipherPasses; ++pass) {
        for (int32_t i = 0; i < *keyLength; ++i)
            passKey[i] = static_cast<uint8_t>(key[i] ^ pass);
        RC4(passKey, *keyLength, check, sizeof check);
    }
    // Only the first 16 bytes of U come from the digest; the other 16 are filler and must not be
    // compared.
    return std::memcmp(check, values.user, sizeof check) == 0 ? 1 : 0;
}

int32_t CheckOwnerPasswordR3(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    if (!HasHashes(values, kPDFHashSize))
        return 0;
    uint8_t cipherKey[16];
    const int32_t n = OwnerCipherKey(values, password, passwordLength, true, cipherKey);
    uint8_t userPassword[kPDFHashSize];
    std::memcpy(userPassword, values.owner, kPDFHashSize);
    uint8_t passKey[16];
    // The passes count down to undo the encryption of O. Each pass merely XORs a key stream that
    // depends on its own key, so it is the full set of 20 pass keys that matters for the result.
    for (int32_t pass = kCipherPasses - 1; pass >= 0; --pass) {
        for (int32_t i = 0; i < n; ++i)
            passKey[i] = static_cast<uint8_t>(cipherKey[i] ^ pass);
        RC4(passKey, n, userPassword, kPDFHashSize);
    }
    return CheckUserPasswordR3(values, userPassword, kPDFHashSize, key, keyLength);
}

int32_t CheckUserPasswordR5(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    // False selects the single SHA-256 instead of the iterated hash.
    return CheckUserSalted(false, values, password, passwordLength, key, keyLength);
}

int32_t CheckOwnerPasswordR5(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    return CheckOwnerSalted(false, values, password, passwordLength, key, keyLength);
}

int32_t CheckUserPasswordR6(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    return CheckUserSalted(true, values, password, passwordLength, key, keyLength);
}

int32_t CheckOwnerPasswordR6(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength)
{
    return CheckOwnerSalted(true, values, password, passwordLength, key, keyLength);
}

int32_t PDFHashR6(const uint8_t* password, int32_t passwordLength, const uint8_t* salt, const uint8_t* extra,
                  int32_t extraLength, uint8_t hash[kPDFHashSize])
{
    // Both lengths are settled before the first hash because the rounds append the same password
    // and extra bytes again and must see the same cut.
    passwordLength = password ? std::clamp(passwordLength, 0, kPDFPasswordUTF8Max) : 0;
    extraLength = extra ? std::max(extraLength, 0) : 0;
    // The first hash is SHA-256 of password, salt and extra bytes.
    std::vector<uint8_t> material;
    Append(material, password, passwordLength);
    Append(material, salt, kSaltSize);
    Append(material, extra, extraLength);
    // Sized for SHA-512, the longest digest a round can pick; kLength tells how many of the bytes
    // are current: 32, 48 or 64.
    uint8_t k[64];
    int32_t kLength = 0;
    {
        unsigned char* digest = nullptr;
        int digestLength = 0;
        const int rc = CryptoDigest(material.data(), static_cast<int>(material.size()), &digest, &digestLength,
                                    kCryptoSHA256);
        const bool ok = rc == kCryptoOK && digest && digestLength == kPDFHashSize;
        if (ok)
            std::memcpy(k, digest, kPDFHashSize);
        std::free(digest);
        if (!ok)
            return 0;
        kLength = kPDFHashSize;
    }
    // Rounds: K1 is 64 copies of password, K and extra; E its AES-128-CBC
    // encryption under K's first 16 bytes with K's next 16 as the vector;
    // the next K is SHA-256, -384 or -512 of E by the sum of E's first 16
    // bytes modulo 3. At least 64 rounds, then until E's last byte is at
    // most the round number less 32 (at most 288 rounds).
    static const int kDigests[3] = {kCryptoSHA256, kCryptoSHA384, kCryptoSHA512};
    std::vector<uint8_t> k1;
    for (int32_t round = 0;; ++round) {
        std::vector<uint8_t> block;
        Append(block, password, passwordLength);
        Append(block, k, kLength);
        Append(block, extra, extraLength);
        k1.clear();
        // With an 8-byte password, a 32-byte K and no extra bytes, one copy is 40 bytes and K1 is
        // 2560 bytes, or 160 AES blocks.
        for (int i = 0; i < 64; ++i)
            k1.insert(k1.end(), block.begin(), block.end());
        unsigned char* e = nullptr;
        int eLength = 0;
        // K always has at least 32 bytes, so key and vector can both be taken from it.
        const int rc = CryptoEncrypt(k1.data(), static_cast<int>(k1.size()), k, kAESBlock, k + kAESBlock,
                                     kAESBlock, &e, &eLength, kCryptoAESCBC);
        // K1 is a whole number of blocks (64 copies), so nothing is filled.
        if (rc != kCryptoOK || !e || eLength != static_cast<int>(k1.size())) {
            std::free(e);
            return 0;
        }
        // The algorithm takes the first 16 bytes as one big number modulo 3. Since 256 leaves 1
        // when divided by 3, the plain sum of the bytes has the same remainder.
        int sum = 0;
        for (int i = 0; i < kAESBlock; ++i)
            sum += e[i];
        unsigned char* digest = nullptr;
        int digestLength = 0;
        const int drc = CryptoDigest(e, eLength, &digest, &digestLength, kDigests[sum % 3]);
        // Must be read before e is freed, as the end condition of the round needs it.
        const uint8_t last = e[eLength - 1];
        std::free(e);
        // The upper bound protects k; the lower one keeps enough bytes for the next round's key
        // and vector and for the final 32-byte copy.
        if (drc != kCryptoOK || !digest || digestLength < kPDFHashSize || digestLength > 64) {
            std::free(digest);
            return 0;
        }
        std::memcpy(k, digest, static_cast<size_t>(digestLength));
        kLength = digestLength;
        std::free(digest);
        // The round index starts at 0, so index 63 is the 64th round, and the loop ends there if
        // the last byte is at most 32. The bound grows by one each round and reaches 255 at index
        // 286, so the loop must end.
        if (round >= 63 && last <= round + 1 - 32)
            break;
    }
    // The last digest may be 48 or 64 bytes long; only its first 32 are the result.
    std::memcpy(hash, k, kPDFHashSize);
    return 1;
}
