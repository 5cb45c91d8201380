// The password tests of the standard security handler: each one tells
// whether a password is the user's or the owner's password of an encrypted
// document and computes the file key on the way. Revisions 2 to 4 use the
// kit's own MD5 and RC4; revision 5 and the iterated hash of revision 6 use
// SHA-2 and AES through the crypto facade.
//
// Every test reads O and U (and OE and UE) only up to their given lengths:
// a value shorter than the revision needs (32 bytes, 48 for revisions 5 and
// 6; 32 for OE and UE) refuses every password.
#pragma once

#include <cstdint>

// The values of an encryption dictionary that a password test reads.
struct CPDFSecurityValues {
    const uint8_t* owner = nullptr;  // O
    int32_t ownerLength = 0;
    const uint8_t* user = nullptr;   // U
    int32_t userLength = 0;
    const uint8_t* ownerKey = nullptr;  // OE
    int32_t ownerKeyLength = 0;
    const uint8_t* userKey = nullptr;   // UE
    int32_t userKeyLength = 0;
    // The first element of the trailer's ID, or none.
    const uint8_t* identifier = nullptr;
    int32_t identifierLength = 0;
    int32_t permissions = 0;  // P
    // The file key length in bytes for revisions 3 and 4 (5 to 16).
    int32_t keyBytes = 16;
    // Revisions 3 and 4: metadata is encrypted (else FF FF FF FF joins the
    // key's digest).
    bool encryptMetadata = true;
};

// Sizes of the handler's values.
constexpr int32_t kPDFPasswordPadSize = 32;
constexpr int32_t kPDFHashSize = 32;        // O and U of revisions 2 to 4, the hash part of revisions 5 and 6
constexpr int32_t kPDFHashSaltedSize = 48;  // O and U of revisions 5 and 6
constexpr int32_t kPDFFileKeyMax = 32;
// Revision 6 uses at most this many bytes of the password's UTF-8 form.
constexpr int32_t kPDFPasswordUTF8Max = 127;

// The MD5 digest (16 bytes) of length bytes; a negative length or null
// bytes with a positive length digest nothing.
void PDFMD5Digest(const uint8_t* bytes, int32_t length, uint8_t digest[16]);

// Each test fills the file key (key, with its length stored in keyLength)
// whether or not the password matched, and answers 1 on a match.
// Revision 2 (5-byte key).
int32_t CheckUserPasswordR2(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength);
int32_t CheckOwnerPasswordR2(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength);
// Revisions 3 and 4 (values.keyBytes bytes of key).
int32_t CheckUserPasswordR3(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength);
int32_t CheckOwnerPasswordR3(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength);
// Revision 5: one SHA-256 over the password bytes as given. The file key
// (32 bytes) comes from UE or OE and is left as it was when that fails.
int32_t CheckUserPasswordR5(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength);
int32_t CheckOwnerPasswordR5(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength);
// Revision 6: the iterated hash over the password's UTF-8 bytes cut to 127.
int32_t CheckUserPasswordR6(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                            uint8_t key[kPDFFileKeyMax], int32_t* keyLength);
int32_t CheckOwnerPasswordR6(const CPDFSecurityValues& values, const uint8_t* password, int32_t passwordLength,
                             uint8_t key[kPDFFileKeyMax], int32_t* keyLength);

// The 32-byte hash of revision 6 of the password (used up to 127 bytes),
// an 8-byte salt and the extra bytes (U's first 48 for the owner's tests,
// none for the user's); 1, or 0 when the facade failed.
int32_t PDFHashR6(const uint8_t* password, int32_t passwordLength, const uint8_t* salt, const uint8_t* extra,
                  int32_t extraLength, uint8_t hash[kPDFHashSize]);
