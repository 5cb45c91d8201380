// The content-key encryptor of a protected document. When passwords are
// set it makes a random 32-byte content key, wraps it once under the owner's
// and once under the user's password key, and derives the document key from
// it and the stored hashes and rights data; when a document is opened it
// unwraps the copy that belongs to the password given and derives the same
// document key.
//
// The wraps are AES-128 in counter mode with an all-zero IV and no integrity
// check, and the document key an MD5: weak by today's measure, kept exactly
// so only because books already written depend on it. A wrong password key
// is not detected here; the caller checks the password against its hash
// first.
//
// The "External" method is a stub kept for the format's sake: it succeeds
// and produces no key, so a document that names it opens no key.
//
// Output buffers are made with new[]; the caller releases them (the
// document key with XSLFreeSecret, so that it is wiped first).
#pragma once

#include <cstdint>

class CXSLDigester;

// Result codes.
enum : int {
    kXSLCKBadArgument = 5,
    kXSLCKFailed = 2100,           // encoding, random generator or decryption failed; text too long
    kXSLCKDigestFailed = 2111,
    kXSLCKCreateGenerate = 11020099,
    kXSLCKCreateWrapOwner = 11020103,
    kXSLCKCreateWrapUser = 11020107,
    kXSLCKCreateKeyText = 11020110,
    kXSLCKCreateDigestInputs = 11020113,
    kXSLCKCreateDeriveKey = 11020116,
    kXSLCKOpenParse = 11020160,
    kXSLCKOpenUnwrap = 11020163,
    kXSLCKOpenDigestInputs = 11020166,
    kXSLCKOpenDeriveKey = 11020169,
    kXSLCKDigestKeyText = 11020190,
    kXSLCKDeriveDigest = 11020312,
    kXSLCKNoWrappedCopy = 11020344,
    kXSLCKNoBar = 11020381,
    kXSLCKBarMisplaced = 11020385,
    kXSLCKBadOwnerHalf = 11020391,
    kXSLCKBadUserHalf = 11020400,
    kXSLCKEncodeOwnerHalf = 11020430,
    kXSLCKEncodeUserHalf = 11020432,
};

// Which wrapped copy a password key opens.
enum : int32_t {
    kXSLCKUserSelector = 10,
    kXSLCKOwnerSelector = 99,
};

class CXSLCKEncryptor {
public:
    virtual ~CXSLCKEncryptor() = default;
    CXSLCKEncryptor(const CXSLCKEncryptor&) = delete;
    CXSLCKEncryptor& operator=(const CXSLCKEncryptor&) = delete;

    // bindHashes non-zero: the document key depends on the stored hashes as
    // well as on the rights data. The document ID must have 1 to 16 bytes.
    virtual int Init(int32_t bindHashes, const uint8_t* documentID, int32_t idLength) = 0;
    // A new content key wrapped under both password keys: the document key
    // and the key text (NUL-terminated; the length excludes the NUL).
    virtual int CreateContentKey(const uint8_t* ownerKey, int32_t ownerKeyLength, const uint8_t* userKey,
                                 int32_t userKeyLength, const char* ownerHash, int32_t ownerHashLength,
                                 const char* userHash, int32_t userHashLength, const uint8_t* rights,
                                 int32_t rightsLength, uint8_t** documentKey, int32_t* documentKeyLength,
                                 char** keyText, int32_t* keyTextLength) = 0;
    // The document key opened from the key text with a password key; the
    // selector (99 owner, 10 user) names the wrapped copy.
    virtual int OpenContentKey(const uint8_t* passwordKey, int32_t keyLength, int32_t selector,
                               const char* ownerHash, int32_t ownerHashLength, const char* userHash,
                               int32_t userHashLength, const uint8_t* rights, int32_t rightsLength,
                               const char* keyText, int32_t keyTextLength, uint8_t** documentKey,
                               int32_t* documentKeyLength) = 0;
    // SHA-1 of the Base64 text of the key followed by the data, in a new
    // 32-byte buffer of which 20 bytes are used.
    virtual int DigestWithKeyText(const uint8_t* data, int32_t dataLength, const uint8_t* key, int32_t keyLength,
                                  uint8_t** digest, int32_t* digestLength) = 0;

protected:
    CXSLCKEncryptor() = default;
};

class CXSLStdCKEncryptor final : public CXSLCKEncryptor {
public:
    CXSLStdCKEncryptor() = default;
    // Wipes every key buffer and releases the digester.
    ~CXSLStdCKEncryptor() override;

    int Init(int32_t bindHashes, const uint8_t* documentID, int32_t idLength) override;
    int CreateContentKey(const uint8_t* ownerKey, int32_t ownerKeyLength, const uint8_t* userKey,
                         int32_t userKeyLength, const char* ownerHash, int32_t ownerHashLength,
                         const char* userHash, int32_t userHashLength, const uint8_t* rights, int32_t rightsLength,
                         uint8_t** documentKey, int32_t* documentKeyLength, char** keyText,
                         int32_t* keyTextLength) override;
    int OpenContentKey(const uint8_t* passwordKey, int32_t keyLength, int32_t selector, const char* ownerHash,
                       int32_t ownerHashLength, const char* userHash, int32_t userHashLength, const uint8_t* rights,
                       int32_t rightsLength, const char* keyText, int32_t keyTextLength, uint8_t** documentKey,
                       int32_t* documentKeyLength) override;
    int DigestWithKeyText(const uint8_t* data, int32_t dataLength, const uint8_t* key, int32_t keyLength,
                          uint8_t** digest, int32_t* digestLength) override;

private:
    static constexpr int32_t kBuffer = 32;
    static constexpr int32_t kKeyTextRoom = 256;

    int GenerateContentKey();
    int EncryptContentKey(const uint8_t* passwordKey, int32_t keyLength, uint8_t* wrapped, int32_t* wrappedLength);
    int DigestInputs(const char* ownerHash, int32_t ownerHashLength, const char* userHash, int32_t userHashLength,
                     const uint8_t* rights, int32_t rightsLength);
    int DeriveDocumentKey();
    int DecryptContentKey(const uint8_t* passwordKey, int32_t keyLength, int32_t selector);
    int ParseKeyText();
    int BuildKeyText();
    void Clear();

    CXSLDigester* m_digester = nullptr;  // MD5, owned
    uint8_t m_documentID[16] = {};
    int32_t m_documentIDLength = 0;
    char m_keyText[kKeyTextRoom] = {};
    int32_t m_keyTextLength = 0;
    uint8_t m_documentKey[kBuffer] = {};
    int32_t m_documentKeyLength = 0;
    uint8_t m_contentKey[kBuffer] = {};
    int32_t m_contentKeyLength = 0;
    uint8_t m_ownerWrappedKey[kBuffer] = {};
    int32_t m_ownerWrappedLength = 0;
    uint8_t m_userWrappedKey[kBuffer] = {};
    int32_t m_userWrappedLength = 0;
    uint8_t m_inputsDigest[kBuffer] = {};
    int32_t m_inputsDigestLength = 0;
    int32_t m_bindHashes = 0;
};

// The stub of the "External" method: every operation answers 0 and hands
// out nothing.
class CXSLExtCKEncryptor final : public CXSLCKEncryptor {
public:
    CXSLExtCKEncryptor() = default;

    int Init(int32_t bindHashes, const uint8_t* documentID, int32_t idLength) override;
    int CreateContentKey(const uint8_t* ownerKey, int32_t ownerKeyLength, const uint8_t* userKey,
                         int32_t userKeyLength, const char* ownerHash, int32_t ownerHashLength,
                         const char* userHash, int32_t userHashLength, const uint8_t* rights, int32_t rightsLength,
                         uint8_t** documentKey, int32_t* documentKeyLength, char** keyText,
                         int32_t* keyTextLength) override;
    int OpenContentKey(const uint8_t* passwordKey, int32_t keyLength, int32_t selector, const char* ownerHash,
                       int32_t ownerHashLength, const char* userHash, int32_t userHashLength, const uint8_t* rights,
                       int32_t rightsLength, const char* keyText, int32_t keyTextLength, uint8_t** documentKey,
                       int32_t* documentKeyLength) override;
    int DigestWithKeyText(const uint8_t* data, int32_t dataLength, const uint8_t* key, int32_t keyLength,
                          uint8_t** digest, int32_t* digestLength) override;
};

// A new content-key encryptor for the method name: "Standard" or "External"
// (exactly); any other name, null included, gives null. The caller deletes
// it.
CXSLCKEncryptor* XSLCreateCKEncryptor(const wchar_t* method);
