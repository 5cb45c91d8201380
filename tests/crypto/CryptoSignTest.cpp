// Signatures of the crypto facade: RSA over raw digests with its key blob,
// and ECDSA with its text form on the four curves.
#include "crypto/XSLCrypto.h"
#include "crypto/XSLCryptoKeys.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Outcome = std::pair<int, int>;  // result code, valid flag

// BN_num_bytes gives the shortest big-endian length, so leading zero bytes are dropped and the
// number zero becomes an empty vector. An EC private scalar can therefore come out shorter than
// its curve's order.
Bytes NumberBytes(const BIGNUM* n) {
    Bytes out(static_cast<size_t>(BN_num_bytes(n)));
    BN_bn2bin(n, out.data());
    return out;
}

Bytes KeyNumber(EVP_PKEY* key, const char* name) {
    // It must start as null: OpenSSL then allocates the number, and the caller frees it.
    // BN_clear_free accepts null after a failed lookup and wipes the value, which may be a private
    // one.
    BIGNUM* n = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(key, name, &n), 1) << name;
    Bytes out = n ? NumberBytes(n) : Bytes();
    BN_clear_free(n);
    return out;
}

Bytes Digest20() {
    Bytes d(20);
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<unsigned char>(0xA0 + i);
    return d;
}

struct SignResult {
    int rc = -1;
    Bytes out;
};

// Wraps one CryptoSign call and copies its result into a vector. An empty blob is passed as a null
// pointer, because data() of an empty vector need not be null.
SignResult Sign(const Bytes& digest, const Bytes& blob, int id) {
    SignResult r;
    // Both outputs start with values no call should leave behind. A failing call has to reset the
    // pointer to null and the length to 0; a pointer still at 1 would crash the copy below instead
    // of passing unnoticed.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int length = -1;
    r.rc = CryptoSign(digest.data(), static_cast<int>(digest.size()), blob.empty() ? nullptr : blob.data(),
                      static_cast<int>(blob.size()), &out, &length, id);
    if (out) r.out.assign(out, out + length);
    else EXPECT_EQ(length, 0);
    std::free(out);
    return r;
}

// The result code, and the valid flag after it (7 when left untouched).
Outcome Verify(const Bytes& digest, const Bytes& blob, const Bytes& signature, int id) {
    // 7 is neither 0 nor 1, so a flag that was never written can be told from either verdict.
    int valid = 7;
    const int rc = CryptoVerify(digest.data(), static_cast<int>(digest.size()), blob.empty() ? nullptr : blob.data(),
                                static_cast<int>(blob.size()), signature.empty() ? nullptr : signature.data(),
                                static_cast<int>(signature.size()), id, &valid);
    return {rc, valid};
}

Bytes RSABlob(const Bytes& n, const Bytes& e, const Bytes& d) {
    unsigned char* out = nullptr;
    const int length = CryptoEncodeRSAKeyBlob(n.data(), static_cast<int>(n.size()), e.data(),
                                              static_cast<int>(e.size()), d.empty() ? nullptr : d.data(),
                                              static_cast<int>(d.size()), &out);
    // 13 is the fixed header: one leading byte and three 4-byte lengths, for n, e and d. The
    // numbers follow in the same order.
    EXPECT_EQ(length, static_cast<int>(13 + n.size() + e.size() + d.size()));
    Bytes blob;
    if (out && length > 0) blob.assign(out, out + length);
    std::free(out);
    return blob;
}

// --- RSA -------------------------------------------------------------------

class CryptoRSA : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The bit count travels through variable arguments, where OpenSSL reads a size_t for RSA;
        // a plain int would have the wrong width. The key is made once and its three numbers are
        // shared by all tests of the suite.
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024));
        ASSERT_NE(key, nullptr);
        n_ = KeyNumber(key, OSSL_PKEY_PARAM_RSA_N);
        e_ = KeyNumber(key, OSSL_PKEY_PARAM_RSA_E);
        d_ = KeyNumber(key, OSSL_PKEY_PARAM_RSA_D);
        EVP_PKEY_free(key);
    }

    static Bytes n_, e_, d_;
};

Bytes CryptoRSA::n_, CryptoRSA::e_, CryptoRSA::d_;

TEST_F(CryptoRSA, KeyBlobLayout) {
    const Bytes n = {0x01, 0x02, 0x03};
    const Bytes e = {0x01, 0x00, 0x01};
    const Bytes d = {0x09, 0x08};
    // The lengths 3, 3 and 2 are little-endian, then come n, e and d without gaps: 13 + 3 + 3 + 2
    // = 21 bytes.
    const Bytes expected = {1, 3, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1, 0, 1, 9, 8};
    EXPECT_EQ(RSABlob(n, e, d), expected);
    // A public blob keeps the third length field and sets it to 0, so n still starts at offset 13.
    const Bytes publicOnly = RSABlob(n, e, {});
    EXPECT_EQ(publicOnly, Bytes({1, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1, 0, 1}));
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    // A negative length has to be refused with -1, and the output pointer, seeded with a non-null
    // value, has to be cleared.
    EXPECT_EQ(CryptoEncodeRSAKeyBlob(n.data(), -1, e.data(), 3, nullptr, 0, &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(CryptoRSA, SignsTheRawDigestWithBlockTypeOnePadding) {
    const Bytes digest = Digest20();
    SignResult s = Sign(digest, RSABlob(n_, e_, d_), kCryptoRSA);
    ASSERT_EQ(s.rc, kCryptoOK);
    ASSERT_EQ(s.out.size(), n_.size());

    // Undo the signature with the public exponent: 00 01 FF..FF 00 followed
    // by the digest itself, with no algorithm identifier in between.
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* sig = BN_bin2bn(s.out.data(), static_cast<int>(s.out.size()), nullptr);
    BIGNUM* n = BN_bin2bn(n_.data(), static_cast<int>(n_.size()), nullptr);
    BIGNUM* e = BN_bin2bn(e_.data(), static_cast<int>(e_.size()), nullptr);
    BIGNUM* m = BN_new();
    ASSERT_EQ(BN_mod_exp(m, sig, e, n, ctx), 1);
    Bytes block(n_.size());
    // The block starts with a zero byte, which a plain conversion would drop. Padding to the
    // modulus length keeps every byte at its index for the comparison.
    ASSERT_EQ(BN_bn2binpad(m, block.data(), static_cast<int>(block.size())), static_cast<int>(block.size()));
    // For the 128-byte modulus and the 20-byte digest this gives 00 01, then FF at indices 2 to
    // 106, the 00 separator at 107 and the digest from 108 to 127.
    Bytes expected(n_.size(), 0xFF);
    expected[0] = 0;
    expected[1] = 1;
    expected[expected.size() - digest.size() - 1] = 0;
    std::memcpy(expected.data() + expected.size() - digest.size(), digest.data(), digest.size());
    EXPECT_EQ(block, expected);
    BN_free(sig);
    BN_free(n);
    BN_free(e);
    BN_free(m);
    BN_CTX_free(ctx);
}

TEST_F(CryptoRSA, VerifiesWithPrivateOrPublicBlob) {
    const Bytes digest = Digest20();
    const Bytes full = RSABlob(n_, e_, d_);
    const Bytes pub = RSABlob(n_, e_, {});
    // High bits of an RSA id are ignored.
    SignResult s = Sign(digest, full, 0x50001);
    ASSERT_EQ(s.rc, kCryptoOK);
    EXPECT_EQ(Verify(digest, full, s.out, kCryptoRSA), Outcome(kCryptoOK, 1));
    // 0x50001 and 0x70001 differ only above the low 16 bits, which hold 1 in both, so a signature
    // made under one id verifies under the other.
    EXPECT_EQ(Verify(digest, pub, s.out, 0x70001), Outcome(kCryptoOK, 1));

    Bytes other = digest;
    other[5] ^= 1;
    EXPECT_EQ(Verify(other, pub, s.out, kCryptoRSA), Outcome(kCryptoOK, 0));
    // The 19 bytes are a true prefix of the signed digest, so this fails only if the lengths are
    // compared as well as the bytes.
    Bytes shorter(digest.begin(), digest.end() - 1);
    EXPECT_EQ(Verify(shorter, pub, s.out, kCryptoRSA), Outcome(kCryptoOK, 0));
}

TEST_F(CryptoRSA, Failures) {
    const Bytes digest = Digest20();
    const Bytes full = RSABlob(n_, e_, d_);
    const Bytes pub = RSABlob(n_, e_, {});
    SignResult good = Sign(digest, full, kCryptoRSA);
    ASSERT_EQ(good.rc, kCryptoOK);

    // A signature one byte short: 5, valid flag untouched.
    const Bytes cut(good.out.begin(), good.out.end() - 1);
    EXPECT_EQ(Verify(digest, pub, cut, kCryptoRSA), Outcome(kCryptoErrLength, 7));
    // Bytes of the right length that are no signature fail the key operation.
    Bytes forged = good.out;
    // One flipped bit gives an unrelated block after the public-key operation, and its padding no
    // longer parses. That is reported as an error, unlike a well-formed signature over another
    // digest, which gives kCryptoOK with flag 0. Only the result code is checked here.
    forged[forged.size() / 2] ^= 0x40;
    EXPECT_EQ(Verify(digest, pub, forged, kCryptoRSA).first, kCryptoErrArgument);

    // No private exponent: signing fails in the key operation.
    EXPECT_EQ(Sign(digest, pub, kCryptoRSA).rc, kCryptoErrArgument);
    // A digest too long for the padding.
    EXPECT_EQ(Sign(Bytes(n_.size(), 1), full, kCryptoRSA).rc, kCryptoErrArgument);

    // Blobs without e, truncated, or empty.
    const Bytes noE = RSABlob(n_, {}, d_);
    Bytes truncated = full;
    // The header still promises the full length of d, one byte more than the blob now has.
    truncated.resize(full.size() - 1);
    // The same unusable blob is reported differently by the two calls: kCryptoErrMemory when
    // signing, kCryptoErrKey when verifying, with the valid flag left alone.
    for (const Bytes& blob : {noE, truncated, Bytes()}) {
        EXPECT_EQ(Sign(digest, blob, kCryptoRSA).rc, kCryptoErrMemory);
        EXPECT_EQ(Verify(digest, blob, good.out, kCryptoRSA), Outcome(kCryptoErrKey, 7));
    }
    // Lengths in the header far beyond the blob.
    Bytes huge = full;
    // Offset 4 is the top byte of the little-endian length of n, so 128 turns into 0x7F000080.
    // That is still positive as an int, so a check for negative lengths alone would let it
    // through.
    huge[4] = 0x7F;
    EXPECT_EQ(Sign(digest, huge, kCryptoRSA).rc, kCryptoErrMemory);

    // Schemes other than 0 and 1.
    EXPECT_EQ(Sign(digest, full, 2).rc, kCryptoErrUnsupported);
    EXPECT_EQ(Verify(digest, full, good.out, 0xFFFF).first, kCryptoErrUnsupported);
}

// --- ECDSA -----------------------------------------------------------------

struct ECKeyPair {
    Bytes priv;
    Bytes pub;
    EVP_PKEY* key = nullptr;  // the library's own key, for cross-checks
};

// The caller owns pair.key and has to free it; the struct does not. If key generation fails the
// key stays null and both byte vectors stay empty, so callers check the key first.
ECKeyPair MakeECKey(const char* curve) {
    ECKeyPair pair;
    pair.key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
    EXPECT_NE(pair.key, nullptr) << curve;
    if (!pair.key) return pair;
    pair.priv = KeyNumber(pair.key, OSSL_PKEY_PARAM_PRIV_KEY);
    // 200 bytes are enough for the largest point used: uncompressed on the 521-bit curve it takes
    // 1 + 2 * 66 = 133 bytes.
    unsigned char pub[200];
    size_t length = 0;
    EXPECT_EQ(EVP_PKEY_get_octet_string_param(pair.key, OSSL_PKEY_PARAM_PUB_KEY, pub, sizeof pub, &length), 1);
    pair.pub.assign(pub, pub + length);
    return pair;
}

// Upper-case hexadecimal, one bar, upper-case hexadecimal.
bool IsTextForm(const std::string& text) {
    const size_t bar = text.find('|');
    if (bar == std::string::npos || bar == 0 || bar + 1 == text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the first bar is exempt from the digit check, so a second bar makes the text fail.
        if (i != bar && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Checks a signature text against the library's key with our own parse of
// the text: hex(r) | hex(s).
bool LibraryVerifies(EVP_PKEY* key, const Bytes& digest, const std::string& text) {
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return false;
    BIGNUM* r = nullptr;
    BIGNUM* s = nullptr;
    BN_hex2bn(&r, text.substr(0, bar).c_str());
    BN_hex2bn(&s, text.substr(bar + 1).c_str());
    ECDSA_SIG* sig = ECDSA_SIG_new();
    // The signature object takes over r and s here, so freeing it later frees them too and they
    // must not be freed on their own.
    ECDSA_SIG_set0(sig, r, s);
    unsigned char* der = nullptr;
    // EVP_PKEY_verify expects the DER form. With a null der, i2d_ECDSA_SIG allocates the buffer
    // itself, hence the OPENSSL_free below.
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    const bool ok = ctx && EVP_PKEY_verify_init(ctx) == 1 &&
                    EVP_PKEY_verify(ctx, der, static_cast<size_t>(derLength), digest.data(), digest.size()) == 1;
    EVP_PKEY_CTX_free(ctx);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    return ok;
}

TEST(CryptoECDSA, SignsAndVerifiesOnEachCurve) {
    const struct {
        int id;
        const char* curve;
        size_t digestLength;
    } cases[] = {
        {kCryptoECDSA192K1, "secp192k1", 20},
        {0x70000, "secp192k1", 16},  // unknown curve bits fall back to the 192-bit curve
        {kCryptoECDSA256K1, "secp256k1", 32},
        {kCryptoECDSA384R1, "secp384r1", 32},
        {kCryptoECDSA521R1, "secp521r1", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        ECKeyPair pair = MakeECKey(c.curve);
        ASSERT_NE(pair.key, nullptr);
        Bytes digest(c.digestLength);
        for (size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<unsigned char>(i * 29 + 1);

        SignResult s = Sign(digest, pair.priv, c.id);
        ASSERT_EQ(s.rc, kCryptoOK);
        const std::string text = AsText(s.out);
        EXPECT_TRUE(IsTextForm(text)) << text;
        // Numbers are written as whole bytes without leading zero bytes: "0A" is a possible start,
        // "00" is not.
        EXPECT_NE(text.substr(0, 2), "00");
        // This check does not go through CryptoVerify, so a mistake shared by the facade's signing
        // and verifying would still show.
        EXPECT_TRUE(LibraryVerifies(pair.key, digest, text));
        EXPECT_EQ(Verify(digest, pair.pub, s.out, c.id), Outcome(kCryptoOK, 1));

        // Fresh nonce per signature; lower-case hex reads as well.
        SignResult again = Sign(digest, pair.priv, c.id);
        ASSERT_EQ(again.rc, kCryptoOK);
        EXPECT_NE(again.out, s.out);
        std::string lower = text;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(Verify(digest, pair.pub, Bytes(lower.begin(), lower.end()), c.id), Outcome(kCryptoOK, 1));

        Bytes other = digest;
        // No digest in the table is longer than its curve's order, so no bit is cut off and this
        // flip changes the number that was signed.
        other[0] ^= 0x80;
        EXPECT_EQ(Verify(other, pair.pub, s.out, c.id), Outcome(kCryptoOK, 0));
        EVP_PKEY_free(pair.key);
    }
}

TEST(CryptoECDSA, SignatureTextForm) {
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = nullptr;
    BIGNUM* s = nullptr;
    BN_hex2bn(&r, "0A01");
    BN_hex2bn(&s, "FF");
    ASSERT_EQ(ECDSA_SIG_set0(sig, r, s), 1);
    char* text = nullptr;
    // The length counts the characters without the terminating null: 4 + 1 + 2 = 7.
    ASSERT_EQ(ECDSASigToText(sig, &text), 7);
    EXPECT_STREQ(text, "0A01|FF");
    std::free(text);

    // Parsing: either case, the second field ends at the next bar.
    const struct {
        const char* text;
        int ok;
        const char* r;
        const char* s;
    } cases[] = {
        {"0A01|FF", 1, "0A01", "FF"},
        {"a01|ff|trailing", 1, "0A01", "FF"},
        {"123|4", 1, "0123", "04"},
        {"", 0, "", ""},
        {"0A01", 0, "", ""},
        {"|FF", 0, "", ""},
        {"0A01|", 0, "", ""},
        {"0A01||FF", 0, "", ""},
        {"0G|FF", 0, "", ""},
        {"0A 01|FF", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ECDSA_SIG* parsed = ECDSA_SIG_new();
        // A row fails when a field is empty or holds anything but hex digits. In "0A01||FF" the
        // second field ends at once at the second bar, so it is empty.
        EXPECT_EQ(ECDSATextToSig(parsed, c.text, static_cast<int>(std::strlen(c.text))), c.ok);
        if (c.ok) {
            char* back = nullptr;
            ASSERT_GT(ECDSASigToText(parsed, &back), 0);
            // Writing the parsed numbers back shows their normal form: "123|4" returns as
            // "0123|04", since an odd digit count is filled up to whole bytes.
            EXPECT_EQ(std::string(back), std::string(c.r) + "|" + c.s);
            std::free(back);
        }
        ECDSA_SIG_free(parsed);
    }
    ECDSA_SIG_free(sig);
}

TEST(CryptoECDSA, Failures) {
    ECKeyPair pair = MakeECKey("secp192k1");
    ASSERT_NE(pair.key, nullptr);
    const Bytes digest = Digest20();

    // A SHA-256 digest is longer than the 192-bit order.
    EXPECT_EQ(Sign(Bytes(32, 1), pair.priv, kCryptoECDSA192K1).rc, int{kCryptoErrSignBase} + kECDSAReasonDigestLong);
    int reason = 0;
    char* text = reinterpret_cast<char*>(1);
    int textLength = 3;
    const Bytes d32(32, 1);
    EXPECT_EQ(ECDSASignToText(&reason, d32.data(), 32, &text, &textLength, pair.key), 0);
    EXPECT_EQ(reason, kECDSAReasonDigestLong);
    EXPECT_EQ(text, nullptr);

    // Private scalars outside 1 .. order - 1, and no key at all.
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp192k1);
    // The order still belongs to the group, so its bytes are copied before the group is freed.
    const Bytes order = NumberBytes(EC_GROUP_get0_order(group));
    EC_GROUP_free(group);
    // Zero and the order itself are the nearest values outside the allowed range on either side;
    // the empty vector reaches CryptoSign as a null blob.
    for (const Bytes& priv : {Bytes(24, 0), order, Bytes()}) {
        EXPECT_EQ(Sign(digest, priv, kCryptoECDSA192K1).rc, kCryptoErrKey);
    }

    // A genuine signature is used so that each refusal below can only come from the public key.
    SignResult s = Sign(digest, pair.priv, kCryptoECDSA192K1);
    ASSERT_EQ(s.rc, kCryptoOK);
    // Public points that are not on the curve, in a form SEC 1 does not have,
    // or on another curve.
    Bytes offCurve = pair.pub;
    // The length and the form byte stay right, so only the test of the curve equation can refuse
    // this point.
    offCurve.back() ^= 1;
    Bytes badForm = pair.pub;
    badForm[0] = 0x05;
    ECKeyPair otherCurve = MakeECKey("secp256k1");
    // The single zero byte is the SEC 1 encoding of the point at infinity: well formed, yet no
    // usable public key.
    for (const Bytes& pub : {offCurve, badForm, otherCurve.pub, Bytes{0x00}, Bytes()}) {
        EXPECT_EQ(Verify(digest, pub, s.out, kCryptoECDSA192K1), Outcome(kCryptoErrKey, 7));
    }
    EVP_PKEY_free(otherCurve.key);

    // A malformed text is an invalid signature, not an error.
    for (const char* bad : {"", "ZZ|01", "0A01"}) {
        const Bytes b(bad, bad + std::strlen(bad));
        // The empty text arrives as a null signature of length 0 and still counts as merely
        // invalid, whereas RSA answers a wrong signature length with kCryptoErrLength.
        EXPECT_EQ(Verify(digest, pair.pub, b, kCryptoECDSA192K1), Outcome(kCryptoOK, 0));
    }
    EXPECT_EQ(ECDSAVerifyText(digest.data(), 20, "ZZ|01", 5, pair.key), 0);
    // The text is a genuine signature, so the -1 is due to the null key alone; 0 is kept for
    // signatures that do not verify.
    EXPECT_EQ(ECDSAVerifyText(digest.data(), 20, reinterpret_cast<const char*>(s.out.data()),
                              static_cast<int>(s.out.size()), nullptr),
              -1);
    EVP_PKEY_free(pair.key);
}

}  // namespace
