// Key blobs and the text form of ECDSA signatures: the building blocks of
// CryptoSign and CryptoVerify. Keys are libcrypto key objects, named here by
// their forward declarations only, so this header pulls in no library header.
#pragma once

typedef struct evp_pkey_st EVP_PKEY;
typedef struct ECDSA_SIG_st ECDSA_SIG;

// Reasons reported by ECDSASignToText (CryptoSign returns 100 + reason).
enum : int {
    kECDSAReasonNoKey = 1,         // no group or no private scalar
    kECDSAReasonNoSignature = 2,   // the signature object or its text cannot be allocated
    kECDSAReasonNoNumbers = 3,     // working numbers cannot be allocated
    kECDSAReasonNoOrder = 4,       // the group order cannot be read
    kECDSAReasonDigestLong = 5,    // digest longer than the order's byte length
    kECDSAReasonNoMethod = 6,      // no signing method for the key
    kECDSAReasonSignFailed = 7,    // computing the signature failed
};

// Builds an RSA key into *key from a blob of CryptoEncodeRSAKeyBlob, with n, e
// and, when present, d. Returns 0 when n and e are set, 2 otherwise (also for
// a blob whose fields run past blobLength). *key is null on failure.
int CryptoDecodeRSAKeyBlob(const unsigned char* blob, EVP_PKEY** key, int blobLength);

// Builds an EC key on the curve of the signature id into *holder, from a
// big-endian private scalar (1 to order - 1; the public point is derived) or
// from a public point in SEC 1 octet form. Returns 0 or 6; *holder is null on
// failure. The caller frees the key with EVP_PKEY_free.
int CryptoDecodeECPrivateKey(EVP_PKEY** holder, const unsigned char* blob, int blobLength,
                             int id);
int CryptoDecodeECPublicKey(EVP_PKEY** holder, const unsigned char* blob, int blobLength,
                            int id);

// Writes "HEX(r)|HEX(s)" (uppercase, leading zero bytes dropped) into a new
// malloc buffer, NUL-terminated; returns its length, 0 when it cannot be made.
int ECDSASigToText(const ECDSA_SIG* signature, char** text);
// Sets r and s of the signature from a text of that form (hexadecimal of
// either case). Returns 1, or 0 for a malformed text (signature unchanged).
int ECDSATextToSig(ECDSA_SIG* signature, const char* text, int length);

// Signs the digest with a fresh random nonce and returns 1 with the text
// form in a new malloc buffer, or 0 with *reason set.
int ECDSASignToText(int* reason, const unsigned char* digest, int digestLength, char** text,
                    int* textLength, EVP_PKEY* key);
// 1 valid, 0 not valid (a malformed text included), -1 when the check
// itself cannot be run.
int ECDSAVerifyText(const unsigned char* digest, int digestLength, const char* text,
                    int textLength, EVP_PKEY* key);
