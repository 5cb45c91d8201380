// The security side of a document: the answers without a security
// descriptor, permissions through the descriptor, certificate records, the
// signed digest checked against one computed here from the parts' bytes
// with OpenSSL, and signatures of two revisions checked against the
// document itself and against the package reopened at the earlier block.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include "DocumentTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLMainEntry.h"
#include "crypto/XSLCrypto.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSignature.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace druxtest;
using Bytes = std::vector<uint8_t>;

// Names here are OpenSSL's own, such as SHA256, not the SHA-256 form that CreateXSLDigester takes.
// The result is as long as the digest OpenSSL reports, so one helper serves both the 32-byte and
// the 20-byte case.
Bytes Digest(const char* name, const Bytes& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(data.data(), data.size(), out, &length, EVP_get_digestbyname(name), nullptr));
    return Bytes(out, out + length);
}

// H(time stamp || H(part) ...) over the parts in ascending path order,
// empty parts left out.
Bytes SignedDigest(const char* name, const std::string& stamp, const std::map<std::wstring, Bytes>& parts)
{
    // The time stamp goes in as raw characters, not hashed. With SHA256, a 20-character stamp and
    // two non-empty parts, the message is 20 + 32 + 32 = 84 bytes before the final hash.
    Bytes message(stamp.begin(), stamp.end());
    // std::map walks its keys in ascending order, so the sorting comes from the container and does
    // not depend on how the caller filled it.
    for (const auto& [path, bytes] : parts) {
        // Hashing an empty part would still give a full-length digest and change the result, so
        // the part is skipped before it is hashed.
        if (bytes.empty())
            continue;
        const Bytes h = Digest(name, bytes);
        message.insert(message.end(), h.begin(), h.end());
    }
    return Digest(name, message);
}

// The parts of the document of a PagedBook-like book, by package path.
std::map<std::wstring, Bytes> DocumentParts(const druxgen::Book& book)
{
    // Keying by path makes a part count once even when several pages of the tree refer to it. Page
    // parts come from book.Pages, not from the page tree, so a test that changes the tree has to
    // keep that list in step.
    std::map<std::wstring, Bytes> parts;
    Bytes bytes;
    EXPECT_EQ("", druxgen::DocumentPartBytes(book.Documents[0], bytes));
    parts[L"/Doc_1/Document.xml"] = bytes;
    for (const druxgen::Page& page : book.Pages) {
        EXPECT_EQ("", druxgen::PagePartBytes(page, bytes));
        parts[L"/" + page.Path] = bytes;
    }
    for (const druxgen::ExtPart& ext : book.Documents[0].Extensions)
        parts[L"/Doc_1/" + ext.DataPath] = ext.Data;
    return parts;
}

TEST(DocumentSecurity, WithoutADescriptor)
{
    OpenedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    IXEKDoc* doc = book.Face;
    EXPECT_EQ(99, doc->GetAccessLevel());
    EXPECT_EQ(99, doc->CheckPassword(L"anything"));
    int32_t value = -1;
    EXPECT_EQ(1, doc->GetPermission(1, 0, &value));
    EXPECT_EQ(1, book.Doc->CheckPermission(0, 4, 1));
    // The sevens are markers: the zeros checked below can then come only from the call clearing
    // its outputs, not from the initial values.
    int64_t id = 7;
    int32_t revision = 7;
    int32_t block = 7;
    EXPECT_EQ(kXPLDocNextSignatureNoSecurity, doc->GetNextSignature(0, &id, &revision, &block));
    EXPECT_EQ(0, id);
    EXPECT_EQ(0, revision);
    EXPECT_EQ(0, doc->GetPageSegmentID(0));
    EXPECT_EQ(0, doc->GetPageSegmentID(1));
    int64_t* ids = nullptr;
    int32_t count = 0;
    EXPECT_EQ(1, doc->GetSegmentIDs(&ids, &count));
    // Zeroed so that FreeSegmentInfo meets null and zero in whatever fields GetSegmentInfo leaves
    // untouched.
    __XEK_SEGMENTINFO info = {};
    EXPECT_EQ(1, doc->GetSegmentInfo(1, &info));
    doc->FreeSegmentInfo(&info);
    __XEK_SIGNCERT* cert = nullptr;
    const wchar_t* stamp = nullptr;
    EXPECT_NE(0, doc->GetSignatureInfo(nullptr, &cert, &revision, &stamp, 1, nullptr));
    EXPECT_EQ(nullptr, cert);
}

TEST(DocumentSecurity, PermissionsAskTheDescriptorAtTheLevelReached)
{
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    // The context holds a plain pointer to this stack object. Both descriptors are destroyed
    // before the book, so the pointer has to be cleared at the end of the test or closing the book
    // would see a dangling one.
    CXPLSecurity unprotected(book.Doc->Context, CUnicodeString(L"/S.xml"), CUnicodeString(L"ID"));
    book.Doc->Context->Security = &unprotected;
    EXPECT_EQ(1, book.Doc->CheckPermission(0, 4, 1));
    EXPECT_EQ(1, book.Face->GetPermission(4, 0, nullptr));
    EXPECT_EQ(99, book.Face->CheckPassword(L"x"));

    // A protected descriptor that no password opened permits nothing.
    CXPLSecurity locked(book.Doc->Context, CUnicodeString(L"/S.xml"), CUnicodeString(L"ID"));
    // Attaching a local security object is the one difference from the first descriptor, and it
    // turns the permission answer from 1 to 0 and the password answer from 99 to 0.
    locked.LocalSecurity = new CXPLLocalSecurity();
    book.Doc->Context->Security = &locked;
    EXPECT_EQ(0, book.Doc->CheckPermission(0, 4, 1));
    EXPECT_EQ(0, book.Face->CheckPassword(L"x"));
    EXPECT_EQ(0, book.Face->GetAccessLevel());
    int64_t id = 0;
    // A descriptor that lists no signatures gives a different code from a document that has no
    // descriptor at all, so callers can tell the two apart.
    EXPECT_EQ(kXPLSecurityNoSignatures, book.Face->GetNextSignature(0, &id, nullptr, nullptr));
    book.Doc->Context->Security = nullptr;
}

TEST(DocumentSecurity, FreeCertDataByType)
{
    CXPLDocument doc(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, nullptr);
    EXPECT_EQ(0, doc.FreeCertData(1, nullptr));
    // This record lives on the stack, so the refused calls must return before they free anything.
    // Type 2 answers 3, while 0 and 3, on either side of the known types, answer 5.
    __XEK_SIGNCERT kept = {1, nullptr, 0};
    EXPECT_EQ(3, doc.FreeCertData(2, &kept));
    EXPECT_EQ(5, doc.FreeCertData(0, &kept));
    EXPECT_EQ(5, doc.FreeCertData(3, &kept));
    // Both the record and its data array are on the heap because a successful call releases both;
    // neither may be touched afterwards.
    auto* made = new __XEK_SIGNCERT{1, new uint8_t[4], 4};
    EXPECT_EQ(0, doc.FreeCertData(1, made));  // freed: the heap checker sees no leak
}

TEST(DocumentSecurity, SignedDigestOverSortedDistinctParts)
{
    // Pages 1 and 3 share a part (a repeat), and the page tree lists the
    // parts out of path order.
    druxgen::Book b = PagedBook(3);
    // With the children starting as pages 1, 2, 3, the edits below leave the tree naming Page_3,
    // Page_3, Page_2: a repeat and a descending order at once. A digest that followed the tree
    // would hash Page_3 twice and ahead of Page_2.
    auto& children = b.Documents[0].Pages.Children;
    children[0].BaseLoc = L"Pages/Page_3.xml";
    std::swap(children[1], children[2]);
    // No child names the first page's part any more. Left in the list, it would enter the expected
    // map through DocumentParts and the two digests would differ.
    b.Pages.erase(b.Pages.begin());
    b.Documents[0].Extensions = {{L"Data", L"", L"", L"", L"", L"Ext/Data.dat", {'x', 'y'}}};
    OpenedBook book(b);
    ASSERT_EQ(0, book.OpenCode);
    // Built from the book after all its edits, so the expected bytes describe the same package
    // that was opened above.
    const std::map<std::wstring, Bytes> parts = DocumentParts(b);

    // The length picks the product's digester and the buffer size, while the name picks the
    // OpenSSL counterpart used for the expected value.
    for (const auto& [name, length] : {std::pair<const char*, int>{"SHA256", 32}, {"SHA1", 20}}) {
        std::unique_ptr<CXSLDigester> digester(CreateXSLDigester(length == 32 ? L"SHA-256" : L"SHA-1"));
        Bytes digest(static_cast<size_t>(length));
        ASSERT_EQ(0, book.Doc->ComputeSignedDigest(digester.get(), digest.data(), length, L"2026-01-02T03:04:05Z"));
        EXPECT_EQ(SignedDigest(name, "2026-01-02T03:04:05Z", parts), digest) << name;
    }
    // A page loaded in the cache is read from the same part.
    ASSERT_NE(nullptr, book.Face->LoadPage(2));
    std::unique_ptr<CXSLDigester> sha(CreateXSLDigester(L"SHA-256"));
    Bytes again(32);
    ASSERT_EQ(0, book.Doc->ComputeSignedDigest(sha.get(), again.data(), 32, L"2026-01-02T03:04:05Z"));
    EXPECT_EQ(SignedDigest("SHA256", "2026-01-02T03:04:05Z", parts), again);

    // A null digester and a zero output length share the argument error 5; an empty time stamp has
    // a code of its own.
    EXPECT_EQ(5, book.Doc->ComputeSignedDigest(nullptr, again.data(), 32, L"t"));
    EXPECT_EQ(5, book.Doc->ComputeSignedDigest(sha.get(), again.data(), 0, L"t"));
    EXPECT_EQ(kXPLDocDigestTimeStamp, book.Doc->ComputeSignedDigest(sha.get(), again.data(), 32, L""));
}

TEST(DocumentSecurity, EachPartAddsItsDigestAndAnEmptyPartNothing)
{
    std::unique_ptr<CXSLDigester> sha(CreateXSLDigester(L"SHA-256"));
    const std::string stamp = "2026-01-02T03:04:05Z";
    const Bytes first = {'a', 'b', 'c'};
    const Bytes second = {'d'};
    Bytes message(stamp.begin(), stamp.end());
    Bytes digest(32);
    // The parts as the digest meets them: one, an empty one, another.
    ASSERT_EQ(0, CXPLDocument::AppendPartDigest(sha.get(), first.data(), 3, digest.data(), 32, message));
    ASSERT_EQ(0, CXPLDocument::AppendPartDigest(sha.get(), nullptr, 0, digest.data(), 32, message));
    ASSERT_EQ(0, CXPLDocument::AppendPartDigest(sha.get(), second.data(), 1, digest.data(), 32, message));
    // The stamp's 20 bytes plus two 32-byte digests make 84. The empty part succeeds but adds
    // nothing.
    EXPECT_EQ(stamp.size() + 64, message.size());
    EXPECT_EQ(Digest("SHA256", message),
              SignedDigest("SHA256", stamp, {{L"/a", first}, {L"/b", {}}, {L"/c", second}}));
    const Bytes h = Digest("SHA256", first);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), message.begin() + static_cast<std::ptrdiff_t>(stamp.size())));

    // Neither failure may leave a partial digest behind: a negative length, or an output length of
    // 16 where the digest needs 32, returns its code with the message at its old size.
    const size_t before = message.size();
    EXPECT_EQ(kXPLDocDigestNegativeRead,
              CXPLDocument::AppendPartDigest(sha.get(), first.data(), -1, digest.data(), 32, message));
    EXPECT_EQ(kXPLDocDigestPart, CXPLDocument::AppendPartDigest(sha.get(), first.data(), 3, digest.data(), 16, message));
    EXPECT_EQ(before, message.size());
}

TEST(DocumentSecurity, HighestRevisionOfTheDocumentsEntry)
{
    int32_t highest = 7;
    CXPLDocument bare(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, nullptr);
    EXPECT_EQ(kXPLDocHighestRevisionNoFile, bare.GetHighestRevision(&highest));
    EXPECT_EQ(0, highest);
    KitSession kit;
    CXPLDRUXFile closed;
    CXPLDocument unread(nullptr, CUnicodeString(L"/D.xml"), 0, nullptr, &closed);
    highest = 7;
    // A package object that was not opened gives 8, distinct from the code for having no package
    // at all, and the output is cleared in both cases.
    EXPECT_EQ(8, unread.GetHighestRevision(&highest));
    EXPECT_EQ(0, highest);

    // A document whose entry records no revisions.
    OpenedBook book(PagedBook(1));
    ASSERT_EQ(0, book.OpenCode);
    highest = 7;
    // Having no recorded revisions is a success with the value 0, so the return code, not the
    // zero, separates this from the failures above.
    EXPECT_EQ(0, book.Doc->GetHighestRevision(&highest));
    EXPECT_EQ(0, highest);
}

// An RSA key as the crypto facade's key blobs: private and public.
struct RSAKey {
    RSAKey()
    {
        // The key size travels through a variadic argument that OpenSSL reads as size_t, so the
        // cast is required; a plain int would be read with the wrong width.
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024));
        // The numbers are copied into byte vectors here, which lets the key be freed before the
        // blobs are built.
        const Bytes n = Number(key, OSSL_PKEY_PARAM_RSA_N);
        const Bytes e = Number(key, OSSL_PKEY_PARAM_RSA_E);
        const Bytes d = Number(key, OSSL_PKEY_PARAM_RSA_D);
        EVP_PKEY_free(key);
        // The presence of d decides the kind of blob: with it the result can sign, and with an
        // empty d it is the public half.
        Private = Blob(n, e, d);
        Public = Blob(n, e, {});
        // The key as a certificate record may carry it: a kind-3 public
        // blob (20-byte header, then n and e).
        PublicRecord = {'P', 'U', 'B', 0};
        // Four lengths follow the 4-byte tag, each as 32 bits with the low byte first, which makes
        // the 20-byte header. A 1024-bit modulus is 128 bytes and is written as 80 00 00 00 in
        // hex. The last two lengths are zero because nothing follows n and e.
        for (const size_t length : {n.size(), e.size(), size_t(0), size_t(0)})
            for (int i = 0; i < 4; ++i)
                PublicRecord.push_back(static_cast<uint8_t>(length >> (8 * i)));
        PublicRecord.insert(PublicRecord.end(), n.begin(), n.end());
        PublicRecord.insert(PublicRecord.end(), e.begin(), e.end());
    }
    static Bytes Number(EVP_PKEY* key, const char* name)
    {
        // Starting from null makes OpenSSL allocate the number, which then has to be freed here.
        // The bytes come out big-endian without leading zeros.
        BIGNUM* number = nullptr;
        EXPECT_EQ(1, EVP_PKEY_get_bn_param(key, name, &number));
        Bytes out(static_cast<size_t>(BN_num_bytes(number)));
        BN_bn2bin(number, out.data());
        BN_free(number);
        return out;
    }
    static Bytes Blob(const Bytes& n, const Bytes& e, const Bytes& d)
    {
        unsigned char* out = nullptr;
        const int length = CryptoEncodeRSAKeyBlob(n.data(), static_cast<int>(n.size()), e.data(),
                                                  static_cast<int>(e.size()), d.empty() ? nullptr : d.data(),
                                                  static_cast<int>(d.size()), &out);
        // A negative length reports failure; clamping it to zero yields an empty blob instead of a
        // range that ends before it starts.
        Bytes blob(out, out + std::max(length, 0));
        std::free(out);
        return blob;
    }
    // The Base64 text of the signature of a digest.
    std::string Sign(const Bytes& digest) const
    {
        // Signing takes the finished digest, not the message. The signature and its text are
        // separate malloc buffers, both freed once the text is copied by its length.
        unsigned char* signature = nullptr;
        int length = 0;
        EXPECT_EQ(0, CryptoSign(digest.data(), static_cast<int>(digest.size()), Private.data(),
                                static_cast<int>(Private.size()), &signature, &length, kCryptoRSA));
        char* text = nullptr;
        int textLength = 0;
        EXPECT_EQ(0, CryptoBase64Encode(signature, length, 0, &text, &textLength));
        std::string out(text, static_cast<size_t>(textLength));
        std::free(signature);
        std::free(text);
        return out;
    }
    Bytes Private;
    Bytes Public;
    Bytes PublicRecord;
};

// One signature as a security part would give it.
struct SignatureFields {
    int64_t ID;
    // The document's revision track turns this number into the entry block that GetNextSignature
    // reports.
    int32_t Revision;
    std::string Stamp;
    std::string Value;  // Base64
    Bytes Certificate;
};

// A descriptor that lists the signatures a test gives it.
class SignedSecurity : public CXPLSecurity {
public:
    SignedSecurity(CXPLDocContext* context, const std::vector<SignatureFields>& signatures)
        : CXPLSecurity(context, CUnicodeString(L"/Doc_1/Security.xml"), CUnicodeString(L"ID"))
    {
        // Signatures are appended in the order given, and that order, not the ID, is what the
        // backward walk follows.
        Signatures = new std::vector<CXPLSignature*>();
        for (const SignatureFields& fields : signatures) {
            auto* signature = new CXPLSignature();
            signature->ID = fields.ID;
            signature->RevisionNumber = fields.Revision;
            // Widening character by character is correct because stamps and Base64 text are plain
            // ASCII.
            signature->TimeStamp = CUnicodeString(std::wstring(fields.Stamp.begin(), fields.Stamp.end()).c_str());
            auto* data = new CXPLBinarySignData(signature, CUnicodeString(L"/Doc_1/Signature/S.xml"));
            data->DigestMethod = XEK_ALGORITHM_TYPE(3);
            data->SignatureMethod = XEK_ALGORITHM_TYPE(7);
            data->SignatureValue = CUnicodeString(std::wstring(fields.Value.begin(), fields.Value.end()).c_str());
            EXPECT_EQ(0, data->SetCertificate(fields.Certificate.data(), static_cast<int64_t>(fields.Certificate.size()), 1));
            signature->SignData = data;
            Signatures->push_back(signature);
        }
    }
};

TEST(DocumentSecurity, SignaturesOfTwoRevisions)
{
    // Revision 1 is saved, then revision 2 changes page 1.
    druxgen::Book first = PagedBook(2);
    druxgen::Book second = first;
    // A single changed page box is enough to give the two states different signed digests.
    second.Pages[0].Area.PhysicalBox = L"0 0 120 200";
    const RSAKey key;
    const std::string stamp1 = "2026-01-01T00:00:00Z";
    const std::string stamp2 = "2026-02-01T00:00:00Z";
    // The revision is recorded beside the signature but is not part of what is signed. That is how
    // signature 3 can claim revision 1 while its value covers the second state.
    auto signature = [&](int64_t id, int32_t revision, const std::string& stamp, const druxgen::Book& state) {
        return SignatureFields{id, revision, stamp, key.Sign(SignedDigest("SHA256", stamp, DocumentParts(state))),
                               key.PublicRecord};
    };

    KitSession kit;
    const std::wstring path = kit.Book({first, second});
    IXEKDRUXFile* raw = nullptr;
    ASSERT_EQ(0, DruxKitCreateFile(&raw));
    DruxFilePtr file(raw);
    ASSERT_EQ(0, file->OpenFile(path.c_str(), 0));
    auto* object = static_cast<CXPLDRUXFile*>(file->QueryInterface(kXEKSelf));
    CXPLDocBody* body = object->MainEntry->GetDocBody(0);
    ASSERT_NE(nullptr, body);
    // The track is attached before OpenDoc so that the document opens at revision 2. This pointer
    // stays in use afterwards, when the test adds and removes an entry through it.
    auto* track = new CXPLRevisionTrack;
    track->DocRevisions = new std::vector<__XPL_DOCREVISION>{{1, 1}, {2, 2}};
    body->SetRevisionTrack(track);
    IXEKDoc* doc = nullptr;
    ASSERT_EQ(0, file->OpenDoc(&doc, 0, nullptr));
    auto* document = static_cast<CXPLDocument*>(doc->QueryInterface(kXEKSelf));
    // The descriptor a security part with these signatures would give.
    SignedSecurity security(document->Context, {signature(1, 1, stamp1, first), signature(2, 2, stamp2, second),
                                                signature(3, 1, stamp1, second)});
    document->Context->Security = &security;
    EXPECT_EQ(2, document->GetCurrentRevision());
    // The highest revision is the track's, not the one opened: the track
    // lists revision 3 for a later block.
    track->DocRevisions->push_back({3, 3});
    int32_t highest = 0;
    EXPECT_EQ(0, document->GetHighestRevision(&highest));
    EXPECT_EQ(3, highest);
    // Puts the track back to two revisions before the signatures are walked and verified.
    track->DocRevisions->pop_back();

    // Walked from the last signature backwards, with their entry blocks.
    int64_t id = 0;
    int32_t revision = 0;
    int32_t block = 0;
    // An ID of 0 starts at the end of the list; each later call passes the ID it last received,
    // giving 3, 2, 1. Asking past the first signature clears the ID, and an unknown ID such as 99
    // gets the same code.
    ASSERT_EQ(0, doc->GetNextSignature(0, &id, &revision, &block));
    EXPECT_EQ(3, id);
    EXPECT_EQ(1, block);
    ASSERT_EQ(0, doc->GetNextSignature(3, &id, &revision, &block));
    EXPECT_EQ(2, id);
    EXPECT_EQ(2, block);
    ASSERT_EQ(0, doc->GetNextSignature(2, &id, &revision, &block));
    EXPECT_EQ(1, id);
    EXPECT_EQ(kXPLSecurityNoEarlierSignature, doc->GetNextSignature(1, &id, &revision, &block));
    EXPECT_EQ(0, id);
    EXPECT_EQ(kXPLSecurityNoEarlierSignature, doc->GetNextSignature(99, &id, &revision, &block));

    int32_t type = 0;
    __XEK_SIGNCERT* cert = nullptr;
    const wchar_t* stamp = nullptr;
    // The certificate record handed out here belongs to the caller. It serves every verification
    // below and is released with FreeCertData at the end.
    ASSERT_EQ(0, doc->GetSignatureInfo(&type, &cert, &revision, &stamp, 2, nullptr));
    ASSERT_NE(nullptr, cert);
    EXPECT_EQ(1, type);
    EXPECT_EQ(2, revision);
    EXPECT_EQ(stamp2, Narrow(stamp));
    EXPECT_EQ(key.PublicRecord, Bytes(cert->Data, cert->Data + cert->Length));

    // The latest signature is checked against the document itself; the
    // older one against the package as it was at block 1, which the
    // document no longer matches (signature 3 signed the later state as
    // if it were revision 1).
    EXPECT_EQ(0, doc->VerifySignature(1, cert, 2, nullptr));
    EXPECT_EQ(0, doc->VerifySignature(1, cert, 1, nullptr));
    EXPECT_EQ(20210276, doc->VerifySignature(1, cert, 3, nullptr));
    // The argument errors match those of FreeCertData: 3 for type 2, and 5 for a missing
    // certificate.
    EXPECT_EQ(3, doc->VerifySignature(2, cert, 2, nullptr));
    EXPECT_EQ(5, doc->VerifySignature(1, nullptr, 2, nullptr));
    EXPECT_EQ(0, doc->FreeCertData(1, cert));
    // The descriptor is a local declared after the file, so it is destroyed first; clearing the
    // pointer keeps the document from reaching it while closing.
    document->Context->Security = nullptr;
}

}  // namespace
