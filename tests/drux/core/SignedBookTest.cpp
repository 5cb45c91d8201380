// Books signed through the document editor: an RSA 2048 signature over
// SHA-256, then an ECDSA signature over SHA-1, each a new revision saved as
// one more block; both verified through the document with the certificates
// it hands out (the older one against the package at its entry block) and,
// independently, by the openssl command over a digest computed here from
// the format's description. Also: a page changed afterwards, a visible
// signature's stamp, a save that fails inside signing, a "Standard"
// signature among binary ones, and signed protected books.
#include <gtest/gtest.h>

#include "../security/SigningKeys.h"
#include "../../support/FaultInjection.h"
#include "DruxGenSecurity.h"
#include "EditingTestSupport.h"
#include "RunProgram.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSignature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace druxtest;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kFebruaryFirst2021 = 1612170303;  // 2021-02-01T09:05:03Z

// The signature clock of a test: a fixed moment, restored at the end.
std::atomic<int64_t> g_signedBookTime{kFebruaryFirst2021};
int64_t SignedBookClock()
{
    return g_signedBookTime.load();
}
class FixedSignatureClock {
public:
    explicit FixedSignatureClock(int64_t seconds)
    {
        g_signedBookTime = seconds;
        m_previous = XPLSetSignatureClock(&SignedBookClock);
    }
    ~FixedSignatureClock() { XPLSetSignatureClock(m_previous); }
    void Set(int64_t seconds) { g_signedBookTime = seconds; }

private:
    XPLSignatureClock m_previous = nullptr;
};

std::string EntryText(CXPLDocContext* context, const wchar_t* path)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(0, context->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size, true));
    std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size > 0 ? size : 0));
    delete[] bytes;
    return text;
}

void PutFileBytes(const std::wstring& path, const Bytes& bytes)
{
    std::ofstream(std::string(path.begin(), path.end()), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

__XEK_SIGNCERT CertificateRecord(const Bytes& certificate)
{
    return {1, const_cast<uint8_t*>(certificate.data()), static_cast<int64_t>(certificate.size())};
}

struct SignatureEntry {
    int64_t ID = 0;
    int32_t Revision = 0;
    int32_t Block = 0;
};

// The document's signatures from the last towards the first.
std::vector<SignatureEntry> Signatures(IXEKDoc* document)
{
    std::vector<SignatureEntry> list;
    SignatureEntry entry;
    int64_t previous = 0;
    while (document->GetNextSignature(previous, &entry.ID, &entry.Revision, &entry.Block) == 0) {
        list.push_back(entry);
        previous = entry.ID;
    }
    return list;
}

Bytes Base64Bytes(const CUnicodeString& text)
{
    const std::string narrow = Narrow(text.GetBuffer());
    Bytes out(narrow.size() / 4 * 3 + 3);
    const int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(narrow.data()),
                                       static_cast<int>(narrow.size()));
    EXPECT_GE(length, 0);
    size_t padding = 0;
    for (size_t i = narrow.size(); i > 0 && narrow[i - 1] == '='; --i)
        ++padding;
    out.resize(static_cast<size_t>(length > 0 ? length : 0) - padding);
    return out;
}

// The signed digest as the format describes it, computed here: the
// digest of the time stamp's UTF-8 bytes followed by the digest of every
// covered part that is not empty, the parts in the order of their paths.
Bytes DigestOfBook(CXPLDocument* document, const std::string& stamp, const EVP_MD* md)
{
    std::vector<CUnicodeString> list;
    EXPECT_EQ(0, document->CollectSignedParts(list));
    std::vector<std::wstring> paths;
    for (const CUnicodeString& path : list)
        paths.emplace_back(path.GetBuffer());
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    Bytes message(stamp.begin(), stamp.end());
    for (const std::wstring& path : paths) {
        int64_t size = 0;
        if (path.empty() || document->Context->Container->ReadEntry(path.c_str(), nullptr, &size, 0, nullptr) != 0 ||
            size <= 0)
            continue;
        Bytes part(static_cast<size_t>(size));
        EXPECT_EQ(0, document->Context->Container->ReadEntry(path.c_str(), part.data(), &size, 0, nullptr));
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EXPECT_EQ(1, EVP_Digest(part.data(), part.size(), digest, &length, md, nullptr));
        message.insert(message.end(), digest, digest + length);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(message.data(), message.size(), digest, &length, md, nullptr));
    return Bytes(digest, digest + length);
}

// The openssl command's check of a signature value (RSA with PKCS #1 v1.5
// padding over the bare digest; ECDSA as "r|s" in hexadecimal, made DER
// here) against the certificate's public key: 0 when it verifies.
int OpenSSLVerify(const TempDir& dir, const Bytes& certificate, const Bytes& digest,
                  const CXPLBinarySignData& data)
{
    const std::string certificatePath = dir.File("signer.der");
    const std::string keyPath = dir.File("signer.pem");
    const std::string digestPath = dir.File("digest.bin");
    const std::string signaturePath = dir.File("signature.der");
    WriteFileBytes(certificatePath, certificate);
    WriteFileBytes(digestPath, digest);
    if (lectrapdf::RunProgram({"openssl", "x509", "-inform", "DER", "-in", certificatePath, "-pubkey", "-noout",
                               "-out", keyPath}) != 0)
        return -1;
    const Bytes value = Base64Bytes(data.SignatureValue);
    if (static_cast<int32_t>(data.SignatureMethod) == kXPLAlgorithmRSA) {
        WriteFileBytes(signaturePath, value);
    } else {
        const std::string text(value.begin(), value.end());
        const size_t bar = text.find('|');
        if (bar == std::string::npos)
            return -1;
        const std::string config = "asn1=SEQUENCE:sig\n[sig]\nr=INTEGER:0x" + text.substr(0, bar) +
                                   "\ns=INTEGER:0x" + text.substr(bar + 1) + "\n";
        const std::string configPath = dir.File("signature.conf");
        WriteFileBytes(configPath, Bytes(config.begin(), config.end()));
        if (lectrapdf::RunProgram({"openssl", "asn1parse", "-genconf", configPath, "-out", signaturePath,
                                   "-noout"}) != 0)
            return -1;
    }
    return lectrapdf::RunProgram({"openssl", "pkeyutl", "-verify", "-pubin", "-inkey", keyPath, "-in", digestPath,
                                  "-sigfile", signaturePath});
}

// The newest signature of the open book, checked by the openssl command: the
// digest recorded in it is the one computed here, and its value verifies
// over that digest (and not over another).
void ExpectOpenSSLVerifiesNewest(EditedBook& book, const Bytes& certificate, const EVP_MD* md)
{
    const CXPLSecurity* security = book.Doc->Context->GetSecurity();
    ASSERT_NE(nullptr, security);
    ASSERT_GT(security->GetSignatureCount(), 0u);
    const CXPLSignature* signature = security->Signatures->back();
    const CXPLBinarySignData* data = signature->GetBinaryData();
    ASSERT_NE(nullptr, data);
    const Bytes digest = DigestOfBook(book.Doc, Narrow(signature->TimeStamp.GetBuffer()), md);
    EXPECT_EQ(digest, Base64Bytes(data->DigestValue));
    EXPECT_EQ(0, OpenSSLVerify(book.Kit.Dir, certificate, digest, *data));
    Bytes other = digest;
    other[0] ^= 1;
    EXPECT_NE(0, OpenSSLVerify(book.Kit.Dir, certificate, other, *data));
}

TEST(SignedBook, TwoSigningsEachSaveOneRevisionAndBothVerify)
{
    const signtest::RSASigner rsa;
    const signtest::ECDSASigner ec;
    FixedSignatureClock clock(kFebruaryFirst2021);
    EditedBook book(PagedBook(3));
    ASSERT_EQ(0, book.OpenCode);
    const int32_t blocks = book.Blocks();

    // A book without descriptor gets one first; the signature takes the
    // next unit ID after it, and revision 1.
    const int64_t firstID = book.Doc->Context->GetMaxUnitID() + 2;
    uint8_t saved = 0;
    const XPLSignInfo first = signtest::SignInfoOf(rsa);
    ASSERT_EQ(0, book.Editor->Sign(1, &first, &saved, nullptr));
    EXPECT_EQ(1, saved);
    EXPECT_EQ(blocks + 1, book.Blocks());
    ExpectOpenSSLVerifiesNewest(book, rsa.Certificate, EVP_sha256());

    clock.Set(kFebruaryFirst2021 + 60);
    const int64_t secondID = book.Doc->Context->GetMaxUnitID() + 1;
    saved = 0;
    const XPLSignInfo second = signtest::SignInfoOf(ec);
    ASSERT_EQ(0, book.Editor->Sign(1, &second, &saved, nullptr));
    EXPECT_EQ(1, saved);
    EXPECT_EQ(blocks + 2, book.Blocks());
    ExpectOpenSSLVerifiesNewest(book, ec.Certificate, EVP_sha1());

    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    // Signatures alone protect nothing.
    EXPECT_EQ(0, book.File->IsDocProtected(0));
    EXPECT_EQ(99, book.Doc->GetAccessLevel());
    EXPECT_EQ(2, book.Doc->GetCurrentRevision());
    const std::vector<SignatureEntry> list = Signatures(book.Doc);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(secondID, list[0].ID);
    EXPECT_EQ(2, list[0].Revision);
    EXPECT_EQ(firstID, list[1].ID);
    EXPECT_EQ(1, list[1].Revision);
    EXPECT_LT(list[1].Block, list[0].Block);
    int64_t id = 0;
    int32_t revision = 0;
    int32_t block = 0;
    EXPECT_EQ(kXPLSecurityNoEarlierSignature, book.Doc->GetNextSignature(firstID, &id, &revision, &block));

    struct Case {
        int64_t id;
        int32_t revision;
        const Bytes* certificate;
        const wchar_t* stamp;
    };
    for (const Case& c : {Case{firstID, 1, &rsa.Certificate, L"2021-02-01T09:05:03Z"},
                          Case{secondID, 2, &ec.Certificate, L"2021-02-01T09:06:03Z"}}) {
        SCOPED_TRACE(c.id);
        int32_t type = 0;
        __XEK_SIGNCERT* certificate = nullptr;
        const wchar_t* stamp = nullptr;
        ASSERT_EQ(0, book.Doc->GetSignatureInfo(&type, &certificate, &revision, &stamp, c.id, nullptr));
        ASSERT_NE(nullptr, certificate);
        EXPECT_EQ(1, type);
        EXPECT_EQ(c.revision, revision);
        EXPECT_EQ(std::wstring(c.stamp), std::wstring(stamp));
        EXPECT_EQ(*c.certificate, Bytes(certificate->Data, certificate->Data + certificate->Length));
        EXPECT_EQ(0, book.Doc->VerifySignature(1, certificate, c.id, nullptr));
        EXPECT_EQ(0, book.Doc->FreeCertData(1, certificate));
    }
    // Another RSA key does not verify the RSA signature; an EC key is no
    // RSA key at all.
    const signtest::RSASigner other(1024);
    const __XEK_SIGNCERT otherRecord = CertificateRecord(other.Certificate);
    EXPECT_EQ(kXPLSignVerifyMismatch, book.Doc->VerifySignature(1, &otherRecord, firstID, nullptr));
    const __XEK_SIGNCERT ecRecord = CertificateRecord(ec.Certificate);
    EXPECT_EQ(kXPLSignKeyTag, book.Doc->VerifySignature(1, &ecRecord, firstID, nullptr));

    // The new descriptor's methods; the signature parts named relative to
    // the security part's folder.
    CXPLDocContext* context = book.Doc->Context;
    const std::string security = EntryText(context, L"/Doc_1/Sec.xml");
    EXPECT_NE(std::string::npos, security.find("<DigestMethod>SHA-1</DigestMethod>"));
    EXPECT_NE(std::string::npos, security.find("<EncryptMethod>AES-128-CTR</EncryptMethod>"));
    EXPECT_NE(std::string::npos, security.find("<SignatureFile>Signature/Signature_" + std::to_string(firstID) +
                                               ".xml</SignatureFile>"));
    EXPECT_EQ(std::string::npos, security.find("<LocalSecurity>"));

    // One changed byte of a page, not saved yet: the latest signature no
    // longer matches the document; the older one still does at its block.
    const CUnicodeString page(L"/Doc_1/Pages/Page_2.xml");
    std::string changed = EntryText(context, page.GetBuffer());
    ASSERT_NE(std::string::npos, changed.find("100 200"));
    changed.replace(changed.find("100 200"), 7, "100 201");
    ASSERT_EQ(0, context->WritePartBytes(page, reinterpret_cast<const uint8_t*>(changed.data()),
                                         static_cast<int64_t>(changed.size()), XPLCryptInfo(), 2));
    EXPECT_EQ(kXPLSignVerifyMismatch, book.Doc->VerifySignature(1, &ecRecord, secondID, nullptr));
    const __XEK_SIGNCERT rsaRecord = CertificateRecord(rsa.Certificate);
    EXPECT_EQ(0, book.Doc->VerifySignature(1, &rsaRecord, firstID, nullptr));
}

TEST(SignedBook, AVisibleSignatureRecordsItsIDInTheStamp)
{
    const signtest::RSASigner rsa;
    druxgen::Book written = SquaresBook(2);
    // Page 1's square carries a stamp, page 2's a text note.
    druxgen::Annotation stamp;
    stamp.Type = L"Stamp";
    stamp.Creator = L"Signer";
    stamp.LastModDate = L"2020-01-01T00:00:00";
    druxgen::Annotation note = stamp;
    note.Type = L"Note";
    druxgen::AddAnnotation(written.Resources[0].Collections[2].Children[0], stamp);
    druxgen::AddAnnotation(written.Resources[1].Collections[2].Children[0], note);
    EditedBook book(written);
    ASSERT_EQ(0, book.OpenCode);
    const XPLSignInfo info = signtest::SignInfoOf(rsa);

    auto placed = [&](uint32_t n) -> IXEKGraphicRef* {
        CXPLPage* page = book.Doc->LoadPage(n);
        EXPECT_NE(nullptr, page);
        if (page == nullptr || page->Load(2) != 0)
            return nullptr;
        return page->FindGraphicRef(SquareRefID(static_cast<int>(n)));
    };
    uint8_t saved = 1;
    // A unit whose annotation is no stamp takes no signature.
    IXEKGraphicRef* noted = placed(2);
    ASSERT_NE(nullptr, noted);
    EXPECT_EQ(kXPLDocEditSignAnnotation, book.Editor->Sign(1, &info, &saved, noted));
    EXPECT_EQ(0, saved);
    IXEKGraphicRef* stamped = placed(1);
    ASSERT_NE(nullptr, stamped);
    ASSERT_EQ(0, book.Editor->Sign(1, &info, &saved, stamped));
    EXPECT_EQ(1, saved);
    const std::vector<SignatureEntry> list = Signatures(book.Doc);
    ASSERT_EQ(1u, list.size());

    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    IXEKGraphicRef* again = placed(1);
    ASSERT_NE(nullptr, again);
    CXPLAnnotation* annotation = again->GetGraphicUnit()->GetAnnotation();
    ASSERT_NE(nullptr, annotation);
    EXPECT_EQ(list[0].ID, annotation->GetSignatureID());
    // The stamp's change is part of what the signature covers.
    const __XEK_SIGNCERT record = CertificateRecord(rsa.Certificate);
    EXPECT_EQ(0, book.Doc->VerifySignature(1, &record, list[0].ID, nullptr));
}

// Every write, sync, cut or rename of the book that the signing's save
// makes fails once in turn: signing answers the failure (but for the last
// sync, which comes when the book is saved) and saves once more and reports
// the book saved, and the book opens with a signature that verifies.
TEST(SignedBook, ASaveThatFailsInsideSigningCommitsOnceMore)
{
    const signtest::RSASigner rsa;
    const XPLSignInfo info = signtest::SignInfoOf(rsa);
    BundleKit kit;
    const std::wstring path = kit.Dir.WFile("book.drux");
    ASSERT_EQ("", druxgen::WriteFile(PagedBook(2), path));
    const Bytes original = ReadFileBytes(Narrow(path));
    faultinject::Watch watch(kit.Dir.Path(), Narrow(path));

    struct Session {
        FilePtr File;
        IXEKDoc* Document = nullptr;
        bool Open(const std::wstring& path)
        {
            IXEKDRUXFile* made = nullptr;
            if (DruxKitCreateFile(&made) != 0)
                return false;
            File.reset(made);
            return File->OpenFile(path.c_str(), 0) == 0 && File->OpenDoc(&Document, 0, nullptr) == 0;
        }
    };
    int total = 0;
    {
        Session session;
        ASSERT_TRUE(session.Open(path));
        uint8_t saved = 0;
        watch.Arm(faultinject::Fault::kCount, 0);
        ASSERT_EQ(0, EditorOf(session.Document)->Sign(1, &info, &saved, nullptr));
        watch.Disarm();
        total = watch.Seen();
    }
    ASSERT_GT(total, 0);
    for (int k = 1; k <= total; ++k) {
        SCOPED_TRACE(k);
        WriteFileBytes(Narrow(path), original);
        uint8_t saved = 0;
        {
            Session session;
            ASSERT_TRUE(session.Open(path));
            watch.Arm(faultinject::Fault::kFailOnce, k);
            const int rc = EditorOf(session.Document)->Sign(1, &info, &saved, nullptr);
            watch.Disarm();
            // The failure is answered, and the book was committed all the
            // same; a failure of the last operation, the sync after the
            // write that linked the signed book's last block, comes when the
            // book is whole, and the signing answers success.
            EXPECT_EQ(k < total, rc != 0) << rc;
            EXPECT_EQ(1, saved);
        }
        OpenedBookFile opened(path, nullptr);
        ASSERT_EQ(0, opened.OpenCode);
        const std::vector<SignatureEntry> list = Signatures(opened.Doc);
        ASSERT_EQ(1u, list.size());
        const __XEK_SIGNCERT record = CertificateRecord(rsa.Certificate);
        EXPECT_EQ(0, opened.Doc->VerifySignature(1, &record, list[0].ID, nullptr));
    }
}

TEST(SignedBook, AStandardSignatureIsDroppedAndTheRestRead)
{
    KitSession kit;
    const signtest::RSASigner rsa;
    const signtest::ECDSASigner ec;
    const std::wstring path = kit.Book(PagedBook(2));
    int64_t firstID = 0;
    int64_t secondID = 0;
    druxgen::Signing first;
    first.PrivateKey = rsa.Private;
    first.Certificate = rsa.Certificate;
    ASSERT_EQ("", druxgen::SignFile(path, L"", first, &firstID));
    druxgen::Signing second;
    second.DigestMethod = 2;
    second.SignatureMethod = 6;
    second.PrivateKey = ec.Private;
    second.Certificate = ec.Certificate;
    ASSERT_EQ("", druxgen::SignFile(path, L"", second, &secondID));
    std::string security;
    {
        OpenedBookFile opened(path, nullptr);
        ASSERT_EQ(0, opened.OpenCode);
        security = EntryText(opened.Doc->Context, L"/Doc_1/Sec.xml");
    }
    const size_t binary = security.find("Type=\"Binary\"");
    ASSERT_NE(std::string::npos, binary);
    security.replace(binary, 13, "Type=\"Standard\"");
    Bytes changed;
    ASSERT_EQ("", druxgen::ReplacePart(ReadFileBytes(Narrow(path)), L"/Doc_1/Sec.xml",
                                       Bytes(security.begin(), security.end()), changed));
    PutFileBytes(path, changed);

    OpenedBookFile opened(path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    const CXPLSecurity* descriptor = opened.Doc->Context->Security;
    ASSERT_NE(nullptr, descriptor);
    EXPECT_EQ(1u, descriptor->GetSignatureCount());
    EXPECT_EQ(nullptr, descriptor->FindSignature(firstID));
    EXPECT_NE(nullptr, descriptor->FindSignature(secondID));
}

// A protected book signed twice: both signatures verify with the user's
// password; a cut signature part drops that signature and leaves the book
// protected.
TEST(SignedBook, AProtectedBookWithACutSignaturePartStaysProtected)
{
    KitSession kit;
    const signtest::RSASigner rsa;
    const signtest::ECDSASigner ec;
    const std::wstring path = kit.Book(PagedBook(2));
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"user";
    protection.Permissions = {{0, 1, 0xFFFF}};
    ASSERT_EQ("", druxgen::ProtectFile(path, protection, 0));
    druxgen::Signing first;
    first.PrivateKey = rsa.Private;
    first.Certificate = rsa.Certificate;
    int64_t firstID = 0;
    int64_t secondID = 0;
    ASSERT_EQ("", druxgen::SignFile(path, L"owner", first, &firstID));
    druxgen::Signing second;
    second.DigestMethod = 2;
    second.SignatureMethod = 6;
    second.PrivateKey = ec.Private;
    second.Certificate = ec.Certificate;
    ASSERT_EQ("", druxgen::SignFile(path, L"owner", second, &secondID));
    {
        OpenedBookFile opened(path, L"user");
        ASSERT_EQ(0, opened.OpenCode);
        EXPECT_EQ(10, opened.Doc->GetAccessLevel());
        const __XEK_SIGNCERT rsaRecord = CertificateRecord(rsa.Certificate);
        EXPECT_EQ(0, opened.Doc->VerifySignature(1, &rsaRecord, firstID, L"user"));
        const __XEK_SIGNCERT ecRecord = CertificateRecord(ec.Certificate);
        EXPECT_EQ(0, opened.Doc->VerifySignature(1, &ecRecord, secondID, L"user"));
    }
    std::string part;
    const std::wstring partPath = L"/Doc_1/Signature/Signature_" + std::to_wstring(secondID) + L".xml";
    {
        OpenedBookFile opened(path, L"owner");
        ASSERT_EQ(0, opened.OpenCode);
        part = EntryText(opened.Doc->Context, partPath.c_str());
    }
    Bytes changed;
    ASSERT_EQ("", druxgen::ReplacePart(ReadFileBytes(Narrow(path)), partPath,
                                       Bytes(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(part.size() / 2)),
                                       changed));
    PutFileBytes(path, changed);
    OpenedBookFile opened(path, L"owner");
    EXPECT_EQ(1, opened.File->IsDocProtected(0));
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(99, opened.Doc->GetAccessLevel());
    EXPECT_EQ(1u, opened.Doc->Context->Security->GetSignatureCount());
    EXPECT_EQ(kXPLFileWrongPassword, OpenedBookFile(path, L"wrong").OpenCode);
}

}  // namespace
