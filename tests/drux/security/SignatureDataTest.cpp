// Binary signature data and signature elements on their own: key blobs and
// their refusals (a wrapping length sum included), signing and verifying
// with RSA and ECDSA keys made by OpenSSL, the codes of what cannot be
// verified, the time stamp of a set moment, and what the writers refuse.
#include <gtest/gtest.h>

#include "SigningKeys.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLSignature.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using signtest::Bytes;

// Makes a repeatable byte pattern of a digest's length instead of hashing anything, which is
// enough because signing takes finished digest bytes. Seed 3 gives 3, 10, 17 and so on; another
// seed, such as 4, changes every byte.
Bytes DigestOf(size_t length, uint8_t seed)
{
    Bytes digest(length);
    for (size_t i = 0; i < length; ++i)
        digest[i] = static_cast<uint8_t>(seed + 7 * i);
    return digest;
}

// The record only points into the two vectors, so both must outlive its use. A temporary passed as
// an argument lasts until the end of the full expression, which covers a call to Sign on the same
// line.
XPLSignInfo SignInfo(int32_t digestMethod, int32_t signatureMethod, const Bytes& key, const Bytes& certificate)
{
    XPLSignInfo info;
    info.DigestMethod = digestMethod;
    info.SignatureMethod = signatureMethod;
    info.PrivateKey = key.data();
    info.PrivateKeyLength = static_cast<int64_t>(key.size());
    info.Certificate = certificate.data();
    info.CertificateLength = static_cast<int64_t>(certificate.size());
    return info;
}

// Borrows the key's bytes in the same way; the vector has to stay alive and unchanged until Verify
// returns.
XPLKeyInfo KeyInfo(const Bytes& key)
{
    XPLKeyInfo info;
    info.PublicKey = key.data();
    info.PublicKeyLength = static_cast<int64_t>(key.size());
    return info;
}

TEST(SignatureKeyBlobs, RefusalsComeBeforeTheCryptoService)
{
    const signtest::RSASigner rsa(1024);
    // M, E and D, each a valid length, whose 32-bit sum with the header
    // wraps to 4: summed in 64 bits, they exceed the blob.
    Bytes huge = rsa.Private;
    // Offsets 4, 8 and 12 hold the three lengths, stored low byte first. Twice 0x7FFFFFF0 plus
    // 0x40 plus the 20 header bytes is 0x100000034, which 32 bits cut down to 52, a size the real
    // blob easily covers. Only a wider sum shows that the lengths do not fit.
    for (const auto& [offset, value] : {std::pair{4, 0x7FFFFFF0u}, std::pair{8, 0x7FFFFFF0u}, std::pair{12, 0x40u}}) {
        for (int i = 0; i < 4; ++i)
            huge[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value >> (8 * i));
    }
    struct Case {
        const char* name;
        int32_t kind;
        bool privateKey;
        Bytes blob;
        int code;
    };
    // The kind is refused with the plain code 5, while faults of the blob have codes of their own.
    // Twenty bytes are exactly the header, which is too short without any number after it. A blob
    // one byte short still has a valid header and tag, so it gets as far as the length check.
    const std::vector<Case> cases = {
        {"public", 3, false, rsa.Public, 0},
        {"private", 3, true, rsa.Private, 0},
        {"another kind", 2, false, rsa.Public, 5},
        {"20 bytes", 3, false, Bytes(rsa.Public.begin(), rsa.Public.begin() + 20), kXPLSignKeyShort},
        {"public given as private", 3, true, rsa.Public, kXPLSignKeyTag},
        {"private given as public", 3, false, rsa.Private, kXPLSignKeyTag},
        {"cut short", 3, false, Bytes(rsa.Public.begin(), rsa.Public.end() - 1), kXPLSignKeyLengths},
        {"lengths that wrap", 3, true, huge, kXPLSignKeyLengths},
    };
    // The outputs are reset for each case, so a result from an earlier case cannot satisfy a later
    // one.
    for (const Case& c : cases) {
        uint8_t* encoded = nullptr;
        int32_t length = 0;
        EXPECT_EQ(c.code, CXPLBinarySignData::DecodeKeyBlob(c.kind, c.privateKey, c.blob.data(),
                                                            static_cast<int64_t>(c.blob.size()), &encoded, &length))
            << c.name;
        // Checks both directions: an accepted blob must give a buffer of more than 13 bytes, and a
        // refused one must not.
        EXPECT_EQ(c.code == 0, encoded != nullptr && length > 13) << c.name;
        // The encoded key belongs to the caller and is released with free. Refused cases can take
        // the same path, because free accepts null.
        std::free(encoded);
    }
}

TEST(SignatureData, SignsAndVerifiesWithRSAAndECDSA)
{
    const signtest::RSASigner rsa(1024);
    const signtest::ECDSASigner ec;
    CXPLSignature owner;
    owner.ID = 4;
    // The keys and certificates are pointers into the two signers above, which must therefore
    // outlive the loop.
    struct Case {
        const char* name;
        int32_t digestMethod;
        size_t digestLength;
        int32_t signatureMethod;
        const Bytes* privateKey;
        const Bytes* publicKey;
        const Bytes* certificate;
    };
    // The digest length must match the method: 32 bytes for SHA-256, 16 for MD5 and 20 for SHA-1.
    // ECDSA is paired with SHA-1 because 20 bytes fit the 24 bytes of a 192-bit curve.
    for (const Case& c : {Case{"RSA over SHA-256", 3, 32, 7, &rsa.Private, &rsa.Public, &rsa.Certificate},
                          Case{"RSA over MD5", 1, 16, 7, &rsa.Private, &rsa.Public, &rsa.Certificate},
                          Case{"ECDSA over SHA-1", 2, 20, 6, &ec.Private, &ec.Public, &ec.Certificate}}) {
        SCOPED_TRACE(c.name);
        CXPLBinarySignData data(&owner, CUnicodeString(L"/Doc_1/Signature/Signature_4.xml"));
        const Bytes digest = DigestOf(c.digestLength, 3);
        ASSERT_EQ(0, data.Sign(SignInfo(c.digestMethod, c.signatureMethod, *c.privateKey, *c.certificate),
                               digest.data(), static_cast<int32_t>(digest.size())));
        // Signing also stores the certificate, and it has to come back byte for byte.
        EXPECT_EQ(*c.certificate, data.GetCertificate());
        EXPECT_EQ(0, data.Verify(KeyInfo(*c.publicKey), digest.data(), static_cast<int32_t>(digest.size())));
        // The public key taken from the certificate verifies as well.
        Bytes key;
        XPLKeyInfo fromCertificate;
        ASSERT_EQ(0, XPLKeyInfoFromCertificate(c.certificate->data(), static_cast<int64_t>(c.certificate->size()), key,
                                               &fromCertificate));
        EXPECT_EQ(0, data.Verify(fromCertificate, digest.data(), static_cast<int32_t>(digest.size())));
        // Verify compares with the digest given, not the one recorded.
        const Bytes other = DigestOf(c.digestLength, 4);
        // Only the digest differs from the successful call: same key, same signature, seed 4
        // instead of 3.
        EXPECT_EQ(kXPLSignVerifyMismatch, data.Verify(KeyInfo(*c.publicKey), other.data(),
                                                      static_cast<int32_t>(other.size())));
        // A copy signs nothing anew and verifies the same.
        std::unique_ptr<IXPLSignData> copy(data.Clone(&owner));
        // Clone hands over a new object that the caller deletes. It comes back as the interface
        // type, so the cast is needed to reach the binary class's Verify.
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(0, static_cast<CXPLBinarySignData*>(copy.get())
                         ->Verify(KeyInfo(*c.publicKey), digest.data(), static_cast<int32_t>(digest.size())));
    }
}

// Works on one data object throughout, so the order matters: signatures made by the successful
// calls are what the later refusals are tested against.
TEST(SignatureData, WhatCannotBeSignedOrVerified)
{
    const signtest::RSASigner rsa(1024);
    const signtest::ECDSASigner ec;
    CXPLSignature owner;
    CXPLBinarySignData data(&owner, CUnicodeString(L"/S.xml"));
    const Bytes sha256 = DigestOf(32, 1);
    const int32_t length = 32;
    // Keys swapped between the roles.
    EXPECT_EQ(kXPLSignKeyTag, data.Sign(SignInfo(3, 7, rsa.Public, rsa.Certificate), sha256.data(), length));
    // A valid signature has to be in place first, so that the refusal below is due to the private
    // key blob and not to an absent signature.
    ASSERT_EQ(0, data.Sign(SignInfo(3, 7, rsa.Private, rsa.Certificate), sha256.data(), length));
    EXPECT_EQ(kXPLSignKeyTag, data.Verify(KeyInfo(rsa.Private), sha256.data(), length));
    // The 192-bit curve is shorter than a SHA-256 digest.
    EXPECT_EQ(105, data.Sign(SignInfo(3, 6, ec.Private, ec.Certificate), sha256.data(), length));
    // Methods of the wrong kind, a missing certificate.
    EXPECT_EQ(5, data.Sign(SignInfo(7, 7, rsa.Private, rsa.Certificate), sha256.data(), length));
    // Method 4 is neither the RSA (7) nor the ECDSA (6) used in these tests, and it is refused
    // with the same code 5 as a wrong digest method.
    EXPECT_EQ(5, data.Sign(SignInfo(3, 4, rsa.Private, rsa.Certificate), sha256.data(), length));
    EXPECT_EQ(5, data.Sign(SignInfo(3, 7, rsa.Private, {}), sha256.data(), length));

    // Signs again to get a known good value. From here each step spoils one thing and keeps the
    // rest valid.
    ASSERT_EQ(0, data.Sign(SignInfo(3, 7, rsa.Private, rsa.Certificate), sha256.data(), length));
    const CUnicodeString value = data.SignatureValue;
    data.SignatureValue = CUnicodeString(L"not Base64 \u00e9!");
    EXPECT_EQ(kXPLSignVerifyBase64, data.Verify(KeyInfo(rsa.Public), sha256.data(), length));
    // An empty value has its own code, separate from one that is not Base64.
    data.SignatureValue = CUnicodeString(L"");
    EXPECT_EQ(kXPLSignVerifyEmpty, data.Verify(KeyInfo(rsa.Public), sha256.data(), length));
    // The good value is restored before the key is left out, so the 5 that follows comes from the
    // empty key. The last call then succeeds with nothing else changed.
    data.SignatureValue = value;
    EXPECT_EQ(5, data.Verify(KeyInfo({}), sha256.data(), length));
    EXPECT_EQ(0, data.Verify(KeyInfo(rsa.Public), sha256.data(), length));

    // The type name is the class's, whatever the certificate type holds.
    data.CertificationType = XEK_BINARYSIGNDATA_TYPE(2);
    EXPECT_EQ(std::wstring(L"Binary"), data.GetTypeName());
    // The end hook wants a digest and a signature algorithm.
    data.DigestMethod = XEK_ALGORITHM_TYPE(7);
    EXPECT_EQ(kXPLSignDataBadDigestMethod, data.OnParsed());
    // The digest method is made valid again, leaving the signature method as the only thing to
    // refuse. 3 is a digest algorithm, just as 7 above is a signature one.
    data.DigestMethod = XEK_ALGORITHM_TYPE(2);
    data.SignatureMethod = XEK_ALGORITHM_TYPE(3);
    EXPECT_EQ(kXPLSignDataBadSignatureMethod, data.OnParsed());
}

// The pages a signature relates to are written one element each, without
// anchors when there are none, and a copy keeps them.
TEST(SignatureData, RelatedPagesAreWrittenOneElementEach)
{
    const signtest::RSASigner rsa(1024);
    CXPLSignature owner;
    owner.ID = 4;
    CXPLBinarySignData data(&owner, CUnicodeString(L"/Doc_1/Signature/Signature_4.xml"));
    const Bytes digest = DigestOf(32, 5);
    ASSERT_EQ(0, data.Sign(SignInfo(3, 7, rsa.Private, rsa.Certificate), digest.data(), 32));
    // The pages are added after signing and before cloning, so the clone is tested with the list
    // in place.
    data.RelatedList = new CXPLBinarySignRelList();
    data.RelatedList->RelatedPage = new std::vector<int64_t>({3, 7});
    std::unique_ptr<IXPLSignData> copy(data.Clone(&owner));
    ASSERT_NE(nullptr, copy);
    // The cast gives both entries one type, which a braced list in a range-for needs.
    for (IXPLSignData* written : {static_cast<IXPLSignData*>(&data), copy.get()}) {
        IEosStream* stream = nullptr;
        ASSERT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
        ASSERT_EQ(0, written->WriteXML(stream, 16, 259));
        // The stream was created for writing and has to be reopened for reading before its bytes
        // can be fetched.
        stream->Open(kEosModeRead);
        uint8_t* bytes = nullptr;
        int64_t length = 0;
        ASSERT_EQ(kEosOK, ReadEosStreamToBuffer(stream, &bytes, &length));
        // The text takes its own copy, because the buffer belongs to the caller and is released
        // with delete[] on the next line.
        const std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        delete[] bytes;
        ReleaseEosStream(&stream);
        EXPECT_NE(std::string::npos,
                  text.find("<RelatedList><RelatedPage>3</RelatedPage><RelatedPage>7</RelatedPage></RelatedList>"))
            << text;
        EXPECT_EQ(std::string::npos, text.find("RelatedAnchor"));
    }
}

TEST(SignatureElement, SettingStampingAndWritingRefusals)
{
    CXPLSignature signature;
    CXPLSignatureEditor editor(&signature);
    // A third argument of 0 and an empty file name are both refused with 5. The checks after them
    // show that a refused call leaves no trace: no ID, no data and no modified flag.
    EXPECT_EQ(5, editor.SetSignature(1, 3, 0, CUnicodeString(L"Signature/Signature_3.xml"), CUnicodeString(L"/Doc_1/")));
    EXPECT_EQ(5, editor.SetSignature(1, 3, 1, CUnicodeString(L""), CUnicodeString(L"/Doc_1/")));
    EXPECT_EQ(0, signature.ID);
    EXPECT_EQ(nullptr, signature.GetSignData());
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(kXPLSignatureSetData,
              editor.SetSignature(2, 3, 1, CUnicodeString(L"Signature/S.xml"), CUnicodeString(L"/Doc_1/")));

    // The relative file name is joined to the folder given last, and the joined absolute path is
    // what the element stores.
    ASSERT_EQ(0, editor.SetSignature(1, 3, 1, CUnicodeString(L"Signature/Signature_3.xml"), CUnicodeString(L"/Doc_1/")));
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Signature/Signature_3.xml"), signature.SignatureFile);
    EXPECT_NE(nullptr, signature.GetBinaryData());
    EXPECT_TRUE(editor.IsModified());
    // The moment is in seconds since 1970 and is written in UTC: 1612137600 is midnight on 1
    // February 2021, and the remaining 32703 seconds are 9 hours, 5 minutes and 3 seconds. Each
    // field is padded to two digits.
    ASSERT_EQ(0, editor.StampTimeAt(1612170303));
    EXPECT_EQ(CUnicodeString(L"2021-02-01T09:05:03Z"), signature.TimeStamp);
    // Zero is a moment like any other here and does not stand for the current time.
    ASSERT_EQ(0, editor.StampTimeAt(0));
    EXPECT_EQ(CUnicodeString(L"1970-01-01T00:00:00Z"), signature.TimeStamp);

    // Before format 1.1 a signature is neither written nor saved.
    IEosStream* made = nullptr;
    ASSERT_EQ(kEosOK, CreateEosStream(&made, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(made, CUnicodeString(L"/Doc_1/Sec.xml")));
    // 256 is format 1.0 and 257 is 1.1. The element and the signature file refuse the older format
    // with separate codes, 22 and 23.
    EXPECT_EQ(22, editor.WriteXML(writer.get(), 0, 256));
    EXPECT_EQ(23, editor.SaveSignatureFile(0, 256));
    // Without data or an ID the element is refused.
    std::unique_ptr<CXPLSignature> copy(editor.Clone());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(signature.TimeStamp, copy->TimeStamp);
    // The clone has sign data of its own, so the two signatures share no data object.
    EXPECT_NE(signature.GetSignData(), copy->GetSignData());
    copy->ID = 0;
    CXPLSignatureEditor copyEditor(copy.get());
    // Passing 257 gets the call past the version check, so the missing ID is what it meets.
    EXPECT_EQ(kXPLSignNoID, copyEditor.WriteXML(writer.get(), 0, 257));
    // The writer works on the stream, so it has to go before the stream is released.
    writer.reset();
    ReleaseEosStream(&made);
}

}  // namespace
