// Signatures of the crypto facade: RSA with PKCS #1 v1.5 block type 1 over
// the digest bytes, ECDSA over four prime curves with a text signature form,
// and the key blobs both are built from.
#include "crypto/XSLCrypto.h"
#include "crypto/XSLCryptoKeys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/params.h>
#include <openssl/rsa.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Signs and verifies digests with RSA or ECDSA, and turns raw key bytes into libcrypto keys and
// back into a portable form. CryptoSign and CryptoVerify read the scheme from the id, and for
// ECDSA the curve as well, then rebuild the key from its blob on every call. RSA work goes
// straight to the library, while ECDSA signatures pass through DER, the form the library speaks,
// on their way to or from text. The decoders gather numbers in a parameter builder, which
// KeyFromParams turns into a key. Scope guards release the library objects on the many early
// returns.
constexpr int kRSABlobHeader = 13;

// The blob's lengths are 32-bit little-endian. The crypto library sits below
// the foundation and so spells the byte order out itself.
void XSLBlobPutLE32(unsigned char* at, uint32_t value) {
    // The lowest byte goes first: 256 is stored as 00 01 00 00.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t XSLBlobGetLE32(const unsigned char* at) {
    // Each byte is widened to uint32_t before its shift, since a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Scope guards for the library's objects.
struct PKeyCtx {
    // Starts null so that a return before the context is made still destroys cleanly; the
    // library's free functions accept null. The same holds for the guards below. A guard is the
    // sole owner of its pointer, so a copy of one would free it twice.
    EVP_PKEY_CTX* p = nullptr;
    ~PKeyCtx() { EVP_PKEY_CTX_free(p); }
};
struct PKey {
    EVP_PKEY* p = nullptr;
    ~PKey() { EVP_PKEY_free(p); }
};
// Wipes the number's memory before releasing it, which matters for d and the EC scalar; the public
// n and e use the same guard for convenience of cleanup.
struct SecretBN {
    BIGNUM* p = nullptr;
    ~SecretBN() { BN_clear_free(p); }
};
struct ParamBuild {
    // Creation can fail, so users test bld before the first push.
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    ~ParamBuild() {
        OSSL_PARAM_free(params);  // clears the secure block that holds private numbers
        OSSL_PARAM_BLD_free(bld);
    }
};
struct Group {
    EC_GROUP* p = nullptr;
    ~Group() { EC_GROUP_free(p); }
};

// Builds a key of the given type from the collected parameters.
bool KeyFromParams(const char* type, ParamBuild& build, int selection, EVP_PKEY** key) {
    // The builder keeps references to pushed numbers, strings and byte buffers and copies them
    // only here. Whatever a caller pushed must therefore stay alive until this call.
    build.params = OSSL_PARAM_BLD_to_param(build.bld);
    if (!build.params) return false;
    PKeyCtx ctx;
    ctx.p = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
    // The selection tells the library which parts to take: a key pair with the private number, or
    // the public part alone. Callers pass *key as null, so the library allocates the key object.
    return ctx.p && EVP_PKEY_fromdata_init(ctx.p) == 1 &&
           EVP_PKEY_fromdata(ctx.p, key, selection, build.params) == 1;
}

// The curve of an ECDSA signature id (its high 16 bits).
const char* CurveName(int id) {
    // The cast to unsigned makes the shift fill with zeros for a negative id. 0x20000 gives 2 and
    // so secp384r1; 0 and values above 3 fall to secp192k1.
    switch (static_cast<unsigned>(id) >> 16) {
        case 1: return "secp256k1";
        case 2: return "secp384r1";
        case 3: return "secp521r1";
        default: return "secp192k1";
    }
}

// Must select the same curve as CurveName for each id: the private key decoder derives the public
// point with this number but names the key's group with the string.
int CurveNid(int id) {
    switch (static_cast<unsigned>(id) >> 16) {
        case 1: return NID_secp256k1;
        case 2: return NID_secp384r1;
        case 3: return NID_secp521r1;
        default: return NID_secp192k1;
    }
}

const char kHexDigits[] = "0123456789ABCDEF";

// The result is 0 to 15, or -1, which HexToNumber takes as the mark of a malformed text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A non-empty run of hexadecimal digits as a number; null when malformed.
BIGNUM* HexToNumber(const char* text, int length) {
    // An empty run is refused rather than read as zero, so a signature text such as "|5" or "5|"
    // does not parse.
    if (length <= 0) return nullptr;
    const int bytes = (length + 1) / 2;
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!buffer) return nullptr;
    std::memset(buffer, 0, static_cast<size_t>(bytes));
    // Digits fill from the right so that an odd count gets a leading nibble.
    bool ok = true;
    // For "ABC" two bytes are reserved: C goes to the low half of the last byte, B to its high
    // half and A to the low half of the first, giving 0A BC. The zero fill beforehand is needed
    // because digits are merged with OR.
    for (int i = 0; i < length && ok; ++i) {
        const int v = HexValue(text[length - 1 - i]);
        if (v < 0) ok = false;
        else buffer[bytes - 1 - i / 2] |= static_cast<unsigned char>(i % 2 ? v << 4 : v);
    }
    BIGNUM* number = ok ? BN_bin2bn(buffer, bytes, nullptr) : nullptr;
    std::free(buffer);
    return number;
}

// Writes exactly two characters per byte and no terminating NUL, so the caller sizes the buffer
// and ends the text.
void WriteHex(char* out, const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 15];
    }
}

int RSASign(const unsigned char* digest, int digestLength, const unsigned char* keyBlob,
            int keyBlobLength, unsigned char** output, int* outputLength) {
    PKey key;
    // A blob without d decodes as a public key, so its absence shows up later, when the signing
    // step fails with kCryptoErrArgument.
    if (CryptoDecodeRSAKeyBlob(keyBlob, &key.p, keyBlobLength) != kCryptoOK) return kCryptoErrMemory;
    const int size = EVP_PKEY_get_size(key.p);
    if (size <= 0) return kCryptoErrArgument;
    PKeyCtx ctx;
    ctx.p = EVP_PKEY_CTX_new_from_pkey(nullptr, key.p, nullptr);
    if (!ctx.p) return kCryptoErrMemory;
    auto* signature = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!signature) return kCryptoErrMemory;
    // No digest algorithm is set, so the padding wraps the digest bytes as
    // they are (no DigestInfo).
    size_t written = static_cast<size_t>(size);
    // Padding must be set after the init call, which starts the operation anew. Block type 1
    // padding takes at least 11 bytes, so a 2048-bit key (size 256) accepts at most 245 digest
    // bytes; a longer input fails here. On entry written is the buffer's capacity, on return the
    // signature's length.
    if (EVP_PKEY_sign_init(ctx.p) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.p, RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_sign(ctx.p, signature, &written, digest, static_cast<size_t>(digestLength)) <= 0 ||
        written == 0 || written > static_cast<size_t>(size)) {
        std::free(signature);
        return kCryptoErrArgument;
    }
    *output = signature;
    *outputLength = static_cast<int>(written);
    return kCryptoOK;
}

int RSAVerify(const unsigned char* digest, int digestLength, const unsigned char* keyBlob,
              int keyBlobLength, const unsigned char* signature, int signatureLength, int* valid) {
    PKey key;
    if (CryptoDecodeRSAKeyBlob(keyBlob, &key.p, keyBlobLength) != kCryptoOK) return kCryptoErrKey;
    const int size = EVP_PKEY_get_size(key.p);
    if (size <= 0) return kCryptoErrArgument;
    // The signature must fill the whole modulus width, 256 bytes for a 2048-bit key, with leading
    // zero bytes kept. A null signature reports the same code.
    if (signatureLength != size || !signature) return kCryptoErrLength;
    PKeyCtx ctx;
    ctx.p = EVP_PKEY_CTX_new_from_pkey(nullptr, key.p, nullptr);
    if (!ctx.p) return kCryptoErrMemory;
    auto* recovered = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!recovered) return kCryptoErrMemory;
    size_t got = static_cast<size_t>(size);
    // Recovery undoes the RSA operation and strips the padding, leaving the bytes that were
    // signed. It mirrors RSASign, which adds no DigestInfo, so the result can be compared with the
    // digest directly.
    const bool ran = EVP_PKEY_verify_recover_init(ctx.p) > 0 &&
                     EVP_PKEY_CTX_set_rsa_padding(ctx.p, RSA_PKCS1_PADDING) > 0 &&
                     EVP_PKEY_verify_recover(ctx.p, recovered, &got, signature,
                                             static_cast<size_t>(signatureLength)) > 0;
    // Lengths are compared first, so memcmp stays within both buffers. The caller's *valid is
    // written in this branch alone.
    if (ran)
        *valid = got == static_cast<size_t>(digestLength) &&
                 std::memcmp(recovered, digest, got) == 0;
    std::free(recovered);
    return ran ? kCryptoOK : kCryptoErrArgument;
}

}  // namespace

int CryptoEncodeRSAKeyBlob(const unsigned char* n, int nLength, const unsigned char* e,
                           int eLength, const unsigned char* d, int dLength,
                           unsigned char** output) {
    if (!output) return -1;
    *output = nullptr;
    // A null pointer is fine as long as its length is 0, which is how a public key omits d. An
    // empty n or e can be packed too, but CryptoDecodeRSAKeyBlob refuses such a blob.
    if (nLength < 0 || eLength < 0 || dLength < 0 || (nLength > 0 && !n) || (eLength > 0 && !e) ||
        (dLength > 0 && !d))
        return -1;
    // Summed in 64 bits because three int lengths can exceed the int range. With 256 bytes of n, 3
    // of e and 256 of d the total is 13 + 515 = 528.
    const int64_t total = int64_t{kRSABlobHeader} + nLength + eLength + dLength;
    if (total > INT_MAX) return -1;
    auto* blob = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(total)));
    if (!blob) return -1;
    // The 13-byte header is this tag followed by three 4-byte lengths at offsets 1, 5 and 9; the
    // decoder reads the same offsets.
    blob[0] = 1;
    XSLBlobPutLE32(blob + 1, static_cast<uint32_t>(nLength));
    XSLBlobPutLE32(blob + 5, static_cast<uint32_t>(eLength));
    XSLBlobPutLE32(blob + 9, static_cast<uint32_t>(dLength));
    unsigned char* at = blob + kRSABlobHeader;
    // Empty fields skip the copy, since memcpy must not be given a null source even for zero
    // bytes.
    if (nLength > 0) std::memcpy(at, n, static_cast<size_t>(nLength));
    at += nLength;
    if (eLength > 0) std::memcpy(at, e, static_cast<size_t>(eLength));
    at += eLength;
    if (dLength > 0) std::memcpy(at, d, static_cast<size_t>(dLength));
    *output = blob;
    return static_cast<int>(total);
}

int CryptoDecodeRSAKeyBlob(const unsigned char* blob, EVP_PKEY** key, int blobLength) {
    if (!key) return kCryptoErrMemory;
    *key = nullptr;
    if (!blob || blobLength < kRSABlobHeader) return kCryptoErrMemory;
    // The tag byte is not checked; the three lengths must fit the blob.
    const uint64_t nLength = XSLBlobGetLE32(blob + 1);
    const uint64_t eLength = XSLBlobGetLE32(blob + 5);
    const uint64_t dLength = XSLBlobGetLE32(blob + 9);
    // The sum is taken in 64 bits, where three 32-bit lengths cannot wrap. Passing this test also
    // bounds each length by blobLength, which makes the casts to int below lossless. Bytes after d
    // are tolerated.
    if (nLength == 0 || eLength == 0 ||
        kRSABlobHeader + nLength + eLength + dLength > static_cast<uint64_t>(blobLength))
        return kCryptoErrMemory;
    const unsigned char* at = blob + kRSABlobHeader;
    SecretBN n, e, d;
    n.p = BN_bin2bn(at, static_cast<int>(nLength), nullptr);
    e.p = BN_bin2bn(at + nLength, static_cast<int>(eLength), nullptr);
    if (dLength > 0) {
        // A number from secure memory makes the parameter builder place its copy in secure memory
        // as well.
        d.p = BN_secure_new();
        if (!d.p || !BN_bin2bn(at + nLength + eLength, static_cast<int>(dLength), d.p))
            return kCryptoErrMemory;
    }
    // A field may have bytes and still be zero, so the values are tested as well as the lengths.
    if (!n.p || !e.p || BN_is_zero(n.p) || BN_is_zero(e.p)) return kCryptoErrMemory;
    ParamBuild build;
    if (!build.bld || !OSSL_PARAM_BLD_push_BN(build.bld, OSSL_PKEY_PARAM_RSA_N, n.p) ||
        !OSSL_PARAM_BLD_push_BN(build.bld, OSSL_PKEY_PARAM_RSA_E, e.p) ||
        (d.p && !OSSL_PARAM_BLD_push_BN(build.bld, OSSL_PKEY_PARAM_RSA_D, d.p)))
        return kCryptoErrMemory;
    // n, e and d are declared before the builder and outlive this call, as its references require.
    if (!KeyFromParams("RSA", build, d.p ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, key)) {
        EVP_PKEY_free(*key);
        *key = nullptr;
        return kCryptoErrMemory;
    }
    return kCryptoOK;
}

int CryptoDecodeECPrivateKey(EVP_PKEY** holder, const unsigned char* blob, int blobLength,
                             int id) {
    if (!holder) return kCryptoErrLibrary;
    *holder = nullptr;
    if (!blob || blobLength <= 0) return kCryptoErrLibrary;
    Group group;
    group.p = EC_GROUP_new_by_curve_name(CurveNid(id));
    SecretBN scalar;
    scalar.p = BN_secure_new();
    // The bytes are read as a big-endian number, so leading zero bytes do no harm; the value is
    // what counts, not the blob's length.
    if (!group.p || !scalar.p || !BN_bin2bn(blob, blobLength, scalar.p)) return kCryptoErrLibrary;
    // A usable scalar lies in 1 .. order - 1.
    const BIGNUM* order = EC_GROUP_get0_order(group.p);
    if (!order || BN_is_zero(scalar.p) || BN_cmp(scalar.p, order) >= 0) return kCryptoErrLibrary;

    // The public point goes into the key as well, so it is a full key pair.
    EC_POINT* point = EC_POINT_new(group.p);
    // Room for the largest uncompressed point: a prefix byte plus two coordinates of 66 bytes, as
    // 521 bits need 66 bytes. secp256k1 uses 65 of the 133.
    unsigned char pub[1 + 2 * 66];
    size_t pubLength = 0;
    // Multiplies the curve's generator by the scalar. Any failure, a null point included, leaves
    // pubLength at 0, so one test after the point is freed covers them all.
    if (point && EC_POINT_mul(group.p, point, scalar.p, nullptr, nullptr, nullptr) == 1)
        pubLength = EC_POINT_point2oct(group.p, point, POINT_CONVERSION_UNCOMPRESSED, pub,
                                       sizeof pub, nullptr);
    EC_POINT_free(point);
    if (pubLength == 0) return kCryptoErrLibrary;

    ParamBuild build;
    if (!build.bld ||
        !OSSL_PARAM_BLD_push_utf8_string(build.bld, OSSL_PKEY_PARAM_GROUP_NAME, CurveName(id), 0) ||
        !OSSL_PARAM_BLD_push_BN(build.bld, OSSL_PKEY_PARAM_PRIV_KEY, scalar.p) ||
        !OSSL_PARAM_BLD_push_octet_string(build.bld, OSSL_PKEY_PARAM_PUB_KEY, pub, pubLength))
        return kCryptoErrLibrary;
    // Both pub and scalar are still in scope here, where the builder finally reads them.
    if (!KeyFromParams("EC", build, EVP_PKEY_KEYPAIR, holder)) {
        EVP_PKEY_free(*holder);
        *holder = nullptr;
        return kCryptoErrLibrary;
    }
    return kCryptoOK;
}

int CryptoDecodeECPublicKey(EVP_PKEY** holder, const unsigned char* blob, int blobLength,
                            int id) {
    if (!holder) return kCryptoErrLibrary;
    *holder = nullptr;
    // SEC 1 octet forms: 0x04 X Y, or 0x02/0x03 X. The library checks that
    // the point lies on the curve.
    if (!blob || blobLength < 2 || (blob[0] != 2 && blob[0] != 3 && blob[0] != 4))
        return kCryptoErrLibrary;
    ParamBuild build;
    if (!build.bld ||
        !OSSL_PARAM_BLD_push_utf8_string(build.bld, OSSL_PKEY_PARAM_GROUP_NAME, CurveName(id), 0) ||
        !OSSL_PARAM_BLD_push_octet_string(build.bld, OSSL_PKEY_PARAM_PUB_KEY, blob,
                                          static_cast<size_t>(blobLength)))
        return kCryptoErrLibrary;
    if (!KeyFromParams("EC", build, EVP_PKEY_PUBLIC_KEY, holder)) {
        EVP_PKEY_free(*holder);
        *holder = nullptr;
        return kCryptoErrLibrary;
    }
    return kCryptoOK;
}

int ECDSASigToText(const ECDSA_SIG* signature, char** text) {
    if (!text) return 0;
    *text = nullptr;
    if (!signature) return 0;
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    // r and s still belong to the signature and must not be freed here.
    ECDSA_SIG_get0(signature, &r, &s);
    if (!r || !s) return 0;
    const int rBytes = BN_num_bytes(r);
    const int sBytes = BN_num_bytes(s);
    // Two digits per byte plus the bar: r of 32 bytes and s of 31 give 64 + 1 + 62 = 127
    // characters, in a buffer of 128 with the NUL.
    const size_t length = 2 * static_cast<size_t>(rBytes) + 1 + 2 * static_cast<size_t>(sBytes);
    if (length > static_cast<size_t>(INT_MAX) - 1) return 0;
    auto* out = static_cast<char*>(std::malloc(length + 1));
    // One scratch buffer serves r and then s, so it takes the larger size; the extra byte keeps
    // the request above zero.
    auto* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(rBytes > sBytes ? rBytes : sBytes) + 1));
    if (!out || !bytes) {
        std::free(out);
        std::free(bytes);
        return 0;
    }
    BN_bn2bin(r, bytes);
    WriteHex(out, bytes, rBytes);
    out[2 * rBytes] = '|';
    BN_bn2bin(s, bytes);
    WriteHex(out + 2 * rBytes + 1, bytes, sBytes);
    out[length] = 0;
    std::free(bytes);
    *text = out;
    return static_cast<int>(length);
}

int ECDSATextToSig(ECDSA_SIG* signature, const char* text, int length) {
    if (!signature || !text || length <= 0) return 0;
    const void* bar = std::memchr(text, '|', static_cast<size_t>(length));
    if (!bar) return 0;
    const int rLength = static_cast<int>(static_cast<const char*>(bar) - text);
    const char* sText = text + rLength + 1;
    const int rest = length - rLength - 1;
    // A second bar ends s, and what follows it is ignored: "1A|2B|zz" gives r = 0x1A and s = 0x2B.
    // The searches are bounded by length, so the text needs no NUL.
    const void* end = std::memchr(sText, '|', static_cast<size_t>(rest));
    const int sLength = end ? static_cast<int>(static_cast<const char*>(end) - sText) : rest;
    BIGNUM* r = HexToNumber(text, rLength);
    BIGNUM* s = r ? HexToNumber(sText, sLength) : nullptr;
    // On success the signature takes ownership of r and s, so they are freed only on this failure
    // path.
    if (!r || !s || ECDSA_SIG_set0(signature, r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return 0;
    }
    return 1;
}

int ECDSASignToText(int* reason, const unsigned char* digest, int digestLength, char** text,
                    int* textLength, EVP_PKEY* key) {
    int ignored = 0;
    if (!reason) reason = &ignored;
    *reason = 0;
    if (text) *text = nullptr;
    if (textLength) *textLength = 0;
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) {
        *reason = kECDSAReasonNoKey;
        return 0;
    }
    {
        // Fetches the private scalar just to prove that the key has one. The library allocates
        // this copy, and the inner scope wipes it before signing begins.
        SecretBN priv;
        if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &priv.p) != 1 || !priv.p) {
            *reason = kECDSAReasonNoKey;
            return 0;
        }
    }
    // For an EC key the library reports the bit length of the group order here, which the digest
    // limit below relies on.
    const int orderBits = EVP_PKEY_get_bits(key);
    if (orderBits <= 0) {
        *reason = kECDSAReasonNoOrder;
        return 0;
    }
    if (!text || !textLength || !digest || digestLength <= 0) {
        *reason = kECDSAReasonNoMethod;
        return 0;
    }
    // The digest is taken as a number of its own byte length and must not be
    // longer than the order.
    if (digestLength > (orderBits + 7) / 8) {
        *reason = kECDSAReasonDigestLong;
        return 0;
    }
    PKeyCtx ctx;
    ctx.p = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    if (!ctx.p || EVP_PKEY_sign_init(ctx.p) <= 0) {
        *reason = kECDSAReasonNoMethod;
        return 0;
    }
    // Each signature draws its own nonce from the library's generator.
    size_t derLength = 0;
    // With a null buffer the call yields the largest size the DER signature can have and signs
    // nothing.
    if (EVP_PKEY_sign(ctx.p, nullptr, &derLength, digest, static_cast<size_t>(digestLength)) <= 0 ||
        derLength == 0) {
        *reason = kECDSAReasonSignFailed;
        return 0;
    }
    auto* der = static_cast<unsigned char*>(std::malloc(derLength));
    if (!der) {
        *reason = kECDSAReasonNoNumbers;
        return 0;
    }
    // derLength goes in as the capacity and comes back as the actual size, often smaller because
    // DER integers vary in length. The parse below must use the updated value.
    if (EVP_PKEY_sign(ctx.p, der, &derLength, digest, static_cast<size_t>(digestLength)) <= 0) {
        std::free(der);
        *reason = kECDSAReasonSignFailed;
        return 0;
    }
    // Parsing advances the pointer it is given, so a separate cursor keeps der intact for free.
    const unsigned char* cursor = der;
    ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(derLength));
    std::free(der);
    if (!signature) {
        *reason = kECDSAReasonNoSignature;
        return 0;
    }
    char* out = nullptr;
    const int length = ECDSASigToText(signature, &out);
    ECDSA_SIG_free(signature);
    if (length <= 0) {
        *reason = kECDSAReasonNoSignature;
        return 0;
    }
    *text = out;
    *textLength = length;
    return 1;
}

int ECDSAVerifyText(const unsigned char* digest, int digestLength, const char* text,
                    int textLength, EVP_PKEY* key) {
    if (!key || !digest || digestLength <= 0) return -1;
    ECDSA_SIG* signature = ECDSA_SIG_new();
    if (!signature) return -1;
    // A text that does not parse is an invalid signature (0), not a failure of the check (-1).
    if (!ECDSATextToSig(signature, text, textLength)) {
        ECDSA_SIG_free(signature);
        return 0;
    }
    // Starting from null makes the library allocate the DER buffer itself, which is why it is
    // released with OPENSSL_free and not free.
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(signature, &der);
    ECDSA_SIG_free(signature);
    if (derLength <= 0) return -1;
    int result = -1;
    PKeyCtx ctx;
    ctx.p = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    if (ctx.p && EVP_PKEY_verify_init(ctx.p) > 0) {
        const int rc = EVP_PKEY_verify(ctx.p, der, static_cast<size_t>(derLength), digest,
                                       static_cast<size_t>(digestLength));
        // The library answers 1 for a match, 0 for a mismatch and a negative value for an error,
        // which becomes -1.
        result = rc == 1 ? 1 : rc == 0 ? 0 : -1;
    }
    OPENSSL_free(der);
    return result;
}

int CryptoSign(const unsigned char* digest, int digestLength, const unsigned char* keyBlob,
               int keyBlobLength, unsigned char** output, int* outputLength, int id) {
    if (output) *output = nullptr;
    if (outputLength) *outputLength = 0;
    // For id 0x10000 the scheme is 0 (ECDSA) and the curve number 1. For RSA the high bits play no
    // part.
    const int scheme = id & 0xFFFF;
    if (scheme != kCryptoRSA && scheme != 0) return kCryptoErrUnsupported;
    if (!output || !outputLength || !digest || digestLength <= 0) return kCryptoErrArgument;
    if (scheme == kCryptoRSA) return RSASign(digest, digestLength, keyBlob, keyBlobLength, output, outputLength);

    PKey key;
    if (CryptoDecodeECPrivateKey(&key.p, keyBlob, keyBlobLength, id) != kCryptoOK) return kCryptoErrKey;
    int reason = 0;
    char* text = nullptr;
    int length = 0;
    // A digest too long for the curve, reason 5, comes out as 105.
    if (ECDSASignToText(&reason, digest, digestLength, &text, &length, key.p) != 1)
        return kCryptoErrSignBase + reason;
    *output = reinterpret_cast<unsigned char*>(text);
    *outputLength = length;
    return kCryptoOK;
}

int CryptoVerify(const unsigned char* digest, int digestLength, const unsigned char* keyBlob,
                 int keyBlobLength, const unsigned char* signature, int signatureLength, int id,
                 int* valid) {
    const int scheme = id & 0xFFFF;
    if (scheme != kCryptoRSA && scheme != 0) return kCryptoErrUnsupported;
    if (!valid || !digest || digestLength <= 0) return kCryptoErrArgument;
    if (scheme == kCryptoRSA)
        return RSAVerify(digest, digestLength, keyBlob, keyBlobLength, signature, signatureLength, valid);

    // The ECDSA blob is the public point here, while CryptoSign takes the private scalar; one RSA
    // blob with d serves both calls.
    PKey key;
    if (CryptoDecodeECPublicKey(&key.p, keyBlob, keyBlobLength, id) != kCryptoOK) return kCryptoErrKey;
    *valid = ECDSAVerifyText(digest, digestLength, reinterpret_cast<const char*>(signature),
                             signatureLength, key.p) == 1;
    return kCryptoOK;
}
