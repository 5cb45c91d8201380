// CPDFCryptFilter, one crypt filter of an encrypted document: a method (none,
// RC4, AES-128 or AES-256) and a key length, prepared for one object at a
// time. The parser keeps the registered filters; every user works on its own
// copy, which derives its key from the parser's file key for the object it
// is given.
#pragma once

#include "pdf/parser/PDFRC4State.h"

#include <cstdint>
#include <memory>

class CPDFParser;

class CPDFCryptFilter {
public:
    enum : int32_t {
        kMethodNone = 0,    // "None"
        kMethodRC4 = 1,     // "V2"
        kMethodAES128 = 2,  // "AESV2"
        kMethodAES256 = 3,  // "AESV3"
    };
    static constexpr int32_t kBlockSize = 16;

    CPDFCryptFilter() = default;
    virtual ~CPDFCryptFilter();
    CPDFCryptFilter(const CPDFCryptFilter&) = delete;
    CPDFCryptFilter& operator=(const CPDFCryptFilter&) = delete;

    // Sets the method from its name and the key length in bytes; 1, or 0 for
    // a name other than "None", "V2", "AESV2" and "AESV3".
    int32_t Init(const char* methodName, int32_t keyLength, CPDFParser* parser);
    // A copy with the method, key length, object and parser, and no
    // per-object state.
    std::unique_ptr<CPDFCryptFilter> Copy() const;
    // Prepares the filter for the object (number, generation): RC4 derives
    // the object's cipher, AES-128 keeps the numbers for its key. Answers 1.
    int32_t SetObject(int32_t number, int32_t generation);
    // Restarts the RC4 cipher at the start of the object's data; answers 1.
    int32_t Restart();
    // Decrypts *length bytes of input into output (the two may be the same
    // buffer) and stores the decrypted length. 1 on success; 0 with length 0
    // for null buffers, an unknown method, a missing file key, AES data
    // shorter than one block, a failing cipher or a wrong pad byte. AES
    // reads whole blocks: bytes after the last are left out.
    int32_t Decrypt(const uint8_t* input, uint8_t* output, int32_t* length);

    int32_t GetMethod() const { return m_method; }
    int32_t GetKeyLength() const { return m_keyLength; }

private:
    int32_t DecryptAES(const uint8_t* input, uint8_t* output, int32_t* length);

    int32_t m_method = kMethodNone;
    int32_t m_keyLength = 0;
    int32_t m_number = 0;
    int32_t m_generation = 0;
    std::unique_ptr<uint8_t[]> m_iv;
    std::unique_ptr<CPDFRC4State> m_rc4;
    CPDFParser* m_parser = nullptr;
};
