// Signing keys and self-signed certificates made with OpenSSL at test time:
// an RSA key as kind-3 key blobs (20-byte header, numbers big-endian) and
// an ECDSA key on the 192-bit curve the signatures use (its private scalar
// and public point), each with an X.509 certificate (DER) of its public key.
#pragma once

#include <gtest/gtest.h>

#include "drux/security/XPLSignature.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <vector>

namespace signtest {

using Bytes = std::vector<uint8_t>;

inline Bytes KeyNumber(EVP_PKEY* key, const char* name)
{
    BIGNUM* number = nullptr;
    EXPECT_EQ(1, EVP_PKEY_get_bn_param(key, name, &number)) << name;
    Bytes out(static_cast<size_t>(BN_num_bytes(number)));
    BN_bn2bin(number, out.data());
    BN_free(number);
    return out;
}

// "PUB\0" or "PRI\0", the lengths of n, e and d (little-endian), 4 unused
// bytes, then n, e and d.
inline Bytes KindThreeBlob(const char* tag, const Bytes& n, const Bytes& e, const Bytes& d)
{
    Bytes blob(tag, tag + 4);
    for (const size_t length : {n.size(), e.size(), d.size(), size_t(0)})
        for (int i = 0; i < 4; ++i)
            blob.push_back(static_cast<uint8_t>(length >> (8 * i)));
    blob.insert(blob.end(), n.begin(), n.end());
    blob.insert(blob.end(), e.begin(), e.end());
    blob.insert(blob.end(), d.begin(), d.end());
    return blob;
}

// A self-signed certificate of the key, DER.
inline Bytes SelfSigned(EVP_PKEY* key, const char* commonName)
{
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 365);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    EXPECT_GT(X509_sign(certificate, key, EVP_sha256()), 0);
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    Bytes out(der, der + (length > 0 ? length : 0));
    OPENSSL_free(der);
    X509_free(certificate);
    return out;
}

struct RSASigner {
    explicit RSASigner(unsigned bits = 2048)
    {
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits));
        const Bytes n = KeyNumber(key, OSSL_PKEY_PARAM_RSA_N);
        const Bytes e = KeyNumber(key, OSSL_PKEY_PARAM_RSA_E);
        const Bytes d = KeyNumber(key, OSSL_PKEY_PARAM_RSA_D);
        Private = KindThreeBlob("PRI", n, e, d);
        Public = KindThreeBlob("PUB", n, e, {});
        Certificate = SelfSigned(key, "RSA test signer");
        EVP_PKEY_free(key);
    }
    Bytes Private;
    Bytes Public;
    Bytes Certificate;
};

struct ECDSASigner {
    ECDSASigner()
    {
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "secp192k1");
        Private = KeyNumber(key, OSSL_PKEY_PARAM_PRIV_KEY);
        size_t size = 0;
        EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0, &size);
        Public.resize(size);
        EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, Public.data(), size, &size);
        Certificate = SelfSigned(key, "ECDSA test signer");
        EVP_PKEY_free(key);
    }
    Bytes Private;
    Bytes Public;
    Bytes Certificate;
};

// What signing with the key is given: RSA over SHA-256 and ECDSA over
// SHA-1 (the 192-bit curve signs no longer digest), each with its
// certificate. The signer must outlive the record.
inline XPLSignInfo SignInfoOf(const RSASigner& rsa)
{
    XPLSignInfo info;
    info.DigestMethod = kXPLAlgorithmSHA256;
    info.SignatureMethod = kXPLAlgorithmRSA;
    info.PrivateKey = rsa.Private.data();
    info.PrivateKeyLength = static_cast<int64_t>(rsa.Private.size());
    info.Certificate = rsa.Certificate.data();
    info.CertificateLength = static_cast<int64_t>(rsa.Certificate.size());
    return info;
}

inline XPLSignInfo SignInfoOf(const ECDSASigner& ec)
{
    XPLSignInfo info;
    info.DigestMethod = kXPLAlgorithmSHA1;
    info.SignatureMethod = kXPLAlgorithmECDSA;
    info.PrivateKey = ec.Private.data();
    info.PrivateKeyLength = static_cast<int64_t>(ec.Private.size());
    info.Certificate = ec.Certificate.data();
    info.CertificateLength = static_cast<int64_t>(ec.Certificate.size());
    return info;
}

}  // namespace signtest
