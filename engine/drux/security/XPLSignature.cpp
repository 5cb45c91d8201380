/*
 * Signs digests, checks signatures, and reads and writes the XML of signatures. A CXPLSignature is
 * the entry in the security part; it owns its SignData, which is stored in a signature file of its
 * own. On reading, OnAttach must come first, because OnParsed resolves the file's path against the
 * folder it takes from the parent and then parses the file into SignData. On writing, SetSignature
 * creates the data, Sign fills it, the editor's WriteXML writes the entry and SaveSignatureFile
 * the file. RSA keys travel as tagged blobs that XPLKeyInfoFromCertificate builds and
 * DecodeKeyBlob takes apart.
 */
#include "drux/security/XPLSignature.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/ColorValue.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "crypto/XSLCrypto.h"
#include "drux/security/XPLModelStream.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XSLSecret.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

// The two kinds are compared with the result of XPLGetAlgorithmKind, so they must stay equal to
// the numbers it returns.
constexpr int32_t kSignAlgorithmDigestKind = 1;
constexpr int32_t kSignAlgorithmSignatureKind = 3;
// Bytes before the key numbers in an RSA blob: a 4-byte tag and four 4-byte little-endian fields,
// 4 + 4 * 4 = 20. XPLKeyInfoFromCertificate writes this layout and DecodeKeyBlob reads it, so both
// must change together.
constexpr int64_t kSignKeyHeader = 20;

bool SignIsDigest(int32_t type)
{
    return XPLGetAlgorithmKind(type) == kSignAlgorithmDigestKind;
}

bool SignIsSignature(int32_t type)
{
    return XPLGetAlgorithmKind(type) == kSignAlgorithmSignatureKind;
}

// The ASCII text of a Base64 value; false for any other character.
bool SignAsciiOf(const CUnicodeString& text, std::string& out)
{
    out.clear();
    const wchar_t* chars = text.GetBuffer();
    const int64_t count = static_cast<int64_t>(text.GetLength());
    for (int64_t i = 0; i < count; ++i) {
        // The cast to unsigned matters where wchar_t is signed: a negative character becomes a
        // large number and is refused instead of slipping under the limit.
        if (static_cast<uint32_t>(chars[i]) > 0x7F)
            return false;
        out.push_back(static_cast<char>(chars[i]));
    }
    return true;
}

// Decodes a Base64 value into bytes; false when it is not Base64.
bool SignDecodeBase64(const CUnicodeString& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::string ascii;
    if (!SignAsciiOf(text, ascii) || ascii.size() > INT32_MAX)
        return false;
    // Empty text counts as a success with no bytes, so callers that need content have to test for
    // emptiness themselves, as OnParsed and Verify do.
    if (ascii.empty())
        return true;
    unsigned char* decoded = nullptr;
    int length = 0;
    CXPLBase64 codec;
    // The decoded buffer is released with delete[] on both paths. It starts as null, so the
    // release does no harm when the codec has set nothing.
    if (codec.Decode(ascii.c_str(), static_cast<int>(ascii.size()), &decoded, &length) != 0) {
        delete[] decoded;
        return false;
    }
    if (decoded != nullptr && length > 0)
        bytes.assign(decoded, decoded + length);
    delete[] decoded;
    return true;
}

int SignEncodeBase64(const uint8_t* bytes, int64_t length, CUnicodeString& text)
{
    // The codec takes an int length, so a longer input is refused here before the cast could cut
    // it. Empty input is an error (5), unlike in SignDecodeBase64.
    if (bytes == nullptr || length <= 0 || length > INT32_MAX)
        return 5;
    CXPLBase64 codec;
    return codec.EncodeToString(bytes, static_cast<int>(length), text) == 0 ? 0 : 1;
}

uint32_t SignLittleEndian(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before the shift, so a high top byte cannot reach a sign
    // bit. The bytes 00 01 00 00 give 256. The result stays non-negative when DecodeKeyBlob stores
    // it in 64 bits.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

// ---- Related pages and anchors -------------------------------------------------------

CXPLBinarySignRelList::~CXPLBinarySignRelList()
{
    // Both lists are owned and may be null, which stands for a list that was not given.
    delete RelatedPage;
    delete RelatedAnchor;
}

CXPLBinarySignRelList* CXPLBinarySignRelList::Clone() const
{
    // The copy sits in a unique_ptr until it is complete, so an early return also frees the lists
    // already copied. A null list stays null and an empty one stays empty.
    auto copy = std::unique_ptr<CXPLBinarySignRelList>(new (std::nothrow) CXPLBinarySignRelList());
    if (copy == nullptr)
        return nullptr;
    if (RelatedPage != nullptr) {
        copy->RelatedPage = new (std::nothrow) std::vector<int64_t>(*RelatedPage);
        if (copy->RelatedPage == nullptr)
            return nullptr;
    }
    if (RelatedAnchor != nullptr) {
        copy->RelatedAnchor = new (std::nothrow) std::vector<CUnicodeString>(*RelatedAnchor);
        if (copy->RelatedAnchor == nullptr)
            return nullptr;
    }
    return copy.release();
}

bool CXPLBinarySignRelList::IsEmpty() const
{
    // A null list and a list without entries count the same; WriteXML relies on this to leave out
    // an empty RelatedList element.
    return (RelatedPage == nullptr || RelatedPage->empty()) && (RelatedAnchor == nullptr || RelatedAnchor->empty());
}

// ---- Binary signature data -----------------------------------------------------------

CXPLBinarySignData::CXPLBinarySignData(CXPLSignature* owner, const CUnicodeString& partPath)
    : Owner(owner), PartPath(partPath)
{
}

CXPLBinarySignData::~CXPLBinarySignData()
{
    // Owner is not deleted here: it is the signature that owns this object and deletes it through
    // SignData.
    delete RelatedList;
}

IXPLSignData* CXPLBinarySignData::Clone(CXPLSignature* owner) const
{
    // The copy gets the owner passed in, not this object's own. WriteXML takes the ID from Owner,
    // so a copy tied to the old signature would write the wrong one and could outlive it.
    auto copy = std::unique_ptr<CXPLBinarySignData>(new (std::nothrow) CXPLBinarySignData(owner, PartPath));
    if (copy == nullptr)
        return nullptr;
    copy->DigestMethod = DigestMethod;
    copy->SignatureMethod = SignatureMethod;
    copy->CertificationType = CertificationType;
    copy->DigestValue = DigestValue;
    copy->SignatureValue = SignatureValue;
    copy->CertificationData = CertificationData;
    copy->ExtData = ExtData;
    copy->m_certificate = m_certificate;
    if (RelatedList != nullptr) {
        copy->RelatedList = RelatedList->Clone();
        if (copy->RelatedList == nullptr)
            return nullptr;
    }
    return copy.release();
}

int CXPLBinarySignData::OnParsed()
{
    // Runs after the signature file's elements have been read. The method checks return before the
    // certificate is decoded, so in freshly created data a refusal leaves m_certificate empty,
    // which CXPLSignature::OnParsed tests afterwards.
    if (!SignIsDigest(DigestMethod))
        return kXPLSignDataBadDigestMethod;
    if (!SignIsSignature(SignatureMethod))
        return kXPLSignDataBadSignatureMethod;
    CertificationType = XEK_BINARYSIGNDATA_TYPE(1);
    // The second test catches a missing or empty CertificationData, which decodes successfully to
    // no bytes.
    if (!SignDecodeBase64(CertificationData, m_certificate) || m_certificate.empty()) {
        m_certificate.clear();
        return kXPLSignDataNoCertificate;
    }
    return 0;
}

int CXPLBinarySignData::GetDigestMethodName(CUnicodeString& name) const
{
    const int32_t method = DigestMethod;
    if (method < 1 || method > 7)
        return 1;
    // XPLGetAlgorithmName returns nonzero on success; the result is turned round here so that 0
    // means success, as in the neighbouring methods.
    return XPLGetAlgorithmName(method, name) != 0 ? 0 : 1;
}

// Turns a tagged RSA blob into the encoded key that CryptoSign and CryptoVerify take. On success
// the caller owns *encoded and releases it with std::free; after a failure past the first check it
// is null with length 0.
int CXPLBinarySignData::DecodeKeyBlob(int32_t kind, bool privateKey, const uint8_t* blob, int64_t length,
                                      uint8_t** encoded, int32_t* encodedLength)
{
    if (encoded == nullptr || encodedLength == nullptr)
        return 5;
    *encoded = nullptr;
    *encodedLength = 0;
    if (kind != kXPLKeyBlobRSA || blob == nullptr)
        return 5;
    // At least one byte must follow the header. This also guarantees that the tag and the length
    // fields read below lie inside the blob.
    if (length < kSignKeyHeader + 1)
        return kXPLSignKeyShort;
    const char* tag = privateKey ? "PRI" : "PUB";
    // Four bytes are compared, so the zero that ends the literal is part of the tag: "PUB" must be
    // followed by a 0 byte.
    if (std::memcmp(blob, tag, 4) != 0)
        return kXPLSignKeyTag;
    // The lengths are summed in 64 bits, so that large fields cannot wrap
    // the sum below the blob's length.
    const int64_t m = SignLittleEndian(blob + 4);
    const int64_t e = SignLittleEndian(blob + 8);
    // A public blob has no third number; its field at offset 12 is not read and counts as 0.
    const int64_t d = privateKey ? SignLittleEndian(blob + 12) : 0;
    // The blob may be longer than its fields need, but not shorter. With m = 256, e = 3 and d = 0
    // it needs 20 + 256 + 3 = 279 bytes. The INT32_MAX limits keep the int casts below from
    // changing a length.
    if (length < kSignKeyHeader + m + e + d || m > INT32_MAX || e > INT32_MAX || d > INT32_MAX)
        return kXPLSignKeyLengths;
    // The numbers follow the header without gaps: n at offset 20, e at 20 + m, d at 20 + m + e.
    const uint8_t* n = blob + kSignKeyHeader;
    unsigned char* out = nullptr;
    const int made = CryptoEncodeRSAKeyBlob(n, static_cast<int>(m), n + m, static_cast<int>(e),
                                            d > 0 ? n + m + e : nullptr, static_cast<int>(d), &out);
    if (made <= 0 || out == nullptr) {
        std::free(out);
        return kXPLSignKeyEncode;
    }
    *encoded = out;
    *encodedLength = made;
    return 0;
}

int CXPLBinarySignData::SetCertificate(const uint8_t* bytes, int64_t length, int32_t kind)
{
    // The bytes and their Base64 text are kept in step: both are set or both are empty. Since the
    // old ones are cleared first, the input must not point into this object's own certificate.
    m_certificate.clear();
    CertificationData.Empty();
    if (bytes == nullptr || length <= 0 || length > INT32_MAX)
        return 5;
    m_certificate.assign(bytes, bytes + length);
    CertificationType = XEK_BINARYSIGNDATA_TYPE(kind);
    if (SignEncodeBase64(bytes, length, CertificationData) != 0) {
        m_certificate.clear();
        CertificationData.Empty();
        return kXPLSignCertificateText;
    }
    return 0;
}

int CXPLBinarySignData::Sign(const XPLSignInfo& info, const uint8_t* digest, int32_t length)
{
    // Checks the arguments before a field is touched. The fields are then filled one after
    // another, so only a result of 0 means that digest, certificate and signature belong together.
    if (info.PrivateKey == nullptr || info.PrivateKeyLength <= 0 || info.PrivateKeyLength > INT32_MAX ||
        info.Certificate == nullptr || info.CertificateLength <= 0 || digest == nullptr || length <= 0 ||
        !SignIsSignature(info.SignatureMethod) || !SignIsDigest(info.DigestMethod))
        return 5;
    DigestMethod = XEK_ALGORITHM_TYPE(info.DigestMethod);
    SignatureMethod = XEK_ALGORITHM_TYPE(info.SignatureMethod);
    if (SignEncodeBase64(digest, length, DigestValue) != 0)
        return kXPLSignDigestText;
    if (info.CertificateKind != 1 && info.CertificateKind != 2)
        return kXPLSignCertificateKind;
    int rc = SetCertificate(info.Certificate, info.CertificateLength, info.CertificateKind);
    if (rc != 0)
        return EosSiteCode(rc, kXPLSignCertificate);

    unsigned char* signature = nullptr;
    int signatureLength = 0;
    // An RSA key arrives as a "PRI" blob and has to be unpacked first. An ECDSA key is handed on
    // as it is, and KeyKind plays no part for it.
    if (info.SignatureMethod == kXPLAlgorithmRSA) {
        uint8_t* key = nullptr;
        int32_t keyLength = 0;
        rc = DecodeKeyBlob(info.KeyKind, true, info.PrivateKey, info.PrivateKeyLength, &key, &keyLength);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSignKey);
        rc = CryptoSign(digest, length, key, keyLength, &signature, &signatureLength, kCryptoRSA);
        // The unpacked private key is a second copy of the secret, so it is wiped before its
        // memory goes back to the heap, whether or not the signing worked.
        XSLWipe(key, static_cast<size_t>(keyLength));
        std::free(key);
    } else if (info.SignatureMethod == kXPLAlgorithmECDSA) {
        rc = CryptoSign(digest, length, info.PrivateKey, static_cast<int>(info.PrivateKeyLength), &signature,
                        &signatureLength, kCryptoECDSA192K1);
    } else {
        // Reached by an algorithm that SignIsSignature accepts but that is neither RSA nor ECDSA.
        return 5;
    }
    if (rc != 0 || signature == nullptr || signatureLength <= 0) {
        std::free(signature);
        // The facade's own reasons (105: a digest longer than the curve's
        // order) pass through; a plain failure gets the call site's code.
        return rc > kCryptoErrSignBase ? rc : kXPLSignFailed;
    }
    rc = SignEncodeBase64(signature, signatureLength, SignatureValue);
    std::free(signature);
    return rc != 0 ? kXPLSignValueText : 0;
}

int CXPLBinarySignData::Verify(const XPLKeyInfo& info, const uint8_t* digest, int32_t length) const
{
    // The signature is checked against the digest the caller passes in; the stored DigestValue is
    // not consulted. The algorithm comes from this object's SignatureMethod, so the key in info
    // must be of that type.
    if (info.PublicKey == nullptr || info.PublicKeyLength <= 0 || info.PublicKeyLength > INT32_MAX ||
        digest == nullptr || length <= 0)
        return 5;
    std::vector<uint8_t> signature;
    if (!SignDecodeBase64(SignatureValue, signature))
        return kXPLSignVerifyBase64;
    // Text that is empty decodes without error, so a missing SignatureValue is reported here and
    // not as bad Base64.
    if (signature.empty() || signature.size() > INT32_MAX)
        return kXPLSignVerifyEmpty;
    int valid = 0;
    int rc;
    const int32_t method = SignatureMethod;
    if (method == kXPLAlgorithmRSA) {
        uint8_t* key = nullptr;
        int32_t keyLength = 0;
        rc = DecodeKeyBlob(info.KeyKind, false, info.PublicKey, info.PublicKeyLength, &key, &keyLength);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSignVerifyKey);
        rc = CryptoVerify(digest, length, key, keyLength, signature.data(), static_cast<int>(signature.size()),
                          kCryptoRSA, &valid);
        std::free(key);
    } else if (method == kXPLAlgorithmECDSA) {
        rc = CryptoVerify(digest, length, info.PublicKey, static_cast<int>(info.PublicKeyLength), signature.data(),
                          static_cast<int>(signature.size()), kCryptoECDSA192K1, &valid);
    } else {
        return 5;
    }
    // Both conditions are needed: the call itself must succeed and it must report the signature as
    // valid. A failed call and a signature that does not fit give the same code.
    return rc == 0 && valid == 1 ? 0 : kXPLSignVerifyMismatch;
}

int CXPLBinarySignData::WriteXML(IEosStream* stream, int32_t saveMode, int32_t version)
{
    // Owner supplies the ID of the root element, so the data cannot be written without its
    // signature.
    if (stream == nullptr || Owner == nullptr)
        return kXPLSignDataNoStream;
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, PartPath));
    if (writer == nullptr)
        return kXPLSignDataWriter;
    if (writer->StartDocument(nullptr) != 0)
        return kXPLSignDataStartDocument;
    if (writer->StartElement(L"BinarySignature", nullptr) != 0)
        return kXPLSignDataStartRoot;
    // IDs start at 1. The attribute has to be written before the first child element, while the
    // root's start tag is still open.
    if (Owner->ID < 1)
        return kXPLSignNoID;
    if (XPLWriteLongAttribute(writer.get(), L"ID", Owner->ID) != 0)
        return kXPLSignDataWriteID;

    CUnicodeString name;
    if (!SignIsDigest(DigestMethod))
        return kXPLSignNotDigest;
    // Here 0 means failure, the reverse of the write helpers around it. The same variable is used
    // again for the signature method's name below.
    if (XPLGetAlgorithmName(DigestMethod, name) == 0)
        return kXPLSignDataDigestName;
    if (XPLWriteTextElement(writer.get(), L"DigestMethod", name, kXPLSignDataWriteDigestMethod) != 0)
        return kXPLSignDataWriteDigestMethod;
    if (DigestValue.IsEmpty())
        return kXPLSignNoDigestValue;
    if (XPLWriteTextElement(writer.get(), L"DigestValue", DigestValue, 1) != 0)
        return kXPLSignDataWriteDigestValue;
    if (!SignIsSignature(SignatureMethod))
        return kXPLSignNotSignature;
    if (XPLGetAlgorithmName(SignatureMethod, name) == 0)
        return kXPLSignDataSignatureName;
    if (XPLWriteTextElement(writer.get(), L"SignatureMethod", name, 1) != 0)
        return kXPLSignDataWriteSignatureMethod;
    if (SignatureValue.IsEmpty())
        return kXPLSignNoSignatureValue;
    if (XPLWriteTextElement(writer.get(), L"SignatureValue", SignatureValue, 1) != 0)
        return kXPLSignDataWriteSignatureValue;
    if (XPLWriteTextElement(writer.get(), L"CertificationType", CUnicodeString(L"X509"), 1) != 0)
        return kXPLSignDataWriteCertType;
    if (CertificationData.IsEmpty())
        return kXPLSignNoCertificate;
    if (XPLWriteTextElement(writer.get(), L"CertificationData", CertificationData, 1) != 0)
        return kXPLSignDataWriteCertData;

    // The element is left out when there is nothing to list, and pages come before anchors. Either
    // list may be null while the other has entries, hence the separate null tests inside.
    if (RelatedList != nullptr && !RelatedList->IsEmpty()) {
        if (writer->StartElement(L"RelatedList", nullptr) != 0)
            return kXPLSignDataListStart;
        if (RelatedList->RelatedPage != nullptr) {
            for (int64_t page : *RelatedList->RelatedPage) {
                if (XPLWriteElementWith(writer.get(), L"RelatedPage", [&] { return writer->WriteLong(page); }) != 0)
                    return kXPLSignDataWritePage;
            }
        }
        if (RelatedList->RelatedAnchor != nullptr) {
            for (const CUnicodeString& anchor : *RelatedList->RelatedAnchor) {
                if (XPLWriteTextElement(writer.get(), L"RelatedAnchor", anchor, 1) != 0)
                    return kXPLSignDataWriteAnchor;
            }
        }
        if (writer->EndElement(L"RelatedList", nullptr) != 0)
            return kXPLSignDataListEnd;
    }
    if (!ExtData.IsEmpty() && XPLWriteTextElement(writer.get(), L"ExtData", ExtData, 1) != 0)
        return kXPLSignDataWriteExt;
    if (writer->EndElement(L"BinarySignature", nullptr) != 0)
        return kXPLSignDataEndRoot;
    const int rc = writer->EndDocument();
    return rc != 0 ? EosSiteCode(rc, kXPLSignDataEndDocument) : 0;
}

// ---- Certificate keys ----------------------------------------------------------------

namespace {

void SignAppendLittleEndian(std::vector<uint8_t>& out, uint32_t value)
{
    // The inverse of SignLittleEndian: 256 is appended as 00 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool SignNumberOf(EVP_PKEY* key, const char* name, std::vector<uint8_t>& out)
{
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &number) != 1 || number == nullptr)
        return false;
    // BN_bn2bin writes the number big-endian without leading zeros, in exactly BN_num_bytes bytes.
    // The number 0 takes no bytes and is therefore refused by the last line. The exponent 65537
    // gives the three bytes 01 00 01.
    out.resize(static_cast<size_t>(BN_num_bytes(number)));
    BN_bn2bin(number, out.data());
    BN_free(number);
    return !out.empty();
}

}  // namespace

int XPLKeyInfoFromCertificate(const uint8_t* bytes, int64_t length, std::vector<uint8_t>& key, XPLKeyInfo* info)
{
    // The key vector is the storage behind info->PublicKey. The caller must keep it alive and
    // unchanged for as long as info is used.
    key.clear();
    if (info == nullptr || bytes == nullptr || length <= 0 || length > INT32_MAX)
        return 5;
    *info = XPLKeyInfo();
    // Input that already is a public key blob is taken over as it stands. The length test comes
    // first so that the comparison stays inside the buffer; anything else must be a DER
    // certificate.
    if (length > kSignKeyHeader && std::memcmp(bytes, "PUB", 4) == 0) {
        key.assign(bytes, bytes + length);
    } else {
        // d2i_X509 moves the pointer it is given, so it works on a copy of it.
        const unsigned char* cursor = bytes;
        X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(length));
        if (certificate == nullptr)
            return kXPLSignCertificateKey;
        // The key is borrowed from the certificate, so it is not freed itself and the certificate
        // must stay until the numbers have been copied out.
        EVP_PKEY* publicKey = X509_get0_pubkey(certificate);
        bool made = false;
        if (publicKey != nullptr && EVP_PKEY_is_a(publicKey, "RSA")) {
            std::vector<uint8_t> n;
            std::vector<uint8_t> e;
            if (SignNumberOf(publicKey, OSSL_PKEY_PARAM_RSA_N, n) && SignNumberOf(publicKey, OSSL_PKEY_PARAM_RSA_E, e)) {
                // Builds the layout DecodeKeyBlob expects: tag, length of n, length of e, two zero
                // fields, then n and e. A 256-byte modulus with a 3-byte exponent gives 20 + 256 +
                // 3 = 279 bytes.
                key.assign({'P', 'U', 'B', 0});
                SignAppendLittleEndian(key, static_cast<uint32_t>(n.size()));
                SignAppendLittleEndian(key, static_cast<uint32_t>(e.size()));
                SignAppendLittleEndian(key, 0);
                SignAppendLittleEndian(key, 0);
                key.insert(key.end(), n.begin(), n.end());
                key.insert(key.end(), e.begin(), e.end());
                made = true;
            }
        } else if (publicKey != nullptr && EVP_PKEY_is_a(publicKey, "EC")) {
            size_t size = 0;
            // The first call only asks for the size, the second fills the buffer, which is then
            // set to the size really written. The point's bytes become the key without a tag or
            // header.
            if (EVP_PKEY_get_octet_string_param(publicKey, OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0, &size) == 1 &&
                size > 0) {
                key.resize(size);
                made = EVP_PKEY_get_octet_string_param(publicKey, OSSL_PKEY_PARAM_PUB_KEY, key.data(), size,
                                                       &size) == 1;
                key.resize(size);
            }
        }
        X509_free(certificate);
        if (!made) {
            key.clear();
            return kXPLSignCertificateKey;
        }
    }
    // Set for an EC point too, where it has no effect: Verify looks at KeyKind only in its RSA
    // branch.
    info->KeyKind = kXPLKeyBlobRSA;
    info->PublicKey = key.data();
    info->PublicKeyLength = static_cast<int64_t>(key.size());
    return 0;
}

// ---- Signature -----------------------------------------------------------------------

IXPLSignData* CreateXPLSignData(int32_t type, const CUnicodeString& path, CXPLSignature* signature)
{
    // Null stands for a type other than binary as well as for a failed allocation. The caller owns
    // the result.
    if (type != kXPLSignatureBinary)
        return nullptr;
    return new (std::nothrow) CXPLBinarySignData(signature, path);
}

CXPLSignature::~CXPLSignature()
{
    delete SignData;
}

CXPLEditorObject* CXPLSignature::GetEditor()
{
    return EnsureEditor<CXPLSignatureEditor>(this);
}

CXPLBinarySignData* CXPLSignature::GetBinaryData() const
{
    // The type is tested before the cast, so callers get null both without data and for data of
    // another type.
    if (SignData == nullptr || SignData->GetType() != kXPLSignatureBinary)
        return nullptr;
    return static_cast<CXPLBinarySignData*>(SignData);
}

int CXPLSignature::OnAttach(CXPLObject* parent)
{
    // The parent's context is required before the owner is set; Folder is worked out here because
    // OnParsed needs it.
    if (parent == nullptr || parent->Context == nullptr)
        return kXPLSignatureNoParent;
    if (SetOwner(parent) != 0)
        return kXPLSignatureAttach;
    // The descriptor's part path names the folder of relative signature
    // files; the descriptor is the only parent this element has.
    Folder.Empty();
    if (parent->GetObjectKind() == kXPLSecurityObjectKind)
        GetFileDirectory(static_cast<CXPLSecurity*>(parent)->PartPath, Folder);
    return 0;
}

int CXPLSignature::OnParsed()
{
    if (SignatureFile.IsEmpty())
        return kXPLSignatureFileMissing;
    MakeAbsolutePath(SignatureFile, Folder);
    CXPLDocContext* context = Context;
    if (context == nullptr)
        return kXPLSignatureParse;
    // The log names the signature file while that file is parsed. The former name is restored at
    // the end, so no path between here and there may return early.
    const CUnicodeString securityPart = context->ParseLog.GetPartName();
    context->ParseLog.SetPartName(SignatureFile.GetBuffer());
    delete SignData;
    SignData = CreateXPLSignData(Type, SignatureFile, this);
    int rc = 0;
    if (SignData == nullptr) {
        rc = kXPLSignatureUnsupportedType;
    } else {
        CXPLXMLElementParser* tree = context->SchemaSet != nullptr ? context->SchemaSet->GetSignatureSchema() : nullptr;
        if (tree == nullptr) {
            rc = kXPLSignatureNoSchema;
        } else {
            // The parse's result covers a root element that failed; the
            // data's own hook has then refused it.
            auto* data = static_cast<CXPLBinarySignData*>(SignData);
            // The parser fills the data object directly from the signature schema's tree. The cast
            // above holds because CreateXPLSignData makes only binary data.
            CXPLParserSAXHandler handler(tree, data, &context->ParseLog);
            rc = context->ParsePart(SignatureFile, XPLCryptInfo(), &handler, &handler);
            // A parse can report 0 although the data's own hook refused the content; an empty
            // certificate reveals that, and also a hook that never ran.
            if (rc != 0)
                rc = EosSiteCode(rc, kXPLSignatureParse);
            else if (data->GetCertificate().empty())
                rc = kXPLSignatureParse;
        }
    }
    context->ParseLog.SetPartName(securityPart.GetBuffer());
    return rc;
}

// ---- Signature editor ----------------------------------------------------------------

namespace {

int64_t SignatureSystemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Never null: it starts with the system clock and the setter replaces null by it, so StampTime can
// call it without a test.
std::atomic<XPLSignatureClock> g_signatureClock{&SignatureSystemClock};

}  // namespace

XPLSignatureClock XPLSetSignatureClock(XPLSignatureClock clock)
{
    // Returns the clock that was in force, so a caller can put it back later. Passing null brings
    // back the system clock.
    return g_signatureClock.exchange(clock != nullptr ? clock : &SignatureSystemClock);
}


int CXPLSignatureEditor::SetSignature(int32_t type, int64_t id, int32_t revision, const CUnicodeString& path,
                                      const CUnicodeString& folder)
{
    if (revision < 1 || path.IsEmpty())
        return 5;
    CXPLSignature* signature = Signature();
    signature->Type = XEK_SIGNATURE_TYPE(type);
    signature->ID = id;
    signature->RevisionNumber = revision;
    signature->SignatureFile = path;
    signature->Folder = folder;
    // The path is made absolute before the data is created, since the data is built with the path
    // of its own part.
    MakeAbsolutePath(signature->SignatureFile, folder);
    delete signature->SignData;
    signature->SignData = CreateXPLSignData(type, signature->SignatureFile, signature);
    if (signature->SignData == nullptr)
        return kXPLSignatureSetData;
    if (StampTime() != 0)
        return kXPLSignatureStamp;
    // Set only after everything has succeeded; without it SaveSignatureFile skips the file unless
    // the context asks for a full rewrite.
    m_changed = true;
    return 0;
}

int CXPLSignatureEditor::StampTimeAt(int64_t seconds)
{
    // The time is written in UTC, as the final Z says: 0 seconds gives 1970-01-01T00:00:00Z.
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm parts = {};
    if (gmtime_r(&moment, &parts) == nullptr)
        return 1;
    char text[32];
    const int year = parts.tm_year + 1900;
    if (year < 0 || year > 9999)
        return 1;
    // The text must be exactly 20 characters, 10 for the date, 1 for the T, 8 for the time and 1
    // for the Z. The loop below counts on this length and copies index 20 as well, which is the
    // ending zero.
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) != 20)
        return 1;
    wchar_t wide[32];
    for (size_t i = 0; i <= 20; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    Signature()->TimeStamp = CUnicodeString(wide);
    return 0;
}

int CXPLSignatureEditor::StampTime()
{
    return StampTimeAt(g_signatureClock.load()());
}

CXPLSignature* CXPLSignatureEditor::Clone()
{
    const CXPLSignature* signature = Signature();
    auto copy = std::unique_ptr<CXPLSignature>(new (std::nothrow) CXPLSignature());
    if (copy == nullptr)
        return nullptr;
    // Owner and Context are shared with the original, while the data is copied deeply and tied to
    // the new signature. The editor's changed mark is not carried over.
    copy->Owner = signature->Owner;
    copy->Context = signature->Context;
    copy->ID = signature->ID;
    copy->RevisionNumber = signature->RevisionNumber;
    copy->Type = signature->Type;
    copy->SignatureFile = signature->SignatureFile;
    copy->Folder = signature->Folder;
    copy->TimeStamp = signature->TimeStamp;
    if (signature->SignData != nullptr) {
        copy->SignData = signature->SignData->Clone(copy.get());
        if (copy->SignData == nullptr)
            return nullptr;
    }
    return copy.release();
}

int CXPLSignatureEditor::WriteXML(IEosXMLSAXWriter* writer, int32_t saveMode, int32_t version)
{
    if (version < 257)
        return 22;
    if (writer == nullptr)
        return 5;
    const CXPLSignature* signature = Signature();
    // Writes into an element that is already open: it starts none itself. The four attributes must
    // all come before the SignatureFile child.
    if (signature->SignData == nullptr)
        return kXPLSignNoData;
    if (signature->ID == 0)
        return kXPLSignNoID;
    if (XPLWriteLongAttribute(writer, L"ID", signature->ID) != 0)
        return kXPLSignatureWriteID;
    if (XPLWriteAttribute(writer, L"Type", CUnicodeString(signature->SignData->GetTypeName())) != 0)
        return kXPLSignatureWriteType;
    if (signature->RevisionNumber < 1)
        return kXPLSignBadRevision;
    if (XPLWriteLongAttribute(writer, L"RevisionNumber", signature->RevisionNumber) != 0)
        return kXPLSignatureWriteRevision;
    if (signature->TimeStamp.IsEmpty())
        return kXPLSignNoTimeStamp;
    if (XPLWriteAttribute(writer, L"TimeStamp", signature->TimeStamp) != 0)
        return kXPLSignatureWriteTimeStamp;
    if (signature->SignatureFile.IsEmpty())
        return kXPLSignNoFile;
    return XPLWritePathElement(writer, L"SignatureFile", signature->SignatureFile, kXPLSignatureWriteFile);
}

int CXPLSignatureEditor::SaveSignatureFile(int32_t saveMode, int32_t version)
{
    if (version < 257)
        return 23;
    CXPLSignature* signature = Signature();
    CXPLDocContext* context = signature->Context;
    // An unchanged file is skipped with success, before the data is checked, unless the context
    // wants every part rewritten. A changed signature without a context gets past this test and is
    // refused below.
    if (!m_changed && (context == nullptr || !context->RewriteAll))
        return 0;
    if (signature->SignData == nullptr)
        return kXPLSignNoData;
    if (signature->SignatureFile.IsEmpty())
        return kXPLSignNoFile;
    if (context == nullptr)
        return kXPLSignatureWritePart;
    XPLModelStreamPtr stream = XPLNewModelStream();
    if (stream == nullptr)
        return kXPLSignatureStream;
    // The XML is built completely in a memory stream first, so a failure here happens before the
    // part is written.
    int rc = signature->SignData->WriteXML(stream.get(), saveMode, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLSignatureWriteData);
    stream->Close();
    rc = context->WritePartFromStream(signature->SignatureFile, stream.get(), XPLCryptInfo(), 2);
    if (rc != 0)
        return EosSiteCode(rc, kXPLSignatureWritePart);
    // While saving to a target the mark stays set, so a later save writes the file again.
    if (!context->IsSavingToTarget())
        m_changed = false;
    return 0;
}
