// The password encryptor of a protected document: turns a password into a
// 16-byte password key and a key into the hash text that the security part
// stores for the owner and the user password.
//
// The arithmetic is weak by today's measure: the key is an MD5 over the
// password cut or padded to 64 bytes (the pad being the document's ID), and
// the stored hash an unsalted SHA-256 of that key. It stays exactly so only
// because books already written depend on it; nothing new should use it.
//
// Output buffers are made with new[]; the caller releases them (keys with
// XSLFreeSecret, so that they are wiped first).
#pragma once

#include <cstdint>

// Result codes.
enum : int {
    kXSLPwdBadArgument = 5,
    kXSLPwdEncodeFailed = 2100,
    kXSLPwdDigestFailed = 2111,  // also: no pad for a short password
    kXSLPwdCheckMakeKey = 11070139,
    kXSLPwdCheckHashKey = 11070140,
    kXSLPwdCheckLength = 11070145,
    kXSLPwdCheckContent = 11070148,
    kXSLPwdCheckDataMakeKey = 11070166,
    kXSLPwdCheckDataHashKey = 11070167,
    kXSLPwdCheckDataLength = 11070172,
    kXSLPwdCheckDataContent = 11070175,
};

class CXSLPwdEncryptor {
public:
    virtual ~CXSLPwdEncryptor() = default;
    CXSLPwdEncryptor(const CXSLPwdEncryptor&) = delete;
    CXSLPwdEncryptor& operator=(const CXSLPwdEncryptor&) = delete;

    // The pad that fills a short password: at most 16 bytes. 5 for null
    // bytes or a length above 16 or below 0.
    virtual int SetPad(const uint8_t* bytes, int32_t length) = 0;
    // The 16-byte key of a password given as bytes (UTF-16 little-endian).
    virtual int MakeKey(const uint8_t* password, int32_t length, uint8_t** key, int32_t* keyLength) = 0;
    // The hash text of a key (single-line Base64, NUL-terminated; the
    // length excludes the NUL).
    virtual int HashKey(const uint8_t* key, int32_t length, char** text, int32_t* textLength) = 0;
    // The same over the key followed by the data.
    virtual int HashKeyWithData(const uint8_t* key, int32_t keyLength, const uint8_t* data, int32_t dataLength,
                                char** text, int32_t* textLength) = 0;
    // 0 when the password's hash text is the stored one; any other result
    // means the password is not this one.
    virtual int CheckPassword(const uint8_t* password, int32_t length, const char* stored, int32_t storedLength) = 0;
    virtual int CheckPasswordWithData(const uint8_t* password, int32_t length, const uint8_t* data,
                                      int32_t dataLength, const char* stored, int32_t storedLength) = 0;

protected:
    CXSLPwdEncryptor() = default;
};

class CXSLStdPwdEncryptor final : public CXSLPwdEncryptor {
public:
    CXSLStdPwdEncryptor() = default;
    ~CXSLStdPwdEncryptor() override;

    int SetPad(const uint8_t* bytes, int32_t length) override;
    int MakeKey(const uint8_t* password, int32_t length, uint8_t** key, int32_t* keyLength) override;
    int HashKey(const uint8_t* key, int32_t length, char** text, int32_t* textLength) override;
    int HashKeyWithData(const uint8_t* key, int32_t keyLength, const uint8_t* data, int32_t dataLength,
                        char** text, int32_t* textLength) override;
    int CheckPassword(const uint8_t* password, int32_t length, const char* stored, int32_t storedLength) override;
    int CheckPasswordWithData(const uint8_t* password, int32_t length, const uint8_t* data, int32_t dataLength,
                              const char* stored, int32_t storedLength) override;

private:
    // Hashes the password's key (with the data when withData) and compares
    // the text with the stored one; the codes are those of the caller.
    struct CheckCodes {
        int MakeKey, HashKey, Length, Content;
    };
    int Check(const uint8_t* password, int32_t length, bool withData, const uint8_t* data, int32_t dataLength,
              const char* stored, int32_t storedLength, const CheckCodes& codes);

    uint8_t m_pad[16] = {};
    int32_t m_padLength = 0;
};

// A new password encryptor for the method name: "Standard" (exactly) gives
// the standard one; any other name, null included, gives null. The caller
// deletes it.
CXSLPwdEncryptor* XSLCreateStdPwdEncryptor(const wchar_t* method);
