// The crypto facade: ciphers, digests, signatures, random bytes and Base64 as
// free functions over plain byte buffers. Each operation names its algorithm
// by a numeric id and reports an int result code (kCryptoOK on success).
//
// Every output buffer is allocated with malloc and released by the caller with
// free, also after a failed call when the returned pointer is not null. The
// functions keep no state between calls and may be used from any thread.
#pragma once

// Result codes.
enum : int {
    kCryptoOK = 0,
    kCryptoErrArgument = 1,     // null or empty input, key or IV; bad IV size; key operation failed
    kCryptoErrMemory = 2,       // a buffer could not be allocated; RSA signing key without n or e
    kCryptoErrKey = 4,          // key blob unusable for a signature check; Base64 text not decodable
    kCryptoErrLength = 5,       // RSA signature size differs from the modulus; SHA-1 file unreadable
    kCryptoErrLibrary = 6,      // key size refused, random generator or key creation failed;
                                // MD5 or SHA-256 file unreadable
    kCryptoErrUnsupported = 7,  // unknown id, unsupported key length or mode
    kCryptoErrSignBase = 100,   // ECDSA signing failed: 100 + the signing step's reason
};

// Cipher ids for CryptoEncrypt and CryptoDecrypt. AES takes its key size from
// the key length (16, 24 or 32 bytes), whichever of the three ids is passed.
enum : int {
    kCryptoAESCTR = 0,
    kCryptoAESCTR192 = 1,
    kCryptoAESCTR256 = 2,
    kCryptoAESCBC = 0x10000,
    kCryptoAESCBC192 = 0x10001,
    kCryptoAESCBC256 = 0x10002,
    kCryptoTDESCBCCS = 0x3000a,  // three-key triple DES, CBC with ciphertext stealing
    kCryptoTDESCFB = 0x4000a,    // three-key triple DES, 64-bit CFB
    kCryptoTDESOFB = 0x5000a,    // three-key triple DES, 64-bit OFB
};

// Digest ids for CryptoDigest and CryptoDigestFile.
enum : int {
    kCryptoSHA1 = 0,
    kCryptoMD5 = 256,
    kCryptoSHA256 = 512,
    kCryptoMD4 = 768,      // buffers only
    kCryptoSHA384 = 1024,  // buffers only
    kCryptoSHA512 = 1280,  // buffers only
};

// Signature ids for CryptoSign and CryptoVerify: the low 16 bits name the
// scheme (1 RSA, 0 ECDSA), the high 16 bits the ECDSA curve.
enum : int {
    kCryptoRSA = 1,
    kCryptoECDSA192K1 = 0,
    kCryptoECDSA256K1 = 0x10000,
    kCryptoECDSA384R1 = 0x20000,
    kCryptoECDSA521R1 = 0x30000,
};

// Encrypts (or decrypts) inputLength bytes under the cipher of the id. The
// out-pointer and out-length are set to null and 0 first, except for an
// unknown id, which gives kCryptoErrUnsupported without touching them.
int CryptoEncrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                  int keyLength, const unsigned char* iv, int ivLength, unsigned char** output,
                  int* outputLength, int id);
int CryptoDecrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                  int keyLength, const unsigned char* iv, int ivLength, unsigned char** output,
                  int* outputLength, int id);

// AES in counter mode (ids below 0x10000) or in CBC mode with a zero-filled
// last block (0x10000 to 0x1FFFF). The IV is exactly 16 bytes.
int CryptoAESEncrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id);
int CryptoAESDecrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id);

// Three-key triple DES (24-byte key, first 8 IV bytes) in the mode of the id
// with its low 16 bits cleared: 0x30000 CBC with ciphertext stealing (input of
// at least 8 bytes), 0x40000 CFB, 0x50000 OFB. Output length = input length.
int CryptoDESEncrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id);
int CryptoDESDecrypt(const unsigned char* input, int inputLength, const unsigned char* key,
                     int keyLength, const unsigned char* iv, int ivLength,
                     unsigned char** output, int* outputLength, int id);

// The digest of a buffer (any digest id: SHA-1 20 bytes, MD5 and MD4 16,
// SHA-256 32, SHA-384 48, SHA-512 64) or of a regular file (SHA-1, MD5,
// SHA-256 only) in a new buffer of the digest's length.
int CryptoDigest(const unsigned char* data, int length, unsigned char** output,
                 int* outputLength, int id);
int CryptoDigestFile(const char* path, unsigned char** output, int* outputLength, int id);

// RSA (PKCS #1 v1.5 block type 1 over the digest bytes) gives the raw
// signature; ECDSA gives the text "HEX(r)|HEX(s)" (length without the NUL).
int CryptoSign(const unsigned char* digest, int digestLength, const unsigned char* keyBlob,
               int keyBlobLength, unsigned char** output, int* outputLength, int id);
// kCryptoOK means the check ran; *valid is then 1 for a matching signature,
// 0 otherwise. *valid is left alone when the result is not kCryptoOK.
int CryptoVerify(const unsigned char* digest, int digestLength, const unsigned char* keyBlob,
                 int keyBlobLength, const unsigned char* signature, int signatureLength, int id,
                 int* valid);

// size bytes from the system-seeded random generator; a seed, when given, is
// mixed into the generator first as additional input.
int CryptoRandomBytes(unsigned char** output, int size, const unsigned char* seed,
                      int seedLength);

// Standard padded Base64. lines 0: one line; otherwise lines of 64 characters,
// each ended by a line feed. The text is NUL-terminated; the length excludes it.
int CryptoBase64Encode(const unsigned char* data, int length, int lines, char** output,
                       int* outputLength);
// Decodes padded Base64; white space (line breaks included) is skipped.
int CryptoBase64Decode(const char* text, int length, unsigned char** output, int* outputLength);

// Packs an RSA key as: tag 1, the little-endian 32-bit lengths of n, e and d,
// then n, e and d big-endian (d absent when dLength is 0). Returns the blob's
// length, or -1 when it cannot be made.
int CryptoEncodeRSAKeyBlob(const unsigned char* n, int nLength, const unsigned char* e,
                           int eLength, const unsigned char* d, int dLength,
                           unsigned char** output);
