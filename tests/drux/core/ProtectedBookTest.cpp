// A protected book written by druxgen through the security editor (owner
// and user passwords, a page segment of pages 2 and 3, a component segment
// of page 1's PNG picture, View everywhere, Print in segment 1, no Export),
// in both save modes: what each password opens, what the pages draw, the
// stored parts as cipher text under keys computed here, the rights at user
// level, and security parts that are damaged or altered: never read as
// unprotected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "DocumentTestSupport.h"
#include "DruxGenSecurity.h"
#include "DruxPageRender.h"
#include "RunProgram.h"
#include "SampleBook.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/kit/XEKEnumerators.h"
#include "drux/pages/XPLPage.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSecurityEditor.h"
#include "drux/security/XPLSegments.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "support/WholeFile.h"

namespace {

using namespace druxtest;
using Bytes = std::vector<uint8_t>;
using lectrarender::PageBitmap;
using lectrarender::RenderOptions;

constexpr wchar_t kOwner[] = L"owner \u00e9t\u00e9";
constexpr wchar_t kUser[] = L"reader";
constexpr wchar_t kPicture[] = L"/Doc_1/Img/Image.png";
constexpr int32_t kView = 1;
constexpr int32_t kPrint = 3;
constexpr int32_t kExport = 4;
constexpr int32_t kEdit = 5;

druxgen::Protection SampleProtection()
{
    druxgen::Protection protection;
    protection.OwnerPassword = kOwner;
    protection.UserPassword = kUser;
    protection.Segments = {{2, 3, {}}, {1, 1, {kPicture}}};
    protection.Permissions = {{0, kView, 0xFFFF}, {1, kView, 0xFFFF}, {2, kView, 0xFFFF}, {1, kPrint, 0xFFFF}};
    return protection;
}

std::wstring ProtectedSample(KitSession& kit, int saveMode, const std::string& name)
{
    const std::wstring path = kit.Book(lectrarender::RepeatedSampleBook(3), name);
    EXPECT_EQ("", druxgen::ProtectFile(path, SampleProtection(), saveMode));
    return path;
}

Bytes ProtectedBookBytes(const std::wstring& path)
{
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    return testsupport::ReadWholeStream<Bytes>(in);
}

// The package's entry as the container gives it: decoded with the key, or
// (no key) decoded as far as it can be without one.
int ReadEntry(druxns::IEosContainer* container, const wchar_t* name, const Bytes* key, Bytes& out)
{
    __XDA_KEYRECORD record = {};
    __XDA_ECSITEM request = {static_cast<uint8_t>(kXDACodeEnd), nullptr};
    if (key != nullptr) {
        record = {key->data(), static_cast<int32_t>(key->size()), L"AES-128-CTR"};
        request.key = &record;
    }
    int64_t size = 0;
    int rc = container->ReadEntry(name, nullptr, &size, 0, &request);
    if (rc != 0)
        return rc;
    out.resize(static_cast<size_t>(size));
    return container->ReadEntry(name, out.data(), &size, 0, &request);
}

// SHA-1 of the Base64 text of the document key followed by the segment ID.
Bytes SegmentKey(const Bytes& documentKey, int64_t id)
{
    std::string text(4 * ((documentKey.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), documentKey.data(),
                                       static_cast<int>(documentKey.size()));
    text.resize(static_cast<size_t>(length));
    text += std::to_string(id);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EXPECT_EQ(1, EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_sha1(), nullptr));
    return Bytes(digest, digest + digestLength);
}

class ProtectedBook : public testing::TestWithParam<int> {};

TEST_P(ProtectedBook, PasswordsOpenTheirLevelsAndThePagesDrawAsTheUnprotectedBook)
{
    KitSession kit;
    const std::wstring plain = kit.Book(lectrarender::RepeatedSampleBook(3), "plain.drux");
    const std::wstring locked = ProtectedSample(kit, GetParam(), "locked.drux");

    {
        IXEKDRUXFile* raw = nullptr;
        ASSERT_EQ(0, DruxKitCreateFile(&raw));
        DruxFilePtr file(raw);
        ASSERT_EQ(0, file->OpenFile(locked.c_str(), 0));
        EXPECT_EQ(1, file->IsDocProtected(0));
        EXPECT_EQ(1, file->GetDocProtectionKind(0));
        IXEKDoc* doc = nullptr;
        EXPECT_EQ(kXPLFileWrongPassword, file->OpenDoc(&doc, 0, L"wrong"));
        EXPECT_EQ(kXPLFileWrongPassword, file->OpenDoc(&doc, 0, nullptr));
        ASSERT_EQ(0, file->OpenDoc(&doc, 0, kUser));
        EXPECT_EQ(10, doc->GetAccessLevel());
        // The owner's password raises the level of the open document.
        EXPECT_EQ(99, doc->CheckPassword(kOwner));
        EXPECT_EQ(99, doc->CheckPassword(kUser));
        EXPECT_EQ(99, doc->GetAccessLevel());
    }

    for (int32_t page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        RenderOptions options;
        options.Page = page;
        PageBitmap expected;
        std::string error;
        ASSERT_EQ(0, lectrarender::RenderBookPage(plain, options, &expected, &error)) << error;
        for (const wchar_t* password : {kOwner, kUser}) {
            options.Password = password;
            PageBitmap drawn;
            ASSERT_EQ(0, lectrarender::RenderBookPage(locked, options, &drawn, &error)) << error;
            EXPECT_EQ(expected.pixels, drawn.pixels);
        }
    }

    // The command draws with the password its environment gives, and takes
    // none on its command line, where other users of the machine see it.
    const std::string book(locked.begin(), locked.end());
    const std::string png = kit.Dir.File("page2.png");
    const std::string command = LECTRA_RENDER_COMMAND;
    for (const auto& [given, expected] : {std::pair<const char*, bool>{"reader", true}, {"wrong", false}}) {
        SCOPED_TRACE(given);
        ::setenv("LECTRA_PASSWORD", given, 1);
        const int drawn = lectrapdf::RunProgram({command, book, "--page", "2", "-o", png});
        ::unsetenv("LECTRA_PASSWORD");
        EXPECT_EQ(expected, drawn == 0) << drawn;
    }
    EXPECT_EQ(2, lectrapdf::RunProgram({command, book, "--page", "2", "-o", png, "--password", "reader"}));
}

TEST_P(ProtectedBook, StoredPartsAreCipherTextUnderTheirSegmentKeys)
{
    KitSession kit;
    const std::wstring locked = ProtectedSample(kit, GetParam(), "locked.drux");
    OpenedBookFile opened(locked, kOwner);
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocContext* context = opened.Doc->Context;
    CXPLSecurity* security = context->Security;
    ASSERT_NE(nullptr, security);

    XPLCryptInfo document;
    ASSERT_EQ(0, security->GetDocumentKey(&document));
    ASSERT_EQ(16, document.KeyLength);
    const Bytes documentKey(document.Key, document.Key + document.KeyLength);
    EXPECT_EQ(CUnicodeString(L"AES-128-CTR"), document.Method);

    const Bytes pageKey = SegmentKey(documentKey, 1);
    const Bytes pictureKey = SegmentKey(documentKey, 2);
    // The keys the descriptor hands out are those, each derived once: a
    // second request gets the cached key itself.
    XPLCryptInfo first;
    XPLCryptInfo again;
    ASSERT_EQ(0, security->GetPartKey(2, CUnicodeString(), 0, &first));
    ASSERT_EQ(0, security->GetPartKey(3, CUnicodeString(), 0, &again));
    EXPECT_EQ(pageKey, Bytes(first.Key, first.Key + first.KeyLength));
    EXPECT_EQ(first.Key, again.Key);
    ASSERT_EQ(0, security->GetPartKey(0, CUnicodeString(L"/doc_1/img/IMAGE.png"), 0, &first));
    EXPECT_EQ(pictureKey, Bytes(first.Key, first.Key + first.KeyLength));
    // A path without a leading slash names no component: the fallback.
    ASSERT_EQ(0, security->GetPartKey(0, CUnicodeString(L"Doc_1/Img/Image.png"), 1, &first));
    EXPECT_EQ(pageKey, Bytes(first.Key, first.Key + first.KeyLength));

    druxns::IEosContainer* container = context->Container;
    struct Case {
        const wchar_t* part;
        const Bytes* key;
        const Bytes* wrong;
    };
    for (const Case& c : {Case{L"/Doc_1/Pages/Page_2.xml", &pageKey, &documentKey},
                          Case{kPicture, &pictureKey, &pageKey},
                          Case{L"/Doc_1/Pages/Page_1.xml", &documentKey, &pageKey}}) {
        SCOPED_TRACE(std::string(c.part, c.part + std::wcslen(c.part)));
        Bytes clear;
        ASSERT_EQ(0, ReadEntry(container, c.part, c.key, clear));
        Bytes stored;
        __XDA_ECSITEM raw = {static_cast<uint8_t>(kXDACodeStored), nullptr};
        int64_t size = 0;
        ASSERT_EQ(0, container->ReadEntry(c.part, nullptr, &size, 0, &raw));
        stored.resize(static_cast<size_t>(size));
        ASSERT_EQ(0, container->ReadEntry(c.part, stored.data(), &size, 0, &raw));
        // The stored bytes are not the clear text, and another key does not
        // give it.
        EXPECT_EQ(stored.end(), std::search(stored.begin(), stored.end(), clear.begin(), clear.begin() + 16));
        Bytes wrong;
        EXPECT_TRUE(ReadEntry(container, c.part, c.wrong, wrong) != 0 || wrong != clear);
        if (std::wcscmp(c.part, kPicture) == 0)
            EXPECT_EQ(Bytes({0x89, 'P', 'N', 'G'}), Bytes(clear.begin(), clear.begin() + 4));
        else
            EXPECT_NE(std::string::npos, std::string(clear.begin(), clear.end()).find("<Page"));
    }
}

TEST_P(ProtectedBook, AtUserLevelTheRightsDecideAndSecurityEditsAreRefused)
{
    KitSession kit;
    const std::wstring locked = ProtectedSample(kit, GetParam(), "locked.drux");
    OpenedBookFile opened(locked, kUser);
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocument* doc = opened.Doc;
    EXPECT_EQ(10, doc->GetAccessLevel());

    // Print only in segment 1 (and for the document as a whole, where the
    // permission exists); View everywhere; no Export or Edit anywhere.
    struct Case {
        int64_t segment;
        int32_t kind;
        int allowed;
    };
    for (const Case& c : {Case{1, kPrint, 1}, Case{2, kPrint, 0}, Case{1, kView, 1}, Case{2, kView, 1},
                          Case{0, kView, 1}, Case{0, kExport, 0}, Case{1, kExport, 0}, Case{0, kEdit, 0}}) {
        EXPECT_EQ(c.allowed, doc->CheckPermission(static_cast<int32_t>(c.segment), c.kind, 0))
            << c.segment << " " << c.kind;
    }
    int32_t bits = 0;
    EXPECT_EQ(0, doc->GetPermission(kPrint, 2, &bits));
    EXPECT_EQ(0, bits);
    EXPECT_EQ(0, doc->GetPermission(kPrint, 1, &bits));
    EXPECT_EQ(0xFFFF, bits);

    // The page's text list needs Export; editing needs Edit.
    CXPLPage* page = doc->LoadPage(2, true);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(nullptr, page->CreateTextEnumerator());
    EXPECT_EQ(nullptr, page->GetEditor());

    // Every security edit answers 51 and changes nothing.
    CXPLSecurity* security = doc->Context->Security;
    auto* editor = static_cast<CXPLSecurityEditor*>(security->GetEditor());
    ASSERT_NE(nullptr, editor);
    int64_t id = 0;
    EXPECT_EQ(kXPLSecurityEditRefused, editor->BeginEdit());
    EXPECT_EQ(kXPLSecurityEditRefused, editor->SetAdminPassword(L"mine"));
    EXPECT_EQ(kXPLSecurityEditRefused, editor->SetUserPassword(L"mine"));
    EXPECT_EQ(kXPLSecurityEditRefused, editor->SetPermission(0, kExport, 0xFFFF));
    EXPECT_EQ(kXPLSecurityEditRefused, editor->AddSegment(1, 1, &id));
    EXPECT_EQ(kXPLSecurityEditRefused, editor->RemoveSegment(1));
    EXPECT_EQ(kXPLSecurityEditRefused, editor->RemoveProtection());
    EXPECT_EQ(nullptr, security->GetPendingSecurity());
    EXPECT_FALSE(editor->IsModified());
    EXPECT_TRUE(security->IsProtected());
    EXPECT_EQ(2u, security->GetSegmentTable()->Count());
    EXPECT_EQ(0, doc->CheckPermission(0, kExport, 0));

    // At the owner's level the same page lists its text.
    EXPECT_EQ(99, doc->CheckPassword(kOwner));
    std::unique_ptr<IXEKTextEnumerator> text(page->CreateTextEnumerator());
    EXPECT_NE(nullptr, text);
}

INSTANTIATE_TEST_SUITE_P(SaveModes, ProtectedBook, testing::Values(0, 1));

// Before a password opened the document key, a protected descriptor gives
// no key: the refusal travels in the record, so that neither a read nor a
// write goes on as if the part were plain, and no segment key is cached.
TEST(ProtectedBookKeys, NoKeyBeforeAPasswordOpensTheDocument)
{
    KitSession kit;
    const std::wstring locked = ProtectedSample(kit, 0, "locked.drux");
    OpenedBookFile opened(locked, L"wrong");
    ASSERT_EQ(kXPLFileWrongPassword, opened.OpenCode);
    CXPLSecurity* security = opened.File->MainEntry->GetSecurity(0);
    ASSERT_NE(nullptr, security);
    CXPLDocContext* context = opened.File->PackageContext;
    context->Security = security;
    EXPECT_EQ(0, security->GetAccessLevel());

    XPLCryptInfo document;
    EXPECT_EQ(kXPLSecurityKeyLocked, security->GetDocumentKey(&document));
    EXPECT_EQ(kXPLSecurityKeyLocked, document.Refusal);
    EXPECT_FALSE(document.HasKey());
    const XPLCryptInfo page = context->GetPartCryptInfo(2, CUnicodeString(), 0);
    EXPECT_EQ(kXPLSecurityKeyLocked, page.Refusal);
    const uint8_t* cached = nullptr;
    int32_t cachedLength = 0;
    ASSERT_EQ(0, security->SegmentDescription->GetSegmentKey(1, &cached, &cachedLength, nullptr));
    EXPECT_EQ(0, cachedLength);

    const CUnicodeString part(L"/Doc_1/Pages/Page_2.xml");
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(kXPLSecurityKeyLocked, context->ReadPartBytes(part, page, &bytes, &size, true));
    EXPECT_EQ(nullptr, bytes);
    Bytes stored;
    __XDA_ECSITEM raw = {static_cast<uint8_t>(kXDACodeStored), nullptr};
    ASSERT_EQ(0, context->Container->ReadEntry(part.GetBuffer(), nullptr, &size, 0, &raw));
    const uint8_t plain[] = "<Page/>";
    EXPECT_EQ(kXPLSecurityKeyLocked, context->WritePartBytes(part, plain, 7, page, 2));
    int64_t after = 0;
    ASSERT_EQ(0, context->Container->ReadEntry(part.GetBuffer(), nullptr, &after, 0, &raw));
    EXPECT_EQ(size, after);
    context->Security = nullptr;
}

// The security part of a protected book changed in one way each: the
// document never reads as unprotected, and the password that opened the
// intact book gives 50.
TEST(ProtectedBookDamage, ADamagedSecurityPartNeverReadsAsUnprotected)
{
    KitSession kit;
    const std::wstring locked = ProtectedSample(kit, 0, "locked.drux");
    const Bytes package = ProtectedBookBytes(locked);
    std::string security;
    {
        OpenedBookFile opened(locked, kOwner);
        ASSERT_EQ(0, opened.OpenCode);
        Bytes bytes;
        ASSERT_EQ(0, ReadEntry(opened.Doc->Context->Container, L"/Doc_1/Sec.xml", nullptr, bytes));
        security.assign(bytes.begin(), bytes.end());
    }
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = security;
        const size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    auto between = [&](const std::string& open, const std::string& close) {
        const size_t start = security.find(open);
        const size_t end = security.find(close, start);
        return security.substr(start, end + close.size() - start);
    };
    const std::string eck = between("<ECK>", "</ECK>");
    struct Case {
        const char* name;
        std::string part;
        int protectedState;  // IsDocProtected
        int openCode;        // OpenDoc with the owner's password
    };
    ASSERT_NE(std::string::npos, security.find(" PageRange=\"[1 ]\""));
    const std::vector<Case> cases = {
        {"unparsable", security.substr(0, security.size() / 2), 1, kXPLFileWrongPassword},
        {"ID 0", replaced("<Security ID=\"", "<Security ID=\"0\" X=\""), 1, kXPLFileWrongPassword},
        {"no RightsObject", replaced(between("<RightsObject>", "</RightsObject>"), ""), 1, kXPLFileWrongPassword},
        {"no SegmentTable", replaced(between("<SegmentTable>", "</SegmentTable>"), ""), 1, kXPLFileWrongPassword},
        {"a segment dropped", replaced(" PageRange=\"[1 ]\"", ""), 1, kXPLFileWrongPassword},
        {"damaged ECK", replaced(eck, "<ECK>" + eck.substr(5, 20) + "|AAAA</ECK>"), 1, kXPLFileWrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes changed;
        ASSERT_EQ("", druxgen::ReplacePart(package, L"/Doc_1/Sec.xml", Bytes(c.part.begin(), c.part.end()), changed));
        const std::wstring path = kit.Dir.WFile("changed.drux");
        std::ofstream(std::string(path.begin(), path.end()), std::ios::binary)
            .write(reinterpret_cast<const char*>(changed.data()), static_cast<std::streamsize>(changed.size()));
        IXEKDRUXFile* raw = nullptr;
        ASSERT_EQ(0, DruxKitCreateFile(&raw));
        DruxFilePtr file(raw);
        ASSERT_EQ(0, file->OpenFile(path.c_str(), 0));
        EXPECT_EQ(c.protectedState, file->IsDocProtected(0));
        IXEKDoc* doc = nullptr;
        EXPECT_EQ(c.openCode, file->OpenDoc(&doc, 0, kOwner));
    }

    // A DocID of 31 characters cannot make the password pad.
    OpenedBookFile opened(locked, kOwner);
    ASSERT_EQ(0, opened.OpenCode);
    CXPLDocBody* body = opened.File->MainEntry->GetDocBody(0);
    const CUnicodeString full = body->DocInfo->DocID;
    opened.Close();
    body->DocInfo->DocID = CUnicodeString(std::wstring(full.GetBuffer()).substr(1).c_str());
    EXPECT_EQ(1, opened.File->IsDocProtected(0));
    EXPECT_EQ(kXPLProtectionError, opened.File->MainEntry->GetProtectionState(0));
}

}  // namespace
