// The document editor's security operations and the save that carries them
// out: an unprotected book protected with two passwords, a component
// segment filled from its page's resource parts, a page segment and rights,
// then read back at each password's level and drawn by lectra-render as the
// unprotected book is; the edge cases of the operations; a new password on
// a protected book, an untouched protection written as it was, and a save
// of new passwords that fails or stops at any operation; and the protection
// removed from an unsigned and from a signed book.
#include <gtest/gtest.h>

#include "../security/SigningKeys.h"
#include "../../support/FaultInjection.h"
#include "DruxGenSecurity.h"
#include "EditingTestSupport.h"
#include "RunProgram.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLMainEntry.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSecurityEditor.h"
#include "drux/security/XPLSegments.h"
#include "drux/security/XPLSignature.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace druxtest;

constexpr wchar_t kEditOwner[] = L"owner \u00e9t\u00e9";
constexpr wchar_t kEditUser[] = L"reader";
constexpr int32_t kEditView = 1;
constexpr int32_t kEditPrint = 3;
constexpr int32_t kEditRight = 5;
constexpr wchar_t kPageOneRes[] = L"/Doc_1/Pages/Res/Page_1.xml";

// The stored bytes of an entry, not decoded.
Bytes StoredEntry(druxns::IEosContainer* container, const wchar_t* name)
{
    __XDA_ECSITEM raw = {static_cast<uint8_t>(kXDACodeStored), nullptr};
    int64_t size = 0;
    if (container->ReadEntry(name, nullptr, &size, 0, &raw) != 0 || size <= 0)
        return Bytes();
    Bytes bytes(static_cast<size_t>(size));
    EXPECT_EQ(0, container->ReadEntry(name, bytes.data(), &size, 0, &raw));
    return bytes;
}

int OpenCode(const std::wstring& path, const wchar_t* password, int* level = nullptr)
{
    OpenedBookFile opened(path, password);
    if (level != nullptr)
        *level = opened.Doc != nullptr ? opened.Doc->GetAccessLevel() : -1;
    return opened.OpenCode;
}

// Page n of the book drawn by lectra-render into a PNG, the password (when
// given) in its environment; the exit code, and the picture's bytes.
int RenderedPage(const TempDir& dir, const std::wstring& book, int n, const char* password, Bytes* picture = nullptr)
{
    const std::string png = dir.File("page.png");
    if (password != nullptr)
        ::setenv("LECTRA_PASSWORD", password, 1);
    const int rc = lectrapdf::RunProgram({LECTRA_RENDER_COMMAND, Narrow(book), "--page", std::to_string(n), "-o", png});
    ::unsetenv("LECTRA_PASSWORD");
    if (picture != nullptr)
        *picture = rc == 0 ? ReadFileBytes(png) : Bytes();
    return rc;
}

// Protects the book with the passwords "owner" and "user", page 2 in a
// segment of its own, View granted everywhere.
void ProtectPageTwo(const std::wstring& path)
{
    druxgen::Protection protection;
    protection.OwnerPassword = L"owner";
    protection.UserPassword = L"user";
    protection.Segments = {{2, 2, {}}};
    protection.Permissions = {{0, kEditView, 0xFFFF}, {1, kEditView, 0xFFFF}};
    EXPECT_EQ("", druxgen::ProtectFile(path, protection, 0));
}

TEST(DocumentSecurityEdit, AnUnprotectedBookIsProtectedThroughTheEditorAndTheSave)
{
    EditedBook book(SquaresBook(3));
    ASSERT_EQ(0, book.OpenCode);
    const std::wstring plain = book.Kit.Dir.WFile("plain.drux");
    WriteFileBytes(Narrow(plain), book.FileBytes());
    CXPLDocContext* context = book.Doc->Context;
    ASSERT_EQ(nullptr, context->Security);

    CXPLDocumentEditor* editor = book.Editor;
    ASSERT_EQ(0, editor->SetAdminPassword(kEditOwner));
    // The first change made a descriptor with the format's defaults, which
    // the book's body names only once a save writes its part.
    ASSERT_NE(nullptr, context->Security);
    CXPLSecurity* pending = context->GetSecurity();
    ASSERT_NE(nullptr, pending);
    EXPECT_NE(context->Security, pending);
    EXPECT_EQ(CUnicodeString(L"SHA-1"), pending->DigestMethod);
    EXPECT_EQ(CUnicodeString(L"AES-128-CTR"), pending->EncryptMethod);
    EXPECT_EQ(99, pending->GetAccessLevel());
    EXPECT_TRUE(book.Doc->Body->SecDescription.IsEmpty());
    ASSERT_EQ(0, editor->SetUserPassword(kEditUser));

    // A component segment of page 1 filled from the page's resource parts
    // (the page is read for it and given back), then a page segment.
    int64_t first = 0;
    int64_t second = 0;
    ASSERT_EQ(0, editor->AddSegment(1, 1, &first));
    EXPECT_EQ(1, first);
    EXPECT_FALSE(book.Doc->IsPageHeld(1));
    ASSERT_EQ(0, editor->AddSegmentComponents(first, nullptr));
    EXPECT_FALSE(book.Doc->IsPageHeld(1));
    EXPECT_EQ(first, pending->GetSegmentIDOfPart(CUnicodeString(kPageOneRes)));
    ASSERT_EQ(0, editor->AddSegment(2, 3, &second));
    EXPECT_EQ(2, second);
    for (const auto& [segment, kind] : {std::pair<int64_t, int32_t>{0, kEditView}, {first, kEditView}, {second, kEditView},
                                        {first, kEditPrint}})
        ASSERT_EQ(0, editor->SetPermission(segment, kind, 0xFFFF));

    // Incremental is asked: a newly protected book is written whole.
    ASSERT_EQ(0, editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_EQ(1, book.Blocks());
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Sec.xml"), book.Doc->Body->SecDescription);
    book.Close();

    int level = -1;
    EXPECT_EQ(0, OpenCode(book.Path, kEditOwner, &level));
    EXPECT_EQ(99, level);
    EXPECT_EQ(0, OpenCode(book.Path, kEditUser, &level));
    EXPECT_EQ(10, level);
    EXPECT_EQ(kXPLFileWrongPassword, OpenCode(book.Path, L"wrong"));
    EXPECT_EQ(kXPLFileWrongPassword, OpenCode(book.Path, nullptr));
    {
        OpenedBookFile opened(book.Path, kEditUser);
        ASSERT_EQ(0, opened.OpenCode);
        CXPLDocument* doc = opened.Doc;
        // A segment with components holds its parts, not its page.
        EXPECT_EQ(0, doc->GetPageSegmentID(1));
        EXPECT_EQ(second, doc->GetPageSegmentID(2));
        EXPECT_EQ(second, doc->GetPageSegmentID(3));
        EXPECT_EQ(1, doc->CheckPermission(static_cast<int32_t>(first), kEditPrint, 0));
        EXPECT_EQ(0, doc->CheckPermission(static_cast<int32_t>(second), kEditPrint, 0));
        EXPECT_EQ(1, doc->CheckPermission(static_cast<int32_t>(second), kEditView, 0));
        // The page's resource part is stored under its segment's key, not
        // in the clear.
        const Bytes stored = StoredEntry(doc->Context->Container, kPageOneRes);
        ASSERT_FALSE(stored.empty());
        const std::string text(stored.begin(), stored.end());
        EXPECT_EQ(std::string::npos, text.find("ColorSpace"));
        EXPECT_EQ(first, doc->Context->Security->GetSegmentIDOfPart(CUnicodeString(kPageOneRes)));
    }
    // The command draws every page with the user's password as it draws the
    // unprotected book, and none with a wrong one.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        Bytes expected;
        Bytes drawn;
        ASSERT_EQ(0, RenderedPage(book.Kit.Dir, plain, n, nullptr, &expected));
        EXPECT_FALSE(expected.empty());
        ASSERT_EQ(0, RenderedPage(book.Kit.Dir, book.Path, n, "reader", &drawn));
        EXPECT_EQ(expected, drawn);
    }
    EXPECT_NE(0, RenderedPage(book.Kit.Dir, book.Path, 1, "wrong"));
}

TEST(DocumentSecurityEdit, TheEdgeCases)
{
    const signtest::RSASigner rsa;
    const XPLSignInfo info = signtest::SignInfoOf(rsa);

    // At the user's level (the rights grant editing) no security change
    // goes through, and nothing changes.
    {
        auto protect = [](const std::wstring& path) {
            druxgen::Protection protection;
            protection.OwnerPassword = L"owner";
            protection.UserPassword = L"user";
            protection.Permissions = {{0, kEditView, 0xFFFF}, {0, kEditRight, 0xFFFF}};
            EXPECT_EQ("", druxgen::ProtectFile(path, protection, 0));
        };
        EditedBook book(SquaresBook(1), "user.drux", L"user", protect);
        ASSERT_EQ(0, book.OpenCode);
        ASSERT_EQ(10, book.Doc->GetAccessLevel());
        ASSERT_NE(nullptr, book.Editor);
        CXPLSecurity* security = book.Doc->Context->Security;
        const Bytes before = book.FileBytes();
        struct Refused {
            const char* what;
            int code;
        };
        uint8_t saved = 1;
        int64_t id = 0;
        const Refused refused[] = {
            {"admin password", book.Editor->SetAdminPassword(L"mine")},
            {"user password", book.Editor->SetUserPassword(L"mine")},
            {"permission", book.Editor->SetPermission(0, 4, 0xFFFF)},
            {"segment", book.Editor->AddSegment(1, 1, &id)},
            {"removal", book.Editor->RemoveSecurity()},
            {"signing", book.Editor->Sign(1, &info, &saved, nullptr)},
        };
        for (const Refused& r : refused)
            EXPECT_EQ(kXPLSecurityEditRefused, r.code) << r.what;
        EXPECT_EQ(0, saved);
        EXPECT_EQ(security, book.Doc->Context->Security);
        EXPECT_EQ(security, book.Doc->Context->GetSecurity());
        EXPECT_FALSE(book.Editor->IsModified());
        EXPECT_TRUE(security->IsProtected());
        EXPECT_EQ(before, book.FileBytes());
    }

    // Without a descriptor.
    EditedBook book(SquaresBook(2));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = book.Editor;
    CXPLDocContext* context = book.Doc->Context;
    {
        // A descriptor whose editor is refused is never replaced by a new
        // one (which would drop its protection).
        RefusingOwner refusing;
        auto* held = new CXPLSecurity(context, CUnicodeString(L"/Doc_1/Sec.xml"), CUnicodeString(L"ID"), 7,
                                      kXPLAccessOwner);
        held->Owner = &refusing;
        context->Security = held;
        EXPECT_EQ(8, editor->SetUserPassword(L"mine"));
        EXPECT_EQ(held, context->Security);
        context->Security = nullptr;
        delete held;
    }
    EXPECT_EQ(0, editor->RemoveAllSegments());
    EXPECT_EQ(kXPLDocEditRemoveSegmentBadID, editor->RemoveSegment(1));
    EXPECT_EQ(kXPLDocEditRemoveSecurityNone, editor->RemoveSecurity());
    EXPECT_EQ(nullptr, context->Security);

    struct Case {
        const char* what;
        std::function<int()> call;
        int code;
    };
    uint8_t saved = 1;
    const Case cases[] = {
        {"segment 0 removed", [&] { return editor->RemoveSegment(0); }, kXPLDocEditRemoveSegmentBadID},
        {"range of segment 0", [&] { return editor->AddSegmentPageRange(0, 1, 1); }, kXPLDocEditAddRangeBadID},
        {"components of segment 0", [&] { return editor->AddSegmentComponents(0, nullptr); },
         kXPLDocEditComponentsBadID},
        {"a path without /", [&] { return editor->AddSegmentComponents(1, L"Doc_1/Res.xml"); },
         kXPLDocEditComponentsPath},
        {"a segment of page 0", [&] {
             int64_t id = 0;
             return editor->AddSegment(0, 1, &id);
         },
         5},
        {"signing without parameters", [&] { return editor->Sign(1, nullptr, &saved, nullptr); }, 5},
        {"signing of type 2", [&] { return editor->Sign(2, &info, &saved, nullptr); }, 3},
        {"signing of type 9", [&] { return editor->Sign(9, &info, &saved, nullptr); }, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, c.call()) << c.what;
    EXPECT_EQ(0, saved);

    // A caller's hold of a page survives the reading of its parts.
    int64_t segment = 0;
    ASSERT_EQ(0, editor->AddSegment(2, 2, &segment));
    ASSERT_NE(nullptr, book.Doc->LoadPage(2u));
    ASSERT_EQ(0, editor->AddSegmentComponents(segment, nullptr));
    EXPECT_TRUE(book.Doc->IsPageHeld(2));
    book.Doc->ReleasePageNumber(2);

    // A 1.0 package takes no signature.
    druxgen::Book old = SquaresBook(1);
    old.Version = L"1.0";
    EditedBook older(old, "old.drux");
    ASSERT_EQ(0, older.OpenCode);
    EXPECT_EQ(22, older.Editor->Sign(1, &info, &saved, nullptr));
    EXPECT_EQ(0, saved);
}

// A first security change that fails still gives the document its
// descriptor: the body names no security part, the save writes none, and
// the book opens as it did (a 1.0 book refusing a signature, a 1.3 book
// refusing a segment of page 0).
TEST(DocumentSecurityEdit, AFailedFirstChangeLeavesNoPartNamedThatIsNotWritten)
{
    for (const wchar_t* version : {L"1.0", L"1.3"}) {
        SCOPED_TRACE(Narrow(version));
        druxgen::Book written = SquaresBook(1);
        written.Version = version;
        EditedBook book(written);
        ASSERT_EQ(0, book.OpenCode);
        const bool old = std::wstring(version) == L"1.0";
        const XPLSignInfo info;
        uint8_t saved = 0;
        int64_t id = 0;
        if (old)
            ASSERT_EQ(22, book.Editor->Sign(1, &info, &saved, nullptr));
        else
            ASSERT_EQ(5, book.Editor->AddSegment(0, 0, &id));
        ASSERT_NE(nullptr, book.Doc->Context->Security);
        EXPECT_TRUE(book.Doc->Body->SecDescription.IsEmpty());
        // Something else to save.
        const __DK_BOX box = {0, 0, 100, 150};
        ASSERT_EQ(0, book.Editor->SetPageArea(1, box));
        ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
        book.Close();
        OpenedBookFile opened(book.Path, nullptr);
        ASSERT_EQ(0, opened.OpenCode);
        EXPECT_EQ(0, opened.File->IsDocProtected(0));
        EXPECT_TRUE(opened.File->MainEntry->GetSecDescription(0).IsEmpty());
        EXPECT_EQ(0, opened.Doc->Context->Container->GetEntryType(L"/Doc_1/Sec.xml"));
        EXPECT_EQ(1u, opened.Doc->GetPageCountValue());
        if (!old) {
            EXPECT_EQ(Rgb(kSquareColours[0]), DrawnPage(opened.Doc, 1).SquareAt(10, SquareTop(1)));
        }
    }
}

// A 4 x 2 picture of one colour (#2080C0) as PNG bytes.
Bytes BluePicture()
{
    const char hex[] =
        "89504E470D0A1A0A0000000D4948445200000004000000020802000000F0CAEA34000000104944415478DA6350683800470CC81C008A"
        "1A0B012588B3AE0000000049454E44AE426082";
    Bytes bytes;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// Page 2 of a book loaded before a save that protects the book and puts the
// page in a segment of its own: its picture, read only when the page is
// first drawn after the save, is read under the key it was stored under.
TEST(DocumentSecurityEdit, APageLoadedBeforeTheSaveReadsItsPictureUnderTheNewKeys)
{
    druxgen::Book written = SquaresBook(2);
    written.Documents[0].MaxUnitID = L"600";
    druxgen::ResourcePart& part = written.Resources[1];
    const std::vector<druxgen::Part> files = druxgen::ImageUnits(part, 500, BluePicture());
    written.Parts.insert(written.Parts.end(), files.begin(), files.end());
    druxgen::PageObject picture;
    picture.ID = L"510";
    picture.BaseRef = L"502";
    picture.CTM = L"40 0 0 20 50 100";
    druxgen::BlockItem item;
    item.Object = picture;
    written.Pages[1].Layers[0].Blocks[0].Items.push_back(item);
    EditedBook book(written);
    ASSERT_EQ(0, book.OpenCode);
    CXPLPage* page = book.Doc->LoadPage(2u);
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(0, page->Load(2));

    ASSERT_EQ(0, book.Editor->SetAdminPassword(L"owner"));
    ASSERT_EQ(0, book.Editor->SetUserPassword(L"user"));
    int64_t segment = 0;
    ASSERT_EQ(0, book.Editor->AddSegment(2, 2, &segment));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(0, 0, nullptr));
    EXPECT_EQ(0x2080C0u, DrawnPage(book.Doc, 2).At(60, 110));
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(book.Doc, 2).SquareAt(10, SquareTop(2)));
    book.Doc->ReleasePage(page);
    book.Close();
    OpenedBookFile opened(book.Path, L"owner");
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(opened.Doc, 2).SquareAt(10, SquareTop(2)));
    EXPECT_EQ(0x2080C0u, DrawnPage(opened.Doc, 2).At(60, 110));
}

// Pages of a protected book drawn while a new segmentation is pending (page
// 3 in a page segment of its own, page 4's resource part a component of
// another): their parts are read under the keys they are stored under, and
// after the save under the new ones.
TEST(DocumentSecurityEdit, APageReadWhileSegmentsArePendingUsesTheStoredKeys)
{
    EditedBook book(SquaresBook(4), "book.drux", L"owner", ProtectPageTwo);
    ASSERT_EQ(0, book.OpenCode);
    int64_t pages = 0;
    int64_t parts = 0;
    ASSERT_EQ(0, book.Editor->AddSegment(3, 3, &pages));
    ASSERT_EQ(0, book.Editor->AddSegment(4, 4, &parts));
    ASSERT_EQ(0, book.Editor->AddSegmentComponents(parts, L"/Doc_1/Pages/Res/Page_4.xml"));
    for (uint32_t n : {3u, 4u})
        EXPECT_EQ(Rgb(kSquareColours[(n - 1) % 3]), DrawnPage(book.Doc, n).SquareAt(10, SquareTop(static_cast<int>(n))))
            << n;
    ASSERT_EQ(0, book.Editor->SetAdminPassword(L"owner"));
    ASSERT_EQ(0, book.Editor->SetUserPassword(L"user"));
    for (int64_t segment : {pages, parts})
        ASSERT_EQ(0, book.Editor->SetPermission(segment, kEditView, 0xFFFF));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(0, 0, nullptr));
    book.Close();
    OpenedBookFile opened(book.Path, L"user");
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(pages, opened.Doc->GetPageSegmentID(3));
    EXPECT_EQ(parts, opened.Doc->Context->Security->GetSegmentIDOfPart(CUnicodeString(L"/Doc_1/Pages/Res/Page_4.xml")));
    for (uint32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(Rgb(kSquareColours[(n - 1) % 3]),
                  DrawnPage(opened.Doc, n).SquareAt(10, SquareTop(static_cast<int>(n))))
            << n;
}

// A protected book given new passwords: the new ones open it, the old ones
// no longer do.
TEST(DocumentSecurityEdit, NewPasswordsReplaceTheOldOnes)
{
    EditedBook book(SquaresBook(2), "book.drux", L"owner", ProtectPageTwo);
    ASSERT_EQ(0, book.OpenCode);
    // Rights changed with one password alone cannot be written.
    ASSERT_EQ(0, book.Editor->SetAdminPassword(L"new owner"));
    ASSERT_EQ(0, book.Editor->SetPermission(0, kEditPrint, 0xFFFF));
    EXPECT_NE(0, book.Editor->SaveWithFlags(0, 0, nullptr));
    ASSERT_EQ(0, book.Editor->SetUserPassword(L"new user"));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(0, 0, nullptr));
    book.Close();
    struct Case {
        const wchar_t* password;
        int code;
        int level;
    };
    for (const Case& c : {Case{L"new owner", 0, 99}, Case{L"new user", 0, 10}, Case{L"owner", kXPLFileWrongPassword, -1},
                          Case{L"user", kXPLFileWrongPassword, -1}}) {
        SCOPED_TRACE(Narrow(c.password));
        int level = -1;
        EXPECT_EQ(c.code, OpenCode(book.Path, c.password, &level));
        EXPECT_EQ(c.level, level);
    }
    OpenedBookFile opened(book.Path, L"new user");
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(1, opened.Doc->CheckPermission(0, kEditPrint, 0));
    for (uint32_t n = 1; n <= 2; ++n)
        EXPECT_EQ(Rgb(kSquareColours[n - 1]), DrawnPage(opened.Doc, n).SquareAt(10, SquareTop(static_cast<int>(n))));
}

// The security part's password hashes and encrypted document key, read
// from the open book.
std::string StoredProtection(CXPLDocContext* context)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(0, context->ReadPartBytes(CUnicodeString(L"/Doc_1/Sec.xml"), XPLCryptInfo(), &bytes, &size, true));
    const std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size > 0 ? size : 0));
    delete[] bytes;
    std::string kept;
    for (const std::string name : {"AdminPassword", "UserPassword", "ECK"}) {
        const size_t start = text.find("<" + name + ">");
        const size_t end = text.find("</" + name + ">", start);
        EXPECT_NE(std::string::npos, end) << name;
        if (end != std::string::npos)
            kept += text.substr(start, end - start) + "\n";
    }
    return kept;
}

// A protected book given one more page segment, with neither new passwords
// nor new rights: its hashes and key text are written as they were, and the
// old passwords open it at their levels.
TEST(DocumentSecurityEdit, AnUntouchedProtectionIsWrittenAsItWas)
{
    EditedBook book(SquaresBook(3), "book.drux", L"owner", ProtectPageTwo);
    ASSERT_EQ(0, book.OpenCode);
    const std::string before = StoredProtection(book.Doc->Context);
    int64_t segment = 0;
    ASSERT_EQ(0, book.Editor->AddSegment(3, 3, &segment));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(0, 0, nullptr));
    book.Close();

    int level = -1;
    EXPECT_EQ(0, OpenCode(book.Path, L"owner", &level));
    EXPECT_EQ(99, level);
    EXPECT_EQ(0, OpenCode(book.Path, L"user", &level));
    EXPECT_EQ(10, level);
    EXPECT_EQ(kXPLFileWrongPassword, OpenCode(book.Path, L"wrong"));
    OpenedBookFile opened(book.Path, L"owner");
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(before, StoredProtection(opened.Doc->Context));
    EXPECT_EQ(segment, opened.Doc->GetPageSegmentID(3));
    for (uint32_t n = 1; n <= 3; ++n)
        EXPECT_EQ(Rgb(kSquareColours[n - 1]), DrawnPage(opened.Doc, n).SquareAt(10, SquareTop(static_cast<int>(n))))
            << n;
}

// A save of new passwords (every part written anew under new keys) that
// fails or loses its power at any write, sync, cut or rename: the book on
// the disk opens with the old passwords or with the new ones, never with
// both or neither, and its pages draw as before.
TEST(DocumentSecurityEdit, ASaveOfNewPasswordsThatFailsLeavesTheOldBookOrTheNew)
{
    BundleKit kit;
    const std::wstring path = kit.Dir.WFile("book.drux");
    ASSERT_EQ("", druxgen::WriteFile(SquaresBook(2), path));
    ProtectPageTwo(path);
    const Bytes original = ReadFileBytes(Narrow(path));
    faultinject::Watch watch(kit.Dir.Path(), Narrow(path));

    // Opens the book with the owner's password and saves it with new ones.
    auto save = [&]() {
        OpenedBookFile opened(path, L"owner");
        if (opened.OpenCode != 0)
            return opened.OpenCode;
        CXPLDocumentEditor* editor = EditorOf(opened.Doc);
        if (editor == nullptr || editor->SetAdminPassword(L"new owner") != 0 ||
            editor->SetUserPassword(L"new user") != 0)
            return -1;
        return editor->SaveWithFlags(0, 0, nullptr);
    };
    // Which passwords open the book on the disk: 0 the old, 1 the new, -1
    // something else; its pages drawn by the owner.
    auto state = [&](std::vector<uint32_t>* drawn) {
        const bool old = OpenCode(path, L"owner") == 0 && OpenCode(path, L"user") == 0;
        const bool renewed = OpenCode(path, L"new owner") == 0 && OpenCode(path, L"new user") == 0;
        if (old == renewed)
            return -1;
        OpenedBookFile opened(path, old ? L"owner" : L"new owner");
        drawn->clear();
        for (uint32_t n = 1; opened.Doc != nullptr && n <= opened.Doc->GetPageCountValue(); ++n)
            drawn->push_back(DrawnPage(opened.Doc, n).SquareAt(10, SquareTop(static_cast<int>(n))));
        return old ? 0 : 1;
    };
    const std::vector<uint32_t> pages = {Rgb(kSquareColours[0]), Rgb(kSquareColours[1])};

    watch.Arm(faultinject::Fault::kCount, 0);
    ASSERT_EQ(0, save());
    watch.Disarm();
    const int total = watch.Seen();
    ASSERT_GT(total, 0);
    std::vector<uint32_t> drawn;
    ASSERT_EQ(1, state(&drawn));
    EXPECT_EQ(pages, drawn);

    for (const faultinject::Fault fault :
         {faultinject::Fault::kFail, faultinject::Fault::kStopInOrder, faultinject::Fault::kStopTorn}) {
        const bool stop = fault != faultinject::Fault::kFail;
        SCOPED_TRACE(stop ? (fault == faultinject::Fault::kStopTorn ? "torn" : "stopped") : "failed");
        for (int k = 1; k <= total; ++k) {
            SCOPED_TRACE(k);
            WriteFileBytes(Narrow(path), original);
            watch.Arm(fault, k);
            const int rc = save();
            watch.Disarm();
            if (stop) {
                EXPECT_TRUE(watch.Stopped());
                watch.TakeBookAtStop();
            } else {
                EXPECT_NE(0, rc);
            }
            const int now = state(&drawn);
            EXPECT_NE(-1, now);
            if (!stop) {
                EXPECT_EQ(0, now);
            }
            EXPECT_EQ(pages, drawn);
        }
    }
}

TEST(DocumentSecurityEdit, RemovingTheProtectionOfAnUnsignedBookLeavesNoSecurityPart)
{
    EditedBook book(SquaresBook(2), "book.drux", L"owner", ProtectPageTwo);
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_EQ(0, book.Editor->RemoveSecurity());
    EXPECT_TRUE(book.Doc->Body->SecDescription.IsEmpty());
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Close();

    OpenedBookFile opened(book.Path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(0, opened.File->IsDocProtected(0));
    EXPECT_EQ(99, opened.Doc->GetAccessLevel());
    EXPECT_EQ(0, opened.Doc->Context->Container->GetEntryType(L"/Doc_1/Sec.xml"));
    // The pages are stored in the clear again and draw as before.
    uint8_t* page = nullptr;
    int64_t size = 0;
    ASSERT_EQ(0, opened.Doc->Context->ReadPartBytes(CUnicodeString(L"/Doc_1/Pages/Page_2.xml"), XPLCryptInfo(), &page,
                                                    &size, true));
    EXPECT_NE(std::string::npos, std::string(reinterpret_cast<char*>(page), static_cast<size_t>(size)).find("<Page"));
    delete[] page;
    for (uint32_t n = 1; n <= 2; ++n)
        EXPECT_EQ(Rgb(kSquareColours[n - 1]), DrawnPage(opened.Doc, n).SquareAt(10, SquareTop(static_cast<int>(n))));
}

TEST(DocumentSecurityEdit, RemovingTheProtectionOfASignedBookKeepsItsSignatures)
{
    const signtest::RSASigner rsa;
    int64_t signature = 0;
    auto protectAndSign = [&](const std::wstring& path) {
        druxgen::Protection protection;
        protection.OwnerPassword = L"owner";
        protection.UserPassword = L"user";
        protection.Permissions = {{0, kEditView, 0xFFFF}};
        EXPECT_EQ("", druxgen::ProtectFile(path, protection, 0));
        druxgen::Signing signing;
        signing.PrivateKey = rsa.Private;
        signing.Certificate = rsa.Certificate;
        EXPECT_EQ("", druxgen::SignFile(path, L"owner", signing, &signature));
    };
    EditedBook book(SquaresBook(2), "book.drux", L"owner", protectAndSign);
    ASSERT_EQ(0, book.OpenCode);
    const int32_t blocks = book.Blocks();
    ASSERT_EQ(0, book.Editor->RemoveSecurity());
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Sec.xml"), book.Doc->Body->SecDescription);
    ASSERT_EQ(0, book.Editor->SaveWithFlags(0, 0, nullptr));
    // A signed book is appended to, so that its signed revision stays.
    EXPECT_EQ(blocks + 1, book.Blocks());
    book.Close();

    OpenedBookFile opened(book.Path, nullptr);
    ASSERT_EQ(0, opened.OpenCode);
    EXPECT_EQ(0, opened.File->IsDocProtected(0));
    EXPECT_EQ(99, opened.Doc->GetAccessLevel());
    ASSERT_NE(nullptr, opened.Doc->Context->Security);
    EXPECT_EQ(1u, opened.Doc->Context->Security->GetSignatureCount());
    EXPECT_FALSE(opened.Doc->Context->Security->IsProtected());
    // The signed revision is protected still: it is read with a password.
    const __XEK_SIGNCERT record = {1, const_cast<uint8_t*>(rsa.Certificate.data()),
                                   static_cast<int64_t>(rsa.Certificate.size())};
    EXPECT_EQ(0, opened.Doc->VerifySignature(1, &record, signature, L"user"));
    EXPECT_EQ(Rgb(kSquareColours[1]), DrawnPage(opened.Doc, 2).SquareAt(10, SquareTop(2)));
}

}  // namespace
