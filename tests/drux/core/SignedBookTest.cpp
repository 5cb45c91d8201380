// Books signed by druxgen through the signature data and the security
// editor: an RSA 2048 signature over SHA-256 and an ECDSA signature over
// SHA-1 of two revisions, verified with the certificates the document hands
// out (the older one against the package at its entry block); a changed
// page, the part's relative file path and related pages, a "Standard"
// signature among binary ones, signatures without protection, and a
// protected book whose signature part is cut short.
#include <gtest/gtest.h>

#include "../../security/model/SigningKeys.h"
#include "DocumentTestSupport.h"
#include "DruxGenSecurity.h"
#include "drux/core/XPLDocContext.h"
#include "package/xda/XDAContainer.h"
#include "security/model/XPLSecurity.h"
#include "security/model/XPLSignature.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace druxtest;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kFebruaryFirst2021 = 1612170303;  // 2021-02-01T09:05:03Z

std::string EntryText(CXPLDocContext* context, const wchar_t* path)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(0, context->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size, true));
    std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
    delete[] bytes;
    return text;
}

Bytes FileBytes(const std::wstring& path)
{
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFileBytes(const std::wstring& path, const Bytes& bytes)
{
    std::ofstream(std::string(path.begin(), path.end()), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Signs the book twice: RSA over SHA-256 (ID 1, revision 1, related pages
// 3 and 7, a set time), then ECDSA over SHA-1 (ID 2, revision 2).
void SignTwice(const std::wstring& path, const wchar_t* password, const signtest::RSASigner& rsa,
               const signtest::ECDSASigner& ec)
{
    druxgen::Signing first;
    first.ID = 1;
    first.DigestMethod = 3;
    first.SignatureMethod = 7;
    first.PrivateKey = rsa.Private;
    first.Certificate = rsa.Certificate;
    first.RelatedPages = {3, 7};
    first.Time = kFebruaryFirst2021;
    ASSERT_EQ("", druxgen::SignFile(path, password, first));
    druxgen::Signing second;
    second.ID = 2;
    second.DigestMethod = 2;
    second.SignatureMethod = 6;
    second.PrivateKey = ec.Private;
    second.Certificate = ec.Certificate;
    ASSERT_EQ("", druxgen::SignFile(path, password, second));
}

TEST(SignedBook, TwoRevisionsVerifyWithTheCertificatesTheyCarry)
{
    KitSession kit;
    const signtest::RSASigner rsa;
    const signtest::ECDSASigner ec;
    const std::wstring path = kit.Book(PagedBook(3));
    SignTwice(path, L"", rsa, ec);

    OpenedBookFile opened(path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    IXEKDRUXFile* file = opened.File;
    // Signatures alone protect nothing.
    EXPECT_EQ(0, file->IsDocProtected(0));
    CXPLDocument* doc = opened.Doc;
    EXPECT_EQ(99, doc->GetAccessLevel());
    EXPECT_EQ(2, doc->GetCurrentRevision());

    // Walked from the last one, with their entry blocks.
    int64_t id = 0;
    int32_t revision = 0;
    int32_t block = 0;
    ASSERT_EQ(0, doc->GetNextSignature(0, &id, &revision, &block));
    EXPECT_EQ(2, id);
    EXPECT_EQ(2, revision);
    const int32_t secondBlock = block;
    ASSERT_EQ(0, doc->GetNextSignature(2, &id, &revision, &block));
    EXPECT_EQ(1, id);
    EXPECT_EQ(1, revision);
    EXPECT_LT(block, secondBlock);
    EXPECT_EQ(kXPLSecurityNoEarlierSignature, doc->GetNextSignature(1, &id, &revision, &block));

    struct Case {
        int64_t id;
        const Bytes* certificate;
    };
    for (const Case& c : {Case{1, &rsa.Certificate}, Case{2, &ec.Certificate}}) {
        SCOPED_TRACE(c.id);
        int32_t type = 0;
        __XEK_SIGNCERT* certificate = nullptr;
        const wchar_t* stamp = nullptr;
        ASSERT_EQ(0, doc->GetSignatureInfo(&type, &certificate, &revision, &stamp, c.id, nullptr));
        ASSERT_NE(nullptr, certificate);
        EXPECT_EQ(1, type);
        EXPECT_EQ(c.id, revision);
        EXPECT_EQ(*c.certificate, Bytes(certificate->Data, certificate->Data + certificate->Length));
        if (c.id == 1)
            EXPECT_EQ(std::wstring(L"2021-02-01T09:05:03Z"), std::wstring(stamp));
        EXPECT_EQ(0, doc->VerifySignature(1, certificate, c.id, nullptr));
        EXPECT_EQ(0, doc->FreeCertData(1, certificate));
    }
    // Another RSA key does not verify the RSA signature; an EC key is no
    // RSA key at all.
    const signtest::RSASigner other(1024);
    __XEK_SIGNCERT otherRecord = {1, const_cast<uint8_t*>(other.Certificate.data()),
                                  static_cast<int64_t>(other.Certificate.size())};
    EXPECT_EQ(kXPLSignVerifyMismatch, doc->VerifySignature(1, &otherRecord, 1, nullptr));
    __XEK_SIGNCERT ecForRSA = {1, const_cast<uint8_t*>(ec.Certificate.data()), static_cast<int64_t>(ec.Certificate.size())};
    EXPECT_EQ(kXPLSignKeyTag, doc->VerifySignature(1, &ecForRSA, 1, nullptr));

    // The security part names the signature parts relative to its folder;
    // the first part lists its related pages, one element each.
    CXPLDocContext* context = doc->Context;
    const std::string security = EntryText(context, L"/Doc_1/Sec.xml");
    EXPECT_NE(std::string::npos, security.find("<SignatureFile>Signature/Signature_1.xml</SignatureFile>"));
    EXPECT_NE(std::string::npos, security.find("TimeStamp=\"2021-02-01T09:05:03Z\""));
    EXPECT_EQ(std::string::npos, security.find("<LocalSecurity>"));
    const std::string part = EntryText(context, L"/Doc_1/Signature/Signature_1.xml");
    EXPECT_NE(std::string::npos,
              part.find("<RelatedList><RelatedPage>3</RelatedPage><RelatedPage>7</RelatedPage></RelatedList>"))
        << part;
    EXPECT_EQ(std::string::npos, part.find("RelatedAnchor"));
    const CXPLSignature* first = context->Security->FindSignature(1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Signature/Signature_1.xml"), first->SignatureFile);
    ASSERT_NE(nullptr, first->GetBinaryData()->RelatedList);
    EXPECT_EQ(std::vector<int64_t>({3, 7}), *first->GetBinaryData()->RelatedList->RelatedPage);

    // One changed byte of a page: the latest signature no longer matches.
    const CUnicodeString page(L"/Doc_1/Pages/Page_2.xml");
    std::string changed = EntryText(context, page.GetBuffer());
    changed.replace(changed.find("100 200"), 7, "100 201");
    ASSERT_EQ(0, context->WritePartBytes(page, reinterpret_cast<const uint8_t*>(changed.data()),
                                         static_cast<int64_t>(changed.size()), XPLCryptInfo(), 2));
    __XEK_SIGNCERT ecRecord = {1, const_cast<uint8_t*>(ec.Certificate.data()), static_cast<int64_t>(ec.Certificate.size())};
    EXPECT_EQ(kXPLSignVerifyMismatch, doc->VerifySignature(1, &ecRecord, 2, nullptr));
}

TEST(SignedBook, AStandardSignatureIsDroppedAndTheRestRead)
{
    KitSession kit;
    const signtest::RSASigner rsa;
    const signtest::ECDSASigner ec;
    const std::wstring path = kit.Book(PagedBook(2));
    SignTwice(path, L"", rsa, ec);
    std::string security;
    {
        OpenedBookFile opened(path, nullptr);
        ASSERT_EQ(0, opened.OpenCode);
        security = EntryText(opened.Doc->Context, L"/Doc_1/Sec.xml");
    }
    const size_t first = security.find("Type=\"Binary\"");
    ASSERT_NE(std::string::npos, first);
    security.replace(first, 13, "Type=\"Standard\"");
    Bytes changed;
    ASSERT_EQ("", druxgen::ReplacePart(FileBytes(path), L"/Doc_1/Sec.xml", Bytes(security.begin(), security.end()),
                                       changed));
    PutFileBytes(path, changed);

    OpenedBookFile opened(path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    const CXPLSecurity* descriptor = opened.Doc->Context->Security;
    ASSERT_NE(nullptr, descriptor);
    EXPECT_EQ(1u, descriptor->GetSignatureCount());
    EXPECT_EQ(nullptr, descriptor->FindSignature(1));
    EXPECT_NE(nullptr, descriptor->FindSignature(2));
}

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
    SignTwice(path, L"owner", rsa, ec);
    {
        // Signed and protected: both signatures verify with the password.
        OpenedBookFile opened(path, L"user");
        ASSERT_EQ(0, opened.OpenCode);
        EXPECT_EQ(10, opened.Doc->GetAccessLevel());
        __XEK_SIGNCERT record = {1, const_cast<uint8_t*>(rsa.Certificate.data()),
                                 static_cast<int64_t>(rsa.Certificate.size())};
        EXPECT_EQ(0, opened.Doc->VerifySignature(1, &record, 1, L"user"));
    }
    std::string part;
    {
        OpenedBookFile opened(path, L"owner");
        ASSERT_EQ(0, opened.OpenCode);
        part = EntryText(opened.Doc->Context, L"/Doc_1/Signature/Signature_2.xml");
    }
    Bytes changed;
    ASSERT_EQ("", druxgen::ReplacePart(FileBytes(path), L"/Doc_1/Signature/Signature_2.xml",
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
