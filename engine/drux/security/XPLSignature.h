// Signatures of a DRUX document. Each is a Signature element of the security
// part (CXPLSignature: ID, type, signed revision, time of signing and the
// path of its own part) whose own part, a BinarySignature document, holds
// the signature data (CXPLBinarySignData: digest and signature methods and
// values, the signer's certificate, related pages and anchors).
//
// The document signs by digesting its parts and handing the digest to
// Sign with a private key; it verifies by digesting itself again and
// handing the digest to Verify with a public key. The certificate that a
// signature carries is handed out as it is and never trusted here: a
// successful Verify proves that the document matches the key it was given,
// not who signed it.
//
// RSA keys are passed as key blobs of kind 3: a 20-byte header (the tag
// "PUB\0" or "PRI\0", then the lengths of the modulus, the public exponent
// and the private exponent as 32-bit little-endian numbers, then 4 unused
// bytes) followed by the three numbers big-endian. ECDSA keys are those of
// the crypto facade on the 192-bit curve (a big-endian private scalar, or
// the public point in SEC 1 form); that curve's order is shorter than a
// SHA-256 digest, so ECDSA signs only MD5 and SHA-1 digests (105 otherwise).
// Both are kept because signed books depend on them.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/schema/Enumerations.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLSignature;
class IEosStream;
class IEosXMLSAXWriter;

// Result codes.
enum : int {
    kXPLSignNoID = 3030,
    kXPLSignBadRevision = 3031,
    kXPLSignNoTimeStamp = 3032,
    kXPLSignNotDigest = 3033,
    kXPLSignNoDigestValue = 3034,
    kXPLSignNotSignature = 3035,
    kXPLSignNoSignatureValue = 3036,
    kXPLSignNoCertificate = 3037,
    kXPLSignNoFile = 3038,
    kXPLSignNoData = 3039,
    kXPLSignatureFileMissing = 1191,
    kXPLSignDataBadDigestMethod = 20210054,
    kXPLSignDataBadSignatureMethod = 20210055,
    kXPLSignDataNoCertificate = 20210063,
    kXPLSignKeyShort = 20210202,
    kXPLSignKeyTag = 20210203,
    kXPLSignKeyLengths = 20210209,
    kXPLSignKeyEncode = 20210226,
    kXPLSignVerifyBase64 = 20210250,
    kXPLSignVerifyEmpty = 20210251,
    kXPLSignVerifyKey = 20210264,
    kXPLSignCertificateKey = 20210265,
    kXPLSignVerifyMismatch = 20210276,
    kXPLSignDigestText = 20210329,
    kXPLSignCertificateKind = 20210332,
    kXPLSignCertificate = 20210333,
    kXPLSignKey = 20210347,
    kXPLSignFailed = 20210360,
    kXPLSignValueText = 20210361,
    kXPLSignCertificateText = 20210389,
    kXPLSignDataNoStream = 20210409,
    kXPLSignDataWriter = 20210412,
    kXPLSignDataStartDocument = 20210414,
    kXPLSignDataStartRoot = 20210415,
    kXPLSignDataWriteID = 20210419,
    kXPLSignDataDigestName = 20210423,
    kXPLSignDataWriteDigestMethod = 20210424,
    kXPLSignDataWriteDigestValue = 20210428,
    kXPLSignDataSignatureName = 20210432,
    kXPLSignDataWriteSignatureMethod = 20210433,
    kXPLSignDataWriteSignatureValue = 20210437,
    kXPLSignDataWriteCertType = 20210444,
    kXPLSignDataWriteCertData = 20210450,
    kXPLSignDataListStart = 20210455,
    kXPLSignDataWritePage = 20210463,
    kXPLSignDataWriteAnchor = 20210471,
    kXPLSignDataListEnd = 20210474,
    kXPLSignDataWriteExt = 20210479,
    kXPLSignDataEndRoot = 20210481,
    kXPLSignDataEndDocument = 20210482,
    kXPLSignatureNoParent = 21380046,
    kXPLSignatureAttach = 21380047,
    kXPLSignatureUnsupportedType = 21380064,
    kXPLSignatureNoSchema = 21380066,
    kXPLSignatureParse = 21380070,
    kXPLSignatureSetData = 21390048,
    kXPLSignatureStamp = 21390050,
    kXPLSignatureWriteID = 21390089,
    kXPLSignatureWriteType = 21390092,
    kXPLSignatureWriteRevision = 21390096,
    kXPLSignatureWriteTimeStamp = 21390100,
    kXPLSignatureWriteFile = 21390107,
    kXPLSignatureStream = 21390130,
    kXPLSignatureWriteData = 21390131,
    kXPLSignatureWritePart = 21390135,
};

// Signature types.
enum : int32_t {
    kXPLSignatureBinary = 1,
    kXPLSignatureStandard = 2,
};

// The algorithm types that signatures name (the format's vocabulary).
enum : int32_t {
    kXPLAlgorithmMD5 = 1,
    kXPLAlgorithmSHA1 = 2,
    kXPLAlgorithmSHA256 = 3,
    kXPLAlgorithmECDSA = 6,
    kXPLAlgorithmRSA = 7,
};

// The key kind of RSA key blobs.
constexpr int32_t kXPLKeyBlobRSA = 3;

// What Sign is given: the methods, the private key and the certificate to
// record (kind 1 or 2).
struct XPLSignInfo {
    int32_t DigestMethod = 0;
    int32_t SignatureMethod = 0;
    int32_t KeyKind = kXPLKeyBlobRSA;
    const uint8_t* PrivateKey = nullptr;
    int64_t PrivateKeyLength = 0;
    int32_t CertificateKind = 1;
    const uint8_t* Certificate = nullptr;
    int64_t CertificateLength = 0;
};

// What Verify is given: the public key.
struct XPLKeyInfo {
    int32_t KeyKind = kXPLKeyBlobRSA;
    const uint8_t* PublicKey = nullptr;
    int64_t PublicKeyLength = 0;
};

// The content of a signature part.
class IXPLSignData {
public:
    virtual ~IXPLSignData() = default;
    virtual int32_t GetType() const = 0;
    virtual const wchar_t* GetTypeName() const = 0;
    // A deep copy for the signature given; null when it cannot be made.
    virtual IXPLSignData* Clone(CXPLSignature* owner) const = 0;
    // Writes the signature part's document into the stream.
    virtual int WriteXML(IEosStream* stream, int32_t saveMode, int32_t version) = 0;
};

// The pages and anchors a signature relates to.
class CXPLBinarySignRelList {
public:
    CXPLBinarySignRelList() = default;
    ~CXPLBinarySignRelList();
    CXPLBinarySignRelList(const CXPLBinarySignRelList&) = delete;
    CXPLBinarySignRelList& operator=(const CXPLBinarySignRelList&) = delete;

    CXPLBinarySignRelList* Clone() const;
    bool IsEmpty() const;

    std::vector<int64_t>* RelatedPage = nullptr;           // owned
    std::vector<CUnicodeString>* RelatedAnchor = nullptr;  // owned
};

class CXPLBinarySignData final : public IXPLSignData {
public:
    CXPLBinarySignData(CXPLSignature* owner, const CUnicodeString& partPath);
    ~CXPLBinarySignData() override;
    CXPLBinarySignData(const CXPLBinarySignData&) = delete;
    CXPLBinarySignData& operator=(const CXPLBinarySignData&) = delete;

    int32_t GetType() const override { return kXPLSignatureBinary; }
    const wchar_t* GetTypeName() const override { return L"Binary"; }
    IXPLSignData* Clone(CXPLSignature* owner) const override;
    // Writes the BinarySignature document (UTF-8 with a byte-order mark and
    // an XML declaration) in the fixed order, refusing missing values.
    int WriteXML(IEosStream* stream, int32_t saveMode, int32_t version) override;

    // End hook of BinarySignature: the methods must be a digest (20210054)
    // and a signature algorithm (20210055); the certificate is decoded from
    // its Base64 text (20210063 when that gives no bytes).
    int OnParsed();
    // The digest method's name: 0, or 1 when the method is not an
    // algorithm.
    int GetDigestMethodName(CUnicodeString& name) const;
    // Signs the digest with the private key of the information and records
    // the methods, the digest, the certificate and the signature.
    int Sign(const XPLSignInfo& info, const uint8_t* digest, int32_t length);
    // 0 when the signature matches the digest under the public key,
    // 20210276 when it does not; other codes when the check cannot run
    // (20210250 for a signature value that is not Base64).
    int Verify(const XPLKeyInfo& info, const uint8_t* digest, int32_t length) const;
    // Keeps a copy of the certificate and its Base64 text.
    int SetCertificate(const uint8_t* bytes, int64_t length, int32_t kind);
    // Turns a key blob of kind 3 into the crypto facade's RSA key: a new
    // malloc buffer the caller frees (wiping it for a private key).
    static int DecodeKeyBlob(int32_t kind, bool privateKey, const uint8_t* blob, int64_t length,
                             uint8_t** encoded, int32_t* encodedLength);

    const std::vector<uint8_t>& GetCertificate() const { return m_certificate; }

    CXPLSignature* Owner;  // borrowed
    XEK_ALGORITHM_TYPE DigestMethod = XEK_ALGORITHM_TYPE(0);
    XEK_ALGORITHM_TYPE SignatureMethod = XEK_ALGORITHM_TYPE(0);
    XEK_BINARYSIGNDATA_TYPE CertificationType = XEK_BINARYSIGNDATA_TYPE(1);
    CUnicodeString DigestValue;
    CUnicodeString SignatureValue;
    CUnicodeString CertificationData;
    CUnicodeString ExtData;
    CXPLBinarySignRelList* RelatedList = nullptr;  // owned
    CUnicodeString PartPath;

private:
    std::vector<uint8_t> m_certificate;
};

class CXPLSignature : public CXPLObject {
public:
    CXPLSignature() = default;
    ~CXPLSignature() override;

    int32_t GetObjectKind() const override { return 43; }
    CXPLEditorObject* GetEditor() override;

    // Start hook of Signature: takes the descriptor as owner and remembers
    // the folder of its part. 21380046 without a descriptor or context.
    int OnAttach(CXPLObject* parent);
    // End hook of Signature: the signature file is made absolute and its
    // part read into new signature data. 1191 without a file, 21380064 for
    // a type without data ("Standard"), 21380070 when the part cannot be
    // read.
    int OnParsed();

    IXPLSignData* GetSignData() const { return SignData; }
    // The binary data; null for other data or none.
    CXPLBinarySignData* GetBinaryData() const;

    int64_t ID = 0;
    int32_t RevisionNumber = 0;
    XEK_SIGNATURE_TYPE Type = XEK_SIGNATURE_TYPE(kXPLSignatureBinary);
    CUnicodeString SignatureFile;
    CUnicodeString Folder;
    CUnicodeString TimeStamp;
    IXPLSignData* SignData = nullptr;  // owned
};

// The public key of a certificate record for Verify: the bytes of a kind-3
// public key blob are taken as they are; an X.509 certificate (DER) gives
// its key, RSA as a kind-3 public blob and EC as the public point. The key
// bytes are kept in `key`, which `info` points into. 5 for no bytes,
// 20210265 for bytes that are neither.
int XPLKeyInfoFromCertificate(const uint8_t* bytes, int64_t length, std::vector<uint8_t>& key, XPLKeyInfo* info);

// The clock of signature time stamps: seconds since 1970-01-01 UTC.
using XPLSignatureClock = int64_t (*)();
// Replaces the clock (null restores the system's); answers the one before.
XPLSignatureClock XPLSetSignatureClock(XPLSignatureClock clock);

// New signature data of the type (binary only), or null.
IXPLSignData* CreateXPLSignData(int32_t type, const CUnicodeString& path, CXPLSignature* signature);

class CXPLSignatureEditor : public CXPLEditorObject {
public:
    explicit CXPLSignatureEditor(CXPLSignature* signature) : CXPLEditorObject(signature) {}

    bool IsModified() const override { return m_changed; }

    // A new signature: 5 for a revision below 1 or an empty path (nothing
    // changes); the path is made absolute against the folder, new data of
    // the type made (21390048) and the time stamped.
    int SetSignature(int32_t type, int64_t id, int32_t revision, const CUnicodeString& path,
                     const CUnicodeString& folder);
    // The signature clock's time (UTC) as 2016-03-04T05:06:07Z.
    int StampTime();
    // The time stamp of a given moment (seconds since 1970, UTC); 1 when it
    // cannot be broken down.
    int StampTimeAt(int64_t seconds);
    // A copy under the same owner, with its data copied; null on failure.
    CXPLSignature* Clone();
    // The attributes and SignatureFile child of Signature (22 before
    // format 1.1).
    int WriteXML(IEosXMLSAXWriter* writer, int32_t saveMode, int32_t version);
    // Writes the signature's own part when it changed or every part is
    // written (23 before format 1.1).
    int SaveSignatureFile(int32_t saveMode, int32_t version);

private:
    CXPLSignature* Signature() const { return static_cast<CXPLSignature*>(Object); }
    bool m_changed = false;
};
